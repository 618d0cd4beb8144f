#pragma once

// The folder routines the export dialogs share.
//
// Threads: the GUI thread.

#include "platform/CString.h"
#include "platform/Handles.h"

// The folder browser titled "Please select a folder and press 'OK'.":
// true with the chosen folder in path, false (path unchanged) when the
// user cancelled.
bool BrowseForFolder(HWND owner, CString& path);

// Removes one folder separator from the end of a non-empty path. The root
// folder ("/") stays: without its separator it would name no folder.
void StripTrailingBackslash(CString& path);
