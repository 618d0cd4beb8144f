/*
 * Exercises the helpers for files, folders, command lines, child processes and the module library
 * against real files and programs. Most tests use the fixture, whose Path gives names below its
 * own folders and whose WriteFile puts the input there; the command line test needs no files.
 * Several helpers report through arguments passed by reference, so the tests set these to a
 * telling value before a call and check what it left there. Tables of cases hold the edge inputs,
 * each with its expected result.
 */
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/ModuleLibrary.h"
#include "platform/Process.h"
#include "platform/TextException.h"

#include "tests/support/ScopedXdgFolders.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// An empty relative name gives the root folder itself, which the tests use as a path that exists
// but is not a file.
class FileUtilsTest : public ::testing::Test {
protected:
    CString Path(const std::string& relative) { return folders.Path(relative).c_str(); }
    void WriteFile(const std::string& relative, const std::string& bytes)
    {
        // An ofstream does not create folders, so the parents are made first. The stream is a
        // temporary that closes at the end of its statement, so the bytes are written out before a
        // test reads the file.
        std::filesystem::create_directories(std::filesystem::path(folders.Path(relative)).parent_path());
        std::ofstream(folders.Path(relative), std::ios::binary) << bytes;
    }
    ScopedXdgFolders folders;
};

TEST_F(FileUtilsTest, ExistenceAndLocks)
{
    WriteFile("f.txt", "x");
    EXPECT_TRUE(FileExists(Path("f.txt")));
    EXPECT_FALSE(FileExists(Path("")));
    EXPECT_FALSE(FolderExists(Path("f.txt")));
    EXPECT_TRUE(FolderExists(Path("")));
    EXPECT_FALSE(FileExists(Path("missing")));

    EXPECT_TRUE(IsFileUnlocked(Path("f.txt")));
    // An open descriptor for writing is enough to make the file count as locked, even within the
    // same process; closing it frees the file again.
    int writer = open(folders.Path("f.txt").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(IsFileUnlocked(Path("f.txt")));
    close(writer);
    EXPECT_TRUE(IsFileUnlocked(Path("f.txt")));
    // The empty name stands for the root folder, which exists but is refused with the same text as
    // a missing file.
    for (const char* missing : {"missing", ""}) {
        try {
            IsFileUnlocked(Path(missing));
            ADD_FAILURE() << missing;
        } catch (const CTextException& error) {
            EXPECT_EQ(error.GetText(), CString("Assumed existing file, actually doesn't exist"));
        }
    }
}

TEST_F(FileUtilsTest, FolderTreesAreCreatedListedAndCopied)
{
    // The result tells whether the folder was there before: false for the call that creates it,
    // true for the second one.
    EXPECT_FALSE(CreateFolderPath(Path("a/b/c")));
    EXPECT_TRUE(CreateFolderPath(Path("a/b/c")));
    CreateFolderPath(Path("a/d"));
    WriteFile("a/b/file.txt", "new");
    WriteFile("copy/b/file.txt", "old");

    std::vector<CString> paths;
    std::vector<int> depths;
    int depth = 0;
    ListSubfoldersRecursive(Path("a"), paths, depths, depth);
    // A parent comes directly before its own subfolders, and the starting folder is not listed.
    // Depth counts from 1 below it, so a/b/c has 2 and a/d is back at 1.
    EXPECT_EQ(paths, (std::vector<CString>{Path("a/b"), Path("a/b/c"), Path("a/d")}));
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 1}));
    // Every level lowers the depth once more than it raised it.
    EXPECT_EQ(depth, -1);

    // With false a file that already exists in the target keeps its content, while missing folders
    // are still added. With true it is overwritten.
    CopyFolderTree(Path("a"), Path("copy"), false);
    EXPECT_TRUE(FolderExists(Path("copy/b/c")));
    EXPECT_TRUE(FolderExists(Path("copy/d")));
    CString text;
    ReadTextFile(Path("copy/b/file.txt"), text);
    EXPECT_EQ(text, CString("old"));
    CopyFolderTree(Path("a"), Path("copy"), true);
    // ReadTextFile adds to the text it is given, so the earlier content has to go first.
    text.Empty();
    ReadTextFile(Path("copy/b/file.txt"), text);
    EXPECT_EQ(text, CString("new"));
}

