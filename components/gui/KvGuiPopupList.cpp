/*
 * Shows a list of texts in a topmost popup window, laid so that the selected row covers the
 * anchor, and reports a choice through a callback. Open sizes and places the window, then takes
 * mouse capture and keyboard focus; mouse, timer and key handlers move m_selected and m_first,
 * which OnPaint draws. Finish ends the list by way of Close and then calls the callback if a
 * choice was made. m_closing must be set before capture is released, since the release itself
 * calls back into OnCaptureChanged.
 */
#include "components/gui/KvGuiPopupList.h"

#include "components/gui/PanelControls.h"
#include "drawing/DrawText.h"
#include "platform/Gdiplus.h"
#include "platform/MessageLoop.h"

#include <cmath>

#include <algorithm>

using gui::ColorRefToColor;

namespace {

// A GDI font's height is the cell's; the em size is about this much smaller.
constexpr float kCellToEm = 1.15f;
constexpr int kFrameColour = 0x404040; // the dark 3-D shadow
constexpr int kArrowWidth = 8;

} // namespace

CKvGuiPopupList::CKvGuiPopupList(std::function<void()> chosen) : m_chosen(std::move(chosen)) {}

CKvGuiPopupList::~CKvGuiPopupList()
{
    // Set first, because ReleaseCapture triggers OnCaptureChanged, which would otherwise queue a
    // call on a list that is being destroyed.
    m_closing = true;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
}

void CKvGuiPopupList::SelectText(const CString& text)
{
    // Of equal texts the first is selected; a text not in the list clears the selection and leaves
    // the scroll position alone.
    const auto it = std::find(m_items.begin(), m_items.end(), text);
    if (it == m_items.end()) {
        m_selected = -1;
        return;
    }
    m_selected = static_cast<int>(it - m_items.begin());
    // Puts the selection near the middle: with 20 items and 8 rows, item 10 gives first row 6, and
    // item 18 gives 12, the last full page.
    m_first = std::max(std::min(m_selected - m_rows / 2, ItemCount() - m_rows), 0);
}

void CKvGuiPopupList::ClampFirst()
{
    // The outer max comes last so that a list with fewer items than rows, where the difference is
    // negative, still starts at 0.
    m_first = std::max(std::min(m_first, ItemCount() - m_rows), 0);
}

bool CKvGuiPopupList::Open(HWND ownerWindow, RECT anchor, const CString& face, int style)
{
    POINT topLeft{anchor.left, anchor.top};
    // The anchor is in the owner's client pixels; without an owner it is taken as screen
    // coordinates.
    if (ownerWindow)
        ::ClientToScreen(ownerWindow, &topLeft);
    const int anchorWidth = anchor.right - anchor.left, anchorHeight = anchor.bottom - anchor.top;
    if (!m_hWnd && !CreateEx(WS_EX_TOPMOST, "KvPopupList", "", WS_POPUP, 0, 0, 0, 0, nullptr, 0))
        return true;
    const int fontStyle = style == 1 ? Gdiplus::FontStyleBold : style == 2 ? Gdiplus::FontStyleItalic : 0;
    // An anchor 23 pixels high gives an em size of 20. The floor of 1 keeps an empty anchor from
    // asking for a font of size 0.
    m_font.reset(CreateGdiplusFont(face, static_cast<float>(std::max(anchorHeight, 1)) / kCellToEm, fontStyle));
    m_rows = std::min(ItemCount(), m_maxRows);

    // Every item is measured for the width; the tallest gives the row height.
    float widest = 0, tallest = 0;
    {
        CClientDC dc(this);
        Gdiplus::Graphics g(dc.GetSafeHdc());
        for (const CString& item : m_items) {
            const RectF box = MeasureText(&g, item, m_font.get(), 100000.0f);
            widest = std::max(widest, box.Width);
            tallest = std::max(tallest, box.Height);
        }
    }
    m_rowHeight = static_cast<int>(std::ceil(tallest));
    // A list that scrolls gets 8 pixels more, the width of the arrow column.
    int width = static_cast<int>(std::ceil(widest)) + (ItemCount() > m_rows ? 12 : 4);
    width = std::max(width, anchorWidth);
    const int height = m_rows * m_rowHeight + 2;

    // The selected item's row lies on the anchor.
    int h = m_rows / 2;
    // h is the row that lies on the anchor. With 20 items and 8 rows, item 2 gives h 2 and first
    // row 0; item 10 gives h 4 and first row 6; item 18 stops at first row 12, so h becomes 6.
    // Without a selection the middle row is used and the scroll position stays.
    if (m_selected >= 0) {
        if (m_selected < h) {
            // The top row is the first item, whatever an earlier open left.
            h = m_selected;
            m_first = 0;
        } else {
            m_first = std::min(m_selected - h, ItemCount() - m_rows);
            if (m_selected >= ItemCount() - (m_rows - h))
                h = m_selected - (ItemCount() - m_rows);
        }
    }
    ClampFirst();
    SetWindowPos(nullptr, topLeft.x, topLeft.y - h * m_rowHeight, width, height, SWP_NOZORDER);
    m_closing = false;
    // Must be read before SetFocus below, or Close would have no other window to give the focus
    // back to.
    m_previousFocus = ::GetFocus();
    // Capture brings in moves and button releases outside the list too, which auto-scrolling and
    // closing by an outside click depend on.
    SetCapture();
    ShowWindow(SW_SHOW);
    // The keyboard goes to the list while it is open.
    SetFocus();
    Invalidate(FALSE);
    return true;
}

