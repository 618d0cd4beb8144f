/*
 * Registers fake tickers with the central of their period, moves the GUI loop's time on by hand
 * with Step and compares what ticked, and in which order, with a log. Each tick appends the
 * ticker's name to that log, marked when its engine's view lock is held. The centrals and the
 * suspension flag outlive a single test, so every test has to leave them as it found them; the
 * tickers' destructors and TearDown see to that.
 */
#include "GuiLoopFixture.h"
#include "engine/WindowsTicker.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// An engine whose view lock state is visible to the tickers.
struct FakeTickerEngine : ITickerEngine {
    // Back at 0 once each lock is released, while lockings only grows and so tells one shared
    // locking from two in a row.
    int depth = 0;
    int lockings = 0;
    void LockView() override
    {
        ++depth;
        ++lockings;
    }
    void UnlockView() override { --depth; }
};

// The log is held by reference and must outlive the ticker; the tests pass the fixture's member.
template <int N>
struct FakeTicker : IWindowsTicker<N> {
    FakeTicker(std::vector<std::string>& l, std::string n, ITickerEngine* engine = nullptr) : log(l), name(std::move(n))
    {
        this->m_engine = engine;
    }
    // Keeps the central from holding a pointer to a dead local. It also runs for tickers that a
    // test has already unregistered.
    ~FakeTicker() override { IWindowsTicker<N>::Central().Unregister(this); }

    std::vector<std::string>& log;
    std::string name;
    std::function<void()> onTick;
    void OnTick() override
    {
        // The cast holds because the tests pass only a FakeTickerEngine or null. The mark needs a
        // depth of exactly 1, so a nested locking would lose it too.
        auto* engine = static_cast<FakeTickerEngine*>(this->m_engine);
        log.push_back(name + (engine && engine->depth == 1 ? "+view" : ""));
        // Runs after the logging, so a ticker that unregisters itself here has still left its
        // name.
        if (onTick)
            onTick();
    }
};

using Central10 = IWindowsTicker<10>;
using Central25 = IWindowsTicker<25>;
using Central40 = IWindowsTicker<40>;

class WindowsTickerTest : public GuiLoopFixture {
protected:
    void TearDown() override
    {
        WindowsTimersSuspended = 0;
        // The test body's tickers are destroyed by now, so a count above 0 means an entry outlived
        // its ticker.
        EXPECT_EQ(Central10::Central().TickerCount(), 0u);
        EXPECT_EQ(Central25::Central().TickerCount(), 0u);
        EXPECT_EQ(Central40::Central().TickerCount(), 0u);
        GuiLoopFixture::TearDown();
    }
    std::vector<std::string> log;
};

TEST_F(WindowsTickerTest, TheFirstTickerOfAPeriodCreatesItsTimerAndTheLastDestroysIt)
{
    const std::size_t timersBefore = GetGuiLoop().TimerCount();
    FakeTicker<25> a(log, "a"), b(log, "b");
    Central25::Central().Register(&a);
    ASSERT_NE(Central25::Central().GetTimer(), nullptr);
    EXPECT_EQ(Central25::Central().GetTimer()->GetElapse(), 25u);
    EXPECT_EQ(Central10::Central().GetTimer(), nullptr);
    EXPECT_EQ(Central40::Central().GetTimer(), nullptr);
    Central25::Central().Register(&b);
    EXPECT_EQ(GetGuiLoop().TimerCount(), timersBefore + 1) << "one timer per period";

    Step(24);
    EXPECT_TRUE(log.empty());
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));

    Central25::Central().Unregister(&a);
    EXPECT_NE(Central25::Central().GetTimer(), nullptr);
    Central25::Central().Unregister(&b);
    EXPECT_EQ(Central25::Central().GetTimer(), nullptr);
    EXPECT_EQ(GetGuiLoop().TimerCount(), timersBefore);
}

TEST_F(WindowsTickerTest, PeriodsTickIndependently)
{
    FakeTicker<10> t10(log, "10");
    FakeTicker<40> t40(log, "40");
    Central10::Central().Register(&t10);
    Central40::Central().Register(&t40);
    // Four steps of 10 make 40: the fourth is due for both periods, and the log expects the 10
    // first.
    for (int k = 0; k < 4; ++k)
        Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"10", "10", "10", "10", "40"}));
}

TEST_F(WindowsTickerTest, SuspendedTimersDropTicksAndResumeWithoutNewRegistration)
{
    FakeTicker<10> t(log, "t");
    Central10::Central().Register(&t);
    WindowsTimersSuspended = 1;
    for (int k = 0; k < 5; ++k)
        Step(10);
    EXPECT_TRUE(log.empty());
    WindowsTimersSuspended = 0;
    // The five ticks missed while suspended are not made up: one step gives one entry.
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"t"}));
}

TEST_F(WindowsTickerTest, ATickerRegisteredTwiceTicksTwiceUntilItsOneUnregistration)
{
    FakeTicker<10> t(log, "t"), u(log, "u");
    Central10::Central().Register(&t);
    Central10::Central().Register(&u);
    Central10::Central().Register(&t);
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"t", "u", "t"}));
    Central10::Central().Unregister(&t);
    // Of the three entries t, u, t, the one call removed both of t's.
    EXPECT_EQ(Central10::Central().TickerCount(), 1u);
    log.clear();
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"u"}));
}

TEST_F(WindowsTickerTest, EachTickerTicksUnderItsOwnEnginesViewLock)
{
    FakeTickerEngine first, second;
    FakeTicker<10> a(log, "a", &first), b(log, "b", &first), c(log, "c", &second), d(log, "d");
    for (auto* t : {&a, &b, &c, &d})
        Central10::Central().Register(t);
    Step(10);
    EXPECT_EQ(log, (std::vector<std::string>{"a+view", "b+view", "c+view", "d"}));
    // a and b follow each other with the same engine and share one locking; d has no engine and
    // ticks without one.
    EXPECT_EQ(first.lockings, 1);
    EXPECT_EQ(second.lockings, 1);
    EXPECT_EQ(first.depth, 0);
    EXPECT_EQ(second.depth, 0);
}

TEST_F(WindowsTickerTest, TickersMayLeaveDuringATick)
{
    FakeTicker<40> a(log, "a"), b(log, "b");
    // b is registered after a, so it is removed while its turn in the same tick is still to come.
    a.onTick = [&] { Central40::Central().Unregister(&b); };
    Central40::Central().Register(&a);
    Central40::Central().Register(&b);
    Step(40);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));

    // The last ticker leaving destroys the timer that is ticking it.
    a.onTick = [&] { Central40::Central().Unregister(&a); };
    Step(40);
    EXPECT_EQ(Central40::Central().GetTimer(), nullptr);
    Step(40);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
}

TEST_F(WindowsTickerTest, ATickForATimerThatIsNoLongerListedKillsIt)
{
    const std::size_t before = GetGuiLoop().TimerCount();
    const UINT_PTR stray = SetTimer(nullptr, 0, 10, WindowsTimerProc);
    EXPECT_EQ(GetGuiLoop().TimerCount(), before + 1);
    Step(10);
    EXPECT_EQ(GetGuiLoop().TimerCount(), before);
    // False because the tick already killed the timer, so its id is no longer known.
    EXPECT_FALSE(KillTimer(nullptr, stray));
}

} // namespace
