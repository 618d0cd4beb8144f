/*
 * Turns a folder tree into one inotify descriptor and a map from watch descriptors to relative
 * folder names. Open watches the root and lets WatchTree recurse below it. Wait sleeps on the stop
 * event and the descriptor together, resolves each event through the map to a relative path and
 * keeps the map in step: ForgetTree when a folder goes, WatchTree when one comes. Open has to
 * succeed before Wait can report anything.
 */
#include "platform/DirectoryWatch.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The last two are flags, not events: a watch is refused if the path has become something other
// than a folder, or a symbolic link, since IsRealFolder looked at it.
constexpr uint32_t kWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF |
    IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

std::string Join(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

bool IsRealFolder(const fs::path& path)
{
    // The error overload makes a missing or unreadable path answer false instead of throwing;
    // symlink_status looks at a link itself, so a link to a folder is no folder here.
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

} // namespace

CPollableEvent::CPollableEvent() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CPollableEvent::~CPollableEvent()
{
    if (m_fd >= 0)
        close(m_fd);
}

void CPollableEvent::SetEvent()
{
    // The counter is never read down, so the event stays readable.
    const uint64_t one = 1;
    if (write(m_fd, &one, sizeof one) < 0) {
        // Only a full counter refuses, and a full counter is set already.
    }
}

bool CPollableEvent::IsSet() const
{
    // A timeout of 0 makes this a look at the state, never a wait.
    pollfd p{m_fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

CDirectoryWatch::~CDirectoryWatch()
{
    if (m_fd >= 0)
        close(m_fd); // removes every watch
}

bool CDirectoryWatch::Open(const std::string& folder)
{
    // One object watches one folder: a second call is refused once a descriptor exists.
    if (m_fd >= 0 || !IsRealFolder(folder))
        return false;
    m_fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (m_fd < 0)
        return false;
    m_folder = folder;
    m_rootWatch = inotify_add_watch(m_fd, folder.c_str(), kWatchedEvents);
    if (m_rootWatch < 0)
        return false;
    // The root is stored as the empty string, so Join gives its entries without a leading '/'.
    m_folders[m_rootWatch] = std::string();
    std::vector<std::string> unused;
    WatchTree(std::string(), false, unused);
    return true;
}

void CDirectoryWatch::WatchTree(const std::string& relative, bool report, std::vector<std::string>& names)
{
    std::error_code error;
    const fs::path base = relative.empty() ? fs::path(m_folder) : fs::path(m_folder) / relative;
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const std::string name = Join(relative, it->path().filename().string());
        if (report)
            names.push_back(name);
        if (!IsRealFolder(it->path()))
            continue;
        const int watch = inotify_add_watch(m_fd, it->path().c_str(), kWatchedEvents);
        // A folder that is gone by now or cannot be watched is passed over; its siblings are still
        // visited.
        if (watch < 0)
            continue;
        m_folders[watch] = name;
        WatchTree(name, report, names);
    }
}

void CDirectoryWatch::ForgetTree(const std::string& relative)
{
    // With the '/', forgetting "a" takes "a/b" along but leaves "ab" alone.
    const std::string below = relative + "/";
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (it->first != m_rootWatch && (it->second == relative || it->second.starts_with(below))) {
            inotify_rm_watch(m_fd, it->first);
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
}

CDirectoryWatch::Result CDirectoryWatch::Wait(const CPollableEvent& stop, std::vector<std::string>& names)
{
    if (m_fd < 0)
        return Failed;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        pollfd fds[2] = {{stop.GetFd(), POLLIN, 0}, {m_fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Failed;
        }
        // Checked before the read, so a stop wins over changes that are already queued.
        if (fds[0].revents & POLLIN)
            return Stopped;
        const ssize_t length = read(m_fd, buffer, sizeof buffer);
        if (length < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return Failed;
        }
        bool overflowed = false, rootGone = false;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Records vary in length: the name's len bytes follow the fixed part. Stepping on
            // here, before the tests below, lets each continue go to the next record.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            const auto folder = m_folders.find(event->wd);
            if (folder == m_folders.end())
                continue; // a watch already given up
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                if (event->wd == m_rootWatch)
                    rootGone = true;
                continue; // the parent's watch reports the entry itself
            }
            // An event without a name concerns the watched folder itself, not an entry in it.
            if (event->len == 0)
                continue;
            const std::string name = Join(folder->second, event->name);
            names.push_back(name);
            if (!(event->mask & IN_ISDIR))
                continue;
            if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                ForgetTree(name);
            } else if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                // Watched first, then read: what is written in between is
                // reported twice rather than not at all.
                const int watch = inotify_add_watch(m_fd, (m_folder + "/" + name).c_str(), kWatchedEvents);
                if (watch >= 0) {
                    // inotify returns the same descriptor for a folder it already watches, so this
                    // replaces the name instead of adding a second entry.
                    m_folders[watch] = name;
                    WatchTree(name, true, names);
                }
            }
        }
        // Tested only after the whole batch, so the map has taken in every folder that came or
        // went in it.
        if (overflowed)
            return Overflowed;
        if (rootGone)
            return Failed;
        // A batch can leave nothing to report, such as the IN_IGNORED events after ForgetTree;
        // then the wait goes on. Names left in the vector by the caller would end it too.
        if (!names.empty())
            return Changed;
    }
}
