/*
 * Keeps a tree of window records under one desktop record and gives each window a picture that
 * painting draws into. Invalidation gathers an area in the record and posts WM_PAINT through the
 * GUI loop; BeginPaint takes that area, and EndPaint or ReleaseDC copies the picture to the
 * display where a native window exists. Handles are raw pointers, so the entry points look them up
 * in the shared set of live records before following them. Window procedures run in the middle of
 * many calls and may destroy windows, which is why liveness is tested again after some messages.
 */
#include "platform/Window.h"

#include "platform/Cp1252.h"
#include "platform/Cursor.h"
#include "platform/NativeWindows.h"
#include "platform/WindowInput.h"

#include <cairo.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Everything here belongs to the window layer's thread.
HWND__ g_desktop;
std::set<HWND> g_windows;       // owned records, stand-ins included, the desktop not
std::map<HDC, HWND> g_contexts; // owned context records and the window each draws on
HWND g_focus = nullptr;
HWND g_capture = nullptr;

// The desktop record is filled in on first use, recognised by its empty rectangle. It is not in
// g_windows, so IsLive is false for it while IsWindow is true.
HWND Desktop()
{
    if (g_desktop.rect.IsRectEmpty()) {
        g_desktop.rect = CRect(0, 0, 0x7FFF, 0x7FFF);
        g_desktop.style = WS_VISIBLE;
    }
    return &g_desktop;
}

// Looks the pointer up without following it, so a handle whose record is already deleted can still
// be asked about.
bool IsLive(HWND w)
{
    return w && g_windows.contains(w);
}

// Calls the procedure directly, not through the loop. The procedure may destroy w, so a caller
// that goes on using w afterwards has to ask IsLive again.
LRESULT Send(HWND w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    return w->proc ? w->proc->WindowProc(w, message, wParam, lParam) : 0;
}

// The image starts white and belongs to the caller. Negative sizes count as 0.
_cairo_surface* NewPicture(int width, int height)
{
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 0), std::max(height, 0));
    cairo_t* cr = cairo_create(picture);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return picture;
}

// A record has no separate frame area, so the client area is as large as the window: a rect of
// (10,20)-(110,70) gives (0,0)-(100,50).
CRect ClientRect(HWND w)
{
    return CRect(0, 0, w->rect.Width(), w->rect.Height());
}

void Present(HWND w, const RECT& area)
{
    INativeWindows* native = qm::GetNativeWindows();
    if (native && w->nativeId && !w->nativeStandIn)
        native->Present(w, area);
}

// ---- Native windows -----------------------------------------------------------------

void DropNative(HWND w)
{
    for (HWND child : w->children)
        DropNative(child);
    if (w->nativeId && !w->nativeStandIn) {
        if (INativeWindows* native = qm::GetNativeWindows())
            native->Destroy(w->nativeId);
        w->nativeId = 0;
    }
}

// Builds native windows from the top down: a child can only get one once its parent has an id. If
// creation yields 0, the whole subtree stays headless.
void MakeNative(HWND w)
{
    INativeWindows* native = qm::GetNativeWindows();
    if (!native || w->nativeStandIn || !w->parent)
        return;
    if (w->parent == Desktop()) {
        // Pop-ups that stay on top (menus, lists) and windows with a caption
        // show on the display once it is open; other top-level windows stay
        // headless.
        if ((w->style & WS_POPUP) && (w->exStyle & WS_EX_TOPMOST))
            w->nativeId = native->CreatePopup(w);
        else if ((w->style & WS_CAPTION) == WS_CAPTION)
            w->nativeId = native->CreateFramed(w);
        else
            return;
    } else {
        if (!w->parent->nativeId)
            return;
        w->nativeId = native->Create(w, w->parent->nativeId);
    }
    if (!w->nativeId)
        return;
    native->Place(w->nativeId, w->rect);
    for (HWND child : w->children)
        MakeNative(child);
    // Shown only after it is placed and its children exist. The picture is then presented, since
    // it may hold content drawn while the window was headless.
    if (w->style & WS_VISIBLE)
        native->SetVisible(w->nativeId, true);
    Present(w, ClientRect(w));
}

void Unlink(HWND w)
{
    HWND parent = w->parent;
    if (!parent)
        return;
    std::erase(parent->children, w);
    w->parent = nullptr;
    // A stand-in lives as long as it has children.
    if (parent->nativeStandIn && parent->children.empty()) {
        if (parent->parent)
            std::erase(parent->parent->children, parent);
        g_windows.erase(parent);
        cairo_surface_destroy(parent->picture);
        delete parent;
    }
}

