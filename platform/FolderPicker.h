#pragma once

// The folder picker: a modal choice of one folder. A test may install a
// handler that answers; without one the window layer's chooser opens in its
// folder mode (platform/FileChooserWindow.h), and without a display the
// picker is cancelled at once.

#include "platform/CString.h"
#include "platform/Handles.h"

#include <functional>
#include <string>

namespace qm {

struct FolderPickerRequest {
    HWND owner = nullptr;
    std::string title;
    std::string initialFolder; // empty: no starting folder
};

// True with the chosen folder, false when the user cancelled.
using FolderPickerHandler = std::function<bool(const FolderPickerRequest&, CString& chosen)>;

// Installs handler (empty: cancel every request) and returns the one before.
FolderPickerHandler SetFolderPickerHandler(FolderPickerHandler handler);

} // namespace qm

// Asks for a folder; true and the folder in chosen when one was picked.
bool PickFolder(HWND owner, const CString& title, const CString& initialFolder, CString& chosen);
