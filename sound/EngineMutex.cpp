#include "sound/EngineMutex.h"

#include "platform/Sync.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

qm::RecursiveMutex& EngineMutex()
{
    static qm::RecursiveMutex mutex;
    return mutex;
}

// The way in for a thread that does not hold EngineMutex yet. A thread that
// waits for EngineMutex holds the gate while it waits, so a thread that has
// just let go of EngineMutex (an audio loop between two blocks) waits at the
// gate and cannot take EngineMutex back first: a waiter gets the lock at
// the next release, however often the holder comes back for it.
// A mutex of ours, whose timed lock helgrind is told of (platform/Sync.cpp).
qm::RecursiveMutex& Gate()
{
    static qm::RecursiveMutex gate;
    return gate;
}

// How deep the calling thread holds EngineMutex: a thread that holds it
// takes it again without the gate (a waiter at the gate waits for it).
thread_local int t_depth = 0;

// The threads between taking the gate and taking EngineMutex.
std::atomic<int> g_waiters{0};

// Takes EngineMutex for a thread that holds the gate, counted as a waiter
// meanwhile.
bool LockHoldingTheGate(DWORD timeoutMs)
{
    ++g_waiters;
    const bool taken = EngineMutex().Lock(timeoutMs);
    --g_waiters;
    return taken;
}

} // namespace

void LockEngine()
{
    if (t_depth == 0) {
        std::lock_guard gate(Gate());
        LockHoldingTheGate(INFINITE);
    } else {
        EngineMutex().Lock();
    }
    ++t_depth;
}

void UnlockEngine()
{
    if (EngineMutex().Unlock())
        --t_depth;
}

bool TryLockEngine(DWORD timeoutMs)
{
    if (t_depth > 0) {
        EngineMutex().Lock();
        ++t_depth;
        return true;
    }
    using Clock = std::chrono::steady_clock;
    const bool limited = timeoutMs != INFINITE;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    if (!Gate().Lock(timeoutMs))
        return false;
    std::lock_guard gate(Gate(), std::adopt_lock);
    DWORD left = INFINITE;
    if (limited) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        left = remaining > 0 ? static_cast<DWORD>(remaining) : 0;
    }
    if (!LockHoldingTheGate(left))
        return false;
    ++t_depth;
    return true;
}

int EngineLockWaiters()
{
    return g_waiters.load();
}
