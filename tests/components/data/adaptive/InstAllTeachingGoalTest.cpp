// The teaching goal: completion by the first trigger, the engine's goal
// list, resets by a new type or name, and its saved data.

#include "AdaptiveFixture.h"
#include "components/data/adaptive/InstAllTeachingGoal.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"

#include <ctime>

namespace {

using namespace qmtest;

// These tests complete a goal with a trigger and then watch what a new type or a reload does to
// that state. The goal list, the start time and the report are tested with a real CSynth in the
// second fixture below.
class TeachingGoalTest : public AdaptiveFixture {};

TEST_F(TeachingGoalTest, TypesFollowTheLinkAndANewTypeStartsOver)
{
    auto* goal = Add<CInstAllTeachingGoal>(CInstAllTeachingGoal::kTypeId);
    EXPECT_EQ(goal->GetOutputCount(), 0);
    EXPECT_EQ(goal->GetAllowedInputTypes(0), (std::vector<int>{ctString, ctFloat, ctInt, ctArea, ctTrigger, ctColour,
                                                               ctBoolean, ctFloatArray, ctIntArray, ctStringArray}));
    // Completed first, while the input is unlinked, so that the reset by the link can be seen.
    goal->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(goal->IsGoalCompleted());
    // The link changes the input type to int, and that clears the completion and the seconds.
    Link(Source(ctInt), 0, goal, 0);
    EXPECT_EQ(goal->GetInput(0)->GetType(), ctInt);
    EXPECT_FALSE(goal->IsGoalCompleted());
    EXPECT_EQ(goal->GetGoalSeconds(), 0);
}

TEST_F(TeachingGoalTest, SavedDataByVersion)
{
    auto* goal = Add<CInstAllTeachingGoal>(CInstAllTeachingGoal::kTypeId);
    goal->L2R_TriggerId(Id(), 0);
    auto* copy = LoadInto<CInstAllTeachingGoal>(CInstAllTeachingGoal::kTypeId, SaveDataOf(*goal), 160);
    EXPECT_TRUE(copy->IsGoalCompleted());

    // The byte is the completed flag and the int the seconds. Both must come back unchanged,
    // without being worked out again from a clock.
    const std::vector<BYTE> old = SavedBytes([](CArchive& ar) { ar << BYTE{1} << 754; });
    auto* older = LoadInto<CInstAllTeachingGoal>(CInstAllTeachingGoal::kTypeId, old, 151);
    EXPECT_TRUE(older->IsGoalCompleted());
    EXPECT_EQ(older->GetGoalSeconds(), 754);
}

class TeachingGoalEngineTest : public ::testing::Test {
protected:
    // Creates a goal and puts it into root, which keeps it; the returned pointer does not own it.
    // The label is set after the goal has been added.
    CInstAllTeachingGoal* Goal(const char* label)
    {
        CInst* added =
            root->GetContents().AddComponent(root->CreateComponent(CInstAllTeachingGoal::kTypeId, &synth, 10, 10));
        added->SetLabel(label);
        return dynamic_cast<CInstAllTeachingGoal*>(added);
    }
    // Declared before root, so it is destroyed after it: root and its goals hold a pointer to this
    // engine.
    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
};

TEST_F(TeachingGoalEngineTest, CompletionTimesReachTheReport)
{
    CInstAllTeachingGoal* intro = Goal("Intro");
    CInstAllTeachingGoal* unnamed = Goal("");
    ASSERT_NE(intro, nullptr);
    // Adding a component to the contents is enough to enter it in the goal list.
    EXPECT_EQ(synth.GetTeachingGoals().Items().size(), 2u);

    // Sets the start 3725 seconds back, which is 1 hour, 2 minutes and 5 seconds.
    synth.GetRunState().SetStartTime(static_cast<LONGLONG>(std::time(nullptr)) - 3725);
    intro->L2R_TriggerId(synth.NewRunTimeId(), 0);
    const int seconds = intro->GetGoalSeconds();
    // The clock may pass a second boundary between the two lines above.
    EXPECT_GE(seconds, 3725);
    EXPECT_LE(seconds, 3727);
    CString expected;
    // 3720 seconds are the 01:02 part. With 3725 the rest is 5, printed as 05.
    expected.Format("Intro, Completed in 01:02:%02d", seconds - 3720);
    // A goal without a label is reported by its place in the list, and an open goal has no time.
    EXPECT_EQ(synth.GetTeachingGoals().GetReport(), (std::vector<CString>{expected, "Goal2"}));

    // With a start of 0 a newly computed time would be enormous, so equal seconds prove that the
    // second trigger changed nothing.
    synth.GetRunState().SetStartTime(0);
    intro->L2R_TriggerId(synth.NewRunTimeId(), 0);
    EXPECT_EQ(intro->GetGoalSeconds(), seconds) << "a completed goal ignores triggers";

    // The goal text is the label, and a new one reopens the goal.
    intro->SetGoalText("Renamed");
    EXPECT_EQ(intro->GetLabel(), "Renamed");
    EXPECT_FALSE(intro->IsGoalCompleted());
    EXPECT_EQ(intro->GetGoalSeconds(), 0);

    // Removed goals leave the list before they are gone.
    std::unique_ptr<CInst> removed = root->GetContents().RemoveComponent(unnamed);
    EXPECT_EQ(synth.GetTeachingGoals().Items().size(), 1u);
    removed->DetachLinks();
    // Attaching enters the goal in the list again, although it is not back in the contents of
    // root.
    removed->AttachLinks();
    EXPECT_EQ(synth.GetTeachingGoals().Items().size(), 2u);
    // The goal is destroyed at the end of the test, so it leaves the list before that.
    removed->DetachLinks();
    EXPECT_EQ(synth.GetTeachingGoals().Items().size(), 1u);
}

} // namespace
