/*
 * Drives a message loop by hand on a manual clock, so that timers, posted messages and posted
 * calls run at exact, repeatable times. A test attaches small window procedures, sets timers or
 * posts work, advances the clock and pumps; the procedures append to a log whose order is then
 * compared. Advancing the clock alone dispatches nothing on the loop, because its timers are
 * served by the pump. The later tests cover a quit during a nested wait, the clock's own periodic
 * timers, and pumping one message at a time up to an id.
 */
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A window that records what reaches its procedure as "hwnd:message:wParam".
struct RecordingWindow : IWindowProc {
    RecordingWindow(std::vector<std::string>* l, int t) : log(l), tag(t) {}
    std::vector<std::string>* log;
    int tag;
    // The object's own address serves as its handle, which keeps handles distinct without creating
    // real windows.
    HWND Handle() { return reinterpret_cast<HWND>(this); }
    LRESULT WindowProc(HWND, UINT message, WPARAM wParam, LPARAM) override
    {
        log->push_back("w" + std::to_string(tag) + ":" + std::to_string(message) + ":" + std::to_string(wParam));
        return 0;
    }
};

// A timer procedure is a plain function with no room for a context pointer, so it finds the
// running test's log here. The fixture sets it before each test and clears it afterwards.
std::vector<std::string>* g_procLog = nullptr;
void RecordingTimerProc(HWND, UINT message, UINT_PTR id, DWORD time)
{
    g_procLog->push_back("proc:" + std::to_string(message) + ":" + std::to_string(id) + "@" + std::to_string(time));
}

class MessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override { g_procLog = &log; }
    void TearDown() override { g_procLog = nullptr; }

    // Moves time first and pumps once after it, so a long step gives each timer a single chance to
    // tick.
    void Step(ULONGLONG ms)
    {
        clock.Advance(ms);
        loop.Pump();
    }

    // The order of these members matters: the loop is built on the clock and the windows on the
    // log, so both must exist first and outlive their users.
    CManualClock clock{1000};
    CMessageLoop loop{clock};
    std::vector<std::string> log;
    RecordingWindow a{&log, 1};
    RecordingWindow b{&log, 2};
};

TEST_F(MessageLoopTest, WindowTimersTickTheirOwnWindowPerPeriod)
{
    loop.AttachWindow(a.Handle(), &a);
    loop.AttachWindow(b.Handle(), &b);
    // Both windows use id 7: ids are kept per window, so neither call replaces the other's timer.
    EXPECT_EQ(loop.SetTimer(a.Handle(), 7, 10, nullptr), 7u);
    EXPECT_EQ(loop.SetTimer(b.Handle(), 7, 25, nullptr), 7u);

    Step(9);
    EXPECT_TRUE(log.empty());
    Step(1);
    // 275 is WM_TIMER, and the last number is the timer's id.
    EXPECT_EQ(log, (std::vector<std::string>{"w1:275:7"}));
    log.clear();
    for (int i = 0; i < 4; ++i)
        Step(10); // at 20, 30, 40, 50 ms: four ticks of a, two of b (25 and 50)
    // The pump at 30 ms finds b due since 25 and a due at 30, so b goes first. At 50 ms both are
    // due at the same time and a, created first, leads.
    EXPECT_EQ(log, (std::vector<std::string>{"w1:275:7", "w2:275:7", "w1:275:7", "w1:275:7", "w1:275:7", "w2:275:7"}));
}

