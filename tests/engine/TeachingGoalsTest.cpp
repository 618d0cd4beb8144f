// Teaching goals: the engine's list and report, the progress component's
// refreshes, and the goal block read from schematic files.

#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "engine/TeachingGoals.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <gtest/gtest.h>
#include "../support/ArchiveBytes.h"
#include "../support/FileBytes.h"
#include "../support/ScopedXdgFolders.h"

#include <cstdlib>

namespace {

using qmtest::SavedBytes;

// A goal whose answers are plain fields, so a test can set the state up front and read it back
// after a reset. ResetGoal clears the completed flag alone; the seconds stay as they were, and a
// check below relies on that.
class CGoal : public ITeachingGoal {
public:
    CGoal(const char* label, bool completed, int seconds) : label(label), completed(completed), seconds(seconds) {}
    CString GetGoalLabel() const override { return label; }
    bool IsGoalCompleted() const override { return completed; }
    int GetGoalSeconds() const override { return seconds; }
    void ResetGoal() override { completed = false; }
    CString label;
    bool completed;
    int seconds;
};

class CProgress : public IGoalProgress {
public:
    void OnGoalsChanged() override { ++refreshes; }
    int refreshes = 0;
};

// The vector is taken by value because the memory file reads straight from its buffer. The
// parameter lives until the goals have been returned, so the buffer outlasts both the file and the
// archive.
std::vector<CString> ReadBytes(std::vector<BYTE> bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    return ReadGoalDataFromArchive(ar);
}

// Writes the version, the goal count 2, and then a label and completed flag for each goal. Seconds
// follow only a flag of 1: "A" has 754, while "Second" has 0 and nothing after it. The last string
// stands for the rest of a file, which a reader must not mistake for seconds or a third goal.
std::vector<BYTE> GoalBlock(WORD version)
{
    return SavedBytes([&](CArchive& ar) {
        ar << version << 2 << CString("A") << 1 << 754 << CString("Second") << 0;
        ar << CString("what follows");
    });
}

TEST(TeachingGoals, ReportNamesAndTimesEachGoal)
{
    // 3725 is 1*3600 + 2*60 + 5, reported as 01:02:05. The last goal, at 360061 seconds, shows
    // that hours run past two digits instead of wrapping: 100:01:01.
    CGoal intro("Intro", true, 3725), unnamed("", false, 0), third("", true, 59), long_("Long", true, 100 * 3600 + 61);
    CTeachingGoals goals;
    EXPECT_TRUE(goals.Add(&intro));
    EXPECT_TRUE(goals.Add(&unnamed));
    // A goal already in the list and a null pointer are both refused, so the report below has four
    // rows.
    EXPECT_FALSE(goals.Add(&intro));
    EXPECT_FALSE(goals.Add(nullptr));
    goals.Add(&third);
    goals.Add(&long_);
    EXPECT_EQ(goals.GetReport(),
              (std::vector<CString>{"Intro, Completed in 01:02:05", "Goal2", "Goal3, Completed in 00:00:59",
                                    "Long, Completed in 100:01:01"}));
    EXPECT_EQ(goals.CountCompleted(), 3);
    goals.Reset();
    EXPECT_EQ(goals.CountCompleted(), 0);
    EXPECT_EQ(intro.seconds, 3725) << "a reset leaves the seconds";
    EXPECT_TRUE(goals.Remove(&unnamed));
    EXPECT_FALSE(goals.Remove(&unnamed));
    EXPECT_EQ(goals.GetReport()[1], "Goal2");
}

TEST(TeachingGoals, TheEngineRefreshesProgressUnlessLoading)
{
    CSynth synth;
    CProgress progress, other;
    CTeachingGoals& goals = synth.GetTeachingGoals();
    goals.SetProgress(&progress);
    CGoal goal("G", false, 0);
    synth.AddTeachingGoal(&goal);
    EXPECT_EQ(progress.refreshes, 1);
    // While the run state says loading, a change to the goal list leaves the progress component
    // alone, so the count stays at 1.
    synth.GetRunState().m_loading = true;
    synth.RemoveTeachingGoal(&goal);
    EXPECT_EQ(progress.refreshes, 1);
    synth.GetRunState().m_loading = false;
    // ClearProgress returns the component that was set before the call, and clears it only if the
    // argument is that same one. Passing another component therefore changes nothing.
    EXPECT_EQ(goals.ClearProgress(&other), &progress);
    EXPECT_EQ(goals.GetProgress(), &progress);
    EXPECT_EQ(goals.ClearProgress(&progress), &progress);
    EXPECT_EQ(goals.GetProgress(), nullptr);
    synth.UpdateGoalProgress();
    EXPECT_EQ(progress.refreshes, 1);
}

TEST(TeachingGoals, GoalBlocksByFileVersion)
{
    const std::vector<CString> expected{"A,1,754", "Second,0"};
    EXPECT_EQ(ReadBytes(GoalBlock(5140)), expected);
    EXPECT_EQ(ReadBytes(GoalBlock(136)), expected);
    // 136 is accepted and 135 is not. 5135 is refused too although it is larger than 136, so the
    // version can't be compared as one plain number.
    EXPECT_TRUE(ReadBytes(GoalBlock(135)).empty());
    EXPECT_TRUE(ReadBytes(GoalBlock(5135)).empty());
}

TEST(TeachingGoals, ExtractedFromPlainAndZippedFiles)
{
    ScopedXdgFolders folders;
    EXPECT_TRUE(ExtractGoalData(folders.Path("missing.qms").c_str()).empty());

    const std::vector<BYTE> block = GoalBlock(160);
    const std::string plain = folders.Path("plain.qms");
    WriteWholeFile(plain, std::string(block.begin(), block.end()));
    const std::vector<CString> expected{"A,1,754", "Second,0"};
    EXPECT_EQ(ExtractGoalData(plain.c_str()), expected);

    // Zipped by an independent tool: one entry holding the plain bytes.
    const std::string zipped = folders.Path("zipped.qms");
    const std::string command = "/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[2],'w',"
                                "zipfile.ZIP_DEFLATED); z.write(sys.argv[1],'schematic.xvm'); z.close()\" "
                                + plain + " " + zipped;
    // If the tool fails there is no archive to read, so the test stops here.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ExtractGoalData(zipped.c_str()), expected);

    const std::string damaged = folders.Path("damaged.qms");
    // Version and count take six of the nine bytes. The three left can't hold the first goal, and
    // the result is empty, not a partial list.
    WriteWholeFile(damaged, std::string(block.begin(), block.begin() + 9));
    EXPECT_TRUE(ExtractGoalData(damaged.c_str()).empty());
}

} // namespace
