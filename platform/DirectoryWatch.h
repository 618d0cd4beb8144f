#pragma once

// Change notifications of a folder and of every folder below it, over
// inotify. inotify watches one folder at a time, so the watch keeps one
// watch per folder of the tree and adds the folders that appear while it
// runs (reporting what they already hold, which may have been written
// before their watch was in place). A wait ends on changes or when a stop
// event is set, so that another thread can end it.
//
// Names are the system's own (UTF-8) and relative to the watched folder,
// with '/' between folders.
//
// Threads: a CDirectoryWatch belongs to the thread that waits on it; a
// CPollableEvent may be set from any thread.

#include <map>
#include <string>
#include <vector>

// A manual-reset event that a wait can watch beside its file descriptor:
// once set it stays set.
class CPollableEvent {
public:
    CPollableEvent();
    ~CPollableEvent();
    CPollableEvent(const CPollableEvent&) = delete;
    CPollableEvent& operator=(const CPollableEvent&) = delete;

    void SetEvent();
    bool IsSet() const;
    // Readable once set.
    int GetFd() const { return m_fd; }

private:
    int m_fd; // an eventfd
};

class CDirectoryWatch {
public:
    enum Result {
        Changed,    // names were appended
        Overflowed, // the system dropped notifications: anything in the tree may have changed
        Stopped,    // the stop event is set
        Failed,     // the watched folder is gone or the watch broke
    };

    CDirectoryWatch() = default;
    ~CDirectoryWatch();
    CDirectoryWatch(const CDirectoryWatch&) = delete;
    CDirectoryWatch& operator=(const CDirectoryWatch&) = delete;

    // Watches the folder and the folders below it (symbolic links are not
    // followed); false when it is not a folder that can be watched.
    bool Open(const std::string& folder);
    // Waits for the next changes: every entry created, deleted, renamed
    // (its old and its new name), written or touched. A name may come more
    // than once.
    Result Wait(const CPollableEvent& stop, std::vector<std::string>& names);

private:
    // Adds watches for the folder (relative; empty: the watched one) and
    // the folders below it; with report, appends the names found below it.
    void WatchTree(const std::string& relative, bool report, std::vector<std::string>& names);
    void ForgetTree(const std::string& relative);

    int m_fd = -1;
    std::string m_folder;
    std::map<int, std::string> m_folders; // watch descriptor -> folder relative to m_folder
    int m_rootWatch = -1;
};
