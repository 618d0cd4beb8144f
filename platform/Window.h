#pragma once

// The window layer: window records with the Windows-shaped calls the
// system's code uses (create, destroy, parent, show, move, invalidate and
// paint, device contexts, focus, capture). Every window keeps its picture:
// a client-sized image that painting and device contexts draw into. Where a
// window lies under a native window of the display (the host's editor
// window), the X11 back end (X11Windows.h) gives it a native window and
// copies its picture there; every other window is headless: it behaves the
// same, and tests read its picture and feed it input (WindowInput.h).
//
// Threads: every call here runs on the thread that pumps the window layer's
// loop (GetGuiLoop()), as a window's procedure does.

#include "platform/CString.h"
#include "platform/DC.h"
#include "platform/Handles.h"
#include "platform/WindowMessages.h"

#include <vector>

struct _cairo_surface;

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

// The record behind a window handle.
struct HWND__ {
    IWindowProc* proc = nullptr; // borrowed; null for the desktop and native stand-ins
    HWND parent = nullptr;       // null only for the desktop
    std::vector<HWND> children;  // in creation order
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    CString title;
    CRect rect;    // in the parent's client coordinates
    CRect invalid; // client coordinates; empty while nothing waits for WM_PAINT
    bool paintPosted = false;
    _cairo_surface* picture = nullptr; // owned; client-sized RGB image
    unsigned long nativeId = 0;        // the display's window, 0 for none
    bool nativeStandIn = false;        // stands for a window of another program (the host's)
    bool trackLeave = false;           // a WM_MOUSELEAVE is due when the pointer leaves
};

// ---- Creation and destruction -----------------------------------------------------------
// Creates a window; parent null means the desktop. Sends WM_CREATE (a
// result of -1 destroys the window again and answers null) and WM_SIZE;
// WS_VISIBLE shows it. proc is borrowed and must outlive the window.
HWND CreateWindowEx(DWORD exStyle, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                    UINT id, IWindowProc* proc);
// Sends WM_DESTROY, destroys the children, then sends WM_NCDESTROY; the
// window's timers and posted messages go with it.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
HWND GetDesktopWindow();

namespace qm {

// The record that stands for a native window of another program (the host's
// editor window, an X11 window id); children created under it get native
// windows of their own where the display is reachable. The record lives as
// long as it has children.
HWND WrapNativeWindow(unsigned long nativeId);
// The windows that exist, the desktop and stand-ins left out.
std::size_t CountWindows();

} // namespace qm

// ---- Tree and geometry --------------------------------------------------------------------
HWND GetParent(HWND hWnd);
// Moves the window under a new parent (null: the desktop); answers the old one.
HWND SetParent(HWND hWnd, HWND newParent);
BOOL ShowWindow(HWND hWnd, int command);
// The window's title; a framed window on the display shows it.
BOOL SetWindowTextA(HWND hWnd, LPCSTR text);
// The window's own visibility flag and those of all its parents.
BOOL IsWindowVisible(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL GetClientRect(HWND hWnd, RECT* rect);
// In screen coordinates.
BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL ClientToScreen(HWND hWnd, POINT* point);
BOOL ScreenToClient(HWND hWnd, POINT* point);
// The deepest visible window at a screen point, null outside every window.
HWND WindowFromPoint(POINT point);

// ---- Painting -------------------------------------------------------------------------------
// Adds the rectangle (null: the whole client area) to what the next
// WM_PAINT repaints; the message is posted once while the window is visible.
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hWnd, const RECT* rect);
// The bounds of what the next WM_PAINT repaints (empty when nothing waits);
// FALSE when nothing waits.
BOOL GetUpdateRect(HWND hWnd, RECT* rect, BOOL erase);
// Sends WM_PAINT now when something waits.
BOOL UpdateWindow(HWND hWnd);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* paint);
// Shows what was painted.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint);
// A context on the window's picture; ReleaseDC shows what it drew.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hdc);

namespace qm {

// The window's picture (borrowed; replaced when the window is resized).
_cairo_surface* GetWindowPicture(HWND hWnd);
// Copies the window's picture with its children's pictures drawn at their
// places, as the screen would show it; a new image the caller destroys.
_cairo_surface* ComposeWindowPicture(HWND hWnd);
// Whether the display shows the window as it is painted now: it and every
// visible descendant have a native window that the server exposed since it
// was last mapped, and no part of them waits for WM_PAINT. False for a
// hidden or headless window. What reads the screen waits for it.
bool ShowsItsPicture(HWND hWnd);

} // namespace qm

// ---- Focus and capture ------------------------------------------------------------------------
// Sends WM_KILLFOCUS to the window that had the focus and WM_SETFOCUS to the
// new one; answers the previous one.
HWND SetFocus(HWND hWnd);
HWND GetFocus();
// Mouse messages go to the capturing window until ReleaseCapture, wherever
// the pointer is; a window that loses the capture gets WM_CAPTURECHANGED.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
// Asks for one WM_MOUSELEAVE when the pointer leaves the window.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);

// The procedure every window procedure hands what it does not handle to.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
