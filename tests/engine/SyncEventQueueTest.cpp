/*
 * Posts events to a component from worker threads, from the test's own thread and from inside a
 * handler, and checks what the component gets, in which order and on which thread. Posting only
 * queues an event; handling happens when the queue is drained, either directly through
 * DrainSyncEvents or by the 10 ms timer that Step advances. A reference-counted handle links a
 * queued event to its component, so the component may go first. The last test uses the real GUI
 * thread and the system clock instead.
 */
#include "GuiLoopFixture.h"
#include "engine/SyncEventQueue.h"
#include "engine/SyncTarget.h"
#include "engine/WindowsTimer.h"
#include "platform/GuiThread.h"

#include <condition_variable>
#include <mutex>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records an event as "index:value" before calling onEvent, so an event whose hook throws is still
// in handled. An event without a payload, such as CountedEvent, leaves nothing after the colon.
struct Receiver : CSyncTarget {
    std::vector<std::string> handled;
    std::function<void(SyncEvent*)> onEvent;
    void HandleSyncEvent(SyncEvent* event) override
    {
        std::string text = std::to_string(event->GetIndex()) + ":";
        if (const bool* b = event->AsBool())
            text += *b ? "true" : "false";
        else if (const float* f = event->AsFloat())
            text += std::to_string(*f);
        else if (const int* i = event->AsInt())
            text += std::to_string(*i);
        else if (const CString* s = event->AsString())
            text += s->GetString();
        else if (const SpatialSample* p = event->AsSpatial())
            text += std::to_string((*p)[0]) + ".." + std::to_string((*p)[19]);
        handled.push_back(text);
        if (onEvent)
            onEvent(event);
    }
};

// Counts its own destruction.
struct CountedEvent : SyncEvent {
    CountedEvent(int index, int& deleted) : SyncEvent(index), m_deleted(deleted) {}
    ~CountedEvent() override { ++m_deleted; }
    int& m_deleted;
};

class SyncEventQueueTest : public GuiLoopFixture {
protected:
    void TearDown() override
    {
        // The flag is global, so a test that ended early would otherwise leave the timers
        // suspended for the next one.
        WindowsTimersSuspended = 0;
        // The test's receiver is already destroyed here, so events still queued are dropped
        // without reaching a handler.
        DrainSyncEvents();
        EXPECT_EQ(GetSyncEventQueue().Size(), 0u);
        GuiLoopFixture::TearDown();
    }
};

TEST_F(SyncEventQueueTest, ValuesFromAWorkerThreadReachTheComponentOnTheLoopInOrder)
{
    Receiver r;
    std::thread worker([&] {
        for (int k = 0; k < 10; ++k)
            r.PostSyncEvent(std::make_unique<SyncEventInt>(k * 11, k));
    });
    worker.join();
    EXPECT_TRUE(r.handled.empty()) << "nothing is handled on the posting thread";
    Step(10); // the queue's 10 ms timer
    ASSERT_EQ(r.handled.size(), 10u);
    // The index carries k and the payload k * 11, so k = 3 must read "3:33"; a swap of the two
    // would show.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(r.handled[k], std::to_string(k) + ":" + std::to_string(k * 11));
}

TEST_F(SyncEventQueueTest, EveryKindCarriesItsPayloadOnly)
{
    Receiver r;
    SpatialSample sample{};
    sample[0] = 7;
    // The largest 32-bit value must print as 4294967295, which a signed element would not give.
    sample[19] = 0xFFFFFFFFu;
    r.PostSyncEvent(std::make_unique<SyncEventBool>(true, 0));
    r.PostSyncEvent(std::make_unique<SyncEventFloat>(0.5f, 1));
    r.PostSyncEvent(std::make_unique<SyncEventString>(CString("Client connection established"), 3));
    r.PostSyncEvent(std::make_unique<SyncEventSpatial>(sample, 4));
    DrainSyncEvents();
    EXPECT_EQ(r.handled, (std::vector<std::string>{"0:true", "1:" + std::to_string(0.5f),
                                                   "3:Client connection established", "4:7..4294967295"}));
}

TEST_F(SyncEventQueueTest, AComponentDestroyedWithEventsQueuedReceivesNoneOfThem)
{
    int deleted = 0;
    CSyncHandle* handle;
    {
        Receiver r;
        handle = r.GetSyncHandle();
        for (int k = 0; k < 3; ++k)
            r.PostSyncEvent(std::make_unique<CountedEvent>(k, deleted));
        // One reference belongs to the receiver and three to the queued events.
        EXPECT_EQ(handle->GetRefCount(), 4);
    }
    // The raw pointer is valid here only through the queued events' references, so it must not be
    // read after the drain.
    EXPECT_EQ(handle->GetOwner(), nullptr);
    EXPECT_EQ(handle->GetRefCount(), 3) << "the queued events keep the handle";
    DrainSyncEvents();
    // Events without an owner are still destroyed, though no handler runs for them.
    EXPECT_EQ(deleted, 3);
}

