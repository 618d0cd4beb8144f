#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

// The real timer thread: it ticks, and once destroyed never calls again.
TEST(SystemClockTest, PeriodicTimerTicksUntilDestroyed)
{
    std::mutex m;
    std::condition_variable cv;
    int ticks = 0;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> lateCall{false};
    auto timer = GetSystemClock().StartPeriodicTimer(1, [&] {
        if (destroyed)
            lateCall = true;
        std::lock_guard lock(m);
        ++ticks;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return ticks >= 3; });
    }
    timer.reset();
    destroyed = true;
    EXPECT_FALSE(lateCall);
    const ULONGLONG a = GetSystemClock().NowMs();
    EXPECT_GE(GetSystemClock().NowMs(), a);
}

} // namespace
