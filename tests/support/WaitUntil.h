#pragma once

// Waits for a condition that another thread brings about, polling it, for
// at most a minute: generous enough for a loaded machine under emulation,
// and a test that never sees the condition fails rather than hangs.

#include <chrono>
#include <functional>
#include <thread>

namespace qmtest {

inline bool WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 6000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

} // namespace qmtest
