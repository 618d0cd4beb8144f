// The folder finder over a temporary folder: wildcard matching, the folder
// part, folders and dots, refused patterns, and a table of the matcher.

#include "platform/FileFind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

class FileFindTest : public ::testing::Test {
protected:
    FileFindTest()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-find-XXXXXX").string();
        root = mkdtemp(pattern.data());
        for (const char* name : {"a.exe", "B.EXE", "notes.txt", "readme", "x.exe.bak", "ab"})
            std::ofstream(root + "/" + name) << "x";
        std::filesystem::create_directory(root + "/tools.exe");
        std::filesystem::create_directory(root + "/empty");
    }
    ~FileFindTest() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Every entry, sorted, folders marked with a trailing '/'; the paths too.
    std::vector<std::string> Find(const std::string& pattern, std::vector<std::string>* paths = nullptr)
    {
        std::vector<std::string> names;
        CFileFind finder;
        bool more = finder.FindFile(pattern.c_str());
        while (more) {
            more = finder.FindNextFile();
            names.push_back(std::string(finder.GetFileName().GetString()) + (finder.IsDirectory() ? "/" : ""));
            if (paths)
                paths->push_back(finder.GetFilePath().GetString());
        }
        EXPECT_FALSE(finder.FindNextFile());
        EXPECT_EQ(finder.GetFileName(), "");
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root;
};

using Names = std::vector<std::string>;

TEST_F(FileFindTest, ListsTheMatchingEntriesOfTheFolder)
{
    std::vector<std::string> paths;
    EXPECT_EQ(Find(root + "/*.exe", &paths), (Names{"B.EXE", "a.exe", "tools.exe/"}));
    for (const std::string& path : paths)
        EXPECT_EQ(path.rfind(root + "/", 0), 0u) << path;
    EXPECT_EQ(Find(root + "/*"),
              (Names{"../", "./", "B.EXE", "a.exe", "ab", "empty/", "notes.txt", "readme", "tools.exe/", "x.exe.bak"}));
    EXPECT_EQ(Find(root + "/*.*"), Find(root + "/*"));
    EXPECT_EQ(Find(root + "/?"), Names{"./"});
    EXPECT_EQ(Find(root + "/a?"), Names{"ab"});
    EXPECT_EQ(Find(root + "/readme"), Names{"readme"});
    EXPECT_EQ(Find(root + "/empty"), Names{"empty/"});
    EXPECT_EQ(Find(root + "/empty/*"), (Names{"../", "./"}));

    // Backslashes separate folders as well.
    std::string backslashed = root + "/*.txt";
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    EXPECT_EQ(Find(backslashed), Names{"notes.txt"});

    // The current folder when the pattern has no folder part.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(root);
    EXPECT_EQ(Find("*.txt"), Names{"notes.txt"});
    std::filesystem::current_path(before);
}

TEST_F(FileFindTest, FindsNothingForUnmatchedRefusedAndUnreadablePatterns)
{
    const std::string cases[] = {
        root + "/*.wav",
        root + "/",                         // no name part
        root + "/missing/*",                // no such folder
        root + "/*/notes.txt",              // wildcards in the folder part are literal
        root + "/readme/*",                 // a file is no folder
        root + "/" + std::string(300, 'a'), // 260 characters or more
        root + "/" + std::string(260 - root.size() - 1, '*'),
    };
    for (const std::string& pattern : cases) {
        CFileFind finder;
        EXPECT_FALSE(finder.FindFile(pattern.c_str())) << pattern;
        EXPECT_FALSE(finder.FindNextFile()) << pattern;
    }
    // One shorter than the limit is read.
    EXPECT_EQ(Find(root + "/" + std::string(259 - root.size() - 1, '*')).size(), 10u);
}

TEST(WildcardMatch, TableOfNamesAndPatterns)
{
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"a.exe", "*.exe", true},
        {"a.exe", "*.EXE", true},
        {"a.exe.bak", "*.exe", false},
        {"a", "*", true},
        {"", "*", true},
        {"abc", "a*c", true},
        {"ac", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcb", "a*bc", false},
        {"abc", "???", true},
        {"ab", "???", false},
        {"abcd", "???", false},
        {"readme", "*.*", true},
        {"a.b", "*.", false},
        {"[x]", "[x]", true},
        {"x", "[x]", false},
        {"a*b", "a*b", true},
        {"a\\b", "a\\b", true},
        {"\xc9t\xe9", "\xc9T\xe9", true}, // letters outside ASCII keep their case
        {"\xc9t\xe9", "\xe9t\xe9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;

    // Many stars over a long name end after a bounded number of steps.
    const std::string name(100000, 'a');
    EXPECT_FALSE(MatchesWildcard(name.c_str(), "*a*a*a*a*a*a*a*a*a*a*b"));
}

} // namespace
