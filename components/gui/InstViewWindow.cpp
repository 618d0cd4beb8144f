/*
 * Hosts a view in a top-level window of its own and acts as the upper end of that view's chain.
 * Its input triggers show, size and title the window; paint and mouse messages go down through the
 * view output, and area and redraw queries from the views end here. The window works in pixels and
 * the views in grid units, so positions are converted wherever they cross. The window lives as
 * long as the component and is only hidden in between. Its visible state follows the window's own
 * show and hide messages, whichever action caused them.
 */
#include "components/gui/InstViewWindow.h"

#include "drawing/DrawingScopes.h"
#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/HitRecord.h"
#include "model/ViewMouseEvent.h"
#include "platform/Cursor.h"
#include "platform/Gdiplus.h"
#include "platform/Monitors.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT_CLASS(CInstViewWindow, CreateComponentOf<CInstViewWindow>);

namespace {

enum Input : short { inShow, inWidth, inHeight, inResizable, inTitle };
enum Output : short { outView, outVisible };

// One grid unit is 8 pixels, so a client width of 80 pixels is a view 10 units wide.
constexpr float kPixelToGrid = 0.125f;
// The frame styles of the window's record: caption, system menu, thick frame.
constexpr DWORD kCaption = 0x00C00000, kSystemMenu = 0x00080000, kThickFrame = 0x00040000;
constexpr DWORD kWindowStyle = WS_POPUP | kCaption | kSystemMenu | kThickFrame;
constexpr float kSmallest = 1.1920929e-7f;

} // namespace

CInstViewWindow::CInstViewWindow(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y), m_window(std::make_unique<CViewWindow>(*this))
{
    // Modeless and without a parent: the window exists hidden from the start.
    m_window->CreateEx(0, "QmViewWindow", "", kWindowStyle, 0, 0, 100, 100, nullptr, 0);
}

// The window holds a reference to this component, so it is destroyed first, while the members its
// handlers use still exist.
CInstViewWindow::~CInstViewWindow()
{
    m_window->DestroyWindow();
}

RectF CInstViewWindow::ClientArea() const
{
    RECT client{};
    m_window->GetClientRect(&client);
    return RectF(static_cast<float>(client.left), static_cast<float>(client.top),
                 static_cast<float>(client.right - client.left), static_cast<float>(client.bottom - client.top));
}

// Each of the five inputs leads to the same full update, so a new title also applies the size and
// centres the window again.
void CInstViewWindow::L2R_TriggerId(int id, short index)
{
    if (index >= inShow && index <= inTitle)
        Update(id);
}

void CInstViewWindow::Update(int id)
{
    // When hiding, the other inputs are not read; they take effect at the next show.
    if (!GetInput(inShow)->GetBoolean(id)) {
        m_window->ShowWindow(SW_HIDE);
        return;
    }
    // Negative sizes become 0.
    const int width = std::max(GetInput(inWidth)->GetInt(id), 0);
    const int height = std::max(GetInput(inHeight)->GetInt(id), 0);
    const CString title = GetInput(inTitle)->GetString(id);
    GetOutput(outView)->ViewAreaChanged(NewTriggerId());
    // The window layer draws no frame: the window's size is its client size
    // whatever the frame style, which is kept for the window's record.
    HWND hwnd = m_window->GetSafeHwnd();
    if (GetInput(inResizable)->GetBoolean(id))
        hwnd->style |= kThickFrame;
    else
        hwnd->style &= ~kThickFrame;
    ::SetWindowTextA(hwnd, title);
    // Centred on the primary monitor's work area, every time it is shown.
    MONITORINFO info{};
    // GetMonitorInfoA fails unless the structure's size is filled in first.
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &info);
    const CRect work(info.rcWork);
    // A window 400 wide in a work area 1920 wide starts 760 from its left edge. One wider than the
    // work area gets a negative offset and overhangs both sides equally. The flags leave the
    // stacking order alone and do not take the focus.
    m_window->SetWindowPos(nullptr, work.left + (work.Width() - width) / 2, work.top + (work.Height() - height) / 2,
                           width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown last, so that a hidden window appears already in its final place and size.
    m_window->ShowWindow(SW_SHOW);
}

bool CInstViewWindow::R2L_GetBoolean(int /*id*/, short index)
{
    return index == outVisible && m_visible;
}

RectF* CInstViewWindow::R2L_GetViewArea(int /*id*/, short /*index*/)
{
    const RectF client = ClientArea();
    m_viewArea = RectF(client.X * kPixelToGrid, client.Y * kPixelToGrid, client.Width * kPixelToGrid,
                       client.Height * kPixelToGrid);
    return &m_viewArea;
}

