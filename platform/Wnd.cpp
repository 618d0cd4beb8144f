/*
 * Turns window messages into calls of virtual handlers on the object that owns the window.
 * CreateEx passes the object itself as the window's procedure, WindowProc records the message, and
 * a handler can call Default to pass that same message on. m_hWnd is set at WM_CREATE and cleared
 * at WM_NCDESTROY. The two device contexts acquire at construction and release at destruction.
 */
#include "platform/Wnd.h"

// Derived overrides are gone by now, so messages sent during this call reach only CWnd's own
// handlers.
CWnd::~CWnd()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR /*className*/, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, UINT id)
{
    if (m_hWnd)
        return FALSE;
    // The handle is known to the handlers of the creation messages.
    return ::CreateWindowEx(exStyle, windowName, style, x, y, width, height, parent, id, this) != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd && ::DestroyWindow(m_hWnd);
}

LRESULT CWnd::Default()
{
    return ::DefWindowProc(m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        m_hWnd = hWnd;
    // A handler may send this window another message; the outer one is put back afterwards so that
    // Default still passes on the right one. The restore writes to this object, so a handler must
    // not delete it.
    const Current saved = m_current;
    m_current = Current{message, wParam, lParam};
    struct Restore {
        Current& current;
        Current saved;
        ~Restore() { current = saved; }
    } restore{m_current, saved};

    // Coordinates are signed: a low word of 0xFFFF gives x = -1.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: m_hWnd = nullptr; return 0;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_PAINT: OnPaint(); return 0;
    // The handler gets a null device context here.
    case WM_ERASEBKGND: return OnEraseBkgnd(nullptr);
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_SETFOCUS: OnSetFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<HWND>(wParam)); return 0;
    case WM_SETCURSOR: return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_MOUSEMOVE: OnMouseMove(flags, point); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, point); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, point); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, point); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, point); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, point); return 0;
    case WM_MOUSEWHEEL: return OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), point);
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(flags, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_KEYUP: OnKeyUp(flags, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_CHAR: OnChar(flags, LOWORD(lParam), HIWORD(lParam)); return 0;
    default: return OnMessage(message, wParam, lParam);
    }
}

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->GetSafeHwnd())
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* window) : m_hWnd(window->GetSafeHwnd())
{
    Attach(::GetDC(m_hWnd));
}

// Uses the handle kept from construction, so the release names the window that GetDC was given.
CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
