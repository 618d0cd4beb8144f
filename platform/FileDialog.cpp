#include "platform/FileDialog.h"

#include <mutex>

namespace {

struct InstalledHandler {
    std::mutex mutex;
    qm::FileDialogHandler handler;
};

InstalledHandler& Installed()
{
    static InstalledHandler installed;
    return installed;
}

} // namespace

namespace qm {

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    std::lock_guard<std::mutex> guard(Installed().mutex);
    std::swap(handler, Installed().handler);
    return handler;
}

bool RunFileDialog(const FileDialogRequest& request, CString& chosen)
{
    FileDialogHandler handler;
    {
        std::lock_guard<std::mutex> guard(Installed().mutex);
        handler = Installed().handler;
    }
    return handler && handler(request, chosen);
}

} // namespace qm
