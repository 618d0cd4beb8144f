#pragma once

// The message box as a window of the window layer: a caption bar, an icon
// for the MB_ICON* style, the text (wrapped to 400 pixels, a line break
// starts a new line) and the buttons of the button set in a row at the
// bottom right, 75 x 22 pixels each, 8 apart and 12 from the window's right
// and bottom edges. The default button (MB_DEFBUTTON*) has the focus first.
// Keys: Tab, Shift+Tab and the arrow keys move the focus round the buttons;
// Return and Space press the focused one; Escape answers IDCANCEL when the
// box has a Cancel button, IDOK for a box with only OK, and does nothing
// otherwise. A button acts when pressed and released on it.
//
// MessageBoxA and the rest use it when no handler is installed and the
// process shows windows on a display (platform/MessageBox.h).
//
// Threads: the window layer's thread.

#include "platform/Handles.h"
#include "platform/MessageBox.h"

#include <functional>
#include <vector>

namespace qm {

// Opens a box (several may be open at once) and returns at once; done gets
// the answer, one of the ID* values of the box's buttons, once the box has
// closed. False, with done not called, when no window could be made.
// labels: the buttons' texts in place of the usual ones, left to right.
bool ShowMessageBoxWindow(const MessageBoxRequest& request, std::function<void(int answer)> done,
                          const std::vector<std::string>& labels = {});
// The windows of the open boxes, the one opened first first. Any thread.
std::vector<HWND> GetMessageBoxWindows();

} // namespace qm
