/*
 * Exercises the mutexes, events and scoped locks of the platform layer, mostly by asking a second
 * thread what it can take while this one holds or signals something. OnOtherThread gives such an
 * answer synchronously, while longer scenarios keep their own threads and join them before reading
 * results. Waits that should fail use short timeouts or none, and several that should succeed use
 * a minute, so that a slow machine does not fail them.
 */
#include "platform/Sync.h"
#include "platform/Time.h"

#include "tests/support/Valgrind.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Runs f on another thread and gives back its answer.
template <typename F>
auto OnOtherThread(F f)
{
    // The answer is value-initialised and then assigned, so f must return a default-constructible,
    // assignable type. The join comes before the return, which makes reading the answer free of a
    // race.
    decltype(f()) answer{};
    std::thread([&] { answer = f(); }).join();
    return answer;
}

// Polls with no time limit, so a count that never arrives hangs the test instead of failing it.
void WaitUntil(const std::atomic<int>& counter, int value)
{
    while (counter.load() < value)
        Sleep(1);
}

TEST(RecursiveMutex, OwnerTakesItAgainAndReleasesAsOften)
{
    qm::RecursiveMutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    // This is the third hold after Lock and TryLock. Two Unlocks therefore still leave the mutex
    // owned, and the other thread's Lock(20) times out until the third.
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_FALSE(OnOtherThread([&] { return mutex.TryLock(); }));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(20); }));
    EXPECT_TRUE(mutex.Unlock());
    // The probe unlocks inside the same lambda, since a thread that ended while holding the mutex
    // would leave it taken.
    EXPECT_TRUE(OnOtherThread([&] { return mutex.TryLock() && mutex.Unlock(); }));
}

TEST(RecursiveMutex, OnlyTheOwnerCanRelease)
{
    qm::RecursiveMutex mutex;
    {
        ScopedDeliberateFaults misuse; // the refused releases are the point here
        EXPECT_FALSE(mutex.Unlock());
    }
    mutex.Lock();
    EXPECT_FALSE(OnOtherThread([&] {
        ScopedDeliberateFaults misuse;
        return mutex.Unlock();
    }));
    // The refused release must not have loosened the owner's hold.
    EXPECT_FALSE(OnOtherThread([&] { return mutex.TryLock(); }));
    EXPECT_TRUE(mutex.Unlock());
}

TEST(RecursiveMutex, ServesStandardLockGuards)
{
    qm::RecursiveMutex mutex;
    {
        std::lock_guard<qm::RecursiveMutex> outer(mutex);
        std::lock_guard<qm::RecursiveMutex> inner(mutex);
    }
    EXPECT_TRUE(OnOtherThread([&] { return mutex.TryLock() && mutex.Unlock(); }));
}

TEST(RecursiveMutex, TimedLockSucceedsOnceTheOwnerReleases)
{
    qm::RecursiveMutex mutex;
    // The first argument is the initial state and the second asks for manual reset.
    CEvent waiting(FALSE, TRUE);
    mutex.Lock();
    std::thread other([&] {
        // The signal only says that the thread is about to lock. The main thread's Unlock may come
        // before or during the timed wait, and both orders must succeed.
        waiting.SetEvent();
        EXPECT_TRUE(mutex.Lock(60000));
        mutex.Unlock();
    });
    waiting.Lock();
    mutex.Unlock();
    other.join();
}

TEST(CMutex, ExcludesOtherThreads)
{
    // Unguarded read-modify-write steps would lose increments.
    CMutex mutex;
    long counter = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                CSingleLock outer(&mutex, TRUE);
                // The second lock on the same thread would deadlock if the mutex were not
                // recursive. Both holds end with the loop body, inner first.
                CSingleLock inner(&mutex, TRUE);
                const long seen = counter;
                // Yielding between the read and the write widens the gap in which another thread
                // could slip in if the mutex failed. Four threads of 5000 steps must give exactly
                // 20000.
                std::this_thread::yield();
                counter = seen + 1;
            }
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(counter, 20000);
}

TEST(CMutex, InitiallyOwnedByItsCreator)
{
    CMutex mutex(TRUE);
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Lock(10); }));
    // The constructor's hold plus this one make two, so two Unlocks succeed and the third is
    // refused.
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(mutex.Unlock());
    {
        ScopedDeliberateFaults misuse; // one release more than it was taken
        EXPECT_FALSE(mutex.Unlock());
    }
    EXPECT_TRUE(OnOtherThread([&] { return mutex.Lock(0) && mutex.Unlock(); }));
}