TEST_F(SyncEventQueueTest, WhatIsPostedDuringADrainIsHandledAtTheNextOne)
{
    Receiver r;
    r.onEvent = [&](SyncEvent* event) {
        if (event->GetIndex() == 1)
            r.PostSyncEvent(std::make_unique<SyncEventBool>(false, 9)); // from a handler
    };
    r.PostSyncEvent(std::make_unique<SyncEventBool>(true, 1));
    r.PostSyncEvent(std::make_unique<SyncEventBool>(true, 2));
    // Handling event 1 posts event 9, yet this drain stops after 2. A handler that keeps posting
    // therefore cannot hold a single drain forever.
    DrainSyncEvents();
    EXPECT_EQ(r.handled, (std::vector<std::string>{"1:true", "2:true"}));
    DrainSyncEvents();
    EXPECT_EQ(r.handled.back(), "9:false");
}

TEST_F(SyncEventQueueTest, AStopMarkEndsTheDrainAndTheRestWaits)
{
    Receiver r;
    r.PostSyncEvent(std::make_unique<SyncEventInt>(1, 0));
    // A null event is the stop mark. The first drain consumes it, so the second goes on to the
    // event behind it.
    r.PostSyncEvent(nullptr);
    r.PostSyncEvent(std::make_unique<SyncEventInt>(2, 0));
    DrainSyncEvents();
    EXPECT_EQ(r.handled, (std::vector<std::string>{"0:1"}));
    DrainSyncEvents();
    EXPECT_EQ(r.handled, (std::vector<std::string>{"0:1", "0:2"}));
}

TEST_F(SyncEventQueueTest, SuspendedTimersLeaveTheEventsQueued)
{
    Receiver r;
    WindowsTimersSuspended = 1;
    r.PostSyncEvent(std::make_unique<SyncEventInt>(5, 0));
    Step(10);
    Step(10);
    EXPECT_TRUE(r.handled.empty());
    WindowsTimersSuspended = 0;
    // The event was kept, not lost: the next timer tick handles it without a new post.
    Step(10);
    EXPECT_EQ(r.handled, (std::vector<std::string>{"0:5"}));
}

TEST_F(SyncEventQueueTest, AHandlerThatThrowsLeavesTheRestQueued)
{
    Receiver r;
    r.onEvent = [](SyncEvent* event) {
        if (event->GetIndex() == 1)
            throw std::runtime_error("device gone");
    };
    for (int k = 0; k < 3; ++k)
        r.PostSyncEvent(std::make_unique<SyncEventInt>(0, k));
    EXPECT_THROW(DrainSyncEvents(), std::runtime_error);
    // The throwing event has already left the queue, so "1:0" appears once and the drain resumes
    // with index 2.
    DrainSyncEvents();
    EXPECT_EQ(r.handled, (std::vector<std::string>{"0:0", "1:0", "2:0"}));
}

// Posting threads and the drain running at once; for the race detector.
TEST_F(SyncEventQueueTest, ManyPostersAndADrainAtOnce)
{
    Receiver r;
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t)
        posters.emplace_back([&r, t] {
            for (int k = 0; k < 200; ++k)
                r.PostSyncEvent(std::make_unique<SyncEventInt>(k, t));
        });
    // These drains overlap the posters and may find any number of events; only the one after the
    // joins is sure to collect the rest.
    for (int k = 0; k < 50; ++k)
        DrainSyncEvents();
    for (auto& p : posters)
        p.join();
    DrainSyncEvents();
    EXPECT_EQ(r.handled.size(), 600u);
    // Each poster's values arrive in its own order.
    std::vector<int> next(3, 0);
    for (const std::string& h : r.handled) {
        // The index is a single digit from 0 to 2, so "2:17" splits into poster 2 and value 17.
        const int poster = h[0] - '0';
        EXPECT_EQ(h.substr(2), std::to_string(next[poster]++));
    }
}

} // namespace

namespace {

// End to end: a worker thread posts, the library's GUI thread drains on its
// 10 ms timer, on the system clock.
TEST(SyncEventGuiThreadTest, WorkerValuesReachTheComponentOnTheGuiThreadInOrder)
{
    std::mutex m;
    std::condition_variable cv;
    struct GuiReceiver : CSyncTarget {
        std::mutex* m;
        std::condition_variable* cv;
        std::vector<int> values;
        std::vector<std::thread::id> threads;
        void HandleSyncEvent(SyncEvent* event) override
        {
            // The GUI thread writes these vectors while the test thread reads them, so both sides
            // hold m.
            std::lock_guard lock(*m);
            values.push_back(*event->AsInt());
            threads.push_back(std::this_thread::get_id());
            cv->notify_all();
        }
    } r;
    r.m = &m;
    r.cv = &cv;
    {
        CGuiThread& gui = GetGuiThread();
        std::thread worker([&] {
            for (int k = 0; k < 10; ++k)
                r.PostSyncEvent(std::make_unique<SyncEventInt>(k, 0));
        });
        worker.join();
        std::unique_lock lock(m);
        // The predicate is checked before sleeping, so values handled before this point are not
        // missed.
        cv.wait(lock, [&] { return r.values.size() == 10; });
        std::thread::id guiId;
        // RunSync waits for the GUI thread, whose handler takes m; holding it here could block
        // both.
        lock.unlock();
        gui.RunSync([&] { guiId = std::this_thread::get_id(); });
        lock.lock();
        EXPECT_EQ(r.values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        for (std::thread::id id : r.threads)
            EXPECT_EQ(id, guiId);
    }
    StopGuiThread(); // later tests pump the loop themselves
}

} // namespace