TEST_F(MessageLoopTest, TimerSemantics)
{
    loop.AttachWindow(a.Handle(), &a);
    // Below the minimum period the timer runs at 10 ms.
    loop.SetTimer(a.Handle(), 1, 1, nullptr);
    Step(9);
    EXPECT_TRUE(log.empty());
    Step(1);
    EXPECT_EQ(log.size(), 1u);

    // A timer that fell behind by five periods ticks once per pump.
    log.clear();
    Step(50);
    EXPECT_EQ(log.size(), 1u);

    // Setting an existing timer again restarts its period.
    log.clear();
    clock.Advance(5);
    // The timer last ticked at 60 ms and was due at 70. Setting it again at 65 moves that to 75,
    // so the pump at 70 stays quiet.
    loop.SetTimer(a.Handle(), 1, 10, nullptr);
    Step(5);
    EXPECT_TRUE(log.empty());
    Step(5);
    EXPECT_EQ(log.size(), 1u);

    EXPECT_TRUE(loop.KillTimer(a.Handle(), 1));
    EXPECT_FALSE(loop.KillTimer(a.Handle(), 1));
    EXPECT_EQ(loop.SetTimer(reinterpret_cast<HWND>(&log), 1, 10, nullptr), 0u)
        << "a window that is not attached gets no timer";
}

TEST_F(MessageLoopTest, ThreadTimersGetIdsFromTheLoopAndCallTheirProc)
{
    // With no window and id 0 the loop picks the id, which the caller needs later to restart or
    // kill the timer.
    const UINT_PTR first = loop.SetTimer(nullptr, 0, 10, RecordingTimerProc);
    const UINT_PTR second = loop.SetTimer(nullptr, 0, 20, RecordingTimerProc);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(loop.SetTimer(nullptr, first, 10, RecordingTimerProc), first) << "restart keeps the id";
    EXPECT_EQ(loop.TimerCount(), 2u);

    Step(20);
    // The first timer was due at 1010 but is told 1020, the time of the pump. It runs once,
    // although two of its periods have passed.
    EXPECT_EQ(log, (std::vector<std::string>{"proc:275:" + std::to_string(first) + "@1020",
                                             "proc:275:" + std::to_string(second) + "@1020"}));
    EXPECT_TRUE(loop.KillTimer(nullptr, first));
    EXPECT_TRUE(loop.KillTimer(nullptr, second));
    EXPECT_EQ(loop.TimerCount(), 0u);
}

TEST_F(MessageLoopTest, DueTimersFireInDueOrderThenCreationOrder)
{
    loop.AttachWindow(a.Handle(), &a);
    loop.SetTimer(a.Handle(), 3, 30, nullptr);
    loop.SetTimer(a.Handle(), 1, 20, nullptr);
    loop.SetTimer(a.Handle(), 2, 20, nullptr);
    Step(30);
    // Timer 3 was created first but is due last, at 30 ms. Timers 1 and 2 share 20 ms and keep the
    // order in which they were set.
    EXPECT_EQ(log, (std::vector<std::string>{"w1:275:1", "w1:275:2", "w1:275:3"}));
}

struct KillingWindow : IWindowProc {
    CMessageLoop* loop;
    int ticks = 0;
    LRESULT WindowProc(HWND hWnd, UINT, WPARAM id, LPARAM) override
    {
        ++ticks;
        loop->KillTimer(hWnd, id == 1 ? 2 : 1); // each timer kills the other
        return 0;
    }
};

// Both timers are due in the same pump and the first one's handler kills the second. The loop
// therefore has to check before each dispatch that the timer still exists; a list of due timers
// fixed at the start would give two ticks.
TEST_F(MessageLoopTest, TimerKilledByAnEarlierDispatchOfThePumpDoesNotFire)
{
    KillingWindow w;
    w.loop = &loop;
    HWND h = reinterpret_cast<HWND>(&w);
    loop.AttachWindow(h, &w);
    loop.SetTimer(h, 1, 10, nullptr);
    loop.SetTimer(h, 2, 10, nullptr);
    Step(10);
    EXPECT_EQ(w.ticks, 1);
    EXPECT_EQ(loop.TimerCount(), 1u);
}

// Posts a further message from inside its own dispatch, to show when work added during a pump gets
// its turn.
struct PostingWindow : IWindowProc {
    CMessageLoop* loop;
    std::vector<UINT> seen;
    LRESULT WindowProc(HWND hWnd, UINT message, WPARAM, LPARAM) override
    {
        seen.push_back(message);
        if (message == WM_USER)
            loop->PostMessage(hWnd, WM_USER + 9, 0, 0);
        return 0;
    }
};

