#pragma once

// The find box and the replace box of a text view, as a window of the
// window layer: modeless, one at a time, over the view that opened it.
// The find box has the text to find, "Match case" and "Whole word", and
// Find Next and Close; the replace box adds the text to replace with, and
// Replace and Replace All. The box only asks: the view searches and
// replaces through the actions it hands over, and the box shows their
// answer on its note line ("Not found", "3 replaced").
//
// Layout, in pixels of the box's client area (380 wide; 132 high for the
// find box, 164 for the replace box): the text to find at (100, 30) to
// (280, 52), the replacement at (100, 58) to (280, 80); the check boxes
// at x 12, at y 62 and 84 (find box) or 90 and 112 (replace box), 16 high
// and 150 wide; the buttons 75 x 22 at x 292, at y 30 (Find Next), 58
// (Close; in the replace box Replace), 86 (Replace All) and 114 (Close).
//
// Keys: Tab and Shift+Tab move the focus round the fields, the check
// boxes and the buttons. Typed characters go into the focused field and
// Backspace takes its last one away. Space toggles the focused check box
// or presses the focused button; Return presses the focused button, and
// anywhere else finds the next match; F3 finds the next match, Shift+F3
// the one before; Escape closes. The mouse focuses a field, toggles a
// check box, and the buttons act when pressed and released on them.
//
// Threads: the window layer's thread.

#include "platform/Handles.h"

#include <functional>
#include <string>

namespace qm {

// Texts are in the ANSI code page (CP1252), as the views keep them.
struct FindReplaceRequest {
    HWND owner = nullptr;
    bool replace = false; // the replace box, else the find box
    std::string what, with;
    bool matchCase = false, wholeWord = false;
};

struct FindReplaceActions {
    // The next match (forward) or the one before; false when none was found.
    std::function<bool(const FindReplaceRequest& request, bool forward)> findNext;
    // Replaces the selection when it is a match and finds the next one;
    // false when no next match was found.
    std::function<bool(const FindReplaceRequest& request)> replace;
    // Replaces every match; the number replaced.
    std::function<int(const FindReplaceRequest& request)> replaceAll;
    // The box has closed (also when another box replaced it).
    std::function<void()> closed;
};

// Opens the box and returns at once, closing one that is open first. False
// when no window could be made.
bool ShowFindReplaceWindow(const FindReplaceRequest& request, FindReplaceActions actions);
// Closes the open box.
void EndFindReplace();
// The box's window while it is open, else null; the window it was opened over.
HWND GetFindReplaceWindow();
HWND GetFindReplaceOwner();
// What the open box holds and shows on its note line (empty when none is open).
FindReplaceRequest GetFindReplaceRequest();
std::string GetFindReplaceNote();

} // namespace qm
