// Repaint requests and their pacing: the limiter lets the first of a burst
// of triggers through at once and one more at the next 10 ms tick; the
// invalidate components ask their view's source for a repaint at once,
// or at the tick while MIDI or automation is being delivered, the area
// component then covering where its area was and where it is; the
// suspended-repaints reading follows the engine's busy count.

#include "GuiFixture.h"

#include "../../support/GuiLoopScope.h"
#include "../../support/ScopedRunMode.h"
#include "components/gui/InstRedrawControls.h"
#include "engine/SynthRunState.h"
#include "sound/ExternalInput.h"

namespace qmtest {
namespace {

class RedrawControlsTest : public GuiTest {
protected:
    CGuiLoopScope gui;
};

TEST_F(RedrawControlsTest, TenTriggersInOneTickPassAsOneAtOnceAndOneAtTheTick)
{
    auto* limiter = static_cast<CInstRedrawLimiter*>(Add(CInstRedrawLimiter::kTypeId));
    CViewProbe* counter = Probe();
    Link(limiter, 0, counter, 1);
    for (int i = 0; i < 10; ++i)
        limiter->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(counter->triggers, 1);
    limiter->OnTick();
    EXPECT_EQ(counter->triggers, 2);
    limiter->OnTick();
    EXPECT_EQ(counter->triggers, 2);
    // After a quiet tick the next trigger passes at once again.
    limiter->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(counter->triggers, 3);
}

TEST_F(RedrawControlsTest, ThePluginWithItsEditorClosedPassesNothingButPresetsPassEverything)
{
    ScopedRunMode plugin(2);
    synth.SetEditorOpen(false);
    auto* limiter = static_cast<CInstRedrawLimiter*>(Add(CInstRedrawLimiter::kTypeId));
    CViewProbe* counter = Probe();
    Link(limiter, 0, counter, 1);
    for (int i = 0; i < 3; ++i)
        limiter->L2R_TriggerId(synth.NewRunTimeId(), 0);
    limiter->OnTick();
    EXPECT_EQ(counter->triggers, 0);
    const bool was = synth.GetRunState().SetProgramChanging(true);
    for (int i = 0; i < 3; ++i)
        limiter->L2R_TriggerId(synth.NewRunTimeId(), 0);
    synth.GetRunState().SetProgramChanging(was);
    EXPECT_EQ(counter->triggers, 3);
}

TEST_F(RedrawControlsTest, TriggersDuringMidiWaitForTheTick)
{
    auto* limiter = static_cast<CInstRedrawLimiter*>(Add(CInstRedrawLimiter::kTypeId));
    CViewProbe* counter = Probe();
    Link(limiter, 0, counter, 1);
    {
        CExternalInputScope midi;
        limiter->L2R_TriggerId(synth.NewRunTimeId(), 0);
    }
    EXPECT_EQ(counter->triggers, 0);
    limiter->OnTick();
    EXPECT_EQ(counter->triggers, 1);
}

class InvalidateTest : public RedrawControlsTest {
protected:
    InvalidateTest()
    {
        source = Probe();
        whole = static_cast<CInstDrawInvalidate*>(Add(CInstDrawInvalidate::kTypeId));
        Link(source, 0, whole, 0);
    }
    void Trigger() { whole->L2R_TriggerId(synth.NewRunTimeId(), 1); }

    CViewProbe* source = nullptr;
    CInstDrawInvalidate* whole = nullptr;
};

TEST_F(InvalidateTest, TheRepaintGoesAtOnceOrAtTheTickWhileInputArrives)
{
    Trigger();
    EXPECT_EQ(source->redraws, 1);
    {
        CExternalInputScope midi;
        Trigger();
    }
    EXPECT_EQ(source->redraws, 1);
    EXPECT_TRUE(whole->IsRedrawPending());
    whole->OnTick();
    EXPECT_EQ(source->redraws, 2);
    whole->OnTick();
    EXPECT_EQ(source->redraws, 2);
}

TEST_F(InvalidateTest, ABusyEngineDropsTheRequestUnlessItIsImmediate)
{
    synth.RaiseBusyCount();
    Trigger();
    EXPECT_EQ(source->redraws, 0);
    CValues* now = Feed(whole, 2, voBoolean);
    now->truth = true;
    whole->L2R_TriggerId(synth.NewRunTimeId(), 2);
    Trigger();
    EXPECT_EQ(source->redraws, 1);
    synth.LowerBusyCount();
}

TEST_F(InvalidateTest, ADeferredAreaCoversWhereItWasAndWhereItIs)
{
    auto* area = static_cast<CInstDrawInvalidateArea*>(Add(CInstDrawInvalidateArea::kTypeId));
    Link(source, 0, area, 0);
    // Nothing linked to the area: the stored rectangle, all zero at first.
    area->L2R_TriggerId(synth.NewRunTimeId(), 2);
    ASSERT_EQ(source->redrawAreas.size(), 1u);
    EXPECT_EQ(source->redrawAreas[0], RectF(0, 0, 0, 0));

    CValues* moving = Feed(area, 1, voArea);
    moving->area = RectF(0, 0, 4, 4);
    {
        CExternalInputScope midi;
        area->L2R_TriggerId(synth.NewRunTimeId(), 2);
        moving->area = RectF(5, 0, 4, 4);
        area->L2R_TriggerId(synth.NewRunTimeId(), 2); // pending: nothing more
    }
    moving->area = RectF(10, 0, 4, 4);
    EXPECT_EQ(source->redrawAreas.size(), 1u);
    area->OnTick();
    ASSERT_EQ(source->redrawAreas.size(), 2u);
    EXPECT_EQ(source->redrawAreas[1], RectF(0, 0, 14, 4));
    // At once, the area as it is.
    area->L2R_TriggerId(synth.NewRunTimeId(), 2);
    EXPECT_EQ(source->redrawAreas.back(), RectF(10, 0, 4, 4));
}

TEST_F(RedrawControlsTest, SuspendedRepaintsFollowTheBusyCount)
{
    CInst* suspended = Add(CInstRedrawsSuspended::kTypeId);
    EXPECT_FALSE(suspended->R2L_GetBoolean(synth.NewRunTimeId(), 0));
    synth.RaiseBusyCount();
    EXPECT_TRUE(suspended->R2L_GetBoolean(synth.NewRunTimeId(), 0));
    synth.LowerBusyCount();
    EXPECT_FALSE(suspended->R2L_GetBoolean(synth.NewRunTimeId(), 0));
}

} // namespace
} // namespace qmtest