TEST_F(MessageLoopTest, PostedMessagesAndCallsRunInOrderAndRepostsWaitForTheNextPump)
{
    PostingWindow w;
    w.loop = &loop;
    HWND h = reinterpret_cast<HWND>(&w);
    loop.AttachWindow(h, &w);
    EXPECT_TRUE(loop.PostMessage(h, WM_USER, 0, 0));
    loop.PostCall([&] { w.seen.push_back(1); });
    EXPECT_TRUE(loop.PostMessage(h, WM_USER + 1, 0, 0));
    EXPECT_FALSE(loop.PostMessage(reinterpret_cast<HWND>(&log), WM_USER, 0, 0));
    EXPECT_FALSE(loop.PostMessage(nullptr, WM_USER, 0, 0));

    // The result counts what was dispatched: two messages and one call. The message posted by the
    // WM_USER handler waits for the next pump; otherwise a handler that posts again each time
    // would keep one pump busy forever.
    EXPECT_EQ(loop.Pump(), 3);
    EXPECT_EQ(w.seen, (std::vector<UINT>{WM_USER, 1, WM_USER + 1}));
    EXPECT_EQ(loop.Pump(), 1);
    EXPECT_EQ(w.seen.back(), WM_USER + 9);
}

TEST_F(MessageLoopTest, DetachingAWindowDropsItsTimersAndMessages)
{
    loop.AttachWindow(a.Handle(), &a);
    loop.AttachWindow(b.Handle(), &b);
    loop.SetTimer(a.Handle(), 1, 10, nullptr);
    loop.SetTimer(b.Handle(), 1, 10, nullptr);
    loop.PostMessage(a.Handle(), WM_USER, 0, 0);
    loop.PostMessage(b.Handle(), WM_USER, 0, 0);
    loop.DetachWindow(a.Handle());
    Step(10);
    // Only b's entries are left, its posted message (WM_USER is 1024) ahead of its timer.
    EXPECT_EQ(log, (std::vector<std::string>{"w2:1024:0", "w2:275:1"}));
    EXPECT_EQ(loop.TimerCount(), 1u);
}

