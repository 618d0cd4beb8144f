// The plug-in export dialog: unique ids only from the allowed characters,
// the rules that enable its folders and create buttons, where its records
// come from, and what a create stores.

#include "ExportFixture.h"

#include "components/system/InstVstPluginInfo.h"
#include "editor/export/ExportVst.h"
#include "engine/TextUtils.h"

#include <set>

namespace {

using namespace qmtest;
using Tab2 = CExportVst2Tab;
using Tab3 = CExportVst3Tab;

// The characters a unique id may hold: the printable codes 35 to 124
// without '%', '&', '<' and '>' (32 to 34, space, '!' and '"', are below
// the range).
std::set<char> AllowedIdCharacters()
{
    // Built from a plain rule so it can serve as a reference independent of the drawing code: 35
    // to 124 is 90 codes, and taking out 37, 38, 60 and 62 leaves 86, the size the first test
    // asserts before relying on the set.
    std::set<char> allowed;
    for (int c = 35; c <= 124; ++c)
        if (c != 37 && c != 38 && c != 60 && c != 62)
            allowed.insert(static_cast<char>(c));
    return allowed;
}

// The seeds are fixed, so a failure can be repeated with the seed the message prints. The two
// directions are checked apart: inside the loop each drawn character must be allowed, and after it
// the set of characters seen must equal the allowed set. With 86 characters and 40,000 draws, an
// even spread gives each about 465 hits, so a missing one means that the draw can't reach it.
TEST(UniqueId, TenThousandSeedsDrawOnlyAllowedCharactersAndEveryOneOfThem)
{
    const std::set<char> allowed = AllowedIdCharacters();
    ASSERT_EQ(allowed.size(), 86u);
    std::set<char> seen;
    for (unsigned seed = 0; seed < 10000; ++seed) {
        const CString id = DrawUniqueId(seed);
        ASSERT_EQ(id.GetLength(), 4) << "seed " << seed;
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(allowed.count(id[i])) << "seed " << seed << " drew code " << static_cast<int>(id[i]);
            seen.insert(id[i]);
        }
    }
    EXPECT_EQ(seen, allowed) << "40,000 draws reach every allowed character";
}

// The seed is the decimal digits set side by side, not a count of milliseconds: minute * 100000 +
// second * 1000 + millisecond. For 59:59.999 that is 5900000 + 59000 + 999 = 5959999. A minute
// therefore weighs 100000 rather than 60000, and the values 60000 to 99999 are skipped between
// 0:59.999 and 1:00.000.
TEST(UniqueId, TheSeedIsTheTimeWithinTheHourAndTheSameSeedDrawsTheSameId)
{
    const struct {
        int minute, second, millisecond;
        unsigned seed;
    } rows[] = {
        {0, 0, 0, 0}, {0, 0, 999, 999}, {0, 59, 999, 59999}, {1, 0, 0, 100000}, {59, 59, 999, 5959999},
    };
    for (const auto& row : rows)
        EXPECT_EQ(UniqueIdSeed(row.minute, row.second, row.millisecond), row.seed);
    EXPECT_EQ(DrawUniqueId(5959999), DrawUniqueId(5959999)) << "the same millisecond of the same minute";
    // Checks one neighbouring pair only; it doesn't promise that different seeds always give
    // different ids.
    EXPECT_NE(DrawUniqueId(5959999), DrawUniqueId(5959998));
}

using ExportVstTest = ExportFixture;

