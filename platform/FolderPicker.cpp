/*
 * Asks for one folder through an installed handler when there is one, else through the file
 * chooser in its folder mode, passing on owner, title and starting folder and returning the answer
 * unchanged.
 */
#include "platform/FolderPicker.h"

#include "platform/FileDialog.h"

#include <mutex>
#include <utility>

namespace {

std::mutex handlerLock;
qm::FolderPickerHandler folderPickerHandler; // guarded by handlerLock

} // namespace

qm::FolderPickerHandler qm::SetFolderPickerHandler(FolderPickerHandler handler)
{
    std::lock_guard<std::mutex> guard(handlerLock);
    return std::exchange(folderPickerHandler, std::move(handler));
}

bool PickFolder(HWND owner, const CString& title, const CString& initialFolder, CString& chosen)
{
    qm::FolderPickerHandler handler;
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        // The handler is copied under the lock and called after the lock is released, so it may
        // itself call SetFolderPickerHandler without a deadlock.
        handler = folderPickerHandler;
    }
    if (!handler) {
        // The window layer's chooser in its folder mode.
        qm::FileDialogRequest request;
        request.owner = owner;
        request.folders = true;
        request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING;
        request.title = title.GetString();
        request.initialFolder = initialFolder.GetString();
        return qm::RunFileChooser(request, chosen);
    }
    qm::FolderPickerRequest request;
    request.owner = owner;
    request.title = title.GetString();
    request.initialFolder = initialFolder.GetString();
    return handler(request, chosen);
}
