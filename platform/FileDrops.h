#pragma once

// Files dragged from other programs onto a window of ours. The display's
// back end hands each step of such a drag to the window under the pointer
// as WM_FILEDRAG, wParam the step and lParam this record; the window
// answers non-zero when it accepts the files at that point (for the drop:
// when it took them), and the other program is told so.
//
// Threads: the window layer's thread.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

// A private message number of the window layer (WM_APP range).
inline constexpr UINT WM_FILEDRAG = 0x8000 + 0x2D0;

enum class FileDragStep : unsigned { Over = 0, Left = 1, Dropped = 2 };

struct CFileDragRecord {
    POINT client{0, 0}; // the pointer in the window's client coordinates
    std::vector<CString> files;
};

namespace qm {

// Sends one step to the window; true when it accepted.
bool DeliverFileDrag(HWND window, FileDragStep step, const CFileDragRecord& record);

// The local file paths of a text/uri-list: one URI a line (CR LF or LF),
// lines starting with "#" skipped, "file:" URIs with or without a host,
// percent escapes decoded (so a name may hold a line break). Other URIs
// are left out.
std::vector<CString> FilePathsOfUriList(const std::string& list);

} // namespace qm
