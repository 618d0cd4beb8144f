#pragma once

// CModuleFolderWatcher: notices module files that change on disk outside
// the toolbox (copied in, edited, renamed, deleted). One
// CDirectoryWatcherThread per watched folder waits for the changes of its
// folder tree and records the full path of every changed entry; the
// library takes the paths on the GUI thread (TakeChangedPaths) and reads
// the files again. The toolbox pauses the watcher while it writes into the
// watched folders itself, so that its own writes are not reported.
//
// The list keeps each path once, in the order first reported. It holds at
// most kMaxChangedPaths file paths: beyond that, and whenever the system
// has dropped notifications, the watched folder itself is reported, which
// tells the reader to look through the whole folder. So no change goes
// unreported and the list stays bounded while nobody takes it.
//
// Threads: the watcher's operations run on the GUI thread; each watch
// thread adds paths under m_lock.

#include "platform/CString.h"
#include "platform/DirectoryWatch.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <memory>
#include <set>
#include <vector>

class CModuleFolderWatcher;

class CDirectoryWatcherThread {
public:
    // owner: borrowed; outlives the thread, which reports to it.
    CDirectoryWatcherThread(const CString& folder, CModuleFolderWatcher* owner);
    // Sets the stop event and waits, without limit, until the thread has ended.
    ~CDirectoryWatcherThread();
    CDirectoryWatcherThread(const CDirectoryWatcherThread&) = delete;
    CDirectoryWatcherThread& operator=(const CDirectoryWatcherThread&) = delete;

    // Starts the thread and returns once its watch is in place (or the
    // folder has turned out not to be watchable), so that every change
    // after the call is seen.
    bool Start();
    bool IsRunning() const { return m_thread.IsRunning(); }
    const CString& GetFolder() const { return m_folder; }

private:
    // The thread's body: ends at once when the folder cannot be watched,
    // else when the stop event is set or the folder goes away.
    void Run();

    CString m_folder;
    CModuleFolderWatcher* m_owner;
    CPollableEvent m_stopEvent;
    CEvent m_ready{FALSE, TRUE}; // set by the thread once it watches or has given up
    qm::Thread m_thread;
};

class CModuleFolderWatcher {
public:
    static constexpr std::size_t kMaxChangedPaths = 4096;

    CModuleFolderWatcher() = default;
    // Pauses: every thread has ended when the watcher is gone.
    ~CModuleFolderWatcher();
    CModuleFolderWatcher(const CModuleFolderWatcher&) = delete;
    CModuleFolderWatcher& operator=(const CModuleFolderWatcher&) = delete;

    // The folders that Resume watches, each with its whole tree.
    void SetFolders(std::vector<CString> folders) { m_folders = std::move(folders); }
    const std::vector<CString>& GetFolders() const { return m_folders; }

    // Starts a watch thread for the folder; returns once it watches.
    void StartWatching(const CString& folder);
    // Ends every watch thread; returns when all of them have ended.
    void Pause();
    // Ends the threads as Pause does, then starts one per folder, in order.
    void Resume();
    bool IsWatching() const { return m_watching; }
    // The watch threads started and not yet ended by Pause, and how many of
    // them still run (a folder that cannot be watched ends its thread at once).
    std::size_t GetThreadCount() const { return m_threads.size(); }
    std::size_t GetRunningThreadCount() const;

    // The paths reported since the last call, in the order first reported;
    // the list is empty afterwards.
    std::vector<CString> TakeChangedPaths();
    // A copy of the list, which stays as it is.
    std::vector<CString> GetChangedPaths();

    // For the watch threads: records a changed path below folder (the
    // thread's watched folder), or folder itself when the list is full.
    void AddChangedPath(const CString& path, const CString& folder);

private:
    bool AddOnce(const CString& path); // under m_lock

    std::vector<CString> m_folders;
    std::vector<std::unique_ptr<CDirectoryWatcherThread>> m_threads;
    CCriticalSection m_lock; // guards m_changedPaths and m_known
    std::vector<CString> m_changedPaths;
    std::set<CString> m_known; // the paths of m_changedPaths, for the test for duplicates
    bool m_watching = false;
};