// The views give the area in grid units and the window needs pixels, while the scale collected on
// the way up is stored as it came. The answer is a member that the next query overwrites.
CWndArea* CInstViewWindow::R2L_GetWndArea(int /*id*/, const RectF& area, float scale, short /*index*/)
{
    m_wndArea.SetRect(RectF(area.X * kZoom, area.Y * kZoom, area.Width * kZoom, area.Height * kZoom));
    m_wndArea.SetScale(scale);
    m_wndArea.SetWindow(m_window->GetSafeHwnd());
    return &m_wndArea;
}

void CInstViewWindow::R2L_Redraw(int id, short index)
{
    const RectF client = ClientArea();
    R2L_RedrawArea(id,
                   RectF(client.X * kPixelToGrid, client.Y * kPixelToGrid, client.Width * kPixelToGrid,
                         client.Height * kPixelToGrid),
                   index);
}

void CInstViewWindow::R2L_RedrawArea(int /*id*/, const RectF& area, short /*index*/)
{
    // The whole client area or nothing: there is no partial invalidation.
    if (area.Width > kSmallest && area.Height > kSmallest && m_visible && SynthOf(GetEngine()))
        m_window->Invalidate(FALSE);
}

// Nothing is sent without an engine or while the window is hidden. A pixel position of (80, 40)
// reaches the views as (10, 5).
void CInstViewWindow::SendMouse(int kind, CPoint pixel, float wheel)
{
    CSynth* synth = SynthOf(GetEngine());
    if (!synth || !m_visible)
        return;
    CViewMouseEvent event;
    event.m_kind = kind;
    event.m_point = PointF(static_cast<float>(pixel.x) * kPixelToGrid, static_cast<float>(pixel.y) * kPixelToGrid);
    event.m_zoom = kZoom;
    event.m_wheel = wheel;
    // Set before the event goes out, so that the engine already knows this source while the views
    // handle it.
    synth->SetMouseSource(this);
    GetOutput(outView)->MouseEvent(NewTriggerId(), event);
}

// Repeated reports of the same state are ignored, so the output triggers only on a real change.
// The flag is set first because a reader may pull it during the trigger.
void CInstViewWindow::VisibilityChanged(bool shown)
{
    if (shown == m_visible)
        return;
    m_visible = shown;
    GetOutput(outVisible)->Trigger(NewTriggerId());
}

// ---- The window -------------------------------------------------------------------------------

void CInstViewWindow::CViewWindow::OnPaint()
{
    // Constructing this marks the window's invalid region as painted; without it Windows would
    // keep sending paint messages.
    CPaintDC dc(this);
    const RectF client = m_owner.ClientArea();
    // The whole view is drawn into a new picture, then copied in one go.
    m_backBitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<Gdiplus::INT>(std::ceil(client.Width)) + 1,
                                                     static_cast<Gdiplus::INT>(std::ceil(client.Height)) + 1,
                                                     Gdiplus::PixelFormat32bppPARGB);
    {
        // The inner block ends this graphics object, and the quality scope before it, so that
        // drawing into the bitmap is finished when it is copied to the screen.
        Gdiplus::Graphics g(m_backBitmap.get());
        Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
        g.FillRectangle(&white, client);
        CGraphicsQualityScope quality(&g, false);
        // The bitmap is at least a pixel larger than the client area on each axis; the clip keeps
        // the views out of that margin.
        g.SetClip(RectF(0, 0, client.Width, client.Height));
        m_owner.GetOutput(outView)->Draw(m_owner.NewTriggerId(), g, 0.0f, 0.0f, kZoom, &client);
    }
    Gdiplus::Graphics screen(dc.GetSafeHdc());
    screen.DrawImage(m_backBitmap.get(), 0.0f, 0.0f);
}

// Views hear of the new area even while the window is hidden, but a repaint is requested only when
// it is visible.
void CInstViewWindow::CViewWindow::OnSize(UINT /*type*/, int /*width*/, int /*height*/)
{
    if (m_owner.IsVisible() && SynthOf(m_owner.GetEngine()))
        Invalidate(FALSE);
    m_owner.GetOutput(outView)->ViewAreaChanged(m_owner.NewTriggerId());
}

LRESULT CInstViewWindow::CViewWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW) {
        // The default handling runs first, so that readers triggered by the change find the
        // message already processed.
        Default();
        m_owner.VisibilityChanged(wParam != 0);
        return 0;
    }
    // The close box hides the window; it stays for the next show.
    if (message == WM_CLOSE) {
        // Default handling of this message would destroy the window, and a later show would have
        // nothing to display.
        ShowWindow(SW_HIDE);
        return 0;
    }
    return CWnd::OnMessage(message, wParam, lParam);
}

