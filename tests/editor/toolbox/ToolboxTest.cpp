// The toolbox's lists: the search and its ranking, the order without a
// search, the filters, the recent list and "recent.dat", insertion into
// the schematic and modules dropped on the toolbox saved into the user
// library.

#include "../EditorFixture.h"
#include "../ModuleHeaderBytes.h"

#include "../../support/FileBytes.h"
#include "../../support/ScopedXdgFolders.h"

#include "components/data/ports/InstAllEdit.h"
#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "editor/toolbox/ToolboxSearch.h"
#include "engine/Folders.h"
#include "engine/Preferences.h"
#include "model/InstAllIn.h"
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace qmtest {
namespace {

// A library module read from a header: its name, connector types and tags;
// its help text is "help".
std::unique_ptr<CModule> HeaderModule(const ScopedXdgFolders& folders, const std::string& name,
                                      std::vector<int> types = {2, 6}, std::vector<const char*> tags = {"Audio"})
{
    // The counter gives each call its own file, lib1.hom, lib2.hom and so on, so two modules with
    // the same name still have different paths. It is static and runs on from test to test, so no
    // test may rely on a particular number in a path.
    static int files = 0;
    const std::string path = folders.Path("lib" + std::to_string(++files) + ".hom");
    const std::vector<BYTE> bytes = HeaderBytes({.name = name.c_str(), .types = types, .tags = tags});
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
    auto module = std::make_unique<CModule>();
    WORD version = 0;
    // EXPECT rather than ASSERT, because an ASSERT macro can only return from a void function.
    // After a failed load the test therefore goes on with the module as the load left it.
    EXPECT_TRUE(module->LoadFromFile(path.c_str(), true, version));
    return module;
}

// Gives the names in the order in which the list panel holds its entries, so that one comparison
// checks both which entries are listed and how they are ranked.
std::vector<CString> ListedNames(CToolbox& toolbox)
{
    std::vector<CString> names;
    for (const CGOToolboxItem* item : toolbox.GetListPanel().GetItems())
        names.push_back(item->GetName());
    return names;
}

// Little-endian bytes as an archive of the file's layout holds them.
struct Bytes {
    // The calls chain because each one returns the object itself. A caller that starts from a
    // temporary must copy this string out within the same expression, as the recent list's test
    // does, since the temporary ends with it.
    std::string data;
    Bytes& I16(int v)
    {
        // The low byte goes first: 160 becomes A0 00.
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    Bytes& I32(int v)
    {
        // The value is shifted as unsigned, so a negative number gives its two's complement bytes:
        // -2 becomes FE FF FF FF, and -1 four times FF.
        for (int i = 0; i < 4; ++i)
            data += static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& Text(const std::string& s) // shorter than 255 bytes: one length byte
    {
        data += static_cast<char>(s.size());
        data += s;
        return *this;
    }
};

// Toolbox on folders of its own, without a window and with a known limit for the recent list. The
// order of the members matters: the preferences are copied before the constructor's body changes
// them, and the toolbox, declared last, is destroyed first, while the folders it works in still
// exist.
class ToolboxTest : public ::testing::Test {
protected:
    // Set here so that the tests don't depend on the limit that happens to be in the preferences.
    // The destructor puts the copy back, because the preferences are one object shared by all
    // tests of the process.
    ToolboxTest() { CPreferences::Get().m_recentToolboxItemsSize = 20; }
    ~ToolboxTest() override { CPreferences::Get() = saved; }

    // Writes a header file, loads it and hands the module over to the toolbox, which owns the
    // entry; the returned pointer is only good as long as the toolbox keeps it. Entries stand in
    // the library in the order of these calls, which the index checks below rely on.
    CGOToolboxItem* Module(const std::string& name, std::vector<int> types = {2, 6},
                           std::vector<const char*> tags = {"Audio"})
    {
        return toolbox.AddModule(HeaderModule(folders, name, std::move(types), std::move(tags)));
    }

    CPreferences saved = CPreferences::Get();
    ScopedXdgFolders folders;
    CToolbox toolbox;
};

} // namespace

TEST(ToolboxSearchTest, AWordScoresByWhereItIsFound)
{
    // 1 for the match, 1 at the end or before a space; at the start 1 + 80
    // (+100,000 for the whole name, +10 for the whole title); later, 1 after
    // a space and 10 for each of the 4 spaces not found before it.
    const struct {
        const char* text;
        const char* word;
        int offset;
        bool isName;
        int score;
    } cases[] = {
        {"lfo", "lfo", 0, true, 100083},       {"lfo", "lfo", 0, false, 93},     {"lfo mixer", "lfo", 0, true, 83},
        {"lfox", "lfo", 0, true, 82},          {"step lfo", "lfo", 5, true, 33}, // one space before: 10 x 3
        {"steplfo x", "lfo", 4, true, 42},                                       // no space before: 10 x 4
        {"a b c d e lfo", "lfo", 10, true, 3},                                   // five spaces count as four
    };
    // The caller says where the word was found; the function only rates that place. For "step lfo"
    // at 5: 1 for the match, 1 at the end of the text, 1 after a space and 10 x 3, in all 33. For
    // "lfo" as a whole name: 1 + 1 + 81 + 100,000 = 100,083.
    for (const auto& c : cases)
        EXPECT_EQ(ScoreWordMatch(c.text, c.word, c.offset, c.isName), c.score) << c.text;
}

TEST(ToolboxSearchTest, SearchWordsAreLowerCasedInTheWesternCodePageAndEmptyOnesDropped)
{
    // The leading, doubled and trailing spaces would each give an empty word if they were kept.
    // The umlaut is two bytes in UTF-8 but one in the code page, C4 for the capital and E4 for the
    // small letter, so lower-casing has to work on the converted text.
    const std::vector<CString> words = SplitSearchWords(Utf8ToCp1252("  LFO  \xC3\x84rger "));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], "lfo");
    EXPECT_EQ(words[1], Utf8ToCp1252("\xC3\xA4rger"));
    EXPECT_TRUE(SplitSearchWords("   ").empty());
}

TEST_F(ToolboxTest, TheSearchRanksAWholeNameFirstThenAStartThenALaterWord)
{
    Module("step lfo");
    Module("Osc");
    Module("lfo mixer");
    Module("LFO");
    // Setting the text also refills the list, so no refresh is needed before the entries are read.
    toolbox.SetSearchText("lfo");
    const auto& listed = toolbox.GetListPanel().GetItems();
    ASSERT_EQ(listed.size(), 3u) << "Osc holds no lfo, not even in its help text";
    const struct {
        const char* name;
        // A single search word counts 8 times its match score: 100,083 x 8 = 800,664 for the whole
        // name, 83 x 8 = 664 at the start and 33 x 8 = 264 after "step ". The modules are added in
        // another order, so the ranking can't come from the library's order.
        int score;
    } expected[] = {{"LFO", 800664}, {"lfo mixer", 664}, {"step lfo", 264}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(listed[i]->GetName(), expected[i].name);
        EXPECT_EQ(listed[i]->GetScore(), expected[i].score) << expected[i].name;
    }
    EXPECT_EQ(toolbox.GetListPanel().GetCurrentItem(), listed[0]) << "the first entry is selected";
}

TEST_F(ToolboxTest, LaterWordsWeighLessAndTheHelpTextOnlyServesWhenTheFirstWordIsNotInTheName)
{
    Module("he");         // the first word but not the second: not listed
    Module("Osc");        // neither in the name, both in the help text "help": 1 each
    Module("helper lpf"); // "he" at 0: 82 x 12; "lp" at 2: 41 x 8
    // With two words the first weighs 12 and the last 8. In "helper lpf" the "lp" inside "helper"
    // is the one that counts, 1 + 10 x 4 = 41, not the one at 7, which would give 32. The module
    // "he" has "lp" in its help text, but that text isn't consulted once the first word is in the
    // name, so the entry drops out.
    toolbox.SetSearchText("he lp");
    const auto& listed = toolbox.GetListPanel().GetItems();
    ASSERT_EQ(ListedNames(toolbox), (std::vector<CString>{"helper lpf", "Osc"}));
    EXPECT_EQ(listed[0]->GetScore(), 82 * 12 + 41 * 8);
    EXPECT_EQ(listed[1]->GetScore(), 2);
}

TEST_F(ToolboxTest, WithoutASearchTheListIsAlphabeticalAndEqualScoresGoByName)
{
    Module("beta");
    Module("alpha");
    Module("Gamma");
    Module("Alpha");
    // The names were added as beta, alpha, Gamma, Alpha. "alpha" and "Alpha" are equal without
    // regard to case, so the one added first has to stay first, which takes a stable sort.
    toolbox.RefreshList(true);
    EXPECT_EQ(ListedNames(toolbox), (std::vector<CString>{"alpha", "Alpha", "beta", "Gamma"}))
        << "without regard to case; equal names keep their order";
    for (const CGOToolboxItem* item : toolbox.GetListPanel().GetItems())
        EXPECT_EQ(item->GetScore(), 0);

    // Added in reverse order on purpose: both names start with the word and score 83 x 8 = 664, so
    // only the comparison of names can put "osc a" first.
    Module("osc b");
    Module("osc a");
    toolbox.SetSearchText("osc");
    EXPECT_EQ(ListedNames(toolbox), (std::vector<CString>{"osc a", "osc b"})) << "both score 664";
}

TEST_F(ToolboxTest, TheFiltersTestKindsConnectorTypesTagsAndFavourites)
{
    CGOToolboxItem* osc = Module("Osc", {2, 6}, {"Audio", "Synth"});
    Module("Gate", {8}, {"Midi"});
    toolbox.AddPrototype(std::make_unique<CInst>(static_cast<short>(CInstCustom::kTypeId), nullptr, nullptr, 0, 0));
    CToolboxFilter& filter = toolbox.GetFilter();
    // The filter's fields are changed directly, which doesn't touch the list; each count has to
    // refresh it first. Every group of checks below resets its field before the next one, so that
    // the conditions are tested one at a time.
    const auto listedCount = [&] {
        toolbox.RefreshList(true);
        return toolbox.GetListPanel().GetItems().size();
    };
    EXPECT_EQ(listedCount(), 3u);

    filter.m_kindMask = CToolboxFilter::kPrimitives;
    EXPECT_EQ(listedCount(), 1u);
    filter.m_kindMask = CToolboxFilter::kModulesWithoutPanel;
    EXPECT_EQ(listedCount(), 0u) << "the headers say the modules have a front panel";
    filter.m_kindMask = CToolboxFilter::kModulesWithPanel;
    EXPECT_EQ(listedCount(), 2u);
    // The kinds are bits that add up: the two modules and the one prototype make three.
    filter.m_kindMask = CToolboxFilter::kModulesWithPanel | CToolboxFilter::kPrimitives;
    EXPECT_EQ(listedCount(), 3u);
    filter.m_kindMask = 0;

    filter.m_connectorTypes = {2, 6};
    EXPECT_EQ(listedCount(), 1u) << "every listed type";
    // Osc has a connector of type 2 and Gate one of type 8, but no entry has both.
    filter.m_connectorTypes = {2, 8};
    EXPECT_EQ(listedCount(), 0u);
    filter.m_connectorTypes.clear();

    // Osc carries "Synth" and Gate carries "Midi", so one common tag is enough to be listed. The
    // prototype has neither and stays out.
    filter.m_tags = {"Midi", "Synth"};
    EXPECT_EQ(listedCount(), 2u) << "any listed tag";
    filter.m_tags = {"synth"};
    EXPECT_EQ(listedCount(), 0u) << "tags compare exactly";
    filter.m_tags.clear();

    filter.m_listMode = CToolboxFilter::Favourites;
    EXPECT_EQ(listedCount(), 0u);
    // The state of the entry's own button is what makes it a favourite; both the list and the
    // collecting function go by it.
    osc->GetFavouriteButton().SetPressed(true);
    EXPECT_EQ(listedCount(), 1u);
    std::vector<CGOToolboxItem*> favourites;
    toolbox.CollectFavourites(favourites);
    EXPECT_EQ(favourites, std::vector<CGOToolboxItem*>{osc});
}

TEST_F(ToolboxTest, TheRecentListKeepsEachEntryOnceMostRecentFirstUpToItsLimit)
{
    std::vector<CGOToolboxItem*> items;
    // More entries than the largest list the toolbox keeps, so that the upper bound shows.
    for (int i = 0; i < 120; ++i)
        items.push_back(Module("m" + std::to_string(i)));
    const struct {
        int preference;
        std::size_t kept;
    } limits[] = {{500, 100}, {5, 5}, {-3, 0}};
    // The preference is read at each addition and limited to 0 to 100: 500 keeps 100 entries and
    // -3 keeps none. Entries given together keep their order, so the cut takes the last ones. The
    // final row leaves the list empty for the checks that follow.
    for (const auto& row : limits) {
        CPreferences::Get().m_recentToolboxItemsSize = row.preference;
        toolbox.AddToRecent(items);
        ASSERT_EQ(toolbox.GetRecent().size(), row.kept) << row.preference;
        if (row.kept > 0) {
            EXPECT_EQ(toolbox.GetRecent().front(), items.front());
            EXPECT_EQ(toolbox.GetRecent().back(), items[row.kept - 1]);
        }
    }

    CPreferences::Get().m_recentToolboxItemsSize = 20;
    toolbox.AddToRecent({items[0], items[1], items[2]});
    toolbox.AddToRecent({items[2], items[2]});
    EXPECT_EQ(toolbox.GetRecent(), (std::vector<CGOToolboxItem*>{items[2], items[0], items[1]}))
        << "moved to the front, not repeated";

    // The recent list is what list mode 2 searches.
    toolbox.GetFilter().m_listMode = CToolboxFilter::Recent;
    // The library holds 31 names with "m1" in them (m1, m10 to m19, m100 to m119), but of the
    // recent m2, m0 and m1 only one matches.
    toolbox.SetSearchText("m1");
    EXPECT_EQ(ListedNames(toolbox), (std::vector<CString>{"m1"}));
}

TEST_F(ToolboxTest, RecentDatHoldsTheLibraryIndexKindAndPathOrTypeOfEachRecentEntry)
{
    // Takes library index 0, so that Osc is written with index 1 and the prototype with index 2,
    // and a wrong index can't pass as a zero.
    Module("first");
    CGOToolboxItem* module = Module("Osc");
    CGOToolboxItem* type =
        toolbox.AddPrototype(std::make_unique<CInst>(static_cast<short>(-2), nullptr, nullptr, 0, 0));
    // An entry from the selection, without a library counterpart, is left out.
    auto stray = std::make_unique<CGOToolboxItem>(&toolbox, std::make_unique<CModule>("stray", nullptr));
    // Adding to the recent list also writes the file, which is why it can be compared below
    // without a separate save.
    toolbox.AddToRecent({stray.get(), type, module});
    const std::string path = Cp1252ToUtf8(module->GetModuleEntry()->GetPath());
    // Each entry is its library index, its kind and then what identifies it: kind 1 is followed by
    // the type id, kind 0 by the module's path. The entries follow the order of the recent list,
    // and a -1 where the next index would stand closes the file.
    const std::string expected = Bytes()
                                     .I16(160)
                                     .I32(2) // the type's entry: a negative id is written sign-extended
                                     .I32(1)
                                     .I32(-2)
                                     .I32(1) // the module's
                                     .I32(0)
                                     .Text(path)
                                     .I32(-1)
                                     .data;
    EXPECT_EQ(ReadWholeFile(Cp1252ToUtf8(CToolbox::GetRecentFilePath())), expected);
}

TEST_F(ToolboxTest, InsertingMakesAsManyAsTheModuleTakesAsOneStepAndListsTheEntryOnceAsRecent)
{
    // The loop comes before the synth, which takes its clock, and the synth before the window
    // attached to it. Locals are destroyed in reverse order, so each one outlives what uses it.
    CGuiLoopScope loop;
    ScopedRunMode runMode{0};
    CSynth synth{nullptr, loop.clock};
    synth.FocusModule(synth.GetRootModule());
    CSchematicWnd window;
    window.AttachSynth(&synth);
    ASSERT_TRUE(window.CreateWindowUnder(nullptr, 800, 400));

    CGOToolboxItem* module =
        toolbox.AddPrototype(std::make_unique<CInst>(static_cast<short>(CInstCustom::kTypeId), nullptr, nullptr, 0, 0));
    CGOToolboxItem* port =
        toolbox.AddPrototype(std::make_unique<CInst>(static_cast<short>(CInstAllIn::kTypeId), nullptr, nullptr, 0, 0));
    EXPECT_FALSE(toolbox.CanInsert(*module)) << "no window";
    // Without an attached window the call does nothing at all, not even to the recent list.
    toolbox.InsertItem(module, 1);
    EXPECT_TRUE(toolbox.GetRecent().empty());

    // Links both ways: the window then knows the toolbox as well.
    toolbox.AttachSchematicWnd(&window);
    EXPECT_EQ(window.GetToolbox(), &toolbox);
    EXPECT_TRUE(toolbox.CanInsert(*module));
    EXPECT_FALSE(toolbox.CanInsert(*port)) << "no ports in the root";
    const int before = synth.GetRootModule()->GetContents().GetComponentCount();
    toolbox.InsertItem(module, 3);
    EXPECT_EQ(synth.GetRootModule()->GetContents().GetComponentCount(), before + 3);
    EXPECT_EQ(window.GetModel().GetSelection().size(), 3u);
    EXPECT_EQ(toolbox.GetRecent(), std::vector<CGOToolboxItem*>{module});
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(synth.GetRootModule()->GetContents().GetComponentCount(), before) << "one step undoes all three";

    toolbox.InsertItem(port, 1);
    EXPECT_EQ(synth.GetRootModule()->GetContents().GetComponentCount(), before);
    EXPECT_EQ(toolbox.GetRecent(), std::vector<CGOToolboxItem*>{module}) << "nothing made, nothing recent";
    // The status line says why, and the way: a module made around the parts.
    EXPECT_NE(std::string(window.GetHintText().GetString()).find("Make Module"), std::string::npos)
        << window.GetHintText().GetString();

    window.DestroyWindow();
    EXPECT_EQ(window.GetToolbox(), &toolbox);
    // Destroying the window doesn't undo the link. The toolbox belongs to the fixture and outlives
    // this local window, so it has to be detached here or it would keep a pointer to a window that
    // is gone.
    toolbox.AttachSchematicWnd(nullptr);
    EXPECT_EQ(window.GetToolbox(), nullptr);
    synth.SetClosing(true);
}

// Searches a user types, over every component type the editor offers:
// each finds the type it means by its name, its symbol's title or the
// words of its help text, among the first few entries listed (the maths
// glyphs, whose pictures are signs, by their operation in words).
TEST_F(ToolboxTest, EveryTypeIsFoundByItsTitleAndTheWordsOfItsHelpText)
{
    ScopedRunMode runMode{0};
    ASSERT_GT(toolbox.AddAllTypes(), 100);
    constexpr short kStreamAdd = 15, kStreamMultiply = 20, kStreamDivide = 294, kStreamSubtract = 295;
    constexpr short kFloatEdit = CInstAllEdit::kFloatEdit, kMultiplyValues = 1044;
    const struct {
        const char* search;
        short type;
        std::size_t within; // listed among the first this many
    } searches[] = {
        {"multiply", kStreamMultiply, 1},
        {"mult", kStreamMultiply, 3},
        {"Multiply", kStreamMultiply, 1},
        {"gain", kStreamMultiply, 5},
        {"volume", kStreamMultiply, 5},
        {"times", kStreamMultiply, 5},
        {"*", kStreamMultiply, 5},
        {"add", kStreamAdd, 3},
        {"plus", kStreamAdd, 5},
        {"divide", kStreamDivide, 3},
        {"subtract", kStreamSubtract, 3},
        {"minus", kStreamSubtract, 5},
        {"multiply values", kMultiplyValues, 3},
        {"float", kFloatEdit, 3},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.search);
        toolbox.SetSearchText(search.search);
        const std::vector<CGOToolboxItem*>& listed = toolbox.GetListPanel().GetItems();
        std::size_t place = listed.size();
        std::string first;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            // Only the first five names go into the message shown on failure, enough to see what
            // was ranked ahead.
            if (i < 5)
                first += std::string(" \"") + listed[i]->GetName().GetString() + "\"";
            if (listed[i]->GetTypeId() == search.type && place == listed.size())
                place = i;
        }
        EXPECT_LT(place, search.within) << "listed first:" << first;
    }
    // Every type the list offers has a name to show and to search by.
    toolbox.SetSearchText(CString());
    for (const CGOToolboxItem* item : toolbox.GetListPanel().GetItems())
        EXPECT_FALSE(item->GetName().IsEmpty()) << "type " << item->GetTypeId();
}

