// The defaults an export takes from its module: the label as the plug-in's
// name and a unique id derived from the name, four letters and digits that
// stay the same for the same name and differ between names.

#include "engine/ExportSettings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

// Names that differ by one letter, by case, by a trailing blank or by
// order, the empty name and one beyond Latin-1's letters.
const char* const kNames[] = {
    "Quillmere Synth",
    "Quillmere Synth ",
    "quillmere synth",
    "Quillmere Synth 2",
    "Example",
    "Examplf",
    "Ab",
    "Ba",
    "",
    "a",
    "b",
    "Gr\xFCn",
};

TEST(ExportSettings, PluginIdsAreFourLettersOrDigitsStableAndDifferentForDifferentNames)
{
    std::set<std::string> ids;
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const CString id = PluginIdFromName(name);
        ASSERT_EQ(id.GetLength(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(id[i]))) << id.GetString();
        EXPECT_EQ(PluginIdFromName(name), id);
        ids.insert(id.GetString());
    }
    EXPECT_EQ(ids.size(), std::size(kNames));
}

TEST(ExportSettings, EmptyNameAndIdComeFromTheLabelGivenOnesStay)
{
    const struct {
        const char* name;
        const char* id;
        const char* wantName;
        CString wantId;
    } cases[] = {
        {"", "", "Poly", PluginIdFromName("Poly")},
        {"Named", "", "Named", PluginIdFromName("Named")},
        {"", "abcd", "Poly", "abcd"},
        {"Named", "abcd", "Named", "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.id);
        CVstExportSettings settings;
        settings.m_pluginName = c.name;
        settings.m_pluginId = c.id;
        settings.FillEmptyFromLabel("Poly");
        EXPECT_EQ(settings.m_pluginName, CString(c.wantName));
        EXPECT_EQ(settings.m_pluginId, c.wantId);
    }
}

} // namespace