TEST_F(FileUtilsTest, LinksBackUpTheTreeAreNotFollowedAgain)
{
    CreateFolderPath(Path("tree/a"));
    // The link leads from tree/a/up back to tree, so following it would go round without end. It
    // is listed and copied as a folder, but nothing below it is visited.
    std::filesystem::create_directory_symlink(folders.Path("tree"), folders.Path("tree/a/up"));
    std::vector<CString> paths;
    std::vector<int> depths;
    int depth = 0;
    ListSubfoldersRecursive(Path("tree"), paths, depths, depth);
    EXPECT_EQ(paths, (std::vector<CString>{Path("tree/a"), Path("tree/a/up")}));
    EXPECT_EQ(depths, (std::vector<int>{1, 2}));

    CreateFolderPath(Path("copy"));
    CopyFolderTree(Path("tree"), Path("copy"), false);
    EXPECT_TRUE(FolderExists(Path("copy/a/up")));
    EXPECT_FALSE(FolderExists(Path("copy/a/up/a")));
}

TEST_F(FileUtilsTest, WholeFileReads)
{
    std::string bytes(250, 'a');
    bytes[120] = '\0';
    WriteFile("t.bin", bytes);

    char buffer[300];
    // The length goes in as the buffer's size and comes out as the number of bytes read, or -1 on
    // failure. Every call overwrites it, so it is set anew before each one.
    LONG length = 300;
    ReadFileIntoBuffer(Path("t.bin"), buffer, length);
    EXPECT_EQ(length, 250);
    length = 10;
    ReadFileIntoBuffer(Path("t.bin"), buffer, length);
    EXPECT_EQ(length, 10);
    for (LONG bad : {0, -5}) {
        length = bad;
        ReadFileIntoBuffer(Path("t.bin"), buffer, length);
        EXPECT_EQ(length, -1);
    }
    length = 10;
    ReadFileIntoBuffer(Path("t.bin"), nullptr, length);
    EXPECT_EQ(length, -1);
    length = 10;
    ReadFileIntoBuffer(Path("missing"), buffer, length);
    EXPECT_EQ(length, -1);

    // Each 100-byte piece ends at its first zero byte.
    CString text = "x";
    EXPECT_TRUE(ReadTextFile(Path("t.bin"), text));
    // The x already in the text stays. The zero at 120 lies 20 bytes into the second piece, which
    // gives 20 instead of 100; the third piece has the remaining 50.
    EXPECT_EQ(text.GetLength(), 1 + 100 + 20 + 50);
    EXPECT_FALSE(ReadTextFile(Path("missing"), text));
}