CString CKvGuiPopupList::GetSelectedText() const
{
    // The window is 2 pixels taller than its rows, so hovering at its bottom edge can put
    // m_selected at ItemCount(); that gives an empty text.
    return m_selected >= 0 && m_selected < ItemCount() ? m_items[m_selected] : CString();
}

void CKvGuiPopupList::Close()
{
    // Returns at once when a message caused by the steps below leads back here.
    if (!m_hWnd || m_closing)
        return;
    m_closing = true;
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
    // The earlier window may have been destroyed while the list was open, hence the IsWindow test.
    if (m_previousFocus && IsWindow(m_previousFocus))
        ::SetFocus(m_previousFocus);
    m_font.reset();
    DestroyWindow();
    m_closing = false;
}

void CKvGuiPopupList::Finish(bool choose)
{
    if (!m_hWnd || m_closing)
        return;
    // Closed before the callback runs, so that the callback finds capture and focus already
    // released; the selection survives for GetSelectedText.
    Close();
    if (choose && m_chosen)
        m_chosen();
}

void CKvGuiPopupList::OnCaptureChanged(HWND /*window*/)
{
    // Another window took the mouse: the list goes without a choice.
    if (!m_closing)
        GetGuiLoop().PostCall([this, hwnd = m_hWnd] {
            // Checked again when the call runs: by then the list may be closed, open in a new
            // window or holding the capture again, and must then be left alone.
            if (m_hWnd == hwnd && ::IsWindow(hwnd) && GetCapture() != hwnd)
                Finish(false);
        });
}

void CKvGuiPopupList::OnPaint()
{
    CPaintDC dc(this);
    Gdiplus::Graphics g(dc.GetSafeHdc());
    RECT client{};
    GetClientRect(&client);
    const float width = static_cast<float>(client.right), height = static_cast<float>(client.bottom);
    Gdiplus::SolidBrush back(ColorRefToColor(m_backColor));
    g.FillRectangle(&back, 0.0f, 0.0f, width, height);
    // Only the rows shown are drawn, however many items there are.
    for (int i = 0; i < m_rows && m_first + i < ItemCount(); ++i) {
        const bool hot = m_first + i == m_selected;
        const RectF row(0.0f, static_cast<float>(i * m_rowHeight), width, static_cast<float>(m_rowHeight));
        if (hot) {
            Gdiplus::SolidBrush highlight(ColorRefToColor(m_highlight));
            g.FillRectangle(&highlight, row);
        }
        DrawTextInRect(&g, RectF(2.0f, row.Y, width - 2.0f, row.Height), m_items[m_first + i], m_font.get(),
                       ColorRefToColor(hot ? m_highlightText : m_textColor), 0, 0, false);
    }
    if (ItemCount() > m_rows) {
        // Small triangles stand for the scroll arrows.
        Gdiplus::SolidBrush black(Gdiplus::Color(0, 0, 0));
        // The triangles are 6 pixels wide, which leaves 2 free at the right edge.
        const float x = width - kArrowWidth;
        const auto triangle = [&](const PointF(&points)[3]) {
            Gdiplus::GraphicsPath path;
            path.AddLines(points, 3);
            path.CloseFigure();
            g.FillPath(&black, &path);
        };
        if (m_first > 0)
            triangle({{x, 7.0f}, {x + 6.0f, 7.0f}, {x + 3.0f, 2.0f}});
        if (m_first < ItemCount() - m_rows)
            triangle({{x, height - 8.0f}, {x + 6.0f, height - 8.0f}, {x + 3.0f, height - 3.0f}});
    }
    Gdiplus::Pen frame(ColorRefToColor(kFrameColour), 1.0f);
    g.DrawRectangle(&frame, RectF(0.5f, 0.5f, width - 1.0f, height - 1.0f));
}

