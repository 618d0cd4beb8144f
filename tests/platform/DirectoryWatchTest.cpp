// The folder-tree watch over inotify: what it reports for files and
// folders (also folders made after it started), a stop event, a folder
// that cannot be watched, and notifications the system had to drop.

#include "../support/ScopedXdgFolders.h"

#include "platform/DirectoryWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

void Touch(const fs::path& path, const char* text = "x")
{
    std::ofstream(path) << text;
}

// Sets the stop event after a minute unless told to go first, so that a
// wait for something that never comes fails instead of hanging.
class StopLater {
public:
    explicit StopLater(CPollableEvent& stop)
        : m_thread([this, &stop] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::minutes(1), [this] { return m_finished; }))
                  stop.SetEvent();
          })
    {
    }
    ~StopLater()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
            m_done.notify_all();
        }
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

// Waits until every expected name was reported; the names seen.
std::set<std::string> Collect(CDirectoryWatch& watch, const std::set<std::string>& expected)
{
    CPollableEvent stop;
    StopLater guard(stop);
    std::set<std::string> seen;
    while (!std::includes(seen.begin(), seen.end(), expected.begin(), expected.end())) {
        std::vector<std::string> names;
        if (watch.Wait(stop, names) != CDirectoryWatch::Changed)
            break;
        seen.insert(names.begin(), names.end());
    }
    return seen;
}

} // namespace

TEST(DirectoryWatch, ReportsEntriesOfTheWholeTreeWithTheirFolders)
{
    ScopedXdgFolders folders;
    const fs::path root = folders.Path("modules");
    fs::create_directories(root / "old");
    Touch(root / "old" / "a.hom");
    CDirectoryWatch watch;
    ASSERT_TRUE(watch.Open(root.string()));

    Touch(root / "top.hom");
    Touch(root / "old" / "a.hom", "changed");
    fs::rename(root / "old" / "a.hom", root / "old" / "b.hom");
    fs::create_directories(root / "new" / "deeper");
    Touch(root / "new" / "deeper" / "c.hom");
    const std::set<std::string> expected = {"top.hom",  "old/a.hom", "old/b.hom",
                                            "new",      "new/deeper", "new/deeper/c.hom"};
    EXPECT_EQ(Collect(watch, expected), expected);

    // The folder made while watching is watched itself from then on;
    // a folder removed is reported and no longer watched.
    Touch(root / "new" / "deeper" / "d.hom");
    fs::remove(root / "top.hom");
    EXPECT_EQ(Collect(watch, {"new/deeper/d.hom", "top.hom"}), (std::set<std::string>{"new/deeper/d.hom", "top.hom"}));
    fs::remove_all(root / "old");
    const std::set<std::string> gone = Collect(watch, {"old"});
    EXPECT_TRUE(gone.count("old"));
}

TEST(DirectoryWatch, StopEventAndFoldersThatCannotBeWatched)
{
    ScopedXdgFolders folders;
    CDirectoryWatch missing;
    EXPECT_FALSE(missing.Open(folders.Path("nowhere")));
    Touch(folders.Path("file"));
    CDirectoryWatch file;
    EXPECT_FALSE(file.Open(folders.Path("file")));

    CDirectoryWatch watch;
    ASSERT_TRUE(watch.Open(folders.Root()));
    CPollableEvent stop;
    EXPECT_FALSE(stop.IsSet());
    std::thread setter([&stop] { stop.SetEvent(); });
    setter.join();
    EXPECT_TRUE(stop.IsSet());
    std::vector<std::string> names;
    EXPECT_EQ(watch.Wait(stop, names), CDirectoryWatch::Stopped);
    EXPECT_EQ(watch.Wait(stop, names), CDirectoryWatch::Stopped); // it stays set

    // The watched folder itself removed: the watch ends.
    const fs::path gone = folders.Path("gone");
    fs::create_directories(gone);
    CDirectoryWatch ending;
    ASSERT_TRUE(ending.Open(gone.string()));
    fs::remove(gone);
    CPollableEvent never;
    StopLater guard(never);
    CDirectoryWatch::Result result = CDirectoryWatch::Changed;
    while (result == CDirectoryWatch::Changed)
        result = ending.Wait(never, names);
    EXPECT_EQ(result, CDirectoryWatch::Failed);
}

TEST(DirectoryWatch, DroppedNotificationsAreReportedAsAnOverflow)
{
    // Nobody reads while more changes happen than the system queues.
    int limit = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
    if (limit <= 0 || limit > 100000)
        GTEST_SKIP() << "inotify queue limit " << limit;
    ScopedXdgFolders folders;
    CDirectoryWatch watch;
    ASSERT_TRUE(watch.Open(folders.Root()));
    // Distinct names: the system merges a notification into an equal one
    // still waiting.
    for (int i = 0; i <= limit; ++i)
        std::ofstream(folders.Path("f" + std::to_string(i)));
    CPollableEvent stop;
    StopLater guard(stop);
    CDirectoryWatch::Result result = CDirectoryWatch::Changed;
    std::vector<std::string> names;
    while (result == CDirectoryWatch::Changed)
        result = watch.Wait(stop, names);
    EXPECT_EQ(result, CDirectoryWatch::Overflowed);
}