// A text is read only from a regular file: a device gives bytes for ever
// and a FIFO without a writer holds the open, so neither may be read. The
// pieces keep their rule across the reader's larger blocks.
TEST_F(FileUtilsTest, TextFilesAreReadOnlyFromRegularFilesWithinTheirBound)
{
    ASSERT_EQ(mkfifo(folders.Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folders.Path("folder"));
    struct Case {
        const char* what;
        CString path;
        TextFileError error;
    };
    const Case refused[] = {
        {"a device that never ends", "/dev/zero", TextFileError::NotRegularFile},
        {"a FIFO without a writer", Path("fifo"), TextFileError::NotRegularFile},
        {"a folder", Path("folder"), TextFileError::NotRegularFile},
        {"a missing file", Path("missing"), TextFileError::NotOpened},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        CString text = "kept";
        // Starts at the value that must not come back, so the check shows that the call stored its
        // own reason. The bound of ~0ULL is the largest there is, which rules out the length as
        // the cause.
        TextFileError error = TextFileError::None;
        EXPECT_FALSE(ReadTextFile(c.path, text, ~0ULL, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(text, "kept");
    }

    // 200,050 bytes: a zero in the middle of the piece at 64,000 (the
    // first of a second block) and in the last, short piece.
    std::string bytes(200050, 'a');
    // The piece from 64,000 keeps 10 bytes and loses 90. The last one, from 200,000, has 50 bytes,
    // keeps 40 and loses 10, which leaves 199,950.
    bytes[64010] = '\0';
    bytes[200040] = '\0';
    WriteFile("long.txt", bytes);
    CString text;
    TextFileError error = TextFileError::NotOpened;
    EXPECT_TRUE(ReadTextFile(Path("long.txt"), text, bytes.size(), &error));
    EXPECT_EQ(error, TextFileError::None);
    EXPECT_EQ(text.GetLength(), 200050 - 90 - 10);
    text = "kept";
    // The bound counts bytes in the file and includes its own value: the exact size passes and one
    // less is refused. A refused read leaves the text as it was.
    EXPECT_FALSE(ReadTextFile(Path("long.txt"), text, bytes.size() - 1, &error));
    EXPECT_EQ(error, TextFileError::TooLong);
    EXPECT_EQ(text, "kept");
}

TEST_F(FileUtilsTest, ZipTest)
{
    struct Case {
        std::string bytes;
        bool zip;
    };
    // Two bytes decide, so PK alone is enough and a single P is too short.
    const Case cases[] = {{"PK\3\4rest", true}, {"PK", true}, {"PX", false}, {"P", false}, {"", false}};
    for (const Case& c : cases) {
        WriteFile("z", c.bytes);
        EXPECT_EQ(IsZipFile(Path("z")), c.zip) << c.bytes;
        CMemFile memory;
        memory.Write(c.bytes.data(), static_cast<UINT>(c.bytes.size()));
        EXPECT_EQ(IsZipStream(&memory), c.zip) << c.bytes;
        // Writing left the position at the end, so the test must look at the start of the stream
        // and leave it there for the next reader.
        EXPECT_EQ(memory.GetPosition(), 0u);
    }
    EXPECT_FALSE(IsZipStream(nullptr));
    EXPECT_FALSE(IsZipFile(Path("missing")));
}

TEST_F(FileUtilsTest, DiskFreeSpace)
{
    LONG kilobytes = -1, megabytes = -1;
    float gigabytes = -1;
    ASSERT_TRUE(GetDiskFreeSpaceInfo(Path(""), kilobytes, megabytes, gigabytes));
    EXPECT_GE(kilobytes, 0);
    // Whole megabytes, rounded down.
    EXPECT_EQ(megabytes, kilobytes / 1024);
    EXPECT_FALSE(GetDiskFreeSpaceInfo(Path("missing/folder"), kilobytes, megabytes, gigabytes));
}

TEST(CommandLineTest, SplitsByTheWindowsRules)
{
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    // Backslashes are special only in front of a quote. Two before an ordinary letter stay two,
    // one before a quote makes the quote part of the argument, and two before a quote become one
    // while the quote still closes. Quotes inside a word join it across the blank, and an empty
    // pair gives one empty argument. The semicolon is ordinary text.
    const Case cases[] = {
        {"a b\tc", {"a", "b", "c"}},
        {"  \"a b\"  c ", {"a b", "c"}},
        {"\"\"", {""}},
        {"a\\\\b", {"a\\\\b"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"x\"y z\"w", {"xy zw"}},
        {"; rm -rf /", {";", "rm", "-rf", "/"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

TEST_F(FileUtilsTest, RunProcessCapturesOutputAndErrors)
{
    // Both output streams arrive in one text, in the order they were written.
    EXPECT_EQ(RunProcessWithOutput("sh", "-c \"echo out; echo err >&2\"", "", false), CString("out\nerr\n"));
    CreateFolderPath(Path("work"));
    EXPECT_EQ(RunProcessWithOutput("/bin/sh", "-c pwd", Path("work"), false), Path("work") + "\n");
    // No shell reads the arguments: metacharacters arrive as they are.
    EXPECT_EQ(RunProcessWithOutput("echo", "a;b $(x) | c", "", false), CString("a;b $(x) | c\n"));
    // Standard input is empty, so a reader ends at once.
    EXPECT_EQ(RunProcessWithOutput("cat", "", "", false), CString());
    // Large output arrives whole.
    EXPECT_EQ(RunProcessWithOutput("head", "-c 100000 /dev/zero", "", false).GetLength(), 100000);
    // A program that cannot be started gives an empty text and no exception.
    EXPECT_TRUE(RunProcessWithOutput("no-such-program-here", "", "", false).IsEmpty());
    // With echo and a blank in front, this line has 5 + 1020 = 1025 characters and is refused. The
    // next has 1023 and runs; its result is 1018 letters and a line end.
    EXPECT_TRUE(RunProcessWithOutput("echo", CString('x', 1020), "", false).IsEmpty());
    EXPECT_EQ(RunProcessWithOutput("echo", CString('x', 1018), "", false).GetLength(), 1019);
}

// Kept at namespace scope so that the pump can count without capturing anything.
int g_pumpCalls = 0;

TEST_F(FileUtilsTest, RunProcessPumpsMessagesOnlyWhenAsked)
{
    SetProcessMessagePump([] { ++g_pumpCalls; });
    RunProcessWithOutput("echo", "x", "", false);
    EXPECT_EQ(g_pumpCalls, 0);
    RunProcessWithOutput("echo", "x", "", true);
    EXPECT_GE(g_pumpCalls, 1);
    // The pump is process-wide, so it is taken out again before other tests run.
    SetProcessMessagePump(nullptr);
}

TEST_F(FileUtilsTest, ParseOrderPrefix)
{
    struct Case {
        const char* name;
        int order;
        const char* rest;
    };
    // A prefix counts only with something between the brackets and something behind them, even
    // blanks; otherwise the name stays whole and the order is 9999. Text that is not a number
    // gives 0 but is still removed. A number too large for an int stops at 2147483647.
    const Case cases[] = {
        {"(2) Filters", 2, "Filters"},
        {"(12)Delays", 12, "Delays"},
        {"(x) Delays", 0, "Delays"},
        {"Delays", 9999, "Delays"},
        {"()", 9999, "()"},
        {"(1)", 9999, "(1)"},
        {"()ab", 9999, "()ab"},
        {"(3)  ", 3, ""},
        {"(99999999999) x", 2147483647, "x"},
    };
    for (const Case& c : cases) {
        CString name = c.name;
        int order = -1;
        ParseOrderPrefix(name, order);
        EXPECT_EQ(order, c.order) << c.name;
        EXPECT_EQ(name, CString(c.rest)) << c.name;
    }
}

TEST_F(FileUtilsTest, ModuleLibraryGroupsAreSortedByOrderThenName)
{
    for (const char* folder : {"lib/(2) Filters/(1) Low", "lib/(2) Filters/High", "lib/(2) Filters/Band",
                               "lib/(1) Mixers", "lib/Zeta", "lib/Alpha", "lib/Deleted Modules/x"})
        CreateFolderPath(Path(folder));
    WriteFile("lib/not a folder.hom", "x");

    std::vector<CModuleGroup> groups = ScanModuleLibraryFolder(Path("lib"));
    std::vector<std::string> names;
    for (const CModuleGroup& group : groups)
        names.push_back(group.name.GetString());
    // Mixers has order 1 and Filters 2; Alpha and Zeta have no prefix, so both get 9999 and the
    // name decides. The deleted modules and the plain file are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"Mixers", "Filters", "Alpha", "Zeta"}));
    ASSERT_EQ(groups[1].subGroups.size(), 3u);
    EXPECT_EQ(groups[1].order, 2);
    EXPECT_EQ(groups[1].folder, Path("lib/(2) Filters"));
    EXPECT_EQ(groups[1].subGroups[0].name, CString("Low"));
    EXPECT_EQ(groups[1].subGroups[1].name, CString("Band"));
    // The name loses its prefix, but the folder keeps the spelling on disk, since it is used as a
    // path.
    EXPECT_EQ(groups[1].subGroups[2].folder, Path("lib/(2) Filters/High"));
}

TEST_F(FileUtilsTest, ModuleFileNamesFollowTheirGroup)
{
    const CString modules = GetModulesFolder();
    const CString user = GetUserModulesFolder();
    struct Case {
        const char* module;
        const char* group;
        CString path;
    };
    // An unknown group falls back to the top of the modules folder, an empty name becomes noname,
    // and the colon is dropped from the file name. User and Deleted Modules lie below the user's
    // own folder.
    const Case cases[] = {
        {"Osc", "System", modules + "/System/Osc.hom"},
        {"Osc", "No Such Group", modules + "/Osc.hom"},
        {"", "User", user + "/User/noname.hom"},
        {"a:b", "Deleted Modules", user + "/Deleted Modules/ab.hom"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildModuleFileName(c.module, c.group), c.path) << c.group;
}

} // namespace
