/*
 * Sends each request to the installed handler, or to the modal chooser when there is none. The
 * handler lives in one process-wide record behind a mutex, and a request calls a copy of it after
 * the lock is released.
 */
#include "platform/FileDialog.h"

#include "platform/DialogWindow.h"
#include "platform/FileChooserWindow.h"
#include "platform/NativeWindows.h"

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
    // Calling the copy outside the lock lets a handler install another one without deadlock, as
    // std::mutex is not recursive.
    FileDialogHandler handler;
    {
        std::lock_guard<std::mutex> guard(Installed().mutex);
        handler = Installed().handler;
    }
    if (handler)
        return handler(request, chosen);
    return RunFileChooser(request, chosen);
}

bool RunFileChooser(const FileDialogRequest& request, CString& chosen)
{
    if (!GetNativeWindows())
        return false;
    bool ok = false;
    CString path;
    // The result is stored before closed() is called; after a cancel the caller's chosen keeps its
    // old value.
    RunModalDialog([&](std::function<void()> closed) {
        return ShowFileChooserWindow(request, [&ok, &path, closed](bool given, const CString& chosenPath) {
            ok = given;
            path = chosenPath;
            closed();
        });
    });
    if (ok)
        chosen = path;
    return ok;
}

} // namespace qm
