/*
 * Checks how CPreferences carries settings between its members and the registry-style store, which
 * here is a text file under a scoped folder. A test seeds the store through a registry key or
 * through one object's Save, then constructs a fresh CPreferences, whose constructor loads, and
 * looks at its members. Run mode 0 is the mode in which the store is read and written, so a value
 * must be stored before the object that should see it is constructed. The table of preference rows
 * drives the tests that must cover every value, and the last test follows loaded values into the
 * process-wide model preferences.
 */
#include "engine/Folders.h"
#include "engine/Preferences.h"
#include "engine/PreferenceTable.h"
#include "engine/RegistryKey.h"
#include "model/ModelPreferences.h"
#include "model/RunMode.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // The run mode belongs to the process, not to the fixture. One test leaves it at 3, so it is
    // reset on the way out as well, for tests that do not use this fixture.
    void SetUp() override { SetRunMode(0); }
    void TearDown() override { SetRunMode(0); }

    // Opens the same path that CPreferences uses, so values written through this key are what the
    // next constructed object loads. A failed open is recorded but does not stop the test.
    CRegistryKey OpenStoreKey()
    {
        CRegistryKey key;
        EXPECT_TRUE(key.Open(CPreferences::GetRegistryKeyPath(), true, false));
        return key;
    }

    // The whole store as text. Comparing it before and after an operation shows any write,
    // whichever value it touched.
    std::string StoreText() { return ReadWholeFile(folders.Path("config/quillmere/registry.reg")); }

    // As a member it is constructed before SetUp and destroyed after TearDown. Each test gets a
    // new fixture object and with it new folders.
    ScopedXdgFolders folders;
};

// Gives the row's member a value that differs from every default, made from
// the row's position.
void SetDistinctValue(CPreferences& prefs, const PreferenceRow& row, int index)
{
    // A new kind of field needs its own branch here: without one the member keeps its default, and
    // the save and load test would pass without proving anything for that row. The float values,
    // such as 3.25 for row 3, are exact in binary, so they can be compared with == after the round
    // trip.
    if (auto field = std::get_if<BoolField>(&row.field))
        (*field)(prefs) = !std::get<bool>(row.defaultValue);
    else if (auto field = std::get_if<IntField>(&row.field))
        (*field)(prefs) = 7000 + index;
    else if (auto field = std::get_if<FloatField>(&row.field))
        (*field)(prefs) = 0.25f + static_cast<float>(index);
    else if (auto field = std::get_if<StringField>(&row.field))
        (*field)(prefs) = CString("text ") + row.name;
    else if (auto field = std::get_if<GuidField>(&row.field))
        (*field)(prefs) = GUID{0x01020304u + static_cast<DWORD>(index), 5, 6, {7, 8, 9, 10, 11, 12, 13, 14}};
}

bool SameValue(CPreferences& a, CPreferences& b, const PreferenceRow& row)
{
    // The same accessor is applied to both objects, so the comparison is exact and uses the
    // member's own type.
    return std::visit([&](auto field) { return field(a) == field(b); }, row.field);
}

TEST_F(PreferencesTest, TableNamesEveryValueOnce)
{
    std::set<std::string> names;
    // insert reports false in second when the name is already in the set, which catches two rows
    // with one name.
    for (const PreferenceRow& row : GetPreferenceTable())
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
    // Adding or removing a row means changing this count too.
    EXPECT_EQ(names.size(), 103u);
}

