#pragma once

// Cursors: the standard shapes by their Windows ids, the cursor shown over
// the window under the pointer, the pointer position, and the display count
// shared by the whole process: each show adds one, each hide takes one
// away, and the cursor is visible while the count is 0 or more.

#include "platform/Geometry.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

struct HICON__ {
    int id; // the standard cursor's id (IDC_*), or a cursor resource's
};
using HCURSOR = HICON__*;

// Not constexpr: the id travels as a pointer, and a reinterpret_cast is no
// constant expression.
inline LPCSTR MAKEINTRESOURCE(int id)
{
    return reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id)));
}

inline constexpr int kIdcArrow = 32512;
inline constexpr int kIdcIBeam = 32513;
inline constexpr int kIdcWait = 32514;
inline constexpr int kIdcCross = 32515;
inline constexpr int kIdcUpArrow = 32516;
inline constexpr int kIdcSizeNwse = 32642;
inline constexpr int kIdcSizeNesw = 32643;
inline constexpr int kIdcSizeWe = 32644;
inline constexpr int kIdcSizeNs = 32645;
inline constexpr int kIdcSizeAll = 32646;
inline constexpr int kIdcNo = 32648;
inline constexpr int kIdcHand = 32649;

inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(kIdcArrow);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(kIdcIBeam);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(kIdcWait);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(kIdcCross);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(kIdcSizeNwse);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(kIdcSizeNesw);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(kIdcSizeWe);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCE(kIdcSizeNs);
inline const LPCSTR IDC_SIZEALL = MAKEINTRESOURCE(kIdcSizeAll);
inline const LPCSTR IDC_NO = MAKEINTRESOURCE(kIdcNo);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCE(kIdcHand);

// The cursor of that id (a standard one without instance); one record per
// id for the life of the process, never null.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Shows the cursor over the window under the pointer; answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Adds one (show) or takes one away (hide); returns the new count.
int ShowCursor(BOOL show);

// The pointer in screen coordinates: the display's where there is one, else
// the last position the window layer's input saw or was given.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

namespace qm {

// The count as it is now (starts at 0: visible).
int GetCursorDisplayCount();
// The window the pointer is over, as the window layer's input last saw it;
// SetCursor shows the cursor there.
HWND GetPointerWindow();
void SetPointerWindow(HWND hWnd);
// The input's record of the pointer position, in screen coordinates.
void NotePointerPosition(const POINT& screen);

} // namespace qm
