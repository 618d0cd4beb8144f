/*
 * Runs short bodies on qm::Thread objects and checks the life cycle from outside: start, wait,
 * restart, detach, and an object deleted by its own thread. Events hold a body at a known point,
 * so that a running state can be tested without depending on timing. Results written by a body are
 * read only after Wait or a finishing event has ordered the two threads.
 */
#include "platform/Thread.h"

#include "platform/DebugOutput.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

TEST(Thread, RunsTheBodyOnAThreadOfItsOwn)
{
    qm::Thread thread;
    EXPECT_EQ(thread.GetId(), 0u);
    DWORD seenId = 0;
    ASSERT_TRUE(thread.Start([&] { seenId = GetCurrentThreadId(); }));
    EXPECT_TRUE(thread.Wait());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_NE(seenId, 0u);
    // The id remains readable after the thread has ended.
    EXPECT_EQ(seenId, thread.GetId());
    EXPECT_NE(seenId, GetCurrentThreadId());
    EXPECT_EQ(GetCurrentThreadId(), GetCurrentThreadId());
}

TEST(Thread, WaitTimesOutWhileTheBodyRuns)
{
    CEvent release(FALSE, TRUE);
    qm::Thread thread;
    ASSERT_TRUE(thread.Start([&] { release.Lock(); }));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Wait(0));
    EXPECT_FALSE(thread.Wait(20));
    // A second Start is refused while the first body is still running.
    EXPECT_FALSE(thread.Start([] {}));
    release.SetEvent();
    EXPECT_TRUE(thread.Wait());
    EXPECT_TRUE(thread.Wait(0));
}

TEST(Thread, StartsAgainOnceTheLastOneEnded)
{
    qm::Thread thread;
    int runs = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(thread.Start([&] { ++runs; }));
        ASSERT_TRUE(thread.Wait());
    }
    EXPECT_EQ(runs, 3);
    // A thread that was never started counts as ended, so waiting for it succeeds at once.
    EXPECT_TRUE(qm::Thread().Wait(0));
}

TEST(Thread, AnEscapingExceptionEndsOnlyTheThread)
{
    qm::ClearDebugOutput();
    qm::Thread thread;
    ASSERT_TRUE(thread.Start([] { throw std::runtime_error("device gone"); }));
    EXPECT_TRUE(thread.Wait());
    const auto lines = qm::GetDebugOutput();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Unhandled exception in thread: device gone\r\n");
}

TEST(Thread, ADetachedThreadRunsOnUnowned)
{
    // The body takes copies of both pointers, so the events live as long as either side needs
    // them, whatever becomes of the Thread object.
    auto release = std::make_shared<CEvent>(FALSE, TRUE);
    auto finished = std::make_shared<CEvent>(FALSE, TRUE);
    {
        qm::Thread thread;
        ASSERT_TRUE(thread.Start([release, finished] {
            release->Lock();
            finished->SetEvent();
        }));
        EXPECT_FALSE(thread.Wait(0));
        thread.Detach();
        EXPECT_FALSE(thread.IsRunning());
        // After Detach the object no longer refers to the running body, so it reports an ended
        // thread while the body still waits for release.
        EXPECT_TRUE(thread.Wait(0));
    }
    release->SetEvent();
    EXPECT_TRUE(finished->Lock(60000));
}

TEST(Thread, MayDestroyItsOwnObject)
{
    auto finished = std::make_shared<CEvent>(FALSE, TRUE);
    auto thread = std::make_unique<qm::Thread>();
    CEvent started(FALSE, TRUE);
    qm::Thread* self = thread.get();
    bool waitedForItself = true;
    ASSERT_TRUE(thread->Start([&, finished, self] {
        // Holds the body until the unique_ptr has given up the object. Without this, the delete
        // below could run while the unique_ptr still owned it.
        started.Lock();
        // A thread cannot wait for its own end, so this must answer false instead of blocking.
        waitedForItself = self->Wait(0);
        delete self;
        finished->SetEvent();
    }));
    thread.release();
    started.SetEvent();
    ASSERT_TRUE(finished->Lock(60000));
    EXPECT_FALSE(waitedForItself);
}

TEST(Thread, PriorityCanBeLowered)
{
    CEvent release(FALSE, TRUE);
    qm::Thread thread;
    // There is no thread to adjust before Start, so the call fails.
    EXPECT_FALSE(thread.SetPriority(THREAD_PRIORITY_BELOW_NORMAL));
    ASSERT_TRUE(thread.Start([&] { release.Lock(); }));
    EXPECT_TRUE(thread.SetPriority(THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_FALSE(thread.SetPriority(12345));
    release.SetEvent();
    EXPECT_TRUE(thread.Wait());
}

} // namespace