TEST_F(PreferencesTest, DefaultsWithAnEmptyStore)
{
    CPreferences prefs;
    EXPECT_TRUE(prefs.m_showToolbox);
    EXPECT_EQ(prefs.m_toolboxSize, 320);
    EXPECT_FLOAT_EQ(prefs.m_toolboxScale, 4.75f);
    EXPECT_EQ(prefs.m_triggerLimit, 1000);
    EXPECT_FLOAT_EQ(prefs.m_defaultZoom, 8.0f);
    EXPECT_FLOAT_EQ(prefs.m_linkCurvature, 0.5f);
    EXPECT_EQ(prefs.m_navigatorUpdates, 2);
    EXPECT_EQ(prefs.m_lastMaxCodeSize, 500000);
    EXPECT_EQ(prefs.m_rubyTimeout, 8000);
    EXPECT_EQ(prefs.m_filterTypes, CString("1111111111111110100100100100100000"));
    EXPECT_TRUE(prefs.m_exe[0].m_export);
    EXPECT_FALSE(prefs.m_exe[1].m_export);
    EXPECT_EQ(prefs.m_exe[0].m_exeName, CString("Quillmere Application"));
    EXPECT_EQ(prefs.m_exe[1].m_exeName, CString("Quillmere Application"));
    EXPECT_EQ(prefs.m_exe[0].m_exeFolder, GetDocumentsFolder());
    EXPECT_EQ(prefs.m_vst2[0].m_pluginName, CString("Quillmere VST"));
    EXPECT_EQ(prefs.m_vst3[1].m_vendorName, CString("Quillmere"));
    EXPECT_EQ(prefs.m_vst3[0].m_guid, GUID{});
    // Where Linux hosts look for the user's plug-ins, whether or not the
    // library's path is known.
    for (int x64 : {0, 1}) {
        EXPECT_EQ(prefs.m_vst2[x64].m_pluginsFolder, CString((folders.Path("home") + "/.vst").c_str()));
        EXPECT_EQ(prefs.m_vst3[x64].m_pluginsFolder, CString((folders.Path("home") + "/.vst3").c_str()));
    }
    // Loading again reads every value over the members; a bad GUID text
    // leaves the member as it is.
    prefs.m_vst3[0].m_guid.Data1 = 77;
    // 77 is not what a zero GUID holds, so finding it afterwards shows that Load left the member
    // alone.
    prefs.Load();
    EXPECT_EQ(prefs.m_vst3[0].m_guid.Data1, 77u);
    EXPECT_FALSE(prefs.m_windowPlacementRead);
    // Nothing was written by loading.
    EXPECT_TRUE(StoreText().empty());
}

TEST_F(PreferencesTest, EveryValueSurvivesSaveAndLoad)
{
    CPreferences saved;
    int index = 0;
    // The running index gives each int, float and GUID row its own value, so two such rows that
    // swapped their stored values would be noticed.
    for (const PreferenceRow& row : GetPreferenceTable())
        SetDistinctValue(saved, row, index++);
    saved.Save();

    CPreferences loaded;
    for (const PreferenceRow& row : GetPreferenceTable())
        EXPECT_TRUE(SameValue(saved, loaded, row)) << row.name;
}

TEST_F(PreferencesTest, PluginRunModesKeepTheDefaultsAndWriteNothing)
{
    // Seeded in mode 0 with values unlike the defaults: a plug-in mode that read the store would
    // show 10 instead of 320.
    CRegistryKey key = OpenStoreKey();
    key.WriteInt("Toolbox Size", 10);
    key.WriteInt("Trigger Limit", 1);
    std::string before = StoreText();
    for (int mode : {1, 2, 3}) {
        SetRunMode(mode);
        CPreferences prefs;
        EXPECT_EQ(prefs.m_toolboxSize, 320) << mode;
        EXPECT_EQ(prefs.m_triggerLimit, 1000) << mode;
        EXPECT_TRUE(prefs.m_exe[0].m_exeFolder.IsEmpty()) << mode;
        // Changes a member first, so that Save would have something new to write if it did not
        // hold back.
        prefs.m_toolboxSize = 1;
        prefs.Save();
        EXPECT_EQ(StoreText(), before) << mode;
    }
}

