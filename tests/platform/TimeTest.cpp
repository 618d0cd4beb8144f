/*
 * Checks the millisecond tick, the nanosecond performance counter, Sleep and the monotonic
 * deadline against each other, with bounds that hold on a slow machine.
 */
#include "platform/Time.h"

#include <gtest/gtest.h>

namespace {

TEST(Time, ClocksNeverRunBackwards)
{
    LARGE_INTEGER frequency, first, second;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000000LL);
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    const DWORD tick = GetTickCount();
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    // A sleep lasts at least as long as asked; the upper bound is left open.
    EXPECT_GE(second.QuadPart - first.QuadPart, 20 * frequency.QuadPart / 1000);
    // Allows one millisecond for the coarser tick. The unsigned difference stays right when the
    // tick wraps.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - tick), 19u);
}

TEST(Time, TickCountAgreesWithThePerformanceCounter)
{
    LARGE_INTEGER counter;
    const DWORD before = GetTickCount();
    QueryPerformanceCounter(&counter);
    const DWORD after = GetTickCount();
    const DWORD fromCounter = static_cast<DWORD>(counter.QuadPart / 1000000);
    // One comparison checks both bounds: a counter value earlier than before would wrap to a huge
    // unsigned number and fail.
    EXPECT_LE(static_cast<DWORD>(fromCounter - before), static_cast<DWORD>(after - before));
}

TEST(Time, MonotonicDeadlineCarriesIntoSeconds)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 2999 ms is 2 s and 999,000,000 ns. With now at 500,000,000 ns the sum is 1,499,000,000,
    // which must become one more second and 499,000,000 ns.
    const timespec deadline = qm::MonotonicDeadline(2999);
    EXPECT_LT(deadline.tv_nsec, 1000000000L);
    const double seconds = (deadline.tv_sec - now.tv_sec) + (deadline.tv_nsec - now.tv_nsec) / 1e9;
    EXPECT_GE(seconds, 2.999);
    EXPECT_LT(seconds, 3.999);
}

} // namespace
