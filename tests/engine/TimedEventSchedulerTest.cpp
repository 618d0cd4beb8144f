/*
 * Drives the scheduler through its entry points: host and driver audio blocks, the periodic timer
 * and the GUI run. Events wait in an engine heap or a GUI heap. Audio blocks render up to each
 * event, fire it and carry on, while the timer moves the clock when no audio does. Fakes log each
 * firing as a name with the number of samples rendered so far, so one text shows both order and
 * position. The last tests cover cancelling, releasing and shutdown, including one with the real
 * timer thread.
 */
#include "SchedulerFakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SchedulerTest : public SchedulerTestBase, public ::testing::Test {};

TEST_F(SchedulerTest, BlockEventsFireBeforeTheFirstSampleAtOrAfterTheirTime)
{
    // (event time in samples from the block start, samples rendered before it fires)
    const struct {
        // Fractions round up: 0.5 fires after one sample, since sample 0 lies before the event. A
        // time already past fires at once, and a time equal to the block end still belongs to this
        // block, after all 64 samples.
        double samples;
        int firesAfter;
    } cases[] = {{-100.0, 0}, {0.0, 0}, {0.5, 1}, {1.0, 1}, {10.0, 10}, {63.0, 63}, {64.0, 64}};
    FakeComponent c(engine, "c");
    for (const auto& row : cases) {
        Block(37); // start off a block boundary and away from 0
        const double start = scheduler.GetClock();
        const int before = engine.rendered;
        At(c, start + row.samples / 44100.0);
        Block(64);
        ASSERT_EQ(engine.log.size(), 1u) << row.samples;
        // The log counts samples over the whole test, so the count at the start of the row is
        // added: with 37 rendered before, an event at 10.0 gives c@47.
        EXPECT_EQ(engine.log[0], "c@" + std::to_string(before + row.firesAfter)) << row.samples;
        EXPECT_EQ(engine.rendered, before + 64);
        EXPECT_DOUBLE_EQ(scheduler.GetClock(), start + 64 * kDt);
        engine.log.clear();
    }
}

TEST_F(SchedulerTest, AnEventJustPastTheBlockEndWaitsForTheNextBlock)
{
    FakeComponent c(engine, "c");
    // 64 would still fire in the first block, as the table above shows; 65 is the first whole
    // sample that has to wait.
    At(c, 65 * kDt);
    Block(64);
    EXPECT_TRUE(engine.log.empty());
    Block(64);
    EXPECT_EQ(engine.log, (std::vector<std::string>{"c@65"}));
}

