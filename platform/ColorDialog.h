#pragma once

// The colour chooser: a window of the window layer (on the display, an
// override-redirect window drawn with the drawing layer, as the menus are)
// with a palette of 48 colours, sliders for red, green and blue, a swatch
// of the colour chosen so far, and OK and Cancel buttons.
//
// ShowColorDialogAsync opens it and returns at once; the result reaches a
// callback on the window layer's thread once the chooser has closed. While
// it is open it has the keyboard: Tab and Shift+Tab move the focus round
// the palette, the three sliders and the two buttons; in the palette the
// arrow keys pick the neighbouring colour; on a slider Left and Down take
// 1 off, Right and Up add 1, Page Down and Page Up 16, Home and End go to
// 0 and 255; Space presses the focused button; Return chooses (Cancel when
// that button has the focus) and Escape cancels. The mouse picks palette
// colours, drags the sliders and presses the buttons.
//
// Threads: the window layer's thread.

#include "platform/DC.h"
#include "platform/Handles.h"

#include <functional>

namespace qm {

// done(true, colour) on OK, done(false, initial) when the chooser closed
// otherwise. The chooser opens centred on the owner's window (on the
// pointer without one), kept inside the screen's work area. Opening one while another is open closes the
// other first (its done gets false). False, with done not called, when no
// window could be made.
bool ShowColorDialogAsync(COLORREF initial, HWND owner, std::function<void(bool ok, COLORREF colour)> done);
// Closes the open chooser as Cancel does.
void EndColorDialog();
// The chooser's window while it is open, else null.
HWND GetColorDialogWindow();
// The colour the open chooser shows (0 when none is open).
COLORREF GetColorDialogColor();

} // namespace qm
