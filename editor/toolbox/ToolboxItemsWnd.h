#pragma once

// CToolboxItemsWnd: the toolbox's list panel, a vertical list of toolbox
// entries that scrolls. The scroll is the list's offset in pixels, between
// GetMinScroll (the last entry's bottom at the panel's bottom) and 0. One
// entry is current (the selected row) with an insert count, 1 whenever it
// becomes current, which the entries draw. The panel paints through a back
// buffer; entries far outside the view give their loaded modules back.
//
// Mouse and keys: a click makes an entry current (a click on its
// favourite button toggles the favourite), a double click or Enter inserts
// it, Up and Down move the current entry, the wheel scrolls. Dragging an
// entry (more than kDragDistance pixels) and releasing it over the
// schematic window inserts it there.
//
// Threads: the GUI thread.

#include "drawing/BackBuffer.h"
#include "platform/Wnd.h"

#include <vector>

class CGOToolboxItem;
class CToolbox;

class CToolboxItemsWnd : public CWnd {
public:
    static constexpr float kScrollbarWidth = 10;
    static constexpr Gdiplus::ARGB kBackground = 0xFFF5F5F5;
    static constexpr Gdiplus::ARGB kEmptyText = 0x32000000;
    static constexpr Gdiplus::ARGB kProgressLine = 0xFF6E96E6;
    static constexpr float kProgressHeight = 3;
    // How far the pointer moves with the button held before an entry is dragged.
    static constexpr int kDragDistance = 4;

    // toolbox: borrowed, owns the panel.
    explicit CToolboxItemsWnd(CToolbox* toolbox) : m_toolbox(toolbox) {}

    bool Create(HWND parent, int x, int y, int width, int height);

    // A copy of the list; entries of the old list that are no longer shown
    // give their modules back.
    void SetItems(const std::vector<CGOToolboxItem*>& items);
    const std::vector<CGOToolboxItem*>& GetItems() const { return m_items; }
    // Null, or an entry not listed, leaves no entry current.
    void SelectItem(CGOToolboxItem* item, bool animate);
    CGOToolboxItem* GetCurrentItem() const { return m_current; }
    int GetInsertCount() const { return m_insertCount; }
    void SetInsertCount(int count);
    // Moves the list so that the entry is inside the panel, at its nearer edge.
    void ScrollIntoView(CGOToolboxItem* item, bool animate);
    void SetScroll(float value);
    float GetScroll() const { return m_scroll; }
    float GetMinScroll() const;
    float GetScrollFraction(float value) const;
    // Scrolls by distance (its sign: negative moves the list down) in steps;
    // returns the change applied.
    float AnimateScroll(float distance, float step);
    // Places the entries one below the other at the panel's width.
    void Layout();
    // Modules of entries more than a panel height outside the view are unloaded.
    void UnloadHiddenItems();
    // Drops the buffer and paints again when the window is shown.
    void Redraw();
    void Paint(Gdiplus::Graphics* graphics);
    // The loading progress of the library, 0 to 1; values between show a line.
    void SetProgress(float progress);
    float GetProgress() const { return m_progress; }
    // The text shown without entries.
    const char* GetEmptyText() const { return m_progress < 1 ? "Loading..." : "<no items>"; }

    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    float GetScrollbarPosition() const { return m_scrollbarPosition; }
    float GetThumbProportion() const { return m_thumbProportion; }
    Gdiplus::RectF GetScrollbarRect() const { return m_scrollbarRect; }
    float GetPageSize() const { return m_pageSize; }
    // How many times the panel painted into its buffer.
    int GetPaintCount() const { return m_paintCount; }
    // The listed entry under the point (panel pixels), or null.
    CGOToolboxItem* ItemAt(CPoint point) const;
    // The entry being dragged out of the panel, null when none is.
    CGOToolboxItem* GetDraggedItem() const { return m_dragging ? m_pressed : nullptr; }

protected:
    void OnSize(UINT type, int width, int height) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    void SetCurrent(CGOToolboxItem* item);
    bool IsListed(const CGOToolboxItem* item) const;
    int IndexOf(const CGOToolboxItem* item) const;

    CToolbox* m_toolbox;
    CBackBuffer m_buffer;
    bool m_bufferValid = false;
    std::vector<CGOToolboxItem*> m_items; // display order; the toolbox owns them
    float m_scroll = 0;
    float m_width = 0;
    float m_height = 0;
    Gdiplus::RectF m_scrollbarRect;
    float m_scrollbarPosition = 0;
    float m_thumbProportion = 1;
    float m_pageSize = 0;
    float m_progress = 1;
    CGOToolboxItem* m_current = nullptr; // one of m_items, or null
    int m_insertCount = 1;
    CGOToolboxItem* m_pressed = nullptr; // the entry the left press began on, while the button is down
    CPoint m_pressPoint;
    bool m_dragging = false; // m_pressed moved out of place: the release drops it
    int m_paintCount = 0;
};
