#pragma once

// ShellExecuteA: opens a document, folder or address with the desktop's
// program for it (xdg-open); the verb ("open" or none, the default action)
// and the folder are those of the call. Answers a value above 32 when the
// opener was started, 2 (file not found) when it could not be. A handler
// that a test installs answers in its place and starts nothing.
//
// Threads: any.

#include "platform/Handles.h"
#include "platform/WinTypes.h"
#include "platform/WindowMessages.h"

#include <functional>

INT_PTR ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int show);

namespace qm {

// verb (null for none), file, folder (null for none) -> the answer; empty: the desktop's opener.
using ShellExecuteHandler = std::function<INT_PTR(LPCSTR verb, LPCSTR file, LPCSTR folder)>;
void SetShellExecuteHandler(ShellExecuteHandler handler);

} // namespace qm
