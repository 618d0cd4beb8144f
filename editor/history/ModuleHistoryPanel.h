#pragma once

// CModuleHistoryPanel: the strip of thumbnails, one per module of the
// editing model's history (root first), with the current entry
// highlighted, a marker where each next module sits in its parent and the
// visible part of the shown module. Each cell is 4:3, as wide as 1.33
// times the panel's height; the strip scrolls sideways between
// GetMinScroll and 0, smoothly when asked (steps that halve each time).
//
// ModuleHistoryEntry: one entry's module and its cached thumbnail, drawn
// again at a new size or after ReleasePreview.
//
// Threads: the GUI thread.

#include "drawing/GraphicsObj.h"
#include "platform/CString.h"
#include "platform/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

class CInstCustom;
class CSchematicModifier;

class ModuleHistoryEntry {
public:
    static constexpr float kMinExtentWidth = 55;
    static constexpr float kMinExtentHeight = 39;

    // module: borrowed; never null.
    explicit ModuleHistoryEntry(CInstCustom* module) : m_module(module) {}

    CInstCustom* GetModule() const { return m_module; }
    void DrawPreview(Gdiplus::Graphics* graphics, const RectF& rect);
    void ReleasePreview() { m_preview.reset(); }
    bool HasPreview() const { return m_preview != nullptr; }
    bool IsEmpty() const;
    // The components' far edges plus 5, at least 55 x 39 grid units.
    SizeF GetExtent() const;
    float GetScale(const SizeF& size) const;
    // The note an empty module's thumbnail of that width shows: the short
    // one from 55 pixels, the long one from 110, none below (or below 12 high).
    static CString EmptyNote(float width, float height);

private:
    void Render(Gdiplus::Graphics* graphics, float width, float height);

    CInstCustom* m_module;
    std::unique_ptr<Gdiplus::Bitmap> m_preview;
};

class CModuleHistoryPanel : public CWnd {
public:
    static constexpr float kScrollbarHeight = 10;

    CModuleHistoryPanel() = default;
    ~CModuleHistoryPanel() override;

    bool Create(HWND parent, int x, int y, int width, int height);
    // Links both sides; null detaches.
    void SetModifier(CSchematicModifier* modifier);
    CSchematicModifier* GetModifier() const { return m_modifier; }
    void Refresh(bool currentOnly);
    // One entry's preview, or with null every entry's.
    void ReleasePreviews(const ModuleHistoryEntry* entry);
    void Layout();
    float ScrollBy(float dx);
    // Moves by dx in halving steps, each painted at once.
    void AnimateScroll(float dx);
    void EnsureVisible(int index, bool animate);
    void Paint(Gdiplus::Graphics* graphics);
    // While set, each step of AnimateScroll paints the strip first.
    void SetRepaintPending(bool pending) { m_repaintPending = pending; }
    bool IsRepaintPending() const { return m_repaintPending; }

    float GetScroll() const { return m_scroll; }
    float GetMinScroll() const;
    float GetCellWidth() const;
    // Cell i's preview rectangle without the scroll.
    RectF GetCellRect(int index) const;
    float GetScrollbarPosition() const { return m_scrollbarPosition; }
    float GetThumbProportion() const { return m_thumbProportion; }
    // Called with each step's scroll change (for a view of the animation).
    void SetStepObserver(std::function<void(float)> observer) { m_stepObserver = std::move(observer); }
    const std::vector<ModuleHistoryEntry>& GetEntries() const { return m_entries; }

protected:
    void OnSize(UINT type, int width, int height) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point) override;

private:
    // The entries follow the modifier's history; a module that stays keeps its preview.
    void SyncEntries();
    void UpdateScrollbar();
    void RepaintNow();
    RectF GetChildRect(int index) const;
    float ThumbnailScale(int index) const;

    CSchematicModifier* m_modifier = nullptr; // borrowed; detaches itself when it goes
    std::vector<ModuleHistoryEntry> m_entries;
    float m_scrollbarPosition = 0;
    float m_thumbProportion = 1;
    float m_width = 0;
    float m_height = 0;
    std::unique_ptr<Gdiplus::Bitmap> m_backBuffer;
    bool m_repaintPending = true;
    float m_scroll = 0;
    std::function<void(float)> m_stepObserver;
};
