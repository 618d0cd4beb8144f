/*
 * Runs the file finder on a folder the fixture fills with two .exe files and one .txt file. The
 * fixture links a text source to input 0 and a sink to each of the three outputs. Search sets the
 * pattern and starts the finder through input 1, and the tests then pull names, count and joined
 * text from the outputs. The finder keeps its results between pulls, so a test must search before
 * it reads.
 */
#include "../../../support/ScopedXdgFolders.h"
#include "../adaptive/AdaptiveFixture.h"
#include "components/data/conversions/InstFindFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qmtest::AdaptiveFixture;
using qmtest::CSource;

class FindFilesTest : public AdaptiveFixture {
protected:
    FindFilesTest()
    {
        for (const char* name : {"one.exe", "two.exe", "three.txt"})
            std::ofstream(folders.Path(name)) << "x";
        finder = Add<CInstFindFiles>(CInstFindFiles::kTypeId);
        pattern = Source(ctString, "pattern");
        Link(pattern, 0, finder, 0);
        for (int output = 0; output < 3; ++output)
            sinks.push_back(Sink(finder, output));
    }
    // The sinks are emptied before the trigger, so the count of one per output belongs to this
    // search alone and not to an earlier one.
    void Search(const std::string& text)
    {
        pattern->s = CString(text);
        for (qmtest::CSink* sink : sinks)
            sink->triggers.clear();
        finder->L2R_TriggerId(Id(), 1);
        for (qmtest::CSink* sink : sinks)
            EXPECT_EQ(sink->triggers.size(), 1u) << text;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const CString& name : *finder->R2L_GetStringArray(Id(), 0))
            names.push_back(name.GetString());
        // A directory scan has no fixed order, so the names are sorted before any comparison.
        std::sort(names.begin(), names.end());
        return names;
    }

    ScopedXdgFolders folders;
    CInstFindFiles* finder = nullptr;
    CSource* pattern = nullptr;
    std::vector<qmtest::CSink*> sinks;
};

TEST_F(FindFilesTest, ListsNamesWithoutTheirFolder)
{
    Search(folders.Path("*.exe"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"one.exe", "two.exe"}));
    EXPECT_EQ(finder->R2L_GetInt(Id(), 1), 2);
    const std::string text = finder->R2L_GetString(Id(), 0).GetString();
    EXPECT_TRUE(text == "one.exe\r\ntwo.exe\r\n" || text == "two.exe\r\none.exe\r\n") << text;
    EXPECT_EQ(finder->R2L_GetString(Id(), 1), "");

    // Input 0 alone starts nothing.
    finder->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(finder->R2L_GetInt(Id(), 1), 2);
}

TEST_F(FindFilesTest, UnmatchedEmptyAndOverlongPatternsGiveNoNamesAndStillFire)
{
    for (const std::string& text :
         {folders.Path("*.wav"), std::string(), folders.Path(std::string(400, '?')), std::string("\"; rm -rf *")}) {
        // A search that matches two files comes first, so the empty results below show that old
        // names, count and text were dropped, not that they were never filled.
        Search(folders.Path("*.exe"));
        Search(text);
        EXPECT_TRUE(Names().empty()) << text;
        EXPECT_EQ(finder->R2L_GetInt(Id(), 1), 0);
        EXPECT_EQ(finder->R2L_GetString(Id(), 0), "");
    }
}

} // namespace
