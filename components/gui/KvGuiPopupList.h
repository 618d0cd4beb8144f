#pragma once

// CKvGuiPopupList: a borderless top-level list of texts, one per row, laid
// over an anchor rectangle with the current text's row on the anchor. The
// row under the pointer is the hot one; with the pointer held above or
// below the list it scrolls every 100 ms, faster the farther away; the
// button release closes it and, when the pointer was inside at its last
// move, tells the owner (the chosen callback), which reads GetSelectedText.
// A list box opens it on a press; any other caller opens it at a rectangle
// of a window the same way.
//
// Threads: the window layer's thread.

#include "platform/CString.h"
#include "platform/Wnd.h"

#include <functional>
#include <memory>
#include <vector>

namespace Gdiplus {
class Font;
}

class CKvGuiPopupList : public CWnd {
public:
    static constexpr UINT_PTR kScrollTimer = 1;
    static constexpr UINT kScrollPeriodMs = 100;
    static constexpr COLORREF kDefaultHighlight = 0xC36832;
    static constexpr COLORREF kDefaultHighlightText = 0xFFFFFF;

    // chosen: called on the closing release when the pointer was inside.
    explicit CKvGuiPopupList(std::function<void()> chosen);
    ~CKvGuiPopupList() override;

    void SetItems(std::vector<CString> items) { m_items = std::move(items); }
    const std::vector<CString>& GetItems() const { return m_items; }
    void SetMaxRows(int rows) { m_maxRows = rows; }
    void SetColors(COLORREF text, COLORREF background)
    {
        m_textColor = text;
        m_backColor = background;
    }
    // The hot row: the first item equal to the text (-1 when none); the
    // top row follows it.
    void SelectText(const CString& text);
    void SetSelected(int index) { m_selected = index; }
    // anchor in the client coordinates of ownerWindow (null: the screen);
    // style 1 bold, 2 italic.
    bool Open(HWND ownerWindow, RECT anchor, const CString& face, int style);
    // Closes without telling the owner.
    void Close();
    CString GetSelectedText() const;

    int GetSelected() const { return m_selected; }
    int GetFirst() const { return m_first; }
    int GetRows() const { return m_rows; }
    int GetRowHeight() const { return m_rowHeight; }
    int GetScrollStep() const { return m_scrollStep; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnCaptureChanged(HWND window) override;

private:
    int ItemCount() const { return static_cast<int>(m_items.size()); }
    void ClampFirst();
    // Closes; with choose the owner hears of it.
    void Finish(bool choose);

    std::function<void()> m_chosen;
    std::vector<CString> m_items;
    std::unique_ptr<Gdiplus::Font> m_font; // made by Open
    int m_maxRows = 8;
    int m_rows = 8;
    int m_rowHeight = 0;
    int m_first = 0;
    int m_selected = -1;
    bool m_inside = true; // the last move was inside; Open leaves it
    int m_scrollStep = 0;
    bool m_closing = false;
    HWND m_previousFocus = nullptr;
    COLORREF m_backColor = 0xFFFFFF;
    COLORREF m_highlight = kDefaultHighlight;
    COLORREF m_textColor = 0;
    COLORREF m_highlightText = kDefaultHighlightText;
};
