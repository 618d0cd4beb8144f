#pragma once

// The shapes a toolbox entry is drawn from, each placed by the entry's
// layout: the preview image, the favourite button with its star, the tag
// area with its add-tag button and tag icon, the name label, the
// insert-shortcut badge, the insert counter and the experimental strip.
// Positions are pixels of the toolbox list; each shape draws at its
// rectangle moved by the offset. A pen width given as "the zoom" takes the
// zoom of the paint call.
//
// Threads: the GUI thread.

#include "drawing/Button.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

class CGOToolboxItem;

// The entry's symbol preview, shown only when the entry is not compact: the
// module (read from its file when it is not loaded) or the prototype drawn
// scaled to fit the rectangle, without labels or shadows.
class CGOToolboxItemImage : public CGraphicsObj {
public:
    explicit CGOToolboxItemImage(CGOToolboxItem* item) : CGraphicsObj(RectF()), m_item(item) {}
    int GetType() const override { return 65; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    // The zoom and the position (grid units) that draw a symbol whose
    // rectangle at zoom 1 is natural as large as fits into rect (pixels),
    // centred in it; zoom 0 for an empty symbol.
    static float FitSymbol(const RectF& natural, const RectF& rect, PointF& position);

private:
    CGOToolboxItem* m_item; // borrowed: the entry that holds the part
};

// An icon with a fill colour (initially transparent white) besides its
// outline, which is the shape's colour.
class CGOFilledIcon : public CGraphicsObj {
public:
    CGOFilledIcon() : CGraphicsObj(RectF()) {}
    void SetFillColor(const Gdiplus::Color& colour) { m_fill = colour; }
    Gdiplus::Color GetFillColor() const { return m_fill; }

protected:
    Gdiplus::Color m_fill = 0x00FFFFFF;
};

// A five-pointed star, filled and outlined each only when its colour's
// alpha is not 0.
class CGOFavouriteIcon : public CGOFilledIcon {
public:
    int GetType() const override { return 37; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// A luggage tag with a round hole; the outline is always drawn.
class CGOTagIcon : public CGOFilledIcon {
public:
    int GetType() const override { return 69; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
};

// A button that is only its icon: gold while pressed (for the favourite
// button: the entry is a favourite), else white with a grey outline, the
// outline's alpha 255 when on, 205 otherwise, 50 less when not hot.
template <class Icon, int TypeCode>
class CGOIconButton : public CGOButton {
public:
    CGOIconButton() : CGOButton(RectF(), true) {}
    int GetType() const override { return TypeCode; }
    void SetRect(const RectF& rect) override
    {
        CGOButton::SetRect(rect);
        m_icon.SetRect(rect);
    }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    const Icon& GetIcon() const { return m_icon; }

private:
    Icon m_icon;
};
using CGOToolboxItemFavouriteBtn = CGOIconButton<CGOFavouriteIcon, 66>;
using CGOToolboxItemAddTagBtn = CGOIconButton<CGOTagIcon, 68>;

// The entry's tags as chips from right to left, beside the add-tag button
// at the right end; tags that do not fit are left out.
class CGOToolboxItemTags : public CGraphicsObj {
public:
    explicit CGOToolboxItemTags(CGOToolboxItem* item) : CGraphicsObj(RectF()), m_item(item) {}
    int GetType() const override { return 67; }
    void SetRect(const RectF& rect) override;
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    CGraphicsObj* HitTest(const PointF* point) override;
    CGOToolboxItemAddTagBtn& GetAddTagButton() { return m_addTagBtn; }

    // The chips that fit, first tag first, with their rectangles (not moved
    // by a drawing offset).
    struct Chip {
        CString tag;
        RectF rect;
    };
    std::vector<Chip> LayOutChips(Gdiplus::Graphics* graphics) const;

private:
    CGOToolboxItem* m_item; // borrowed
    CGOToolboxItemAddTagBtn m_addTagBtn;
};

// The entry's name, cut to the longest beginning that fits with "..." after it.
class CGOToolboxItemLabel : public CGraphicsObj {
public:
    explicit CGOToolboxItemLabel(CGOToolboxItem* item);
    ~CGOToolboxItemLabel() override;
    int GetType() const override { return 71; }
    SizeF Measure(Gdiplus::Graphics* graphics, const SizeF* minSize, const SizeF* maxSize) override;
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    // The text shown: the whole name, or its first characters and "...".
    CString GetShownText() const;
    SizeF GetMeasuredSize() const { return m_size; }

private:
    CString TextOf(const CString& name, int length) const;

    CGOToolboxItem* m_item; // borrowed
    std::unique_ptr<Gdiplus::Font> m_font;
    int m_shown = -1; // characters of the name shown; -1: all
    SizeF m_size;
};

// The type's insert letter on a grey pill; invisible for types without one.
class CGOToolboxItemShortcut : public CGraphicsObj {
public:
    explicit CGOToolboxItemShortcut(CGOToolboxItem* item);
    ~CGOToolboxItemShortcut() override;
    int GetType() const override { return 72; }
    bool IsVisible() const override;
    SizeF Measure(Gdiplus::Graphics* graphics, const SizeF* minSize, const SizeF* maxSize) override;
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    SizeF GetMeasuredSize() const { return m_size; }

private:
    CString Letter() const;

    CGOToolboxItem* m_item; // borrowed
    std::unique_ptr<Gdiplus::Font> m_font;
    SizeF m_size;
};

// "+n" on a white quarter oval in the entry's top-left corner while more
// than one copy would be inserted. Its rectangle is the whole entry.
class CGOToolboxItemInsertCounter : public CGraphicsObj {
public:
    explicit CGOToolboxItemInsertCounter(CGOToolboxItem* item) : CGraphicsObj(RectF()), m_item(item) {}
    int GetType() const override { return 73; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    CString GetText() const;

private:
    CGOToolboxItem* m_item; // borrowed
};

// The strip at the left edge of an experimental type's entry: amber
// stripes (variant 0) or grey ones (any other variant).
class CGOToolboxItemFlag : public CGraphicsObj {
public:
    explicit CGOToolboxItemFlag(int variant) : CGraphicsObj(RectF()), m_variant(variant) {}
    int GetType() const override { return 74; }
    void Draw(Gdiplus::Graphics* graphics, float zoom, const PointF* offset) override;
    int GetVariant() const { return m_variant; }

private:
    int m_variant;
};
