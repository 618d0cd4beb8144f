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

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CGuiThread {
public:
    // Starts a thread that runs loop until Stop or destruction.
    explicit CGuiThread(CMessageLoop& loop);
    // Stops the thread; on the thread itself it is left to end its loop
    // after the calls posted so far.
    ~CGuiThread();
    CGuiThread(const CGuiThread&) = delete;
    CGuiThread& operator=(const CGuiThread&) = delete;

    bool IsCurrent() const { return std::this_thread::get_id() == m_id.load(); }
    // Whether calls from other threads are served: false from the start of
    // a stop until the next Start.
    bool IsRunning();

    // Runs call on the GUI thread and returns when it has returned; an
    // exception it throws is rethrown here. On the GUI thread itself the
    // call runs at once. Once a stop has begun, a call from another thread
    // is refused with std::logic_error until Start.
    void RunSync(const std::function<void()>& call);

    // Quits the loop after the calls posted so far and joins the thread;
    // nothing while it is not running. Not on the thread itself
    // (std::logic_error), which would wait for itself.
    void Stop();
    // Starts a stopped thread again: after a stop that another thread is
    // still making, once it has ended. Nothing on the thread itself, nor
    // while it runs.
    void Start();

private:
    enum class State { Running, Stopping, Stopped };

    static void Main(CMessageLoop& loop);

    CMessageLoop& m_loop; // borrowed; outlives the thread
    // Guards m_state and m_thread; orders posted calls before the final
    // quit; taken before the loop's lock.
    std::mutex m_stateMutex;
    std::condition_variable m_stopped; // notified when a stop has joined the thread
    State m_state = State::Stopped;
    std::thread m_thread;
    // The running thread's id, kept apart: joining and starting change
    // m_thread's while other threads may ask IsCurrent. The thread stores
    // its own before it runs anything, so that it sees itself at once.
    std::atomic<std::thread::id> m_id{};
};

// The process's GUI thread, running GetGuiLoop(); started on first use and
// after StopGuiThread. The object lives for the whole process, so that a
// reference taken before a stop stays valid: a RunSync on it after the stop
// is refused, or runs when the thread was started again.
CGuiThread& GetGuiThread();
// Stops the process's GUI thread, if it runs, after the calls posted so far;
// the next GetGuiThread starts it again. For code that pumps the process's
// loop on a thread of its own afterwards (tests stand in for the GUI thread).
// Not on the GUI thread (std::logic_error).
void StopGuiThread();