TEST_F(PreferencesTest, StoredKindsAreReadStrictly)
{
    CRegistryKey key = OpenStoreKey();
    key.WriteInt("Show Toolbox", 2); // a bool is true only when exactly 1
    key.WriteInt("Show Navigator", 1);
    key.WriteInt("Toolbox Size", 2);
    key.WriteString("Auto Link Proximity", "1234"); // 5 bytes: too large for an int
    key.WriteString("Complete Delay", "8");         // 2 bytes: read as they are
    key.WriteDouble("Default Zoom", 2.5);
    key.WriteString("Last VST3 GUID", "not a GUID");
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, CPreferences::GetRegistryKeyPath(), 0, KEY_ALL_ACCESS, &raw),
              ERROR_SUCCESS);
    std::string longText(300, 'x');
    // The size of 301 counts the 300 characters and the terminating zero.
    RegSetValueExA(raw, "Last Schematic Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()), 301);
    RegCloseKey(raw);

    CPreferences prefs;
    EXPECT_FALSE(prefs.m_showToolbox);
    EXPECT_TRUE(prefs.m_showNavigator);
    EXPECT_EQ(prefs.m_toolboxSize, 2);
    // The five bytes are the four digits and the terminating zero, one more than an int holds, so
    // the stored text is passed over.
    EXPECT_EQ(prefs.m_autoLinkProximity, 8);
    // The two bytes are 0x38 and 0. Read as a little-endian int with the upper bytes zero they
    // give 56, the character code of '8', not the number 8.
    EXPECT_EQ(prefs.m_completeDelay, '8');
    EXPECT_FLOAT_EQ(prefs.m_defaultZoom, 2.5f);
    EXPECT_EQ(prefs.m_vst3[0].m_guid, GUID{});
    EXPECT_TRUE(prefs.m_lastSchematicFolder.IsEmpty());

    // A 300-character text is never written; the stored value stays.
    prefs.m_lastSnippetFolder = CString('y', 300);
    prefs.Save();
    EXPECT_EQ(key.QueryType("Last Snippet Folder"), 0u);
}

// Names without "(64)" fill the second record as well, while a value with its own "(64)" name
// reaches only that record. So "Synth" arrives in m_exe[1], but the folder of m_exe[0] stays at
// the documents folder.
TEST_F(PreferencesTest, SixtyFourBitRecordsFollowTheSharedMembers)
{
    CRegistryKey key = OpenStoreKey();
    key.WriteInt("Export Exe (64)", 1);
    key.WriteInt("Start exe full screen", 1);
    key.WriteString("Last Exe Name", "Synth");
    key.WriteString("Exe Folder (64)", "/exports/64");
    key.WriteString("Last Plugin Name", "Pad");
    key.WriteString("Last VST3 GUID", "{12345678-9ABC-DEF0-0123-456789ABCDEF}");

    CPreferences prefs;
    EXPECT_TRUE(prefs.m_exe[1].m_export);
    EXPECT_TRUE(prefs.m_exe[1].m_fullScreen);
    EXPECT_EQ(prefs.m_exe[1].m_exeName, CString("Synth"));
    EXPECT_EQ(prefs.m_exe[1].m_exeFolder, CString("/exports/64"));
    EXPECT_EQ(prefs.m_exe[0].m_exeFolder, GetDocumentsFolder());
    EXPECT_EQ(prefs.m_vst2[1].m_pluginName, CString("Pad"));
    EXPECT_EQ(prefs.m_vst3[1].m_guid.Data1, 0x12345678u);
}

TEST_F(PreferencesTest, WindowPositionIsWrittenOnceItHasItsLength)
{
    CPreferences prefs;
    // The placement still has no length in its first bytes, so Save leaves the value out.
    prefs.Save();
    CRegistryKey key = OpenStoreKey();
    EXPECT_EQ(key.QueryType("Window Position"), 0u);

    LONG length = CPreferences::kWindowPlacementSize;
    std::memcpy(prefs.m_windowPlacement, &length, sizeof length);
    // A byte well past the length field, so the comparison below covers more than the length.
    prefs.m_windowPlacement[43] = 0x5A;
    prefs.Save();
    EXPECT_EQ(key.QueryType("Window Position"), REG_BINARY);

    CPreferences loaded;
    EXPECT_TRUE(loaded.m_windowPlacementRead);
    EXPECT_EQ(std::memcmp(loaded.m_windowPlacement, prefs.m_windowPlacement, sizeof prefs.m_windowPlacement), 0);
}