TEST_F(SchedulerTest, RenderedSamplesGoToTheirPlaceInTheHostBuffer)
{
    FakeComponent c(engine, "c");
    At(c, 2 * kDt);
    // The event at sample 2 splits the block, but the parts must still fill places 10 to 13
    // without a gap, and the voices advance once for the block, not once for each part.
    scheduler.RunVstBlock(nullptr, 10, 4, true);
    EXPECT_EQ(engine.renderedAt, (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(engine.voicesAdvanced, 1);
}

TEST_F(SchedulerTest, DriverBlocksInterleaveEventsAndAreSilentWhenBusyOrNotCompiled)
{
    using Log = std::vector<std::string>;
    // Up to an event the block renders one sample at a time.
    const Log upToEvent = {"render:0+1", "render:1+1", "render:2+1", "render:3+1", "c@4", "render:4+12"};
    // Puts the entries of one driver kind around the shared rendering part, which only the cases
    // that render have.
    auto with = [&](Log head, Log tail) {
        head.insert(head.end(), upToEvent.begin(), upToEvent.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // A busy or uncompiled engine gets silence and no copy, but its event still fires, at sample 0
    // since nothing was rendered. The ASIO rows also have a start and an end around the block in
    // each case.
    const struct {
        bool asio, busy, compiled;
        Log expected;
    } cases[] = {
        {true, false, true, with({"start:16"}, {"end:16", "copy:16"})},
        {true, true, true, {"silence:16", "start:16", "c@0", "end:16"}},
        {true, false, false, {"silence:16", "start:16", "c@0", "end:16"}},
        {false, false, true, with({}, {"copy:16"})},
        {false, true, true, {"silence:16", "c@0"}},
    };
    FakeComponent c(engine, "c");
    FakeDriverOutput output(engine);
    for (const auto& row : cases) {
        engine.log.clear();
        engine.rendered = 0;
        engine.busy = row.busy;
        output.compiled = row.compiled;
        // The clock runs on from row to row while the log and sample count start again, so the
        // event's time is set from the current clock.
        const double start = scheduler.GetClock();
        At(c, start + 4 * kDt);
        if (row.asio)
            scheduler.RunAsioBlock(output, 16);
        else
            scheduler.RunDirectSoundBlock(output, 16);
        EXPECT_EQ(engine.log, row.expected) << row.asio << row.busy << row.compiled;
        EXPECT_DOUBLE_EQ(scheduler.GetClock(), start + 16 * kDt);
    }
    // One for each of the five blocks, the silent ones included.
    EXPECT_EQ(engine.voicesAdvanced, 5);
}

TEST_F(SchedulerTest, EqualTimesFireInConstructionOrderInEveryRun)
{
    FakeComponent a(engine, "a"), b(engine, "b"), c(engine, "c");
    // Engine heap, in a block.
    At(c, 3 * kDt);
    At(a, 3 * kDt);
    At(b, 3 * kDt);
    Block(8);
    // Engine heap, from the timer.
    const double t = scheduler.GetClock() + 0.005;
    At(b, t);
    At(a, t);
    At(c, t);
    clock.Advance(10);
    // GUI heap.
    At(a, 0.0, true);
    At(c, 0.0, true);
    At(b, 0.0, true);
    scheduler.RunGuiEvents();
    EXPECT_EQ(engine.log, (std::vector<std::string>{"c@3", "a@3", "b@3", "b@8", "a@8", "c@8", "a@8", "c@8", "b@8"}));
}

TEST_F(SchedulerTest, WhileBusyEventsFireAndTheClockRunsButNothingRenders)
{
    FakeComponent c(engine, "c");
    engine.busy = true;
    At(c, 10 * kDt);
    Block(64);
    EXPECT_EQ(engine.rendered, 0);
    EXPECT_EQ(engine.log.size(), 1u);
    // The clock moves by the full block even though no sample was rendered, so events keep their
    // timing while the engine is busy.
    EXPECT_DOUBLE_EQ(scheduler.GetClock(), 64 * kDt);
}

TEST_F(SchedulerTest, TimerAdvancesTheClockOnlyAfterAudioStoppedForASecond)
{
    FakeComponent c(engine, "c");
    scheduler.SetAudioDrivesClock(true);
    Block(64);
    const double start = scheduler.GetClock();
    // The first two fall inside the gap of one second and fire together when the timer catches up.
    // The third, at 1.005, needs the next tick, which brings the clock to 1.01.
    At(c, start + 0.5);
    At(c, start + 0.99);
    At(c, start + 1.005);

    clock.Advance(990); // 99 ticks, all within the second after the block
    EXPECT_TRUE(engine.log.empty());
    EXPECT_DOUBLE_EQ(scheduler.GetClock(), start);
    clock.Advance(10); // the tick at 1,000 ms catches up the whole gap
    EXPECT_EQ(engine.log.size(), 2u);
    EXPECT_NEAR(scheduler.GetClock(), start + 1.0, 1e-9);
    clock.Advance(10); // then 10 ms per tick
    EXPECT_EQ(engine.log.size(), 3u);
    EXPECT_NEAR(scheduler.GetClock(), start + 1.01, 1e-9);

    // Audio again: the timer stands still for the next second.
    Block(64);
    const double afterBlock = scheduler.GetClock();
    clock.Advance(500);
    EXPECT_DOUBLE_EQ(scheduler.GetClock(), afterBlock);
}

TEST_F(SchedulerTest, WithoutAudioTheTimerAdvancesFromTheStart)
{
    FakeComponent c(engine, "c");
    // Between two ticks: the first reaches 0.010 and leaves it waiting, the second reaches 0.020
    // and fires it.
    At(c, 0.015);
    clock.Advance(10);
    EXPECT_NEAR(scheduler.GetClock(), 0.010, 1e-9);
    EXPECT_TRUE(engine.log.empty());
    clock.Advance(10);
    EXPECT_EQ(engine.log.size(), 1u);
    EXPECT_NEAR(scheduler.GetClock(), 0.020, 1e-9);
}

TEST_F(SchedulerTest, GuiEventsWaitForTheClockToPassThemAndLeaveItAlone)
{
    FakeComponent c(engine, "c");
    At(c, 0.0, true);
    // The clock must be strictly past an event's time, so 0.0 is not yet due. The view is flushed
    // even when no event fires.
    scheduler.RunGuiEvents();
    EXPECT_TRUE(engine.log.empty()) << "the clock is still at 0";
    EXPECT_EQ(engine.flushes, 1);

    Block(64);
    At(c, 0.0, true);
    scheduler.RunGuiEvents();
    // Two, because the event held back by the first run is still queued and fires along with the
    // new one.
    EXPECT_EQ(engine.log.size(), 2u);
    EXPECT_DOUBLE_EQ(scheduler.GetClock(), 64 * kDt) << "firing GUI events does not move the engine clock";
}

TEST_F(SchedulerTest, TenThousandAndOneEventsOfARubyComponentAllFireAndStopIt)
{
    FakeComponent ruby(engine, "r", true);
    FakeComponent plain(engine, "p");
    // Fills the pass up to its limit with events of the Ruby component. The plain one and one more
    // Ruby event go past it, which makes 10,002. All of them fire, and being over the limit only
    // puts the Ruby component in its error state.
    for (int k = 0; k < CTimedEventScheduler::kEventsPerPassLimit; ++k)
        At(ruby, 0.0);
    At(plain, 0.0);
    At(ruby, 0.0);
    Block(64);
    EXPECT_EQ(engine.log.size(), 10002u);
    EXPECT_TRUE(ruby.errorState);
}

TEST_F(SchedulerTest, AGuiRunStopsAtMostOneRubyComponent)
{
    FakeComponent a(engine, "a", true), b(engine, "b", true);
    Block(64);
    for (int k = 0; k < CTimedEventScheduler::kEventsPerPassLimit; ++k)
        At(a, 0.0, true);
    At(b, 0.0, true);
    At(a, 0.0, true);
    scheduler.RunGuiEvents();
    EXPECT_EQ(engine.log.size(), 10002u);
    // The blame goes to the first Ruby component with an event past the limit, not to the one with
    // the most events. The event of b comes right after the 10,000 of a, so b is stopped, and the
    // later event of a no longer counts.
    EXPECT_TRUE(b.errorState);
    EXPECT_FALSE(a.errorState);
}

TEST_F(SchedulerTest, AnEventThatReschedulesItselfAsDueCannotHoldARun)
{
    FakeComponent c(engine, "c");
    c.onEvent = [&](CTimedEventBase* event) {
        auto again = std::make_unique<CTimedEventBase>(&c, event->m_time);
        // Time 0.0 marks the part with GUI events, so this one handler can put each event back on
        // the heap it came from.
        if (event->m_time == 0.0)
            scheduler.ScheduleOnGuiThread(std::move(again));
        else
            scheduler.Schedule(std::move(again));
    };
    At(c, 10 * kDt);
    Block(64);
    EXPECT_EQ(engine.log.size(), static_cast<std::size_t>(CTimedEventScheduler::kEventsPerPassLimit));
    // Cutting the run short must not cost any audio: the rest of the block is still rendered.
    EXPECT_EQ(engine.rendered, 64);
    EXPECT_EQ(scheduler.EngineEventCount(), 1u) << "the rest waits for the next block";

    clock.Advance(10); // the timer's run is bounded the same way
    EXPECT_EQ(engine.log.size(), 2u * CTimedEventScheduler::kEventsPerPassLimit);

    // One event is always left waiting. It has to go before the GUI part starts, or it would still
    // be queued on the engine heap.
    scheduler.CancelEventsOf(&c, true);
    engine.log.clear();
    At(c, 0.0, true);
    scheduler.RunGuiEvents();
    EXPECT_EQ(engine.log.size(), static_cast<std::size_t>(CTimedEventScheduler::kEventsPerPassLimit));
    // The event left over points at c, which is destroyed when this test body ends, before the
    // fixture with the scheduler.
    scheduler.CancelEventsOf(&c, true);
}

// Records how the scheduler ends events.
std::vector<std::pair<LONG, bool>>* g_released = nullptr;
// Takes ownership, so the event is freed on return. That is why the tests note sequence numbers
// beforehand and compare those instead of pointers. The list is reached through a global because
// the hook is a plain function.
void RecordRelease(std::unique_ptr<CTimedEventBase> event, bool discard)
{
    g_released->emplace_back(event->GetSequence(), discard);
}

class ReleaseTest : public SchedulerTest {
protected:
    void SetUp() override
    {
        g_released = &released;
        SetTimedEventReleaser(RecordRelease);
    }
    void TearDown() override
    {
        // Drained first, while the recorder and its list are still in place. With the pointer
        // cleared earlier, a late release would write through null.
        scheduler.DrainAll();
        SetTimedEventReleaser(nullptr);
        g_released = nullptr;
    }
    std::vector<std::pair<LONG, bool>> released;
};

TEST_F(ReleaseTest, CancelRemovesTheComponentsEventsAndThoseAtItsConnectorsKeepingTheRestInOrder)
{
    FakeComponent gone(engine, "gone"), x(engine, "x"), y(engine, "y"), receiver(engine, "receiver");
    FakeOutput goneOutput(gone, receiver);
    FakeOutput xOutput(x, receiver);
    At(y, 5 * kDt);
    const LONG own = At(gone, 1 * kDt)->GetSequence();
    At(x, 3 * kDt);
    CTimedEventBase* viaOutput = At(receiver, 2 * kDt);
    // Aimed at the receiver but sent over an output of the component being removed, so it has to
    // be cancelled too. An event kept with that connector would later use an output that is gone.
    viaOutput->m_connector = &goneOutput;
    const LONG overLink = viaOutput->GetSequence();
    At(y, 3 * kDt);
    CTimedEventBase* keptLink = At(y, 4 * kDt);
    // An output of a component that stays. This event must survive and reach the receiver over the
    // link, although y is its target.
    keptLink->m_connector = &xOutput;
    const LONG ownGui = At(gone, 0.0, true)->GetSequence();
    At(x, 0.0, true);

    scheduler.CancelEventsOf(&gone, true);
    // True marks an event discarded without firing. Two of the six engine events and one of the
    // two GUI events go.
    EXPECT_EQ(released, (std::vector<std::pair<LONG, bool>>{{own, true}, {overLink, true}, {ownGui, true}}));
    EXPECT_EQ(scheduler.EngineEventCount(), 4u);
    EXPECT_EQ(scheduler.GuiEventCount(), 1u);

    Block(8);
    scheduler.RunGuiEvents();
    // The two events at time 3 keep their construction order, x before y, so removing others from
    // the heap must not disturb how ties are settled.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"x@3", "y@3", "receiver#5@4", "y@5", "x@8"}));
}

TEST_F(ReleaseTest, FiredEventsAreReleasedWithoutDiscard)
{
    FakeComponent c(engine, "c");
    const LONG seq = At(c, 0.0)->GetSequence();
    Block(4);
    EXPECT_EQ(released, (std::vector<std::pair<LONG, bool>>{{seq, false}}));
}

TEST_F(ReleaseTest, AfterShutdownNothingFiresAndQueuedEventsAreReleased)
{
    FakeComponent c(engine, "c");
    const LONG a = At(c, 0.0)->GetSequence();
    const LONG b = At(c, 0.0, true)->GetSequence();
    scheduler.Shutdown();
    // Events still queued at shutdown are released without the discard mark, unlike cancelled
    // ones, even though they never fired.
    EXPECT_EQ(released, (std::vector<std::pair<LONG, bool>>{{a, false}, {b, false}}));

    // Scheduling is still allowed after shutdown, but neither a block, two seconds of timer time
    // nor a GUI run may fire these.
    At(c, 0.0);
    At(c, 0.0, true);
    Block(64);
    clock.Advance(2000);
    scheduler.RunGuiEvents();
    EXPECT_TRUE(engine.log.empty());
    EXPECT_EQ(engine.rendered, 0);
    EXPECT_EQ(engine.flushes, 1) << "a GUI run still flushes the view";
    EXPECT_EQ(clock.PeriodicTimerCount(), 0u);
}

// The real 10 ms timer thread: schedulers built and freed while it fires
// their events. Nothing may reach a freed scheduler or component.
TEST(SchedulerThreadTest, ShutdownJoinsTheTimerBeforeTheSchedulerIsFreed)
{
    for (int round = 0; round < 20; ++round) {
        FakeEngine engine;
        std::atomic<int> fired{0};
        // The count is atomic because the timer thread raises it while the test thread reads it.
        struct Counter : ITimedEventTarget {
            std::atomic<int>* fired;
            void T_Event(CTimedEventBase*, short) override { ++*fired; }
        } counter;
        counter.fired = &fired;
        auto scheduler = std::make_unique<CTimedEventScheduler>(engine);
        for (int k = 0; k < 50; ++k)
            scheduler->Schedule(std::make_unique<CTimedEventBase>(&counter, k * 0.0005));
        scheduler->Shutdown();
        // Read once the timer has been joined. The same value after the scheduler is freed shows
        // that no event fired in between.
        const int atShutdown = fired;
        scheduler.reset();
        EXPECT_EQ(fired, atShutdown);
        EXPECT_LE(atShutdown, 50);
    }
}

} // namespace
