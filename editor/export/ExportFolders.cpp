/*
 * Lets the user pick a folder and trims a path's trailing separator, which here is '/' whatever
 * the function's name says.
 */
#include "editor/export/ExportFolders.h"

#include "platform/FolderPicker.h"

namespace {

constexpr char kSeparator = '/';
constexpr const char* kBrowseTitle = "Please select a folder and press 'OK'.";

} // namespace

bool BrowseForFolder(HWND owner, CString& path)
{
    CString chosen;
    // An empty result counts as a cancel, so path keeps its old value.
    if (!PickFolder(owner, kBrowseTitle, CString(), chosen) || chosen.IsEmpty())
        return false;
    path = chosen;
    return true;
}

void StripTrailingBackslash(CString& path)
{
    const int length = path.GetLength();
    // One separator goes per call: "/a//" becomes "/a/".
    if (length > 1 && path[length - 1] == kSeparator)
        path.Delete(length - 1, 1);
}