TEST_F(PreferencesTest, TagBarAndGrisboxWritingRules)
{
    CPreferences prefs;
    // The two members are set to opposite values to show which one is stored: "Show Tag Bar" takes
    // m_tagBarShown.
    prefs.m_showTagBar = false;
    prefs.m_tagBarShown = true;
    prefs.Save();
    CRegistryKey key = OpenStoreKey();
    // The fallback of -1 tells a missing value from a stored 0 or 1.
    EXPECT_EQ(key.ReadInt("Show Tag Bar", -1), 1);
    EXPECT_EQ(key.QueryType("Grisbox"), 0u);

    prefs.m_tagBarShown = false;
    prefs.m_grisbox = "board";
    prefs.Save();
    EXPECT_EQ(key.ReadInt("Show Tag Bar", -1), 0);
    EXPECT_EQ(key.ReadString("Grisbox", ""), CString("board"));
}

TEST_F(PreferencesTest, ExportFileNames)
{
    struct Case {
        const char* name;
        const char* suffix;
        const char* exe;
        const char* vst2;
        const char* vst3;
    };
    // Characters not allowed in file names are dropped from both name and suffix: "a:b" with "
    // (64)" becomes "ab (64)". When nothing is left, as with ":*?", the name becomes "noname".
    const Case cases[] = {
        {"a:b", " (64)", "/out/ab (64)", "/out/ab (64).so", "/out/ab (64).vst3"},
        {"Synth", "", "/out/Synth", "/out/Synth.so", "/out/Synth.vst3"},
        {":*?", "", "/out/noname", "/out/noname.so", "/out/noname.vst3"},
        {"x", "<|>", "/out/x", "/out/x.so", "/out/x.vst3"},
    };
    for (const Case& c : cases) {
        CExeExportSettings exe;
        exe.m_exeFolder = "/out";
        exe.m_exeName = c.name;
        CVstExportSettings vst;
        vst.m_pluginsFolder = "/out";
        vst.m_pluginName = c.name;
        EXPECT_EQ(exe.MakeExeName(c.suffix), CString(c.exe));
        EXPECT_EQ(vst.MakeVst2Name(c.suffix), CString(c.vst2));
        EXPECT_EQ(vst.MakeVst3Name(c.suffix), CString(c.vst3));
    }
}

TEST_F(PreferencesTest, GetReturnsOneObject)
{
    EXPECT_EQ(&CPreferences::Get(), &CPreferences::Get());
}

TEST_F(PreferencesTest, TheProcessWideObjectHandsWhatItLoadsToTheModelAndOthersDoNot)
{
    // The test changes both process-wide objects, so copies are kept to put back at the end.
    const CPreferences savedPreferences = CPreferences::Get();
    const ModelPreferences savedModel = GetModelPreferences();
    CPreferences own;
    own.m_displayExactFloats = true;
    own.m_savePositionsAsBytes = true;
    own.m_triggerLimit = 1;
    own.m_defaultZoom = 3.0f;
    own.m_linkCurvature = 0.125f;
    // Inverted from the current model value, so a hand-over is visible whichever way it was set.
    own.m_linksOnTop = !savedModel.linksOnTop;
    own.m_autoCloseProperties = false;
    own.Save();
    CPreferences another;
    // Stopping here is harmless to later tests, since the process-wide objects have not yet been
    // loaded over.
    ASSERT_EQ(another.m_linksOnTop, !savedModel.linksOnTop) << "the store was read";
    EXPECT_EQ(GetModelPreferences().linksOnTop, savedModel.linksOnTop) << "a test's own object leaves the model alone";

    CPreferences::Get().Load();
    const ModelPreferences model = GetModelPreferences();
    EXPECT_TRUE(model.displayExactFloats);
    EXPECT_TRUE(model.savePositionsAsBytes);
    EXPECT_EQ(model.triggerLimitMode, 1);
    EXPECT_EQ(model.defaultZoom, 3.0f);
    EXPECT_EQ(model.linkCurvature, 0.125f);
    EXPECT_EQ(model.linksOnTop, !savedModel.linksOnTop);
    EXPECT_FALSE(model.autoCloseProperties);

    CPreferences::Get() = savedPreferences;
    SetModelPreferences(savedModel);
}

} // namespace