TEST_F(MessageLoopTest, ACallThatThrowsLeavesTheRestQueued)
{
    std::vector<int> ran;
    loop.PostCall([&] { ran.push_back(1); });
    loop.PostCall([] { throw std::runtime_error("boom"); });
    loop.PostCall([&] { ran.push_back(3); });
    // The exception leaves Pump, but the failing call is already off the queue. The next pump thus
    // goes on with the third call instead of throwing again.
    EXPECT_THROW(loop.Pump(), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    loop.Pump();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(MessageLoopTest, SwitchingClocksStartsAFreshPeriod)
{
    loop.AttachWindow(a.Handle(), &a);
    loop.SetTimer(a.Handle(), 1, 10, nullptr);
    CManualClock other(5);
    // The new clock stands at 5, far behind 1000. A deadline kept from the old clock, 1010, would
    // be over a thousand milliseconds away; a fresh period makes it 15.
    loop.SetClock(other);
    other.Advance(9);
    loop.Pump();
    EXPECT_TRUE(log.empty());
    other.Advance(1);
    loop.Pump();
    EXPECT_EQ(log.size(), 1u);
    // The local clock is destroyed before the fixture's loop, so the loop must not keep referring
    // to it.
    loop.SetClock(clock);
}

// A quit posted while a loop nested in a handler waits (a modal box, when
// the main window is closed under it) leaves that loop waiting for real
// work; Run ends once the handler returns.
TEST_F(MessageLoopTest, APendingQuitIsNoWorkForANestedWait)
{
    // Set by a posted call, so the nested loop below sees it only after pumping, not by waiting
    // alone.
    std::atomic<bool> ended{false};
    int waits = 0;
    loop.PostCall([&] {
        loop.PostQuitMessage();
        std::thread closer([&] {
            // The box is answered from elsewhere, some time later.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            loop.PostCall([&] { ended = true; });
        });
        while (!ended) {
            loop.WaitForWork();
            ++waits;
            loop.Pump();
        }
        // Joined before the handler returns: destroying a std::thread that is still joinable ends
        // the process.
        closer.join();
    });
    // Returns only if the quit is still in force after the nested pumps; if they used it up, Run
    // would wait forever.
    loop.Run();
    EXPECT_TRUE(ended);
    // Woken by the quit's signal, then by the post; spinning on the quit
    // would wait thousands of times.
    EXPECT_LE(waits, 3);
}

TEST(ManualClockTest, AdvanceRunsPeriodicTimersAtTheirDeadlines)
{
    CManualClock clock(100);
    std::vector<std::string> log;
    // The returned object owns the timer, so the timer lasts as long as this pointer does.
    auto t10 = clock.StartPeriodicTimer(10, [&] { log.push_back("a@" + std::to_string(clock.NowMs())); });
    auto t25 = clock.StartPeriodicTimer(25, [&] { log.push_back("b@" + std::to_string(clock.NowMs())); });
    clock.Advance(30);
    // The clock stops at each deadline on the way, so a callback reads 110 or 125 and not the
    // final 130.
    EXPECT_EQ(log, (std::vector<std::string>{"a@110", "a@120", "b@125", "a@130"}));
    EXPECT_EQ(clock.NowMs(), 130u);
    t10.reset();
    log.clear();
    clock.Advance(30);
    // b last ran at 125, so it is next due at 150 and then at 175, beyond the 160 reached here.
    // Resetting t10 silenced a.
    EXPECT_EQ(log, (std::vector<std::string>{"b@150"}));
    EXPECT_EQ(clock.PeriodicTimerCount(), 1u);
}

TEST(ManualClockTest, ATimerMayEndItselfInItsCallback)
{
    CManualClock clock;
    int calls = 0;
    // Declared before it is assigned, so that the callback can capture it by reference and reset
    // it.
    std::unique_ptr<IPeriodicTimer> timer;
    timer = clock.StartPeriodicTimer(10, [&] {
        ++calls;
        // Destroys the timer while its callback is still running, so the clock must not touch it
        // once the callback returns. Left running, it would be called ten times in the 100 ms.
        timer.reset();
    });
    clock.Advance(100);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clock.PeriodicTimerCount(), 0u);
}

} // namespace

namespace {

// Pumping one message at a time up to a message id, as a close that waits
// for busy components does.
TEST(MessageLoopPumpOneTest, PumpsPostedMessagesThenDueTimersUpToTheId)
{
    CManualClock clock;
    CMessageLoop loop(clock);
    std::vector<std::string> log;
    RecordingWindow w(&log, 1);
    loop.AttachWindow(w.Handle(), &w);
    loop.SetTimer(w.Handle(), 4, 10, nullptr);
    loop.PostMessage(w.Handle(), WM_USER, 0, 0);
    // 0x0100 is 256, below WM_TIMER's 275, while WM_USER's 1024 lies above it. Only this message
    // is within the limit, although it was posted second.
    loop.PostMessage(w.Handle(), 0x0100, 1, 0);
    EXPECT_TRUE(loop.HasPending(WM_TIMER));

    EXPECT_TRUE(loop.PumpOne(WM_TIMER));
    EXPECT_FALSE(loop.HasPending(WM_TIMER)) << "the timer is not due, WM_USER is above the id";
    EXPECT_FALSE(loop.PumpOne(WM_TIMER));
    clock.Advance(10);
    // Now the timer is due at 10 ms. It is served once, and the next call finds nothing up to the
    // id.
    EXPECT_TRUE(loop.PumpOne(WM_TIMER));
    EXPECT_FALSE(loop.PumpOne(WM_TIMER));
    EXPECT_EQ(log, (std::vector<std::string>{"w1:256:1", "w1:275:4"}));
    // The message passed over by PumpOne stayed in the queue, and a full pump delivers it.
    loop.Pump();
    EXPECT_EQ(log.back(), "w1:1024:0");
}

} // namespace
