// The engine lock is fair to a thread that waits for it: an audio loop that
// lets go of it between two blocks and asks again at once must not take it
// back before the waiter (a host's GUI-side call, the engine timer), however
// often it comes back. Without that, a waiter on a slow or loaded machine
// may never get the lock.

#include "sound/EngineMutex.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>

namespace {

struct FairnessCase {
    const char* name;
    std::function<void()> lock; // how a thread takes the lock
};

void PrintTo(const FairnessCase& way, std::ostream* out)
{
    *out << way.name;
}

void TimedLock()
{
    // A limit no run reaches: only the way in is under test.
    ASSERT_TRUE(TryLockEngine(600000));
}

class EngineLockFairness : public ::testing::TestWithParam<std::tuple<FairnessCase, FairnessCase>> {};

// The holder keeps the lock until the waiter stands at the way in, lets go
// and asks again at once: the waiter has had the lock by the time the holder
// holds it again, round after round.
TEST_P(EngineLockFairness, AWaiterGetsTheLockAtTheNextReleaseHoweverSoonTheHolderAsksAgain)
{
    const auto& [holder, waiter] = GetParam();
    constexpr int kRounds = 50;
    int waiterRound = -1; // written and read only under the engine lock
    holder.lock();
    for (int round = 0; round < kRounds; ++round) {
        std::thread waiting([&, round] {
            waiter.lock();
            waiterRound = round;
            UnlockEngine();
        });
        while (EngineLockWaiters() == 0)
            std::this_thread::yield();
        UnlockEngine();
        holder.lock();
        EXPECT_EQ(waiterRound, round) << "the holder took the lock back before the waiter in round " << round;
        UnlockEngine();
        waiting.join();
        EXPECT_EQ(EngineLockWaiters(), 0);
        holder.lock();
    }
    UnlockEngine();
}

const FairnessCase kWays[] = {
    {"Lock", [] { LockEngine(); }},
    {"TimedLock", TimedLock},
};

INSTANTIATE_TEST_SUITE_P(Ways, EngineLockFairness,
                         ::testing::Combine(::testing::ValuesIn(kWays), ::testing::ValuesIn(kWays)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "HolderAnd"
                                    + std::get<1>(info.param).name + "Waiter";
                         });

// A thread that holds the lock takes it again without the way in, also while
// another waits there (it would otherwise wait for a waiter that waits for it).
TEST(EngineLock, AHolderTakesItAgainWhileAnotherWaits)
{
    LockEngine();
    std::thread waiting([] {
        LockEngine();
        UnlockEngine();
    });
    while (EngineLockWaiters() == 0)
        std::this_thread::yield();
    LockEngine();
    EXPECT_TRUE(TryLockEngine(0));
    UnlockEngine();
    UnlockEngine();
    UnlockEngine();
    waiting.join();
}

} // namespace
