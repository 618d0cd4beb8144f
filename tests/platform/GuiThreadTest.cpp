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