void CInstViewWindow::CViewWindow::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    // With the capture held, moves and the release still arrive when the pointer leaves the
    // window.
    SetCapture();
    m_owner.SendMouse(CViewMouseEvent::leftPressed, point);
}

// Windows sends this in place of the second button-down message, so the press is sent first to
// keep presses and releases paired for the views.
void CInstViewWindow::CViewWindow::OnLButtonDblClk(UINT /*flags*/, CPoint point)
{
    SetCapture();
    m_owner.SendMouse(CViewMouseEvent::leftPressed, point);
    m_owner.SendMouse(CViewMouseEvent::leftDoubleClick, point);
}

void CInstViewWindow::CViewWindow::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    // The capture is tested before it is released: a press that began in this window ends as
    // pressEnded, and a release without capture is reported as leftReleased.
    m_owner.SendMouse(HasCapture() ? CViewMouseEvent::pressEnded : CViewMouseEvent::leftReleased, point);
    ReleaseCapture();
}

void CInstViewWindow::CViewWindow::OnRButtonDown(UINT /*flags*/, CPoint point)
{
    SetCapture();
    m_owner.SendMouse(CViewMouseEvent::rightPressed, point);
}

void CInstViewWindow::CViewWindow::OnRButtonDblClk(UINT /*flags*/, CPoint point)
{
    SetCapture();
    m_owner.SendMouse(CViewMouseEvent::rightPressed, point);
    m_owner.SendMouse(CViewMouseEvent::rightDoubleClick, point);
}

void CInstViewWindow::CViewWindow::OnRButtonUp(UINT /*flags*/, CPoint point)
{
    m_owner.SendMouse(CViewMouseEvent::rightReleased, point);
    ReleaseCapture();
}

// The event kind tells a drag (capture held) from plain hovering. The hit test afterwards picks
// the cursor, with the arrow used when nothing is hit or the hit names no cursor.
void CInstViewWindow::CViewWindow::OnMouseMove(UINT /*flags*/, CPoint point)
{
    m_owner.SendMouse(HasCapture() ? CViewMouseEvent::moved : CViewMouseEvent::mouseMoved, point);
    if (SynthOf(m_owner.GetEngine()) && m_owner.IsVisible()) {
        const PointF grid(static_cast<float>(point.x) * kPixelToGrid, static_cast<float>(point.y) * kPixelToGrid);
        CHitRecord* hit = m_owner.GetOutput(outView)->GetMousePositionInfo(m_owner.NewTriggerId(), grid);
        const int resource = hit ? KindToResourceId(hit->m_cursor) : 0;
        ::SetCursor(LoadCursor(nullptr, resource ? MAKEINTRESOURCE(resource) : IDC_ARROW));
    }
    // Windows reports leaving once per request, so tracking is requested again after each leave,
    // and the flag avoids a request on every move.
    if (!m_leavePending) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&track);
        m_leavePending = true;
    }
}

void CInstViewWindow::CViewWindow::OnMouseLeave()
{
    m_leavePending = false;
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_owner.SendMouse(CViewMouseEvent::mouseMoved, cursor);
    // After the real position, a point far outside the client area, whose coordinates start at 0,
    // lets views that track hovering see that the pointer has gone.
    m_owner.SendMouse(CViewMouseEvent::mouseMoved, CPoint(-999, -999));
}

// Wheel messages carry screen coordinates, unlike the other mouse messages here, hence the
// conversion. The delta is passed on in notches: 240 becomes 2 and -60 becomes -0.5.
BOOL CInstViewWindow::CViewWindow::OnMouseWheel(UINT /*flags*/, short delta, CPoint point)
{
    POINT client = point;
    ScreenToClient(&client);
    m_owner.SendMouse(HasCapture() ? CViewMouseEvent::wheelCaptured : CViewMouseEvent::wheel, client,
                      static_cast<float>(delta) / WHEEL_DELTA);
    return FALSE;
}

// Returning TRUE ends the handling, so the class cursor does not replace the chosen one; over the
// frame the default handling picks the cursor.
BOOL CInstViewWindow::CViewWindow::OnSetCursor(HWND window, UINT hitTest, UINT message)
{
    // Over the client area the cursor chosen during the last move stays.
    if (window == m_hWnd && hitTest == HTCLIENT)
        return TRUE;
    return CWnd::OnSetCursor(window, hitTest, message);
}

void CInstViewWindow::CViewWindow::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    // Escape (the dialog's cancel) hides the window; it stays for the next show.
    if (key == VK_ESCAPE)
        ShowWindow(SW_HIDE);
}
