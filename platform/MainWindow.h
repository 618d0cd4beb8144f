#pragma once

// The application's main window: the top-level window of the program that
// runs the engine, when it has one (an exported program or the editor
// application; a plug-in has none). Set by that program; borrowed.
//
// Threads: the GUI thread.

#include "platform/Handles.h"

// The main window, or null.
HWND AfxGetMainWnd();

namespace qm {

void SetMainWindow(HWND window);

} // namespace qm
