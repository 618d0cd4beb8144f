// The teaching goals of a saved schematic: qmedit's save lists them after
// the file's version word (the version plus 5000 says that they follow),
// byte for byte as a lesson browser reads them, the file still loads, and
// the goal data read back from it and from the example synth (which has
// none) are what the goals hold.

#include "tools/qmedit/DocumentFile.h"

#include "components/data/adaptive/InstAllTeachingGoal.h"
#include "engine/ModuleFileReader.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

std::string Int32(int v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

CInstAllTeachingGoal* AddGoal(CInstCustom& module, CSynth& engine, const char* label, int y)
{
    auto* goal = static_cast<CInstAllTeachingGoal*>(
        module.GetContents().AddComponent(module.CreateComponent(CInstAllTeachingGoal::kTypeId, &engine, 10, y)));
    goal->SetGoalText(label);
    return goal;
}

TEST(SavedGoals, ASavedSchematicListsItsGoalsAheadOfTheModuleAndLoadsAgain)
{
    ScopedXdgFolders folders;
    SetRunMode(0);
    CSynth engine;
    CInstCustom& root = *engine.GetRootModule();
    auto* lesson = static_cast<CInstCustom*>(
        root.GetContents().AddComponent(root.CreateComponent(CInstCustom::kTypeId, &engine, 0, 0)));
    CInstAllTeachingGoal* intro = AddGoal(*lesson, engine, "Intro", 10);
    auto* inner = static_cast<CInstCustom*>(
        lesson->GetContents().AddComponent(lesson->CreateComponent(CInstCustom::kTypeId, &engine, 20, 0)));
    AddGoal(*inner, engine, "", 10);
    engine.GetRunState().SetStartTime(std::time(nullptr) - 3725);
    intro->L2R_TriggerId(intro->NewTriggerId(), 0);
    ASSERT_TRUE(intro->IsGoalCompleted());
    const int seconds = intro->GetGoalSeconds();

    const std::string path = folders.Path("lesson.qms");
    ASSERT_TRUE(CDocumentFile::WriteModuleFile(*lesson, path));
    const std::string bytes = ReadWholeFile(path);
    // The length of what follows the version word, the version 160 + 5000,
    // two goals (name, completed, seconds when completed), then the module
    // record with its type id 1.
    const std::string block = Int32(2) + "\x05Intro" + Int32(1) + Int32(seconds) + std::string(1, '\0') + Int32(0);
    ASSERT_GT(bytes.size(), 6 + block.size() + 2);
    EXPECT_EQ(bytes.substr(0, 4), Int32(static_cast<int>(bytes.size() - 6)));
    EXPECT_EQ(bytes.substr(4, 2), std::string("\x28\x14", 2)) << "5160";
    EXPECT_EQ(bytes.substr(6, block.size()), block);
    EXPECT_EQ(bytes.substr(6 + block.size(), 2), std::string("\x01\x00", 2));

    EXPECT_EQ(ExtractGoalData(path.c_str()),
              (std::vector<CString>{"Intro,1," + CString(std::to_string(seconds).c_str()), ",0"}));

    CInstCustom* loaded = LoadModuleFile(engine, path.c_str());
    ASSERT_NE(loaded, nullptr);
    auto* again = static_cast<CInstAllTeachingGoal*>(loaded->FindComponentByType(CInstAllTeachingGoal::kTypeId));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetLabel(), "Intro");
    EXPECT_TRUE(again->IsGoalCompleted());
    EXPECT_EQ(again->GetGoalSeconds(), seconds);

    // Without goals the file keeps the plain version word and lists none.
    auto* empty = static_cast<CInstCustom*>(
        root.GetContents().AddComponent(root.CreateComponent(CInstCustom::kTypeId, &engine, 40, 0)));
    const std::string plainPath = folders.Path("plain.qms");
    ASSERT_TRUE(CDocumentFile::WriteModuleFile(*empty, plainPath));
    EXPECT_EQ(ReadWholeFile(plainPath).substr(4, 4), std::string("\xA0\x00\x01\x00", 4));
    EXPECT_TRUE(ExtractGoalData(plainPath.c_str()).empty());
    engine.SetClosing(true);
}

TEST(SavedGoals, TheExampleSynthHasNoGoalsToList)
{
    // Its first 32-bit number is the length of its record, not a version.
    const std::string example = std::string(QM_SOURCE_DIR) + "/examples/synth.qms";
    const std::string bytes = ReadWholeFile(example);
    ASSERT_GE(bytes.size(), 6u);
    ASSERT_EQ(bytes.substr(4, 2), std::string("\xA0\x00", 2)) << "version 160 after the length";
    EXPECT_TRUE(ExtractGoalData(example.c_str()).empty());
}

} // namespace