HWND StandInFor(unsigned long nativeId)
{
    for (HWND w : g_windows)
        if (w->nativeStandIn && w->nativeId == nativeId)
            return w;
    return nullptr;
}

CPoint ScreenOrigin(HWND w)
{
    if (!w || w == &g_desktop)
        return CPoint();
    if (w->nativeStandIn) {
        POINT origin{0, 0};
        if (INativeWindows* native = qm::GetNativeWindows())
            native->GetScreenOrigin(w->nativeId, origin);
        return origin;
    }
    CPoint origin = ScreenOrigin(w->parent);
    origin.Offset(w->rect.left, w->rect.top);
    return origin;
}

HWND DeepestAt(HWND w, CPoint screen)
{
    // Runs from the newest child to the oldest, because ComposeWindowPicture paints later children
    // over earlier ones and the topmost must win.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        HWND child = *it;
        if (!(child->style & WS_VISIBLE))
            continue;
        CRect r = child->rect;
        r.OffsetRect(ScreenOrigin(w));
        if (child->nativeStandIn || r.PtInRect(screen))
            if (HWND hit = DeepestAt(child, screen); hit && !hit->nativeStandIn)
                return hit;
    }
    CRect own = ClientRect(w);
    own.OffsetRect(ScreenOrigin(w));
    return w == &g_desktop || w->nativeStandIn || !own.PtInRect(screen) ? nullptr : w;
}

// Keeps at most one post outstanding until BeginPaint clears the flag. If the post fails the flag
// stays false and the next invalidation tries again. A hidden window just keeps its area until it
// is shown.
void PostPaintIfDue(HWND w)
{
    if (w->paintPosted || w->invalid.IsRectEmpty() || !IsWindowVisible(w))
        return;
    w->paintPosted = GetGuiLoop().PostMessage(w, WM_PAINT, 0, 0) != FALSE;
}

void InvalidateTree(HWND w)
{
    InvalidateRect(w, nullptr, FALSE);
    for (HWND child : w->children)
        InvalidateTree(child);
}

// Registering the context lets SetWindowPos point it at a new picture and lets DestroyWindow free
// it if it was not released.
HDC NewContext(HWND w)
{
    HDC hdc = new HDC__;
    hdc->surface = w->picture;
    g_contexts[hdc] = w;
    return hdc;
}

// Deletes only what the map still holds, so a context already freed along with its window is not
// deleted twice.
void DeleteContext(HDC hdc)
{
    if (g_contexts.erase(hdc))
        delete hdc;
}

} // namespace

// ---- Creation and destruction ---------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                    UINT id, IWindowProc* proc)
{
    if (parent && parent != Desktop() && !IsLive(parent))
        return nullptr;
    auto* w = new HWND__;
    w->proc = proc;
    w->parent = parent ? parent : Desktop();
    // WS_VISIBLE is held back so that the ShowWindow call at the end sees a change and sends
    // WM_SHOWWINDOW.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->id = id;
    w->title = windowName ? windowName : "";
    w->rect = CRect(x, y, x + std::max(width, 0), y + std::max(height, 0));
    w->picture = NewPicture(w->rect.Width(), w->rect.Height());
    w->parent->children.push_back(w);
    g_windows.insert(w);
    if (proc)
        GetGuiLoop().AttachWindow(w, proc);
    // Comes before WM_CREATE, so that children created by that handler find their parent's native
    // window.
    MakeNative(w);
    if (Send(w, WM_CREATE) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    Send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->rect.Width(), w->rect.Height()));
    // The WM_SIZE handler may have destroyed the window, hence the checks here and on return.
    if (IsLive(w) && (style & WS_VISIBLE))
        ShowWindow(w, SW_SHOW);
    return IsLive(w) ? w : nullptr;
}

// During WM_DESTROY the children, picture and native window still exist. By WM_NCDESTROY the
// children, native window and parent link are gone, but the handle is still live; the record is
// deleted only after that message.
BOOL DestroyWindow(HWND hWnd)
{
    if (!IsLive(hWnd) || hWnd->nativeStandIn)
        return FALSE;
    Send(hWnd, WM_DESTROY);
    // Works on a copy, because each destroyed child removes itself from hWnd->children.
    for (HWND child : std::vector<HWND>(hWnd->children))
        DestroyWindow(child);
    // Focus and capture are simply cleared; no WM_KILLFOCUS or WM_CAPTURECHANGED is sent to a
    // window being destroyed.
    if (g_focus == hWnd)
        g_focus = nullptr;
    if (g_capture == hWnd)
        g_capture = nullptr;
    qm::ForgetInputWindow(hWnd);
    for (auto it = g_contexts.begin(); it != g_contexts.end();)
        if (it->second == hWnd) {
            delete it->first;
            it = g_contexts.erase(it);
        } else {
            ++it;
        }
    GetGuiLoop().DetachWindow(hWnd);
    DropNative(hWnd);
    Unlink(hWnd);
    Send(hWnd, WM_NCDESTROY);
    g_windows.erase(hWnd);
    cairo_surface_destroy(hWnd->picture);
    delete hWnd;
    return TRUE;
}