TEST_F(ToolboxTest, ModulesDroppedOnTheToolboxAreSavedAsNewModulesInTheUserFolder)
{
    CGuiLoopScope loop;
    ScopedRunMode runMode{0};
    CSynth synth{nullptr, loop.clock};
    CInstCustom* root = synth.GetRootModule();
    auto* dropped = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 4, 4)));
    // The label decides the file name: this module becomes "Filter.hom", while the one without a
    // label is saved as "New Module.hom".
    auto* named = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 20, 4)));
    named->SetLabel("Filter");
    CInst* part = root->GetContents().AddComponent(std::make_unique<CEditorTestPart>(root, 40, 4));
    toolbox.GetFilter().m_tags = {"Mine"};
    // The second mention of the same module finds "New Module.hom" already taken and gets "-1"
    // added to its name. The part isn't a module and is passed over without ending the run, so the
    // entries after it are still made.
    toolbox.AddModulesToLibrary({CModuleRef(dropped), CModuleRef(part), CModuleRef(named), CModuleRef(dropped)});

    const std::string user = Cp1252ToUtf8(GetUserModulesFolder()) + "/User/";
    const auto& library = toolbox.GetLibrary();
    ASSERT_EQ(library.size(), 3u) << "modules only; the same module dropped twice gives two entries";
    const char* files[] = {"New Module.hom", "Filter.hom", "New Module-1.hom"};
    for (std::size_t i = 0; i < 3; ++i) {
        CModule* entry = library[i]->GetModuleEntry();
        EXPECT_EQ(Cp1252ToUtf8(entry->GetPath()), user + files[i]);
        EXPECT_TRUE(std::filesystem::exists(user + files[i]));
        EXPECT_FALSE(entry->GetKeepLoaded()) << "saved: it can be read again";
        EXPECT_TRUE(library[i]->HasTag("Mine")) << "the tag filter's tags";
    }
    EXPECT_TRUE(std::filesystem::exists(Cp1252ToUtf8(GetProductAppDataFolder()) + "/Tags/Mine.tag"));
    // The entry added last ends up selected.
    EXPECT_EQ(toolbox.GetListPanel().GetCurrentItem(), library.back().get());
    synth.SetClosing(true);
}