TEST_F(ExportVstTest, ANewUniqueIdGoesToBothPartsAndShowsInItsField)
{
    // The dialog is built and driven directly here, not through the fixture's runner, so answer
    // and dialogsShown play no part. Construction fills the four records and OnInitDialog then
    // sets up the pages, so it has to run before a control is looked up or clicked.
    CExportVst dialog(*module);
    ASSERT_TRUE(dialog.OnInitDialog());
    Tab2& page = dialog.GetVst2Page();
    const std::set<char> allowed = AllowedIdCharacters();
    // Repeated to show that a later click replaces the id in both records and in the field
    // together. Nothing compares one attempt with the next, since a seed taken from the clock may
    // repeat within one millisecond.
    for (int attempt = 0; attempt < 3; ++attempt) {
        page.Click(Tab2::kNewUniqueId);
        const CString id = dialog.GetPart(CExportVst::Vst2x32).m_pluginId;
        ASSERT_EQ(id.GetLength(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(allowed.count(id[i]));
        EXPECT_EQ(dialog.GetPart(CExportVst::Vst2x64).m_pluginId, id);
        EXPECT_EQ(page.FindControl(Tab2::kUniqueId)->text, id);
    }
}

TEST_F(ExportVstTest, AnEmptyUniqueIdIsDrawnWhenThePageOpensAndAGivenOneIsKept)
{
    // The preference has to be changed before the dialog is constructed, because that is when the
    // records are read. The module has no stored records, label or info component here, so the
    // preferences are what the id comes from.
    CPreferences::Get().m_vst2[0].m_pluginId.Empty();
    CExportVst fresh(*module);
    fresh.OnInitDialog();
    EXPECT_EQ(fresh.GetPart(CExportVst::Vst2x32).m_pluginId.GetLength(), 4);

    CPreferences::Get().m_vst2[0].m_pluginId = "Qm01";
    CExportVst kept(*module);
    kept.OnInitDialog();
    EXPECT_EQ(kept.GetPart(CExportVst::Vst2x32).m_pluginId, CString("Qm01"));
    // The window takes four characters into the field, the bytes of the id's number.
    EXPECT_EQ(kept.GetVst2Page().FindControl(Tab2::kUniqueId)->limit, 4);
}

// What a user sets on a page before looking at its create buttons.
struct TargetRow {
    const char* what;
    // Wanted states of the two boxes, not clicks: SetTargets clicks a box only when its state
    // differs.
    bool export32, export64;
    const char* name;
    const char* folder32;
    const char* folder64;
    // Expected state of both create buttons on the page, which are enabled and disabled together.
    bool create;
};

// The create column follows one rule: a name, at least one ticked box, and a folder for each
// ticked box. A folder given for an unticked target doesn't help, as in "32-bit without a folder"
// where "/b" is filled in, and an empty one doesn't hurt, as in "64-bit alone with its folder".
constexpr TargetRow kTargetRows[] = {
    {"both export boxes cleared", false, false, "Tone", "/a", "/b", false},
    {"32-bit with name and folder", true, false, "Tone", "/a", "", true},
    {"32-bit without a name", true, false, "", "/a", "/b", false},
    {"32-bit without a folder", true, false, "Tone", "", "/b", false},
    {"64-bit alone with its folder", false, true, "Tone", "", "/b", true},
    {"both, the 64-bit one without a folder", true, true, "Tone", "/a", "", false},
    {"both complete", true, true, "Tone", "/a", "/b", true},
};

// Sets the page's controls as a user does: texts typed, boxes clicked to the wanted state.
void SetTargets(CExportDialog& page, const TargetRow& row, int name, int export32, int export64, int folder32,
                int folder64)
{
    // Each control is set in each row, even to an empty text, because a new dialog may start with
    // values left by an earlier create.
    page.SetEditText(name, row.name);
    for (const auto& [box, wanted] : {std::pair{export32, row.export32}, std::pair{export64, row.export64}})
        if (page.FindControl(box)->checked != wanted)
            page.Click(box);
    // A folder field takes typing only while its box is ticked.
    for (const auto& [box, field, text] :
         {std::tuple{export32, folder32, row.folder32}, std::tuple{export64, folder64, row.folder64}}) {
        // Remembered before the clicks below change it: an unticked box is ticked so that its
        // field takes the text, then clicked once more to return to the state the row asks for.
        const bool ticked = page.FindControl(box)->checked;
        if (!ticked)
            page.Click(box);
        page.SetEditText(field, text);
        if (!ticked)
            page.Click(box);
    }
}

TEST_F(ExportVstTest, FoldersFollowTheirExportBoxAndCreateNeedsATickedCompleteTarget)
{
    const struct {
        int export32, export64, folder32, folder64, browse32, browse64, create1, create2;
        bool vst3;
    } pages[] = {
        {Tab2::kExport32, Tab2::kExport64, Tab2::kFolder32, Tab2::kFolder64, Tab2::kBrowse32, Tab2::kBrowse64,
         Tab2::kCreate1, Tab2::kCreate2, false},
        {Tab3::kExport32, Tab3::kExport64, Tab3::kFolder32, Tab3::kFolder64, Tab3::kBrowse32, Tab3::kBrowse64,
         Tab3::kCreate3, Tab3::kCreate4, true},
    };
    for (const auto& ids : pages) {
        for (const TargetRow& row : kTargetRows) {
            SCOPED_TRACE(std::string(ids.vst3 ? "VST3: " : "VST2: ") + row.what);
            // A new dialog for each row, since a successful create ends it. That create also
            // stores its records for the module, so later rows open with them, and SetTargets must
            // overwrite name, boxes and folders.
            CExportVst dialog(*module);
            dialog.OnInitDialog();
            // The cast gives both branches of the conditional a common type; the two page classes
            // are siblings under CExportDialog, and neither converts to the other.
            CExportDialog& page = ids.vst3 ? static_cast<CExportDialog&>(dialog.GetVst3Page()) : dialog.GetVst2Page();
            SetTargets(page, row, ids.vst3 ? Tab3::kName : Tab2::kName, ids.export32, ids.export64, ids.folder32,
                       ids.folder64);
            EXPECT_EQ(page.IsEnabled(ids.folder32), row.export32);
            EXPECT_EQ(page.IsEnabled(ids.browse32), row.export32);
            EXPECT_EQ(page.IsEnabled(ids.folder64), row.export64);
            EXPECT_EQ(page.IsEnabled(ids.browse64), row.export64);
            EXPECT_EQ(page.IsEnabled(ids.create1), row.create);
            EXPECT_EQ(page.IsEnabled(ids.create2), row.create);
            // Only the first button is clicked, since that already ends the dialog in the rows
            // where it is enabled. In the other rows the click must leave the dialog open.
            page.Click(ids.create1);
            EXPECT_EQ(dialog.IsEnded(), row.create) << "a disabled button does nothing";
        }
    }
}

// Exactly one separator goes, not all of them: "/home/me/.vst//" still ends in one afterwards. A
// lone "/" stays, because without it the root folder would turn into an empty text.
TEST_F(ExportVstTest, LeavingAFolderFieldRemovesOneTrailingSeparator)
{
    const struct {
        const char* typed;
        const char* kept;
    } rows[] = {
        {"/home/me/.vst/", "/home/me/.vst"},
        {"/home/me/.vst//", "/home/me/.vst/"},
        {"/home/me/.vst", "/home/me/.vst"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        CExportVst dialog(*module);
        dialog.OnInitDialog();
        Tab2& page = dialog.GetVst2Page();
        // A folder field takes typing only while its box is ticked. The 32-bit box isn't touched,
        // so the loop below relies on it being ticked in a new dialog.
        if (!page.FindControl(Tab2::kExport64)->checked)
            page.Click(Tab2::kExport64);
        for (int field : {Tab2::kFolder32, Tab2::kFolder64}) {
            page.SetEditText(field, row.typed);
            // Leaving the field is what trims the text here. A create trims as well, which the
            // create test shows by typing "/out/" and never leaving the field.
            page.LeaveEdit(field);
            EXPECT_EQ(page.FindControl(field)->text, CString(row.kept));
        }
        // The records must hold the trimmed folder too, not just the text on show, since they are
        // what a create stores.
        EXPECT_EQ(dialog.GetPart(CExportVst::Vst2x32).m_pluginsFolder, CString(row.kept));
        EXPECT_EQ(dialog.GetPart(CExportVst::Vst2x64).m_pluginsFolder, CString(row.kept));
    }
}

TEST_F(ExportVstTest, ALabelNamesThePluginAndAnUnlabelledModuleKeepsTheNamesLastUsed)
{
    // Different names for the two formats show that each one falls back on its own preferences and
    // not on the other's.
    CPreferences::Get().m_vst2[0].m_pluginName = "Last VST2";
    CPreferences::Get().m_vst3[0].m_pluginName = "Last VST3";
    CExportVst unlabelled(*module);
    EXPECT_EQ(unlabelled.GetPart(CExportVst::Vst2x32).m_pluginName, CString("Last VST2"));
    EXPECT_EQ(unlabelled.GetPart(CExportVst::Vst3x32).m_pluginName, CString("Last VST3"));

    module->SetLabel("Tone");
    CExportVst labelled(*module);
    // A label goes to all four records, in place of both names set in the preferences above.
    for (int part = 0; part < 4; ++part)
        EXPECT_EQ(labelled.GetPart(part).m_pluginName, CString("Tone")) << "part " << part;
}

TEST_F(ExportVstTest, AModuleFromMidiToTwoAudioOutputsIsAnInstrument)
{
    module->AddInput(std::make_unique<CConnectorIn>(module, 0, 0, 0))->SetType(ctMidi);
    module->AddOutput(std::make_unique<CConnectorOut>(module, 0, 0, 0))->SetType(ctMono);
    module->AddOutput(std::make_unique<CConnectorOut>(module, 1, 0, 0))->SetType(ctStream);
    // Type 0 is set first so that the 1 and 19 expected below can only come from the module's
    // connectors, not from a type used last.
    CPreferences::Get().m_vst2[0].m_exportType = 0;
    CPreferences::Get().m_vst3[0].m_exportType = 0;
    CExportVst dialog(*module);
    EXPECT_EQ(dialog.GetPart(CExportVst::Vst2x32).m_exportType, 1);
    EXPECT_EQ(dialog.GetPart(CExportVst::Vst2x64).m_exportType, 1);
    EXPECT_EQ(dialog.GetPart(CExportVst::Vst3x32).m_exportType, 19) << "the VST 3 sub-category Instrument";
    dialog.OnInitDialog();
    // The stored type is an index into the page's type list, so the entry at that index has to
    // read Instrument. The same kind of plug-in is 1 in one list and 19 in the other.
    EXPECT_EQ(dialog.GetVst2Page().FindControl(Tab2::kType)->items[1], CString("Instrument"));
    EXPECT_EQ(dialog.GetVst3Page().FindControl(Tab3::kType)->items[19], CString("Instrument"));
}

TEST_F(ExportVstTest, ThePluginInfoComponentGivesItsTextsNumberAndFlags)
{
    // The label competes with the component's name: "Info Name" has to win over it below.
    module->SetLabel("Label");
    auto* info = AddInto<CInstVstPluginInfo>(module, CInstVstPluginInfo::kTypeId);
    ASSERT_NE(info, nullptr);
    // The input numbers are the component's contract: 0 category, 1 name, 2 vendor, 3 version, 4
    // unique id, 5 class id, 6 e-mail, 7 web address, 8 to 10 flags and 11 folder. For number and
    // flag inputs the text stays empty and the value is set on the source that TextInto returns.
    TextInto(info, 0, "Instrument|Synth");
    TextInto(info, 1, "Info Name");
    TextInto(info, 2, "Info Vendor");
    TextInto(info, 3, "", ctInt)->i = 7;
    TextInto(info, 4, "AbCd");
    TextInto(info, 5, "{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
    TextInto(info, 6, "me@example.org");
    TextInto(info, 7, "https://example.org");
    TextInto(info, 8, "", ctBoolean)->b = true;
    TextInto(info, 9, "", ctBoolean)->b = true;
    TextInto(info, 10, "", ctBoolean)->b = true;
    TextInto(info, 11, "/plugins");
    CExportVst dialog(*module);
    for (int part : {CExportVst::Vst2x32, CExportVst::Vst2x64}) {
        SCOPED_TRACE(part);
        const CVstExportSettings& p = dialog.GetPart(part);
        // The one text "Instrument|Synth" is read per format: type 1 here, while the VST 3 records
        // below get index 24.
        EXPECT_EQ(p.m_exportType, 1);
        EXPECT_EQ(p.m_pluginName, CString("Info Name")) << "the component's name before the label";
        EXPECT_EQ(p.m_vendorName, CString("Info Vendor"));
        EXPECT_EQ(p.m_pluginVersion, 7);
        EXPECT_EQ(p.m_pluginsFolder, CString("/plugins"));
        EXPECT_EQ(p.m_pluginId, CString("AbCd"));
        EXPECT_TRUE(p.m_embedDlls);
        EXPECT_TRUE(p.m_createWavetableFiles);
    }
    // The first three groups are numbers, while the last two are taken byte by byte in the order
    // written: 1234 gives 0x12, 0x34 and 56789ABCDEF0 the remaining six.
    const GUID expected = {0x12345678, 0x9ABC, 0xDEF0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}};
    for (int part : {CExportVst::Vst3x32, CExportVst::Vst3x64}) {
        SCOPED_TRACE(part);
        const CVstExportSettings& p = dialog.GetPart(part);
        EXPECT_EQ(p.m_exportType, 24) << "Instrument|Synth, the 25th sub-category";
        EXPECT_EQ(p.m_email, CString("me@example.org"));
        EXPECT_EQ(p.m_url, CString("https://example.org"));
        EXPECT_EQ(p.m_guid, expected);
        EXPECT_TRUE(p.m_hostEditorResizing);
    }
}

// With the tests above this fixes the order of sources: records stored for the module, then the
// info component, then the label, then the preferences.
TEST_F(ExportVstTest, RecordsStoredForTheModuleOutweighItsLabelAndPluginInfo)
{
    CVstExportTargets stored;
    for (int part = 0; part < 4; ++part) {
        // Each part gets its own name and folder, such as "Stored 2" and "/stored/2", so records
        // swapped between parts would show.
        stored.parts[part].m_pluginName.Format("Stored %d", part);
        stored.parts[part].m_pluginsFolder.Format("/stored/%d", part);
        stored.parts[part].m_pluginId = "St0r";
    }
    synth.SetVstExportSettings(module, stored);
    module->SetLabel("Label");
    auto* info = AddInto<CInstVstPluginInfo>(module, CInstVstPluginInfo::kTypeId);
    TextInto(info, 1, "Info Name");
    TextInto(info, 11, "/info");
    CExportVst dialog(*module);
    for (int part = 0; part < 4; ++part) {
        EXPECT_EQ(dialog.GetPart(part).m_pluginName, stored.parts[part].m_pluginName);
        EXPECT_EQ(dialog.GetPart(part).m_pluginsFolder, stored.parts[part].m_pluginsFolder);
    }
}

TEST_F(ExportVstTest, ACreateStoresTheRecordsWithTheEngineAndThePreferencesAndNotesThePage)
{
    // The action numbers the four buttons across both pages: 1 and 2 for VST 2, 3 and 4 for VST 3.
    // The rows share one module, engine and set of preferences, so each starts from what the row
    // before stored.
    const struct {
        bool vst3Page;
        bool second;
        int action;
    } rows[] = {{false, false, 1}, {false, true, 2}, {true, false, 3}, {true, true, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        CExportVst dialog(*module);
        dialog.OnInitDialog();
        // Chosen in each row, because a dialog opens on the page used last: the fourth row would
        // already start on the VST 3 page.
        dialog.Choose(CExportVst::kTabs, row.vst3Page ? 1 : 0);
        ASSERT_EQ(dialog.GetShownPage(),
                  row.vst3Page ? static_cast<CExportDialog*>(&dialog.GetVst3Page()) : &dialog.GetVst2Page());
        CExportDialog& page = *dialog.GetShownPage();
        const int name = row.vst3Page ? Tab3::kName : Tab2::kName;
        const int export32 = row.vst3Page ? Tab3::kExport32 : Tab2::kExport32;
        const int folder32 = row.vst3Page ? Tab3::kFolder32 : Tab2::kFolder32;
        const int version = row.vst3Page ? Tab3::kVersion : Tab2::kVersion;
        page.SetEditText(name, "Made");
        // This completes the 32-bit target only. The buttons would stay disabled if the 64-bit box
        // were ticked with an empty folder.
        if (!page.FindControl(export32)->checked)
            page.Click(export32);
        // Typed with its separator and without leaving the field, so the trimming checked below
        // must come from the create itself.
        page.SetEditText(folder32, "/out/");
        page.SetEditText(version, "v2");
        page.Click(row.vst3Page ? (row.second ? Tab3::kCreate4 : Tab3::kCreate3)
                                : (row.second ? Tab2::kCreate2 : Tab2::kCreate1));
        ASSERT_TRUE(dialog.IsEnded());
        EXPECT_EQ(dialog.GetResult(), IDOK);
        EXPECT_EQ(dialog.GetAction(), row.action);
        const CPreferences& preferences = CPreferences::Get();
        const CVstExportSettings& kept = row.vst3Page ? preferences.m_vst3[0] : preferences.m_vst2[0];
        // Only the 32-bit controls were used, yet the shared name has to reach the 64-bit record
        // as well.
        const CVstExportSettings& kept64 = row.vst3Page ? preferences.m_vst3[1] : preferences.m_vst2[1];
        EXPECT_EQ(kept.m_pluginName, CString("Made"));
        EXPECT_EQ(kept.m_pluginsFolder, CString("/out")) << "a create strips the folder's separator";
        EXPECT_EQ(kept.m_pluginVersion, 0) << "a version that is no number";
        EXPECT_EQ(kept64.m_pluginName, CString("Made")) << "the 64-bit part follows";
        EXPECT_EQ(preferences.m_exportedVst3Last, row.vst3Page);
        // The engine keeps its own records per module beside the preferences; the result is null
        // when a module has none, as after a cancel.
        const CVstExportTargets* stored = synth.FindVstExportSettings(module);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->parts[row.vst3Page ? 2 : 0].m_pluginName, CString("Made"));
        // The next dialog opens on the page used last.
        CExportVst next(*module);
        next.OnInitDialog();
        EXPECT_EQ(next.GetCurrentPage(), row.vst3Page ? 1 : 0);
        EXPECT_EQ(next.FindControl(CExportVst::kTabs)->index, row.vst3Page ? 1 : 0);
    }
}

// Typing alone must not reach the engine or the preferences: the edit stays in the dialog until a
// create, and action 0 means that no create button was used.
TEST_F(ExportVstTest, CancelStoresNothing)
{
    CExportVst dialog(*module);
    dialog.OnInitDialog();
    dialog.GetVst2Page().SetEditText(Tab2::kName, "Never");
    dialog.Click(IDCANCEL);
    EXPECT_EQ(dialog.GetResult(), IDCANCEL);
    EXPECT_EQ(dialog.GetAction(), 0);
    EXPECT_EQ(synth.FindVstExportSettings(module), nullptr);
    EXPECT_NE(CPreferences::Get().m_vst2[0].m_pluginName, CString("Never"));
}

TEST_F(ExportVstTest, AClassIdTextThatDoesNotParseIsReplacedWhenThePageOpensAgain)
{
    CExportVst first(*module);
    first.OnInitDialog();
    Tab3& page = first.GetVst3Page();
    const CString drawn = page.FindControl(Tab3::kGuid)->text;
    // The field shows the class id without braces while StringToGuid is given them here, so they
    // are put back around the text before parsing.
    GUID parsed{};
    ASSERT_TRUE(StringToGuid("{" + drawn + "}", parsed)) << drawn.GetString();
    EXPECT_NE(parsed, GUID{}) << "an all-zero class id is replaced when the page opens";
    EXPECT_EQ(drawn.Find('{'), -1) << "shown without braces";
    page.SetEditText(Tab3::kGuid, "not a class id");
    // The create below is clicked on the VST 3 page, so that page is brought to the front first.
    first.Choose(CExportVst::kTabs, 1);
    if (!page.FindControl(Tab3::kExport32)->checked)
        page.Click(Tab3::kExport32);
    page.SetEditText(Tab3::kName, "Three");
    page.SetEditText(Tab3::kFolder32, "/vst3");
    page.Click(Tab3::kCreate3);
    ASSERT_TRUE(first.IsEnded());
    // Text that doesn't parse neither blocks the create nor keeps the earlier id: an all-zero id
    // is stored, and that is the value the next opening replaces.
    EXPECT_EQ(synth.FindVstExportSettings(module)->parts[2].m_guid, GUID{});
    EXPECT_EQ(synth.FindVstExportSettings(module)->parts[3].m_guid, GUID{}) << "the 64-bit id follows";

    // This dialog reads the records just stored, zero ids included. OnInitDialog then draws a new
    // id, which must appear in the field and in the 64-bit record alike.
    CExportVst again(*module);
    again.OnInitDialog();
    GUID shown{};
    ASSERT_TRUE(StringToGuid("{" + again.GetVst3Page().FindControl(Tab3::kGuid)->text + "}", shown));
    EXPECT_NE(shown, GUID{});
    EXPECT_EQ(again.GetPart(CExportVst::Vst3x64).m_guid, shown);
}

} // namespace