BOOL IsWindow(HWND hWnd)
{
    return hWnd == &g_desktop || IsLive(hWnd);
}

HWND GetDesktopWindow()
{
    return Desktop();
}

namespace qm {

HWND WrapNativeWindow(unsigned long nativeId)
{
    if (HWND existing = StandInFor(nativeId))
        return existing;
    OpenNativeWindows();
    auto* w = new HWND__;
    w->parent = Desktop();
    w->style = WS_VISIBLE;
    w->nativeStandIn = true;
    w->nativeId = nativeId;
    w->picture = NewPicture(0, 0);
    Desktop()->children.push_back(w);
    g_windows.insert(w);
    return w;
}

std::size_t CountWindows()
{
    return static_cast<std::size_t>(
        std::count_if(g_windows.begin(), g_windows.end(), [](HWND w) { return !w->nativeStandIn; }));
}

} // namespace qm

// ---- Tree and geometry --------------------------------------------------------------------

HWND GetParent(HWND hWnd)
{
    return IsLive(hWnd) && hWnd->parent != &g_desktop ? hWnd->parent : nullptr;
}

// The rectangle is not converted, so the same numbers now count from the new parent's origin. Null
// is returned both on failure and when the old parent was the desktop.
HWND SetParent(HWND hWnd, HWND newParent)
{
    if (!IsLive(hWnd) || hWnd->nativeStandIn)
        return nullptr;
    if (newParent && newParent != Desktop() && !IsLive(newParent))
        return nullptr;
    HWND target = newParent ? newParent : Desktop();
    HWND old = hWnd->parent;
    if (target == old)
        return old == &g_desktop ? nullptr : old;
    // A native window is created under its parent's native window, so the subtree's are destroyed
    // here and made again by MakeNative once the new link is in place.
    DropNative(hWnd);
    // The old parent may be a stand-in that goes with its last child: its
    // handle is answered all the same, as a value only.
    HWND reported = old == &g_desktop ? nullptr : old;
    Unlink(hWnd);
    hWnd->parent = target;
    target->children.push_back(hWnd);
    MakeNative(hWnd);
    if (IsWindowVisible(hWnd))
        InvalidateTree(hWnd);
    return reported;
}

