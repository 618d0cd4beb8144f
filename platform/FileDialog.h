#pragma once

// The file dialog: a modal choice of one file to open or save. The filter
// is the list of description and pattern pairs, each followed by "|"
// ("Text files|*.txt|All files (*.*)|*.*|"); a pattern may hold several
// ";"-separated wildcards. A test or a tool installs the handler that
// answers; without one a process that shows windows on a display shows the
// file chooser (platform/FileChooserWindow.h), modal for the thread that
// asks as a message box is (platform/MessageBox.h), and any other process
// has the dialog cancelled at once.

#include "platform/CString.h"
#include "platform/Handles.h"

#include <functional>
#include <string>

// The flags the components use, and the one that makes an open insist on an existing file.
constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
constexpr unsigned OFN_HIDEREADONLY = 0x00000004;
constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;
constexpr unsigned OFN_ENABLESIZING = 0x00800000;

namespace qm {

struct FileDialogRequest {
    HWND owner = nullptr;
    bool open = true; // false: save
    unsigned flags = 0;
    std::string title;
    std::string filter;
    std::string initialFolder;    // empty: the dialog chooses
    std::string initialFileName;  // the name field's first text
    std::string defaultExtension; // added to a typed name without one; empty: none
    bool folders = false;         // a folder is chosen, not a file (open, filter and extension unused)
};

// True with the chosen full path, false when the user cancelled.
using FileDialogHandler = std::function<bool(const FileDialogRequest&, CString& chosen)>;

// Installs handler (empty: cancel every request) and returns the one before.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// Runs the dialog; true and the full path in chosen when a file was chosen.
bool RunFileDialog(const FileDialogRequest& request, CString& chosen);
// The same past any handler: the window layer's chooser, modal; false at
// once without a display.
bool RunFileChooser(const FileDialogRequest& request, CString& chosen);

} // namespace qm
