#pragma once

// Whether some thread holds the engine lock at this moment: another thread
// tries to take it without waiting. Called on the thread that does a
// guarded write, it tells whether that write holds the lock, with no
// timing in the answer.

#include "sound/EngineMutex.h"

#include <thread>

namespace qmtest {

inline bool EngineLockIsHeld()
{
    bool taken = false;
    std::thread other([&taken] {
        taken = TryLockEngine(0);
        if (taken)
            UnlockEngine();
    });
    other.join();
    return !taken;
}

} // namespace qmtest