BOOL ShowWindow(HWND hWnd, int command)
{
    if (!IsLive(hWnd) || hWnd->nativeStandIn)
        return FALSE;
    const bool was = (hWnd->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    // Answers the previous state. Without a change there is no message and no repaint.
    if (show == was)
        return was;
    hWnd->style = show ? (hWnd->style | WS_VISIBLE) : (hWnd->style & ~WS_VISIBLE);
    // A framed top-level window made before the display was open goes there
    // when it is first shown.
    if (show && !hWnd->nativeId && hWnd->parent == Desktop() && (hWnd->style & WS_CAPTION) == WS_CAPTION
        && qm::OpenNativeWindows())
        MakeNative(hWnd);
    if (INativeWindows* native = qm::GetNativeWindows(); native && hWnd->nativeId)
        native->SetVisible(hWnd->nativeId, show);
    Send(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE);
    if (show && IsWindowVisible(hWnd))
        InvalidateTree(hWnd);
    return was;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR text)
{
    if (!IsLive(hWnd))
        return FALSE;
    hWnd->title = text ? text : "";
    if (INativeWindows* native = qm::GetNativeWindows(); native && hWnd->nativeId && !hWnd->nativeStandIn)
        native->SetTitle(hWnd->nativeId, Cp1252ToUtf8(hWnd->title));
    return TRUE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // The walk ends at the desktop, which carries WS_VISIBLE itself, so one hidden ancestor is
    // enough to make the answer FALSE.
    for (HWND w = hWnd; w; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hWnd, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hWnd, HWND /*insertAfter*/, int x, int y, int width, int height, UINT flags)
{
    if (!IsLive(hWnd) || hWnd->nativeStandIn)
        return FALSE;
    CRect rect = hWnd->rect;
    // Position and size are replaced independently: (10,10)-(110,60) with SWP_NOMOVE and a size of
    // 50 by 50 becomes (10,10)-(60,60).
    if (!(flags & SWP_NOMOVE))
        rect = CRect(CPoint(x, y), rect.Size());
    if (!(flags & SWP_NOSIZE))
        rect = CRect(rect.TopLeft(), CSize(std::max(width, 0), std::max(height, 0)));
    const bool moved = rect.TopLeft() != hWnd->rect.TopLeft();
    const bool resized = !(rect.Size() == hWnd->rect.Size());
    if (!moved && !resized)
        return TRUE;
    hWnd->rect = rect;
    if (resized) {
        // The picture keeps what it showed where the new size overlaps the old.
        _cairo_surface* picture = NewPicture(rect.Width(), rect.Height());
        cairo_t* cr = cairo_create(picture);
        cairo_set_source_surface(cr, hWnd->picture, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(hWnd->picture);
        hWnd->picture = picture;
        // Open contexts still point at the surface just destroyed, so they must be moved to the
        // new one before anyone draws again.
        for (auto& [hdc, window] : g_contexts)
            if (window == hWnd)
                hdc->surface = picture;
        // After shrinking, the waiting area is cut to the new client area; it may become empty.
        hWnd->invalid.IntersectRect(hWnd->invalid, ClientRect(hWnd));
    }
    if (INativeWindows* native = qm::GetNativeWindows(); native && hWnd->nativeId)
        native->Place(hWnd->nativeId, rect);
    if (moved)
        Send(hWnd, WM_MOVE, 0, MAKELPARAM(rect.left, rect.top));
    if (resized)
        Send(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.Width(), rect.Height()));
    if (IsLive(hWnd) && !(flags & SWP_NOREDRAW))
        InvalidateRect(hWnd, nullptr, FALSE);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, RECT* rect)
{
    if (!IsWindow(hWnd) || !rect)
        return FALSE;
    *rect = ClientRect(hWnd);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, RECT* rect)
{
    if (!IsWindow(hWnd) || !rect)
        return FALSE;
    *rect = CRect(ScreenOrigin(hWnd), hWnd->rect.Size());
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* point)
{
    if (!IsWindow(hWnd) || !point)
        return FALSE;
    const CPoint origin = ScreenOrigin(hWnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* point)
{
    if (!IsWindow(hWnd) || !point)
        return FALSE;
    const CPoint origin = ScreenOrigin(hWnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    return DeepestAt(Desktop(), point);
}

// ---- Painting ---------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL /*erase*/)
{
    if (!IsLive(hWnd) || hWnd->nativeStandIn)
        return FALSE;
    CRect area = rect ? CRect(*rect) : ClientRect(hWnd);
    area.IntersectRect(area, ClientRect(hWnd));
    if (area.IsRectEmpty())
        return TRUE;
    hWnd->invalid.UnionRect(hWnd->invalid, area);
    PostPaintIfDue(hWnd);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* rect)
{
    if (!IsLive(hWnd))
        return FALSE;
    CRect covered;
    // The waiting area is dropped only when rect covers all of it. With (0,0)-(50,50) waiting,
    // validating (0,0)-(50,25) changes nothing.
    if (!rect || (covered.IntersectRect(hWnd->invalid, *rect) && covered == hWnd->invalid))
        hWnd->invalid.SetRectEmpty();
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, RECT* rect, BOOL /*erase*/)
{
    if (!IsLive(hWnd))
        return FALSE;
    if (rect)
        *rect = hWnd->invalid;
    return hWnd->invalid.IsRectEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!IsLive(hWnd))
        return FALSE;
    // Calls the procedure at once instead of posting. The area stays due until the handler reaches
    // BeginPaint or validates it.
    if (!hWnd->invalid.IsRectEmpty() && IsWindowVisible(hWnd))
        Send(hWnd, WM_PAINT);
    return TRUE;
}

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* paint)
{
    if (!IsLive(hWnd) || !paint)
        return nullptr;
    paint->rcPaint = hWnd->invalid;
    paint->fErase = FALSE;
    // Cleared before any drawing, so an invalidation made while painting counts as new and posts
    // another WM_PAINT.
    hWnd->invalid.SetRectEmpty();
    hWnd->paintPosted = false;
    paint->hdc = NewContext(hWnd);
    return paint->hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    // The handler may have destroyed the window since BeginPaint; then nothing is presented and
    // DeleteContext finds the context already gone.
    if (IsLive(hWnd))
        Present(hWnd, paint->rcPaint);
    DeleteContext(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND hWnd)
{
    return IsLive(hWnd) && !hWnd->nativeStandIn ? NewContext(hWnd) : nullptr;
}

int ReleaseDC(HWND hWnd, HDC hdc)
{
    auto it = g_contexts.find(hdc);
    if (it == g_contexts.end())
        return 0;
    // The area drawn through a context is not tracked, so the whole client area is presented. If
    // hWnd is not the context's window, the context is freed without presenting.
    if (IsLive(hWnd) && it->second == hWnd)
        Present(hWnd, ClientRect(hWnd));
    DeleteContext(hdc);
    return 1;
}

namespace qm {

bool ShowsItsPicture(HWND hWnd)
{
    INativeWindows* native = GetNativeWindows();
    if (!IsLive(hWnd) || !native || !hWnd->nativeId || hWnd->nativeStandIn || !IsWindowVisible(hWnd)
        || !hWnd->invalid.IsRectEmpty() || !native->IsExposed(hWnd->nativeId))
        return false;
    // One visible child that is headless or waits for painting makes the answer false for the
    // whole tree.
    return std::all_of(hWnd->children.begin(), hWnd->children.end(),
                       [](HWND child) { return !(child->style & WS_VISIBLE) || ShowsItsPicture(child); });
}

_cairo_surface* GetWindowPicture(HWND hWnd)
{
    return IsLive(hWnd) ? hWnd->picture : nullptr;
}

_cairo_surface* ComposeWindowPicture(HWND hWnd)
{
    if (!IsLive(hWnd))
        return nullptr;
    cairo_surface_t* composed = cairo_image_surface_create(CAIRO_FORMAT_RGB24, hWnd->rect.Width(), hWnd->rect.Height());
    cairo_t* cr = cairo_create(composed);
    cairo_set_source_surface(cr, hWnd->picture, 0, 0);
    cairo_paint(cr);
    // Each child is composed with its own children first, then drawn at its offset. The target has
    // this window's size, so whatever sticks out is clipped.
    for (HWND child : hWnd->children) {
        if (!(child->style & WS_VISIBLE))
            continue;
        cairo_surface_t* part = ComposeWindowPicture(child);
        cairo_set_source_surface(cr, part, child->rect.left, child->rect.top);
        cairo_paint(cr);
        cairo_surface_destroy(part);
    }
    cairo_destroy(cr);
    return composed;
}

} // namespace qm

// ---- Focus and capture ----------------------------------------------------------------------

HWND SetFocus(HWND hWnd)
{
    if (hWnd && !IsLive(hWnd))
        return nullptr;
    HWND previous = g_focus;
    if (hWnd == previous)
        return previous;
    // Set before the messages go out, so handlers that call GetFocus already see the new window.
    g_focus = hWnd;
    if (previous && IsLive(previous))
        Send(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd));
    // The WM_KILLFOCUS handler may have destroyed the new window, so it is checked once more.
    if (hWnd && IsLive(hWnd)) {
        Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous));
        if (INativeWindows* native = qm::GetNativeWindows(); native && hWnd->nativeId && IsWindowVisible(hWnd))
            native->TakeFocus(hWnd->nativeId);
    }
    return previous;
}

HWND GetFocus()
{
    return g_focus;
}

HWND SetCapture(HWND hWnd)
{
    if (!IsLive(hWnd))
        return nullptr;
    HWND previous = g_capture;
    g_capture = hWnd;
    // The loser is told which window took over in lParam; capturing again with the same window
    // sends nothing.
    if (previous && previous != hWnd && IsLive(previous))
        Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = g_capture;
    g_capture = nullptr;
    if (previous && IsLive(previous))
        Send(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return g_capture;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || !IsLive(track->hwndTrack))
        return FALSE;
    // TME_LEAVE alone arms the request; adding TME_CANCEL, or leaving TME_LEAVE out, disarms it.
    track->hwndTrack->trackLeave = (track->dwFlags & TME_LEAVE) && !(track->dwFlags & TME_CANCEL);
    return TRUE;
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_SETCURSOR: SetCursor(LoadCursor(nullptr, IDC_ARROW)); return TRUE;
    // The empty pair clears the waiting area and paintPosted. Without it, a window that ignores
    // WM_PAINT would keep the flag set and get no further paint posts.
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        BeginPaint(hWnd, &paint);
        EndPaint(hWnd, &paint);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    default: return 0;
    }
}
