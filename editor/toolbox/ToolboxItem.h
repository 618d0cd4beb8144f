#pragma once

// CGOToolboxItem: one entry of the toolbox list, standing for either a
// library module (an owned CModule) or a primitive component type (an
// owned prototype component of that type). It answers what the toolbox
// asks of an entry: its name, search title, help text, type id, tags and
// the size of its symbol.
//
// An entry is a button: it keeps the on, hot and framed states as a button
// does; pressed (it is the current entry with copies to insert) and
// disabled (it cannot be inserted now) come from its toolbox and cannot be
// set. It lays itself out as one row of the toolbox list: a preview of the
// symbol (unless compact) above a row with the experimental strip, the
// favourite button, the name, the insert letter and the tag chips, and an
// insert counter in the corner (ToolboxItemParts.h).
//
// Threads: the GUI thread.

#include "drawing/Button.h"
#include "editor/toolbox/ToolboxItemParts.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

class CInst;
class CModule;
class IToolboxItemOwner;

class CGOToolboxItem : public CGOButton {
public:
    static constexpr int kType = 64;

    // owner: borrowed, outlives the entry. The prototype or module is owned.
    CGOToolboxItem(IToolboxItemOwner* owner, std::unique_ptr<CInst> prototype);
    CGOToolboxItem(IToolboxItemOwner* owner, std::unique_ptr<CModule> module);
    ~CGOToolboxItem() override;

    int GetType() const override { return kType; }
    // Places the parts in the rectangle (see Layout).
    void SetRect(const RectF& rect) override;
    CGraphicsObj* HitTest(const PointF* point) override;

    // Derived from the toolbox; the setters change nothing and answer false.
    bool SetPressed(bool pressed) override;
    bool IsPressed() const override;
    bool SetDisabled(bool disabled) override;
    bool IsDisabled() const override;

    CModule* GetModuleEntry() const { return m_moduleEntry.get(); }
    CInst* GetPrototype() const { return m_prototype.get(); }

    // A module's name; a type's component name, or its symbol's title when it has none.
    CString GetName() const;
    // A module's name; a type's symbol title, or its component name without a symbol.
    CString GetSearchTitle() const;
    CString GetHelpText() const;
    CString GetDescription() const;
    // The prototype's type id; 0 for a module.
    int GetTypeId() const;
    bool HasFrontPanel() const;
    bool IsExperimental() const;
    bool IsSystemModule() const;

    // The name, the search title and the help text (a type's description)
    // in Windows-1252 lower case, made on first use: the search compares
    // them at every keystroke.
    const CString& GetLowerName() const;
    const CString& GetLowerSearchTitle() const;
    const CString& GetLowerHelpText() const;

    // A module's tags in file order; a type's those of its symbol.
    void GetTags(std::vector<CString>& tags) const;
    // Exact, case-sensitive comparison.
    bool HasTag(const CString& tag) const;
    // A type's tags replace its symbol's; an entry with neither has no tags.
    void SetTags(const std::vector<CString>& tags);

    // The toolbox's insert count while this is the current entry, else 0.
    int GetInsertCount() const;

    // The symbol's size at zoom 1, read once: a module's size, a type's
    // component rectangle; (0, 0) for neither.
    SizeF GetNaturalSize();
    // Measures the entry for a row of the width at the position: 21 pixels
    // high without a preview (scale 0 or a symbol without size), else the
    // preview's height (the symbol at the scale, fitted to the width less
    // 24) and 30; then places the parts.
    void Layout(Gdiplus::Graphics* graphics, const PointF& position, float width, float imageScale);
    bool IsCompact() const { return m_compact; }

    // A gradient from near white (blue-tinted for the current entry) with a
    // light line along the bottom.
    void DrawBackground(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    // The preview, hatching when the entry cannot be inserted, then the parts.
    void DrawContent(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;

    CGOToolboxItemImage& GetImagePart() { return m_imagePart; }
    CGOToolboxItemFavouriteBtn& GetFavouriteButton() { return m_favouriteBtn; }
    // The favourite button's pressed state marks a favourite.
    bool IsFavourite() const { return m_favouriteBtn.IsPressed(); }
    CGOToolboxItemTags& GetTagsPart() { return m_tagsPart; }
    CGOToolboxItemLabel& GetLabelPart() { return m_labelPart; }
    CGOToolboxItemShortcut& GetShortcutPart() { return m_shortcutPart; }
    CGOToolboxItemInsertCounter& GetCounterPart() { return m_counterPart; }
    CGOToolboxItemFlag* GetFlagPart() const { return m_flagPart.get(); }

    int GetScore() const { return m_score; }
    void SetScore(int score) { m_score = score; }

private:
    IToolboxItemOwner* m_toolbox;
    std::unique_ptr<CModule> m_moduleEntry;
    std::unique_ptr<CInst> m_prototype;
    CGOToolboxItemImage m_imagePart{this};
    CGOToolboxItemFavouriteBtn m_favouriteBtn;
    CGOToolboxItemTags m_tagsPart{this};
    CGOToolboxItemLabel m_labelPart{this};
    CGOToolboxItemShortcut m_shortcutPart{this};
    CGOToolboxItemInsertCounter m_counterPart{this};
    std::unique_ptr<CGOToolboxItemFlag> m_flagPart; // made on the first layout of an experimental type
    bool m_compact = false;
    int m_score = 0;
    // The texts of GetLowerName and on, once made.
    struct LowerTexts {
        bool made = false;
        CString name, title, help;
    };
    const LowerTexts& Lower() const;
    mutable LowerTexts m_lower;
    // What the last layout measured for: a layout for the same width, scale
    // and buttons only moves the parts.
    float m_layoutWidth = -1;
    float m_layoutScale = -1;
    bool m_layoutFavourite = false;
    float m_layoutHeight = 0;
    float m_naturalWidth = -999;
    float m_naturalHeight = -999;
};
