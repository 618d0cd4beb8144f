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

// Destroying a timer wakes its thread: with an hour to the first tick the
// destructor still returns, and no tick happens.
TEST(SystemClockTest, DestroyingATimerDoesNotWaitForItsPeriod)
{
    std::atomic<int> ticks{0};
    auto timer = GetSystemClock().StartPeriodicTimer(3600 * 1000, [&] { ++ticks; });
    timer.reset();
    EXPECT_EQ(ticks, 0);
}

// A callback may end its own timer; the thread then leaves without another tick.
TEST(SystemClockTest, ACallbackEndsItsOwnTimer)
{
    std::mutex m;
    std::condition_variable cv;
    int ticks = 0;
    std::unique_ptr<IPeriodicTimer> timer;
    {
        std::lock_guard lock(m);
        timer = GetSystemClock().StartPeriodicTimer(1, [&] {
            std::lock_guard inner(m);
            ++ticks;
            timer.reset();
            cv.notify_all();
        });
    }
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return ticks > 0; });
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(timer, nullptr);
}

} // namespace
