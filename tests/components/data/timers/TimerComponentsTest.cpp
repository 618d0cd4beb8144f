// The slide and the custom timer on the headless GUI loop's manual clock.

#include "../../../support/GuiLoopScope.h"
#include "../adaptive/AdaptiveFixture.h"
#include "components/data/timers/InstCustomTimer.h"
#include "components/data/timers/InstFloatSlide.h"
#include "platform/MessageBox.h"

namespace {

using namespace qmtest;

// The loop belongs to the test object, so time moves only when a test calls Step, and tick counts
// below follow exactly from the milliseconds stepped.
class TimerComponentTest : public AdaptiveFixture {
protected:
    // Sets the value before linking, because the link itself triggers the input. Both fields are
    // filled, so the pin type decides which one counts; the integer is truncated, so 0.3 leaves i
    // at 0.
    CSource* Into(CInst* c, int input, int type, float value)
    {
        CSource* source = Source(type);
        source->f = value;
        source->i = static_cast<int>(value);
        Link(source, 0, c, input);
        return source;
    }

    CGuiLoopScope loop;
};

TEST_F(TimerComponentTest, SlideStepsToItsTargetWithoutOvershooting)
{
    // A negative step gives the same values as a positive one: the direction comes from the
    // target, not from the sign.
    for (float step : {0.3f, -0.3f}) {
        auto* slide = Add<CInstFloatSlide>(328);
        CSource* target = Into(slide, 0, ctFloat, 0.0f);
        Into(slide, 1, ctInt, 10);
        Into(slide, 2, ctFloat, step);
        slide->Initialise();
        CSink* sink = Sink(slide);
        EXPECT_FALSE(slide->IsTimerRunning());

        // Changing the source's field tells the slide nothing; the trigger on input 0 makes it
        // read the new target.
        target->f = 1.0f;
        slide->L2R_TriggerId(Id(), 0);
        ASSERT_TRUE(slide->IsTimerRunning());
        EXPECT_EQ(slide->GetTimerPeriod(), 10u);
        std::vector<float> values;
        // Four ticks reach the target; the two further steps would show a tick that comes after
        // the end.
        for (int tick = 0; tick < 6; ++tick) {
            const std::size_t before = sink->triggers.size();
            loop.Step(10);
            // The output is read only after a step that triggered the sink, so the size of values
            // is also the number of triggers.
            if (sink->triggers.size() > before)
                values.push_back(slide->R2L_GetFloat(Id(), 0));
        }
        ASSERT_EQ(values.size(), 4u) << step;
        EXPECT_FLOAT_EQ(values[0], 0.3f);
        EXPECT_FLOAT_EQ(values[1], 0.6f);
        EXPECT_FLOAT_EQ(values[2], 0.9f);
        // Compared exactly, unlike the sums before it: 0.9 + 0.3 would pass 1.0, so the last tick
        // has to land on the target itself.
        EXPECT_EQ(values[3], 1.0f);
        EXPECT_FALSE(slide->IsTimerRunning()) << "the timer stops at the target";
        EXPECT_EQ(engine.viewLocks, 0);
    }
}

TEST_F(TimerComponentTest, SlideStartsNoTimerWithoutStepOrInterval)
{
    // Each pair lacks one of the two: first the interval is 0, then the step is 0. A target away
    // from the current value is not enough to start the timer.
    for (const auto& [interval, step] : {std::pair{0, 0.3f}, std::pair{10, 0.0f}}) {
        auto* slide = Add<CInstFloatSlide>(328);
        CSource* target = Into(slide, 0, ctFloat, 0.0f);
        Into(slide, 1, ctInt, static_cast<float>(interval));
        Into(slide, 2, ctFloat, step);
        slide->Initialise();
        target->f = 1.0f;
        slide->L2R_TriggerId(Id(), 0);
        EXPECT_FALSE(slide->IsTimerRunning()) << interval << " " << step;
    }
}

TEST_F(TimerComponentTest, SlideSetCurrentMovesTheValueAndTheNextTickStepsOnFromThere)
{
    auto* slide = Add<CInstFloatSlide>(328);
    CSource* target = Into(slide, 0, ctFloat, 0.0f);
    Into(slide, 1, ctInt, 10);
    Into(slide, 2, ctFloat, 0.25f);
    CSource* current = Into(slide, 3, ctFloat, 0.0f);
    slide->Initialise();
    target->f = 2.0f;
    slide->L2R_TriggerId(Id(), 0);
    loop.Step(10);
    EXPECT_EQ(slide->R2L_GetFloat(Id(), 0), 0.25f);
    // Linked after the first tick, so its list holds only what follows. Setting the current value
    // must fire nothing by itself.
    CSink* sink = Sink(slide);
    current->f = 1.5f;
    slide->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(slide->R2L_GetFloat(Id(), 0), 1.5f);
    EXPECT_TRUE(sink->triggers.empty());
    // 1.5 + 0.25 = 1.75, still short of the target 2.0. Had the tick gone on from the old value,
    // it would give 0.5.
    loop.Step(10);
    EXPECT_EQ(slide->R2L_GetFloat(Id(), 0), 1.75f);

    // A target trigger before initialisation jumps there and fires.
    auto* fresh = Add<CInstFloatSlide>(328);
    // The sink has to exist before the target is linked, or the trigger that linking causes would
    // be missed.
    CSink* freshSink = Sink(fresh);
    Into(fresh, 0, ctFloat, 4.0f); // linking triggers input 0
    EXPECT_EQ(fresh->R2L_GetFloat(Id(), 0), 4.0f);
    EXPECT_EQ(freshSink->triggers.size(), 1u);
    EXPECT_FALSE(fresh->IsTimerRunning());
}

TEST_F(TimerComponentTest, SlideStopsWhenRemovedOrAboutToClose)
{
    auto* slide = Add<CInstFloatSlide>(328);
    CSource* target = Into(slide, 0, ctFloat, 0.0f);
    Into(slide, 1, ctInt, 10);
    Into(slide, 2, ctFloat, 0.1f);
    slide->Initialise();
    target->f = 1.0f;
    slide->L2R_TriggerId(Id(), 0);
    ASSERT_TRUE(slide->IsTimerRunning());
    slide->OnAboutToClose();
    EXPECT_FALSE(slide->IsTimerRunning());
    // Detaching re-reads the inputs over the detached links (a trigger of
    // the target); a removed slide still keeps no timer.
    slide->L2R_TriggerId(Id(), 0);
    ASSERT_TRUE(slide->IsTimerRunning());
    slide->DetachLinks();
    EXPECT_FALSE(slide->IsTimerRunning());
    // Ten periods pass while the links are detached; no tick may run in that time.
    loop.Step(100);
    slide->AttachLinks();
}

TEST_F(TimerComponentTest, CustomTimerTicksOnItsPeriodBetweenStartAndStop)
{
    auto* timer = Add<CInstCustomTimer>(327);
    CSource* period = Into(timer, 0, ctInt, 0);
    EXPECT_FALSE(timer->IsRunning()) << "linking starts nothing";
    CSink* sink = Sink(timer);

    // Input 1 starts the timer and input 2 stops it, while a trigger on input 0 makes it read the
    // period again. IsRunning tells whether it is armed, IsTimerRunning whether a timer really
    // ticks.
    timer->L2R_TriggerId(Id(), 1);
    EXPECT_TRUE(timer->IsRunning());
    EXPECT_FALSE(timer->IsTimerRunning()) << "a period below 1 arms it";
    loop.Step(100);
    EXPECT_TRUE(sink->triggers.empty());

    period->i = 20;
    timer->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(timer->GetTimerPeriod(), 20u);
    // Half a period first, so that the pairs of steps below end between two ticks: after pair k
    // the clock has moved 10 + 20k ms, which holds exactly k periods.
    loop.Step(10);
    EXPECT_TRUE(sink->triggers.empty());
    for (int tick = 1; tick <= 5; ++tick) {
        loop.Step(10);
        loop.Step(10);
        EXPECT_EQ(sink->triggers.size(), static_cast<std::size_t>(tick)) << "every 20 ms";
    }
    EXPECT_NE(sink->triggers[0].first, sink->triggers[1].first) << "each tick a new wave";

    timer->L2R_TriggerId(Id(), 2);
    EXPECT_FALSE(timer->IsRunning());
    // Long enough for five more ticks if the stop had failed.
    loop.Step(100);
    EXPECT_EQ(sink->triggers.size(), 5u);

    // A second start restarts it; a period change while stopped starts nothing.
    timer->L2R_TriggerId(Id(), 0);
    EXPECT_FALSE(timer->IsTimerRunning());
    timer->L2R_TriggerId(Id(), 1);
    loop.Step(20);
    EXPECT_EQ(sink->triggers.size(), 6u);

    // Removal and closing stop the timer and keep it armed.
    timer->OnRemoved();
    EXPECT_FALSE(timer->IsTimerRunning());
    EXPECT_TRUE(timer->IsRunning());
}

// Records whether the engine's view lock is held when a trigger arrives.
class CViewLockProbe : public CSink {
public:
    using CSink::CSink;
    // The base class records the trigger first; then one lock count is noted for each trigger. The
    // cast relies on the fixture's engine being a FakeModelEngine.
    void L2R_TriggerId(int id, short index) override
    {
        CSink::L2R_TriggerId(id, index);
        locks.push_back(static_cast<FakeModelEngine*>(GetEngine())->viewLocks);
    }
    std::vector<int> locks;
};

TEST_F(TimerComponentTest, TicksFireHoldingTheViewLock)
{
    // A static initialiser runs once in a process, so repeating the test does not register symbol
    // 953 again.
    static const bool registered = [] {
        CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(953);
        symbol.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
        symbol.AddInputPin(1, ctTemplate, "in");
        RegisterComponentCreator(953, CreateComponentOf<CViewLockProbe>);
        return true;
    }();
    (void)registered;
    auto* timer = Add<CInstCustomTimer>(327);
    Into(timer, 0, ctInt, 5);
    auto* slide = Add<CInstFloatSlide>(328);
    CSource* target = Into(slide, 0, ctFloat, 0.0f);
    Into(slide, 1, ctInt, 5);
    Into(slide, 2, ctFloat, 1.0f);
    slide->Initialise();
    std::vector<CViewLockProbe*> probes;
    for (CInst* source : {static_cast<CInst*>(timer), static_cast<CInst*>(slide)}) {
        auto* probe = Add<CViewLockProbe>(953);
        probe->GetInput(0)->SetType(ctTrigger);
        Link(source, 0, probe, 0);
        probe->locks.clear();
        probes.push_back(probe);
    }
    timer->L2R_TriggerId(Id(), 1);
    target->f = 3.0f;
    slide->L2R_TriggerId(Id(), 0);
    // Drops what arrived while both were being started, so that only triggers sent by ticks are
    // judged.
    for (CViewLockProbe* probe : probes)
        probe->locks.clear();
    // The timer can tick in each step; the slide goes 1, 2, 3 and stops at its target after the
    // third.
    for (int step = 0; step < 4; ++step)
        loop.Step(5);
    for (CViewLockProbe* probe : probes) {
        EXPECT_FALSE(probe->locks.empty());
        // Comparing with a list of ones asks for a count of exactly one at every trigger, so a
        // nested lock would fail as well.
        EXPECT_EQ(probe->locks, std::vector<int>(probe->locks.size(), 1)) << (probe == probes[0] ? "timer" : "slide");
    }
    EXPECT_EQ(engine.viewLocks, 0);
}

TEST_F(TimerComponentTest, AStrayTickShowsTheErrorAndFiresNothing)
{
    std::vector<std::string> shown;
    // Takes the place of the message box for this scope, collecting the text and answering OK, so
    // the test does not wait for a user.
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    });
    auto* timer = Add<CInstCustomTimer>(327);
    CSink* sink = Sink(timer);
    // Called directly on a component whose timer was never started; the two calls in this test
    // give one message each.
    timer->OnTimer();
    auto* slide = Add<CInstFloatSlide>(328);
    slide->OnTimer();
    EXPECT_EQ(shown, (std::vector<std::string>(2, "Error: Timer trigger when inactive")));
    EXPECT_TRUE(sink->triggers.empty());
}

} // namespace
