/*
 * Shows a small text window once the pointer has rested inside a rectangle of the owner's client
 * area, and hides it on a move, a press, the wheel or a timeout. Show stores text and rectangle
 * and arms the tip through m_active; Track restarts the wait on relayed moves, and OnTimer
 * measures, places and shows the window. m_timer also tells the phase: zero when idle, otherwise
 * waiting or shown. Create must supply the owner first, or Show does nothing.
 */
#include "editor/controls/ToolTip.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "platform/Cursor.h"
#include "platform/DC.h"
#include "platform/Gdiplus.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

const WCHAR* const kFace = u"Tahoma";
constexpr float kFontSize = 11.5f;
constexpr ARGB kBackground = 0xFFF0F0F0;
constexpr ARGB kOutline = 0xFF767676;
constexpr ARGB kText = 0xFF202020;
// Where the tip goes from the pointer's resting place.
constexpr int kRightOfPointer = 8;
constexpr int kBelowPointer = 24;
// A line wraps beyond this many pixels unless an earlier line is wider.
constexpr float kOneLineWidth = 1000.0f;
constexpr float kBodyLineWidth = 200.0f;

} // namespace

CToolTip::~CToolTip()
{
    CWnd::DestroyWindow();
}

bool CToolTip::Create(CWnd* owner)
{
    m_owner = owner;
    // A top-most pop-up of the desktop, which the window layer shows on the
    // display above every other window; the owner is only remembered.
    return CreateEx(WS_EX_TOPMOST, "QmToolTip", "", WS_POPUP, 0, 0, 0, 0, nullptr, 0) != FALSE;
}

void CToolTip::OnDestroy()
{
    StopTimer();
    m_active = false;
}

// May be called on every mouse move: a tip already armed takes the new text and rectangle but
// keeps its running wait. The window is made here if it is missing.
void CToolTip::Show(const CString& text, const RECT& toolRect)
{
    if (!m_owner)
        return;
    if (!m_hWnd) {
        Create(m_owner);
        ShowWindow(SW_HIDE);
    }
    SetText(text);
    m_toolRect = toolRect;
    Activate();
}

// Splits at newlines and drops empty lines, so "a\n\nb" gives the two lines a and b. Where no
// newline is left, find returns npos, which min cuts to the text's length, and the step past it
// ends the loop.
void CToolTip::SetText(const CString& text)
{
    m_lines.clear();
    const std::string_view all(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        if (end > start)
            m_lines.emplace_back(std::string(all.substr(start, end - start)));
        start = end + 1;
    }
    if (m_active && m_hWnd)
        Invalidate(FALSE);
}

void CToolTip::Activate()
{
    if (m_active)
        return;
    m_active = true;
    Track();
}

void CToolTip::StopTimer()
{
    if (m_timer && m_hWnd)
        KillTimer(m_timer);
    m_timer = 0;
}

void CToolTip::Dismiss()
{
    StopTimer();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    m_active = false;
}

void CToolTip::Hide()
{
    if (m_active)
        Dismiss();
}

void CToolTip::RelayEvent(UINT message)
{
    if (!m_hWnd && m_owner)
        Create(m_owner);
    switch (message) {
    case WM_MOUSEMOVE: Track(); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEWHEEL: Dismiss(); break;
    default: break;
    }
}

void CToolTip::Track()
{
    POINT cursor;
    GetCursorPos(&cursor);
    if (m_timer == kShowTimer) {
        // A shown tip goes as soon as the pointer leaves its resting place.
        if (cursor.x != m_rest.x || cursor.y != m_rest.y)
            Dismiss();
        return;
    }
    if (!m_active || CRect(m_toolRect).IsRectEmpty() || !m_owner || !m_hWnd)
        return;
    POINT client = cursor;
    m_owner->ScreenToClient(&client);
    if (!CRect(m_toolRect).PtInRect(client))
        return;
    // Every move inside the rectangle restarts the wait.
    m_rest = cursor;
    StopTimer();
    m_timer = SetTimer(kWaitTimer, kInitialDelayMs, nullptr);
}

void CToolTip::OnTimer(UINT_PTR id)
{
    if (id == kShowTimer) {
        Dismiss();
        // The empty rectangle keeps Track from starting a wait until Show supplies a new one.
        m_toolRect = RECT{};
        return;
    }
    // A Windows timer repeats until killed, so the wait is stopped first. If the pointer is now
    // over another window, the tip stays armed and the next move inside the rectangle starts the
    // wait again.
    StopTimer();
    POINT cursor;
    GetCursorPos(&cursor);
    if (!m_active || !m_owner || ::WindowFromPoint(cursor) != m_owner->GetSafeHwnd())
        return;
    const SIZE size = Measure();
    RECT screen{};
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    // A tip 118 wide, with the pointer resting at x 1900 on a desktop 1920 wide, goes to 1802
    // instead of 1908.
    const int x = std::min(static_cast<int>(screen.right - size.cx), static_cast<int>(m_rest.x + kRightOfPointer));
    CToolTipShowHeader header{m_hWnd, 0, 0};
    m_owner->SendMessage(WM_NOTIFY, kToolTipShowNotification, reinterpret_cast<LPARAM>(&header));
    SetWindowPos(nullptr, x, m_rest.y + kBelowPointer, size.cx, size.cy, SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNA);
    Invalidate(FALSE);
    m_timer = SetTimer(kShowTimer, kAutoHideDelayMs, nullptr);
}

// A title or a lone line may run to 1000 pixels. Other lines wrap at 200 or at the widest line so
// far, so a title 260 wide lets the next line reach 260. The padding across is 18: a widest line
// of 100.4 gives a width of 118, of which OnPaint's text rectangle, 12 narrower, keeps 106.
SIZE CToolTip::Measure()
{
    Bitmap scratch(1, 1, PixelFormat32bppARGB);
    Graphics g(&scratch);
    float widest = 0, height = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const float limit =
            IsTitle(i) ? kOneLineWidth : std::max(widest, m_lines.size() > 1 ? kBodyLineWidth : kOneLineWidth);
        const RectF box =
            MeasureTextWithFace(&g, m_lines[i], kFace, kFontSize, IsTitle(i) ? FontStyleBold : FontStyleRegular, limit);
        widest = std::max(widest, box.Width);
        height += box.Height + 6;
    }
    return SIZE{(static_cast<int>(widest) + 6) + 12, static_cast<int>(height) + 8};
}

void CToolTip::OnPaint()
{
    CPaintDC dc(this);
    if (m_lines.empty())
        return;
    Graphics g(dc.GetSafeHdc());
    CGraphicsQualityScope quality(&g, false);
    RECT client{};
    GetClientRect(&client);
    const float width = static_cast<float>(client.right), height = static_cast<float>(client.bottom);
    SolidBrush background{Color(kBackground)};
    g.FillRectangle(&background, 0.0f, 0.0f, width, height);
    Pen outline(Color(kOutline), 1.0f);
    g.DrawRectangle(&outline, RectF(0.0f, 0.0f, width - 1, height - 1));
    float y = 4;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        DrawTextInRectNamedFontW(&g, RectF(7, y + 2, width - 12, height - 2), m_lines[i], kFace, kFontSize,
                                 IsTitle(i) ? FontStyleBold : FontStyleRegular, Color(kText), 0, 0, true);
        y += MeasureTextWithFace(&g, m_lines[i], kFace, kFontSize, FontStyleRegular, width).Height + 6;
    }
}