TEST_F(ToolboxTest, ADroppedModuleThatCannotBeSavedStaysInTheLibraryWithItsModuleLoaded)
{
    CGuiLoopScope loop;
    ScopedRunMode runMode{0};
    CSynth synth{nullptr, loop.clock};
    CInstCustom* root = synth.GetRootModule();
    CInst* dropped = root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &synth, 4, 4));
    // A file where the User folder should be: nothing can be saved below it.
    const std::string modules = Cp1252ToUtf8(GetUserModulesFolder());
    std::filesystem::create_directories(modules);
    // With a plain file of that name in the way, the folder can't be created, so the save fails
    // whatever rights the test runs with.
    WriteWholeFile(modules + "/User", "not a folder");

    toolbox.AddModulesToLibrary({CModuleRef(dropped)});
    ASSERT_EQ(toolbox.GetLibrary().size(), 1u);
    CModule* entry = toolbox.GetLibrary().front()->GetModuleEntry();
    EXPECT_TRUE(entry->GetPath().IsEmpty());
    EXPECT_TRUE(entry->GetKeepLoaded());
    // The entry is marked to keep its module loaded, so this call must leave the module in place.
    entry->Unload();
    EXPECT_NE(entry->GetModule(), nullptr) << "without a file the module is all there is of it";
    synth.SetClosing(true);
}

