#include "platform/GuiThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class GuiThreadTest : public ::testing::Test {
protected:
    CMessageLoop loop{GetSystemClock()};
};

TEST_F(GuiThreadTest, RunSyncRunsOnTheGuiThreadAndReturnsAfterTheCall)
{
    CGuiThread gui(loop);
    std::thread::id ranOn;
    bool done = false;
    gui.RunSync([&] {
        ranOn = std::this_thread::get_id();
        done = true;
    });
    EXPECT_TRUE(done);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(gui.IsCurrent());

    // Nested: a call on the GUI thread runs at once instead of waiting for itself.
    bool nestedOnGui = false;
    gui.RunSync([&] { gui.RunSync([&] { nestedOnGui = gui.IsCurrent(); }); });
    EXPECT_TRUE(nestedOnGui);
}

TEST_F(GuiThreadTest, AnExceptionOfTheCallReachesTheCaller)
{
    CGuiThread gui(loop);
    EXPECT_THROW(gui.RunSync([] { throw std::runtime_error("refused"); }), std::runtime_error);
    int after = 0;
    gui.RunSync([&] { after = 1; });
    EXPECT_EQ(after, 1) << "the thread survives the exception";
}

TEST_F(GuiThreadTest, CallsFromManyThreadsRunOneAtATimeOnTheGuiThread)
{
    CGuiThread gui(loop);
    int counter = 0; // touched only on the GUI thread
    std::atomic<int> offThread{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                gui.RunSync([&] {
                    if (!gui.IsCurrent())
                        ++offThread;
                    ++counter;
                });
        });
    for (auto& c : callers)
        c.join();
    EXPECT_EQ(offThread, 0);
    gui.RunSync([&] { EXPECT_EQ(counter, 200); });
}

// While a thread runs the loop, no other thread may pump it: a second GUI
// thread on a shared loop would take the other's calls, timers and quit.
TEST_F(GuiThreadTest, ASecondThreadPumpingARunningLoopIsRefused)
{
    CGuiThread gui(loop);
    gui.RunSync([] {}); // the loop runs
    EXPECT_THROW(loop.Pump(), std::logic_error);
    EXPECT_THROW(loop.PumpOne(WM_USER), std::logic_error);
    EXPECT_THROW(loop.Run(), std::logic_error);
    int ran = 0;
    loop.PostCall([&] { ++ran; });
    gui.RunSync([&] { EXPECT_EQ(loop.Pump(), 0) << "pumping on the running thread itself is fine"; });
    EXPECT_EQ(ran, 1);
}

TEST_F(GuiThreadTest, ALoopWithoutItsThreadIsPumpedByItsNewOwner)
{
    {
        CGuiThread gui(loop);
        gui.RunSync([] {});
    }
    int ran = 0;
    loop.PostCall([&] { ++ran; });
    EXPECT_EQ(loop.Pump(), 1);
    EXPECT_EQ(ran, 1);
}

// The process's GUI thread: stopped, the loop is free for the caller to
// pump; asked for again, a new thread runs it.
TEST(ProcessGuiThreadTest, StopsAfterItsCallsAndStartsAgainOnDemand)
{
    std::thread::id first;
    GetGuiThread().RunSync([&] { first = std::this_thread::get_id(); });
    EXPECT_NE(first, std::this_thread::get_id());
    int ran = 0;
    GetGuiLoop().PostCall([&] { ++ran; });
    StopGuiThread();
    EXPECT_EQ(ran, 1) << "calls posted before the stop ran";
    EXPECT_NO_THROW(GetGuiLoop().Pump());
    StopGuiThread(); // stopping a stopped thread does nothing

    bool onGui = false;
    GetGuiThread().RunSync([&] { onGui = GetGuiThread().IsCurrent(); });
    EXPECT_TRUE(onGui);
    EXPECT_THROW(GetGuiLoop().Pump(), std::logic_error);
    StopGuiThread();
}

// A reference taken before a stop stays the process's thread: a call on it
// after the stop is refused, not run on a thread that is gone, and served
// again once the thread was started again.
TEST(ProcessGuiThreadTest, AReferenceKeptOverAStopIsRefusedThenServedAgain)
{
    CGuiThread& kept = GetGuiThread();
    int ran = 0;
    kept.RunSync([&] { ++ran; });
    StopGuiThread();
    EXPECT_FALSE(kept.IsRunning());
    EXPECT_THROW(kept.RunSync([&] { ++ran; }), std::logic_error);
    EXPECT_EQ(ran, 1);

    GetGuiThread();
    EXPECT_TRUE(kept.IsRunning());
    kept.RunSync([&] { ran += kept.IsCurrent() ? 1 : 100; });
    EXPECT_EQ(ran, 2);
    StopGuiThread();
}

// The stop's last calls run while it joins. One that waits until the stop
// has begun asks for the process's thread and runs a call on it (at once:
// it is that thread), and has another thread's call refused; the stop ends.
TEST(ProcessGuiThreadTest, CallsDuringTheStopAreServedOnTheThreadAndRefusedElsewhere)
{
    CGuiThread& gui = GetGuiThread();
    gui.RunSync([] {}); // the loop runs
    bool nestedRan = false;
    bool othersRefused = false;
    GetGuiLoop().PostCall([&] {
        while (gui.IsRunning())
            std::this_thread::yield();
        GetGuiThread().RunSync([&] { nestedRan = GetGuiThread().IsCurrent(); });
        std::thread other([&] {
            try {
                gui.RunSync([] {});
            } catch (const std::logic_error&) {
                othersRefused = true;
            }
        });
        other.join();
    });
    StopGuiThread();
    EXPECT_TRUE(nestedRan);
    EXPECT_TRUE(othersRefused);
    EXPECT_NO_THROW(GetGuiLoop().Pump()) << "the loop is free";
}

// A call that throws after the loop took its quit does not cost the quit:
// the thread ends after the rest of the calls and the stop returns.
TEST_F(GuiThreadTest, AStopEndsWhenALastCallThrows)
{
    int ran = 0;
    {
        CGuiThread gui(loop);
        gui.RunSync([&] { EXPECT_THROW(gui.Stop(), std::logic_error) << "it would wait for itself"; });
        loop.PostCall([&] {
            while (gui.IsRunning())
                std::this_thread::yield();
            // Posted while the stop drains: runs after the loop took the quit.
            loop.PostCall([] { throw std::runtime_error("a last call fails"); });
            loop.PostCall([&] { ++ran; });
        });
        gui.Stop();
    }
    EXPECT_EQ(ran, 1);
}

TEST_F(GuiThreadTest, StoppingRunsTheCallsPostedBefore)
{
    int ran = 0;
    {
        CGuiThread gui(loop);
        for (int i = 0; i < 10; ++i)
            loop.PostCall([&] { ++ran; });
    }
    EXPECT_EQ(ran, 10);
}

} // namespace
