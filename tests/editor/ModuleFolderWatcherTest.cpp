// The module folder watcher: each changed path once, files in folders made
// while it watches, one thread per folder and a pause that ends them all,
// a missing folder beside watched ones, the bounded list of paths and
// names that the code page cannot hold.

#include "../support/ScopedXdgFolders.h"
#include "../support/WaitUntil.h"

#include "editor/library/ModuleFolderWatcher.h"
#include "engine/TextUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using qmtest::WaitUntil;

namespace {

void Save(const fs::path& path, const char* text)
{
    std::ofstream(path) << text;
}

bool Holds(const std::vector<CString>& paths, const std::string& path)
{
    return std::find(paths.begin(), paths.end(), CString(path)) != paths.end();
}

// The inotify instances this process has open: one per running watch.
int OpenWatches()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        count += !error && target.string() == "anon_inode:inotify";
    }
    return count;
}

class ModuleFolderWatcherTest : public ::testing::Test {
protected:
    ModuleFolderWatcherTest()
    {
        for (const char* name : {"System", "User", "Deleted"}) {
            fs::create_directories(folders.Path(name));
            paths.push_back(folders.Path(name));
        }
    }

    // Waits until the path was reported.
    bool Reported(const std::string& path)
    {
        return WaitUntil([&] { return Holds(watcher.GetChangedPaths(), path); });
    }

    ScopedXdgFolders folders;
    std::vector<std::string> paths;
    CModuleFolderWatcher watcher;
};

} // namespace

TEST_F(ModuleFolderWatcherTest, AFileSavedTwiceIsReportedOnce)
{
    watcher.SetFolders({paths[0].c_str()});
    watcher.Resume();
    const std::string file = paths[0] + "/Osc.hom";
    Save(file, "one");
    ASSERT_TRUE(Reported(file));
    Save(file, "two");
    // A later file is reported after everything that happened before it.
    // It comes in by one rename from a folder not watched, so that it is
    // one change: written in place, its creation could be reported before
    // its writes are.
    Save(paths[2] + "/later.hom", "x");
    fs::rename(paths[2] + "/later.hom", paths[0] + "/later.hom");
    ASSERT_TRUE(Reported(paths[0] + "/later.hom"));
    const std::vector<CString> changed = watcher.TakeChangedPaths();
    EXPECT_EQ(std::count(changed.begin(), changed.end(), CString(file.c_str())), 1);
    EXPECT_TRUE(watcher.GetChangedPaths().empty());

    // Taken out, the path is reported again when it changes again.
    Save(file, "three");
    EXPECT_TRUE(Reported(file));
}

TEST_F(ModuleFolderWatcherTest, AFileInAFolderMadeWhileWatchingIsReportedWithItsFolders)
{
    watcher.SetFolders({paths[1].c_str()});
    watcher.Resume();
    fs::create_directories(paths[1] + "/Filters/Low");
    Save(paths[1] + "/Filters/Low/Ladder.hom", "x");
    EXPECT_TRUE(Reported(paths[1] + "/Filters/Low/Ladder.hom"));
    EXPECT_TRUE(Holds(watcher.GetChangedPaths(), paths[1] + "/Filters"));
}

TEST_F(ModuleFolderWatcherTest, ResumeStartsAThreadPerFolderAndPauseEndsThemAll)
{
    const int before = OpenWatches();
    watcher.SetFolders({paths[0].c_str(), paths[1].c_str(), paths[2].c_str()});
    watcher.Resume();
    EXPECT_TRUE(watcher.IsWatching());
    EXPECT_EQ(watcher.GetThreadCount(), 3u);
    EXPECT_EQ(watcher.GetRunningThreadCount(), 3u);
    EXPECT_TRUE(WaitUntil([&] { return OpenWatches() == before + 3; }));

    // Each thread has closed its watch by the time Pause returns.
    watcher.Pause();
    EXPECT_FALSE(watcher.IsWatching());
    EXPECT_EQ(watcher.GetThreadCount(), 0u);
    EXPECT_EQ(OpenWatches(), before);

    // Resume again: three new threads, which see changes.
    watcher.Resume();
    EXPECT_EQ(watcher.GetRunningThreadCount(), 3u);
    Save(paths[2] + "/x.hom", "x");
    EXPECT_TRUE(Reported(paths[2] + "/x.hom"));
}

TEST_F(ModuleFolderWatcherTest, AMissingFolderEndsItsThreadAndTheOthersKeepWatching)
{
    watcher.SetFolders({paths[0].c_str(), folders.Path("missing").c_str(), paths[2].c_str()});
    watcher.Resume();
    EXPECT_EQ(watcher.GetThreadCount(), 3u);
    EXPECT_TRUE(WaitUntil([&] { return watcher.GetRunningThreadCount() == 2; }));
    Save(paths[0] + "/a.hom", "x");
    Save(paths[2] + "/b.hom", "x");
    EXPECT_TRUE(Reported(paths[0] + "/a.hom"));
    EXPECT_TRUE(Reported(paths[2] + "/b.hom"));
}

TEST_F(ModuleFolderWatcherTest, AFullListReportsTheWatchedFolderInsteadOfMorePaths)
{
    const CString folder = paths[0].c_str();
    for (std::size_t i = 0; i < CModuleFolderWatcher::kMaxChangedPaths; ++i)
        watcher.AddChangedPath(folder + FormatString("/m%zu.hom", i), folder);
    watcher.AddChangedPath(folder + "/m0.hom", folder);    // known already
    watcher.AddChangedPath(folder + "/more.hom", folder);  // no room: the folder stands for it
    watcher.AddChangedPath(folder + "/again.hom", folder); // the folder is there already
    const std::vector<CString> changed = watcher.TakeChangedPaths();
    ASSERT_EQ(changed.size(), CModuleFolderWatcher::kMaxChangedPaths + 1);
    EXPECT_EQ(changed.front(), folder + "/m0.hom");
    EXPECT_EQ(changed.back(), folder);
    EXPECT_FALSE(Holds(changed, paths[0] + "/more.hom"));
}

TEST_F(ModuleFolderWatcherTest, ANameTheCodePageCannotHoldIsReportedAsItsFolder)
{
    // "Ü" is in the code page; the Cyrillic "Ж" is not.
    watcher.SetFolders({paths[0].c_str()});
    watcher.Resume();
    fs::create_directories(paths[0] + "/\xC3\x9C" "ber");
    Save(paths[0] + "/\xC3\x9C" "ber/\xD0\x96.hom", "x");
    const std::string folder = std::string(paths[0]) + "/\xDC" "ber"; // CP1252
    EXPECT_TRUE(Reported(folder));
    Save(paths[0] + "/later.hom", "x");
    ASSERT_TRUE(Reported(paths[0] + "/later.hom"));
    for (const CString& path : watcher.GetChangedPaths())
        EXPECT_EQ(std::string(path.GetString()).find('?'), std::string::npos) << path.GetString();
}