void CKvGuiPopupList::OnMouseMove(UINT /*flags*/, CPoint point)
{
    // Under capture the point can lie outside the client area, even at negative positions, so it
    // is compared with the window in screen coordinates.
    POINT screen = point;
    ClientToScreen(&screen);
    RECT window{};
    GetWindowRect(&window);
    const bool inside =
        screen.x >= window.left && screen.x < window.right && screen.y >= window.top && screen.y < window.bottom;
    if (inside) {
        if (!m_inside)
            KillTimer(kScrollTimer);
        m_inside = true;
        if (m_rowHeight > 0) {
            // With rows 20 pixels high and first row 6, a pointer 45 pixels down is on row 2 and
            // so selects item 8.
            const int hot = (screen.y - window.top) / m_rowHeight + m_first;
            if (hot != m_selected) {
                m_selected = hot;
                Invalidate(FALSE);
                UpdateWindow();
            }
        }
        return;
    }
    if (m_selected != -1) {
        m_selected = -1;
        Invalidate(FALSE);
        UpdateWindow();
    }
    if (screen.x >= window.left && screen.x < window.right) {
        // The timer starts only on the move that leaves past the top or bottom; later moves just
        // change the step, and coming back inside stops it.
        if (m_inside)
            SetTimer(kScrollTimer, kScrollPeriodMs, nullptr);
        // Measured from the top either way: below the list the step is
        // positive, above it negative (at least one row).
        if (screen.y < window.top) {
            // 120 pixels above gives -2; 30 above divides to 0 and is raised to one row.
            m_scrollStep = (screen.y - window.top) / 50;
            if (m_scrollStep == 0)
                m_scrollStep = -1;
        } else if (screen.y >= window.bottom) {
            m_scrollStep = (screen.y - window.top) / 50;
        }
    }
    // Cleared last, since the timer test above needs the value from the previous move.
    m_inside = false;
}

void CKvGuiPopupList::OnTimer(UINT_PTR id)
{
    if (id != kScrollTimer)
        return;
    m_first += m_scrollStep;
    // The timer keeps running at either end of the list, and the clamp holds the position there.
    ClampFirst();
    if (m_scrollStep != 0)
        Invalidate(FALSE);
}

void CKvGuiPopupList::OnLButtonUp(UINT /*flags*/, CPoint /*point*/)
{
    // A release outside the list closes it without a choice.
    Finish(m_inside);
}

void CKvGuiPopupList::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    const int count = ItemCount();
    int target = m_selected;
    switch (key) {
    case VK_ESCAPE: Finish(false); return;
    case VK_RETURN:
        m_inside = true;
        Finish(m_selected >= 0);
        return;
    // With nothing selected, the first Up or Down picks the top visible row instead of stepping.
    case VK_UP: target = m_selected < 0 ? m_first : m_selected - 1; break;
    case VK_DOWN: target = m_selected < 0 ? m_first : m_selected + 1; break;
    case VK_PRIOR: target = m_selected - m_rows; break;
    case VK_NEXT: target = m_selected + m_rows; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    default: return;
    }
    // An empty list must leave here, as std::clamp needs an upper bound no lower than 0.
    if (count == 0)
        return;
    // Page Down from item 15 of 20 with 8 rows aims at 23 and lands on 19. Scrolling then moves
    // just far enough: from first row 0, selecting item 8 makes it 1.
    m_selected = std::clamp(target, 0, count - 1);
    // The hot row stays in view.
    if (m_selected < m_first)
        m_first = m_selected;
    else if (m_selected >= m_first + m_rows)
        m_first = m_selected - m_rows + 1;
    ClampFirst();
    Invalidate(FALSE);
}