TEST_F(ToolboxTest, SystemModulesAreFoundByTheirExactNameAndModulesByTheirPathInAnyCase)
{
    // The System folder lies with the program, not in the fixture's own folders. The process id
    // keeps test runs at the same time apart, and the guard below removes the folder on every way
    // out of the test, also when an ASSERT returns early.
    ScopedRunMode runMode{0};
    // A folder of the program's System modules, for this test alone.
    const std::string system = Cp1252ToUtf8(GetModulesFolder()) + "/System/toolbox-test-" + std::to_string(::getpid());
    std::filesystem::create_directories(system);
    struct Remove {
        std::string folder;
        ~Remove() { std::filesystem::remove_all(folder); }
    } remove{system};
    const std::vector<BYTE> header = HeaderBytes({.name = "Peak Meter"});
    WriteWholeFile(system + "/Peak Meter.hom", std::string(header.begin(), header.end()));
    // Added before the system module, so a search by name alone would come upon this one first.
    CGOToolboxItem* user = Module("Peak Meter");
    ASSERT_EQ(toolbox.AddModuleFolder(system.c_str()), 1);
    CGOToolboxItem* builtIn = toolbox.GetLibrary().back().get();

    EXPECT_EQ(toolbox.FindSystemModuleByName("Peak Meter"), builtIn) << "the user's module of that name is not one";
    EXPECT_EQ(toolbox.FindSystemModuleByName("peak meter"), nullptr);
    CString path = user->GetModuleEntry()->GetPath();
    // The upper-casing changes only the local copy of the path. The user's module was added first,
    // hence index 0; -1 stands for a path or a type that no entry has.
    EXPECT_EQ(toolbox.IndexOfModulePath(path.MakeUpper()), 0);
    EXPECT_EQ(toolbox.IndexOfModulePath("/nowhere.hom"), -1);
    EXPECT_EQ(toolbox.IndexOfType(5), -1);
}

} // namespace qmtest
