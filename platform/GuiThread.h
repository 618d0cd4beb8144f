#pragma once

// The library's GUI thread. Linux hosts pump no loop of ours while the
// editor is closed, so the library runs the window layer's loop on a thread
// of its own: window timers, tickers, the sync-event queue and the panel's
// events all run there. Dispatcher calls that expect the host's GUI thread
// are run on it synchronously with RunSync, which keeps them on one thread.
//
// One thread pumps a loop at a time (CMessageLoop refuses a second), so the
// process's loop has at most the one thread of GetGuiThread.

#include "platform/MessageLoop.h"

#include <functional>
#include <mutex>
#include <thread>

class CGuiThread {
public:
    // Starts a thread that runs loop until the CGuiThread is destroyed.
    explicit CGuiThread(CMessageLoop& loop);
    ~CGuiThread(); // quits the loop after the calls posted so far, and joins
    CGuiThread(const CGuiThread&) = delete;
    CGuiThread& operator=(const CGuiThread&) = delete;

    bool IsCurrent() const { return std::this_thread::get_id() == m_id; }

    // Runs call on the GUI thread and returns when it has returned; an
    // exception it throws is rethrown here. On the GUI thread itself the
    // call runs at once.
    void RunSync(const std::function<void()>& call);

private:
    static void Main(CMessageLoop& loop);

    CMessageLoop& m_loop;    // borrowed; outlives the thread
    std::mutex m_stateMutex; // orders posted calls before the final quit; taken before the loop's lock
    bool m_running = true;
    std::thread m_thread;
    // The thread's id, kept apart: joining clears m_thread's while other
    // threads may still ask IsCurrent.
    const std::thread::id m_id = m_thread.get_id();
};

// The process's GUI thread, running GetGuiLoop(); started on first use.
CGuiThread& GetGuiThread();
// Stops the process's GUI thread, if it runs, after the calls posted so far;
// the next GetGuiThread starts another. For code that pumps the process's
// loop on a thread of its own afterwards (tests stand in for the GUI thread).
// Not on the GUI thread, nor while a reference from GetGuiThread is in use.
void StopGuiThread();
