#pragma once

// Threads of the system's own (the Ruby thread, device readers, workers):
// started with a function, waited for with a timeout, identified by the
// same 32-bit ids that GetCurrentThreadId gives.

#include "platform/Sync.h"
#include "platform/WinTypes.h"

#include <functional>
#include <memory>
#include <thread>

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The operating system's id of the calling thread; never 0.
DWORD GetCurrentThreadId();

namespace qm {

class Thread {
public:
    Thread() = default;
    // A thread that still runs is waited for without limit: its function
    // may use objects that die with the owner. Detach first to leave it.
    // Destroyed on its own thread, the object lets the thread run out.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread and returns once the thread runs and has
    // its id. False when this object's last thread still runs or the system
    // refuses one. An exception that escapes body ends the thread quietly,
    // with a line on the debug output; it never crosses the thread entry.
    bool Start(std::function<void()> body);

    // Waits at most timeoutMs (INFINITE: without limit) for the thread to
    // end; true when it has ended or there is none. The thread itself gets
    // false at once.
    bool Wait(DWORD timeoutMs = INFINITE);
    // Gives up a thread that does not end; it runs on unowned.
    void Detach();

    bool IsRunning() const;
    // The id of the thread started last (GetCurrentThreadId on it), 0 before.
    DWORD GetId() const;
    // One of the THREAD_PRIORITY_* values; false when the system refuses
    // (raising the priority needs privileges).
    bool SetPriority(int priority);

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace qm
