#pragma once

// The file chooser as a window of the window layer, for a file to open or
// to save (platform/FileDialog.h): the request's title in a caption bar,
// the folder shown, a list of its folders (".." first, to go up) and a list
// of its files that match the filter's chosen pattern, a field for a typed
// name, the filter's descriptions to choose from, and OK and Cancel.
//
// Layout, in pixels of the chooser's client area (560 x 396): the folder
// list at (12, 52), 180 wide, and the file list at (200, 52), 348 wide,
// both 260 high with rows of 18 pixels from their top; the name field at
// (84, 320) to (548, 342); the filter at (84, 348) to (388, 370); OK at
// (396, 348) and Cancel at (474, 348), 75 x 22.
//
// Keys: Tab and Shift+Tab move the focus round the folder list, the file
// list, the name field, the filter, OK and Cancel. In the lists Up, Down,
// Home, End, Page Up and Page Down move the selection (in the file list the
// selected name goes into the name field, all of it selected); Return in
// the folder list opens the selected folder, elsewhere it chooses.
// Backspace goes up a folder in the lists. The name field is a dialog
// field (platform/DialogField.h) and edits as the window layer's edit
// control does: the proposed name starts selected, typing replaces the
// selection, Backspace and Delete, the arrows, Home and End, Ctrl+A, a
// click and a double click edit the name and never change the folder. Up
// and Down on the filter choose another pattern. Escape cancels. The mouse
// selects in the lists, a double click opens a folder or chooses a file,
// the wheel scrolls, and the buttons act when pressed and released on
// them.
//
// Choosing takes the typed name (relative to the folder shown, or a full
// path): a folder is opened; a save adds the default extension to a name
// without one and, with OFN_OVERWRITEPROMPT, asks before it replaces a file;
// with OFN_FILEMUSTEXIST an open refuses a name that is not a file. A name
// that a CString cannot hold as it is on the disk (bytes that are not
// UTF-8, characters beyond Windows-1252) is shown but refused, so that the
// path handed back always names the file chosen.
//
// For a folder (request.folders) the file list stays empty and the filter
// and the file list take no focus; a folder selected in the folder list
// goes into the name field (".." empties it), and choosing takes the named
// folder, or with an empty name the folder shown; a name that is no folder
// is refused with a message. OK reads "Choose".
//
// Threads: the window layer's thread.

#include "platform/CString.h"
#include "platform/FileDialog.h"
#include "platform/Handles.h"

#include <functional>
#include <string>

namespace qm {

// Opens the chooser and returns at once; done(true, full path) after OK,
// done(false, "") once it closed otherwise. Opening one while another is
// open cancels the other first. False, with done not called, when no
// window could be made.
bool ShowFileChooserWindow(const FileDialogRequest& request,
                           std::function<void(bool chosen, const CString& path)> done);
// Closes the open chooser as Cancel does.
void EndFileChooser();
// The chooser's window while it is open, else null.
HWND GetFileChooserWindow();
// The folder the open chooser shows and the name in its field, as UTF-8 (empty when none is open).
std::string GetFileChooserFolder();
std::string GetFileChooserName();

} // namespace qm
