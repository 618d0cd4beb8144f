// qmedit's recovery copies: every schematic file has a copy of its own,
// named readably after the file and told apart by a hash of its full path
// (expected hashes worked out with Python's FNV-1a), and a copy the user
// recovered stays until it is discarded, while any other goes at a clean
// exit.

#include "tools/qmedit/RecoveryCopy.h"

#include "engine/Synth.h"
#include "model/RunMode.h"
#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(RecoveryCopy, CopiesAreNamedByBaseNameAndAHashOfTheFullPath)
{
    struct Case {
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"/music/a.qms", "a-e0e70174.recovery.qms"},
        {"/songs/a.qms", "a-5f5176b5.recovery.qms"}, // the same name elsewhere: another copy
        {"/music/./drafts/../a.qms", "a-e0e70174.recovery.qms"},
        {"", "untitled-811c9dc5.recovery.qms"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecoveryCopy::CopyName(c.file), c.name) << c.file;
    // A relative name is the file in the working folder.
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(CRecoveryCopy::CopyName("a.qms"), CRecoveryCopy::CopyName(here + "/a.qms"));
    EXPECT_NE(CRecoveryCopy::CopyName("a.qms"), CRecoveryCopy::CopyName(here + "/b/a.qms"));
}

TEST(RecoveryCopy, ARecoveredCopyOutlivesACleanExitUntilDiscarded)
{
    ScopedXdgFolders folders;
    SetRunMode(0);
    CSynth engine;
    struct Case {
        bool recovered;
        bool keptAtExit;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.recovered);
        CRecoveryCopy copy("/music/a.qms");
        EXPECT_EQ(copy.GetPath(), folders.Path("data/Quillmere/Recovery/a-e0e70174.recovery.qms"));
        EXPECT_FALSE(copy.SaveRecoveryCopy()) << "no schematic set";
        copy.SetModule(engine.GetRootModule());
        ASSERT_TRUE(copy.SaveRecoveryCopy());
        ASSERT_TRUE(copy.Exists());
        if (c.recovered)
            copy.SetRecovered();
        copy.OnCleanExit();
        EXPECT_EQ(copy.Exists(), c.keptAtExit);
        copy.Discard();
        EXPECT_FALSE(copy.Exists());
    }
    engine.SetClosing(true);
}

TEST(RecoveryCopy, ACopyNamedByBaseNameAloneIsStillOffered)
{
    // As earlier versions named it: the first a.qms that opens takes it over.
    ScopedXdgFolders folders;
    std::filesystem::create_directories(folders.Path("data/Quillmere/Recovery"));
    const std::string legacy = folders.Path("data/Quillmere/Recovery/a.recovery.qms");
    {
        std::ofstream out(legacy);
        out << "left by a crash";
    }
    CRecoveryCopy copy("/music/a.qms");
    EXPECT_TRUE(copy.Exists());
    EXPECT_FALSE(std::filesystem::exists(legacy));
    CRecoveryCopy other("/songs/a.qms");
    EXPECT_FALSE(other.Exists()) << "taken over once only";
}

} // namespace
