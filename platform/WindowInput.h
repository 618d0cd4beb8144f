#pragma once

// Input into the window layer: the display's back end and tests hand every
// pointer and key event to these calls, which route it as Windows does and
// send the window messages: the capturing window gets the mouse wherever the
// pointer is, a second press of a button soon and near enough becomes a
// double click, the window under the pointer gets WM_SETCURSOR before each
// move and a WM_MOUSELEAVE it asked for when the pointer leaves, keys go to
// the window with the focus, and the key state table answers GetKeyState.
//
// Threads: the window layer's thread.

#include "platform/Window.h"

enum class MouseButton { Left, Right, Middle };

namespace qm {

// target: the window the pointer is over (the display's event window);
// client: the point in target's client coordinates.
void DeliverMouseMove(HWND target, POINT client);
// eventTimeMs: when the press happened by the display's own clock (X11's
// event time, milliseconds that wrap at 2^32), 0 when the caller has none.
// Two presses that both carry it are a double click by that time, however
// late they are handled; others by the window layer's clock when handled.
void DeliverMouseButton(HWND target, POINT client, MouseButton button, bool down, unsigned long eventTimeMs = 0);
// delta in WHEEL_DELTA units per notch, positive away from the user. Goes
// to the capturing window, else to the window under the pointer.
void DeliverMouseWheel(HWND target, POINT client, int delta);
// The pointer left target for a window that is not ours (or for none).
void DeliverPointerLeft(HWND target);
// A key of the focus window; character is the text the key typed (0 for none).
void DeliverKey(int virtualKey, bool down, char character);
// Another program took the keyboard focus.
void DeliverFocusLost();
// The modifier keys as the display reports them with each event.
void NoteModifiers(bool shift, bool control, bool alt);
// A window is going: input forgets it (pointer window, a pending double click).
void ForgetInputWindow(HWND hWnd);
// The MK_* flags of the buttons and modifiers held now.
WPARAM CurrentMouseKeys();

} // namespace qm

// 0x8000 set while the key is held.
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);
// The virtual key that types the character on the US keyboard layout, with
// 0x100 added when it needs Shift; -1 for a character no key types.
short VkKeyScanA(char ch);
// Two presses within this many milliseconds and 4 pixels make a double click.
UINT GetDoubleClickTime();
