/*
 * Hands an open request to the installed handler if there is one, and otherwise starts xdg-open as
 * a child process on the file.
 */
#include "platform/ShellExecute.h"

#include "platform/Cp1252.h"
#include "platform/Process.h"

#include <mutex>
#include <string>

namespace {

constexpr INT_PTR kStarted = 42;
constexpr INT_PTR kFileNotFound = 2;

std::mutex g_handlerLock; // guards g_handler
qm::ShellExecuteHandler g_handler;

} // namespace

INT_PTR ShellExecuteA(HWND /*owner*/, LPCSTR verb, LPCSTR file, LPCSTR /*parameters*/, LPCSTR folder, int /*show*/)
{
    // The handler is copied under the lock and called after its release, so it may call
    // SetShellExecuteHandler itself without deadlocking on the non-recursive mutex.
    qm::ShellExecuteHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_handlerLock);
        handler = g_handler;
    }
    if (handler)
        return handler(verb, file, folder);
    if (!file || !*file)
        return kFileNotFound;
    const pid_t child =
        StartProcess({"xdg-open", Cp1252ToUtf8(file)}, folder ? Cp1252ToUtf8(folder) : std::string(), nullptr);
    if (child < 0)
        return kFileNotFound;
    ReapChildLater(child);
    return kStarted;
}

namespace qm {

void SetShellExecuteHandler(ShellExecuteHandler handler)
{
    std::lock_guard<std::mutex> guard(g_handlerLock);
    g_handler = std::move(handler);
}

} // namespace qm