TEST(CCriticalSection, IsRecursive)
{
    CCriticalSection section;
    EXPECT_TRUE(section.Lock());
    EXPECT_TRUE(section.Lock());
    EXPECT_TRUE(section.Unlock());
    EXPECT_FALSE(OnOtherThread([&] { return section.Lock(0); }));
    EXPECT_TRUE(section.Unlock());
    EXPECT_TRUE(OnOtherThread([&] { return section.Lock(0) && section.Unlock(); }));
}

TEST(CEvent, AutoResetIsConsumedByOneWait)
{
    CEvent event;
    EXPECT_FALSE(event.Lock(0));
    event.SetEvent();
    EXPECT_TRUE(event.Lock(0));
    EXPECT_FALSE(event.Lock(0));
    event.SetEvent();
    event.ResetEvent();
    // The reset withdrew the signal before anyone waited for it.
    EXPECT_FALSE(event.Lock(10));

    CEvent initiallySet(TRUE);
    EXPECT_TRUE(initiallySet.Lock(0));
    EXPECT_FALSE(initiallySet.Lock(0));
}

TEST(CEvent, ManualResetStaysSignalledUntilReset)
{
    CEvent event(FALSE, TRUE);
    event.SetEvent();
    EXPECT_TRUE(event.Lock(0));
    EXPECT_TRUE(event.Lock());
    EXPECT_TRUE(OnOtherThread([&] { return event.Lock(0); }));
    event.ResetEvent();
    EXPECT_FALSE(event.Lock(0));
}

TEST(CEvent, ManualResetReleasesEveryWaiter)
{
    // Manual reset keeps the signal up, so a waiter that reaches Lock after SetEvent passes as
    // well.
    CEvent go(FALSE, TRUE);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (go.Lock())
                ++released;
        });
    go.SetEvent();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(CEvent, AutoResetReleasesOneWaiterPerSignal)
{
    CEvent go;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            if (go.Lock())
                ++released;
        });
    go.SetEvent();
    // The second signal has to wait for the first to be consumed. An event that is already set
    // keeps no count, so two quick signals could release one waiter and leave the other hanging.
    WaitUntil(released, 1);
    Sleep(50); // a chance for a wrongly released second waiter to show
    EXPECT_EQ(released.load(), 1);
    go.SetEvent();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_FALSE(go.Lock(0));
}

TEST(CEvent, SignalsBetweenThreads)
{
    // Ping-pong: each side waits for the other's signal; a lost signal hangs.
    CEvent ping, pong;
    // A plain int is enough here, because only the other thread writes it and the join precedes
    // the read.
    int rounds = 0;
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) {
            ping.Lock();
            ++rounds;
            pong.SetEvent();
        }
    });
    for (int i = 0; i < 100; ++i) {
        ping.SetEvent();
        ASSERT_TRUE(pong.Lock(60000));
    }
    other.join();
    EXPECT_EQ(rounds, 100);
}

TEST(CSingleLock, ReleasesOnTheWayOut)
{
    CMutex mutex;
    try {
        CSingleLock lock(&mutex, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        throw std::runtime_error("leave the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(OnOtherThread([&] { return mutex.Lock(0) && mutex.Unlock(); }));
}

TEST(CSingleLock, LockAndUnlockAreBalanced)
{
    CCriticalSection section;
    CSingleLock lock(&section);
    EXPECT_FALSE(lock.IsLocked());
    // Unlocking while nothing is held still answers true.
    EXPECT_TRUE(lock.Unlock());
    EXPECT_TRUE(lock.Lock());
    // Locking again through the same object succeeds but adds no second hold on the section.
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
    // One Unlock released the section completely.
    EXPECT_TRUE(OnOtherThread([&] { return section.Lock(0) && section.Unlock(); }));
}

TEST(CSingleLock, TimesOutOnAHeldMutex)
{
    CMutex mutex(TRUE);
    EXPECT_FALSE(OnOtherThread([&] {
        CSingleLock lock(&mutex);
        // The result is false only if the wait timed out and the object also does not claim the
        // lock.
        return lock.Lock(10) || lock.IsLocked();
    }));
    mutex.Unlock();
}

TEST(CSingleLock, WaitsForAnEvent)
{
    CEvent event;
    CSingleLock lock(&event);
    EXPECT_FALSE(lock.Lock(0));
    event.SetEvent();
    EXPECT_TRUE(lock.Lock(0));
    EXPECT_TRUE(lock.Unlock());
    // Lock consumed the auto-reset signal, and Unlock did not set it again.
    EXPECT_FALSE(event.Lock(0));
}

TEST(CSingleLock, WithoutAnObjectTakesNothing)
{
    CSingleLock lock(nullptr, TRUE);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(lock.Lock(0));
}

} // namespace
