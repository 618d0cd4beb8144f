// The goal-progress component over a real engine: its counts and report as
// goals complete, its reset, one progress component per engine, and
// goals and progress destroyed with their module leaving the engine's lists.

#include "AdaptiveFixture.h"
#include "components/data/adaptive/InstAllTeachingGoal.h"
#include "components/data/adaptive/InstGoalProgress.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "tests/support/ScopedRunMode.h"

#include <ctime>

namespace {

using namespace qmtest;

// Runs goals and progress components inside a root module on a real CSynth and checks what the
// progress outputs answer and fire. Both kinds of component meet in the engine's GetTeachingGoals
// list, so a test adds components, triggers them, and compares pulled outputs with that shared
// list. Sinks linked to the outputs record each trigger with its id. Members are destroyed in
// reverse order, so root and its components go while synth, whose lists they leave, still exists.
class GoalProgressTest : public ::testing::Test {
protected:
    GoalProgressTest() { EnsureFixtureSymbols(); }

    // The module's contents own the new component, as the unique_ptr from RemoveComponent shows,
    // so the pointer returned here is only borrowed. The cast gives null when typeId creates some
    // other class.
    template <class T>
    T* Add(CInstCustom& module, short typeId)
    {
        return dynamic_cast<T*>(module.GetContents().AddComponent(module.CreateComponent(typeId, &synth, 10, 10)));
    }
    CInstAllTeachingGoal* Goal(CInstCustom& module, const char* label)
    {
        auto* goal = Add<CInstAllTeachingGoal>(module, CInstAllTeachingGoal::kTypeId);
        goal->SetLabel(label);
        return goal;
    }
    CSink* Sink(CInst* from, int output)
    {
        auto* sink = Add<CSink>(*root, kSinkType);
        sink->GetInput(0)->SetType(ctTrigger);
        root->CreateLink(from, sink, output, 0);
        return sink;
    }

    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
};

TEST_F(GoalProgressTest, CountsReportAndReset)
{
    auto* progress = Add<CInstGoalProgress>(*root, CInstGoalProgress::kTypeId);
    ASSERT_NE(progress, nullptr);
    ASSERT_EQ(progress->GetInputCount(), 1);
    ASSERT_EQ(progress->GetOutputCount(), 3);
    CSink* goals = Sink(progress, 0);
    CSink* completed = Sink(progress, 1);
    CSink* report = Sink(progress, 2);

    CInstAllTeachingGoal* intro = Goal(*root, "Intro");
    // A goal without a label is reported as Goal and its place in the list, here Goal2.
    Goal(*root, "");
    Goal(*root, "Outro");
    EXPECT_EQ(progress->R2L_GetInt(synth.NewRunTimeId(), 0), 3);
    EXPECT_EQ(progress->R2L_GetInt(synth.NewRunTimeId(), 1), 0);
    EXPECT_EQ(goals->triggers.size(), 3u) << "each goal added fires the outputs";

    // Moves the start 3725 seconds back, which is 1 hour, 2 minutes and 5 seconds, so that all
    // three parts of the reported time are non-zero.
    synth.GetRunState().SetStartTime(static_cast<LONGLONG>(std::time(nullptr)) - 3725);
    intro->L2R_TriggerId(synth.NewRunTimeId(), 0);
    ASSERT_EQ(completed->triggers.size(), 4u);
    // The three outputs fire with one id.
    EXPECT_EQ(goals->triggers.back().first, completed->triggers.back().first);
    EXPECT_EQ(report->triggers.back().first, completed->triggers.back().first);
    EXPECT_EQ(progress->R2L_GetInt(synth.NewRunTimeId(), 0), 3);
    EXPECT_EQ(progress->R2L_GetInt(synth.NewRunTimeId(), 1), 1);
    EXPECT_EQ(progress->R2L_GetInt(synth.NewRunTimeId(), 2), 0);
    // The clock may pass a second boundary while the goal completes.
    const int seconds = intro->GetGoalSeconds();
    ASSERT_GE(seconds, 3725);
    ASSERT_LE(seconds, 3727);
    CString expected;
    expected.Format("Intro, Completed in 01:02:%02d\r\nGoal2\r\nOutro", seconds - 3720);
    EXPECT_EQ(progress->R2L_GetString(synth.NewRunTimeId(), 2), expected);

    // The reset clears the completed state of the goals but keeps the goals themselves, and it
    // fires the outputs once: 4 triggers become 5.
    progress->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(completed->triggers.size(), 5u);
    EXPECT_EQ(progress->R2L_GetInt(synth.NewRunTimeId(), 1), 0);
    EXPECT_EQ(progress->R2L_GetInt(synth.NewRunTimeId(), 0), 3);
    EXPECT_FALSE(intro->IsGoalCompleted());
    EXPECT_EQ(synth.GetTeachingGoals().CountCompleted(), 0);
}

TEST_F(GoalProgressTest, TheLastProgressComponentReports)
{
    auto* first = Add<CInstGoalProgress>(*root, CInstGoalProgress::kTypeId);
    auto* second = Add<CInstGoalProgress>(*root, CInstGoalProgress::kTypeId);
    EXPECT_EQ(synth.GetTeachingGoals().GetProgress(), second);
    // The component removed here is not the one in charge, so its leaving must not clear the
    // engine's pointer to second.
    std::unique_ptr<CInst> removed = root->GetContents().RemoveComponent(first);
    removed->DetachLinks();
    removed.reset();
    EXPECT_EQ(synth.GetTeachingGoals().GetProgress(), second);
    Goal(*root, "A");
    EXPECT_EQ(second->GetGoalCount(), 1);

    // Removed and put back (undo), the component takes over again.
    removed = root->GetContents().RemoveComponent(second);
    removed->DetachLinks();
    EXPECT_EQ(synth.GetTeachingGoals().GetProgress(), nullptr);
    removed->AttachLinks();
    EXPECT_EQ(synth.GetTeachingGoals().GetProgress(), second);
    removed->DetachLinks();
}

// In a plug-in a module tells its contents nothing when it goes: only their
// destructors can take them off the engine's lists.
TEST_F(GoalProgressTest, AModuleDeletedWithItsGoalsLeavesNoneBehind)
{
    // Set before the nested module is built and still alive when that module is deleted.
    ScopedRunMode plugin(1);
    auto* lesson = Add<CInstCustom>(*root, CInstCustom::kTypeId);
    ASSERT_NE(lesson, nullptr);
    Goal(*lesson, "Inside");
    Add<CInstGoalProgress>(*lesson, CInstGoalProgress::kTypeId);
    auto* outer = Goal(*root, "Outside");
    ASSERT_EQ(synth.GetTeachingGoals().Items().size(), 2u);

    // There is no DetachLinks here, unlike in the test above: the returned unique_ptr destroys the
    // module at once.
    root->GetContents().RemoveComponent(lesson).reset();
    EXPECT_EQ(synth.GetTeachingGoals().Items(), std::vector<ITeachingGoal*>{outer});
    EXPECT_EQ(synth.GetTeachingGoals().GetProgress(), nullptr);
    // Completing a goal must work with no progress component registered; the list still reports
    // this goal.
    outer->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(synth.GetTeachingGoals().GetReport().size(), 1u);
}

} // namespace
