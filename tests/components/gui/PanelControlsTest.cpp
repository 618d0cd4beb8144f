// The panel's text and list controls: drop-list item texts parsed into
// entries with ids, submenus and separators; the drop list's menu with its
// command ids, check mark and column breaks, opened and answered through
// the keyboard; the pop-up list's placement over its anchor, its scrolling
// and its choice on release; the edit box opening the edit control over
// its area with the style its inputs ask for and reporting typing and the
// end of the edit. Headless windows on a manual clock.

#include "GuiFixture.h"

#include "../../support/GuiLoopScope.h"
#include "../../support/StubSchematicView.h"
#include "../../support/TypedKeys.h"
#include "components/gui/DropListItems.h"
#include "components/gui/InstGuiDropList.h"
#include "components/gui/InstGuiEditBox.h"
#include "components/gui/InstGuiListBox.h"
#include "components/gui/KvGuiEdit.h"
#include "components/gui/KvGuiPopupList.h"
#include "engine/SchematicView.h"
#include "platform/Menu.h"
#include "platform/WindowInput.h"

#include <string>

namespace qmtest {
namespace {

// ---- Drop-list items ------------------------------------------------------------------------

struct ExpectedEntry {
    const char* text;
    int depth;
    // Entries that open a submenu have -1. The others count up from 0 in reading order across all
    // depths, and separators and empty pieces use up a number as well.
    int id;
    // Set on the entry just before a "<<", which is the one that opens the deeper level.
    bool submenu;
};

struct ParseCase {
    const char* text;
    std::vector<ExpectedEntry> entries;
};

// The odd inputs fix the parser's rules. A ">>" at depth 0 is ignored. A "<<" with no entry before
// it still deepens what follows, but there is no header. Two commas in a row or one at the end
// give an empty entry, while a comma followed by a line break separates just once.
const ParseCase kParseCases[] = {
    {"a , b,  c", {{"a", 0, 0, false}, {"b", 0, 1, false}, {"c", 0, 2, false}}},
    {"one,<<,two,three,>>,four",
     {{"one", 0, -1, true}, {"two", 1, 0, false}, {"three", 1, 1, false}, {"four", 0, 2, false}}},
    {"a,-----,b", {{"a", 0, 0, false}, {"-----", 0, 1, false}, {"b", 0, 2, false}}},
    {"a,,b,", {{"a", 0, 0, false}, {"", 0, 1, false}, {"b", 0, 2, false}, {"", 0, 3, false}}},
    {">>,a,<<,b", {{"a", 0, -1, true}, {"b", 1, 0, false}}},
    {"<<,a,b", {{"a", 1, 0, false}, {"b", 1, 1, false}}},
    {"a\r\nb,\r\nc", {{"a", 0, 0, false}, {"b", 0, 1, false}, {"c", 0, 2, false}}},
    {"", {}},
};

TEST(DropListItems, PiecesBecomeEntriesWithDepthsIdsAndSubmenus)
{
    for (const ParseCase& c : kParseCases) {
        const CDropListItems items{CString(c.text)};
        // The count is asserted first because the loop below indexes the parsed entries by the
        // expected ones and would run past the end of a shorter list.
        ASSERT_EQ(items.GetCount(), static_cast<int>(c.entries.size())) << c.text;
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const CDropListItems::Entry& e = items.GetEntries()[i];
            EXPECT_EQ(std::string(e.text.GetString()), c.entries[i].text) << c.text << " #" << i;
            EXPECT_EQ(e.depth, c.entries[i].depth) << c.text << " #" << i;
            EXPECT_EQ(e.id, c.entries[i].id) << c.text << " #" << i;
            EXPECT_EQ(e.hasSubmenu, c.entries[i].submenu) << c.text << " #" << i;
        }
    }
}

TEST(DropListItems, FindingASeparatorDependsOnSkipping)
{
    const CDropListItems items{CString("a,-----,b")};
    // With skipping on, a separator's id finds nothing, but the ids do not close up: b is still
    // found under 2. An id past the last entry gives null.
    EXPECT_EQ(items.FindItem(1, true), nullptr);
    ASSERT_NE(items.FindItem(1, false), nullptr);
    EXPECT_EQ(items.FindItem(1, false)->text, CString("-----"));
    EXPECT_EQ(items.FindItem(2, true)->text, CString("b"));
    EXPECT_EQ(items.FindItem(3, false), nullptr);
}

// ---- The drop list's menu --------------------------------------------------------------------

TEST(DropListMenu, SubmenuHeadersTakeNoCommandAndTheRestCountFrom64000)
{
    const CDropListItems items{CString("File,<<,Open,Save,>>,Quit")};
    // The second argument is the column length, 0 for no columns, and the third is the index of
    // the item to check.
    const auto menu = CInstGuiDropList::BuildMenu(items, 0, 2);
    ASSERT_EQ(menu->GetItemCount(), 2);
    const CMenu::Item& file = menu->GetItems()[0];
    EXPECT_EQ(file.text, CString("File"));
    EXPECT_TRUE(file.flags & MF_POPUP);
    ASSERT_NE(file.submenu, nullptr);
    ASSERT_EQ(file.submenu->GetItemCount(), 2);
    // A command id is 64000 plus the entry's index. The count runs on through the submenu, so Open
    // and Save take 0 and 1 and Quit, back on the top level, takes 2.
    EXPECT_EQ(file.submenu->GetItems()[0].id, 64000u);
    EXPECT_EQ(file.submenu->GetItems()[0].text, CString("Open"));
    EXPECT_EQ(file.submenu->GetItems()[1].id, 64001u);
    EXPECT_EQ(menu->GetItems()[1].id, 64002u);
    EXPECT_EQ(menu->GetItems()[1].text, CString("Quit"));
    // Index 2 (Quit) carries the check mark.
    EXPECT_TRUE(menu->GetItems()[1].flags & MF_CHECKED);
    EXPECT_FALSE(file.submenu->GetItems()[0].flags & MF_CHECKED);
}

TEST(DropListMenu, ColumnsOfThreeBreakBeforePositionsThreeAndSix)
{
    const CDropListItems items{CString("a,b,c,d,e,f,g")};
    // Seven items in columns of three make columns of 3, 3 and 1, and the break flag sits on the
    // item that starts a new column. The -1 checks no item.
    const auto menu = CInstGuiDropList::BuildMenu(items, 3, -1);
    ASSERT_EQ(menu->GetItemCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ((menu->GetItems()[i].flags & MF_MENUBARBREAK) != 0, i == 3 || i == 6) << i;
    const auto scroll = CInstGuiDropList::BuildMenu(items, 0, -1);
    for (const CMenu::Item& item : scroll->GetItems())
        EXPECT_FALSE(item.flags & MF_MENUBARBREAK);
}

TEST(DropListMenu, SeparatorsTakeACommandIdOfTheirOwn)
{
    const auto menu = CInstGuiDropList::BuildMenu(CDropListItems(CString("a,-----,b")), 0, -1);
    ASSERT_EQ(menu->GetItemCount(), 3);
    EXPECT_TRUE(menu->GetItems()[1].flags & MF_SEPARATOR);
    // The separator uses up 64001, so subtracting 64000 from a chosen command still gives the
    // entry's index.
    EXPECT_EQ(menu->GetItems()[2].id, 64002u);
}

TEST(DropListMenu, GreyedIndicesGreyTheirItemsButNoSeparatorOrSubmenuHeader)
{
    // a 0, b opens the submenu (-1), c 1, separator 2, d 3.
    const CDropListItems items{CString("a,b,<<,c,-----,>>,d")};
    // The list mixes indices that must have no effect with two that must. The -1 equals the
    // header's id but must not grey it, 2 is the separator and 9 is no entry at all. That leaves c
    // and d to be greyed.
    const auto menu = CInstGuiDropList::BuildMenu(items, 0, -1, {-1, 1, 2, 3, 9});
    ASSERT_EQ(menu->GetItemCount(), 3);
    EXPECT_FALSE(menu->GetItems()[0].flags & MF_GRAYED);
    EXPECT_FALSE(menu->GetItems()[1].flags & MF_GRAYED) << "the submenu header";
    const CMenu& sub = *menu->GetItems()[1].submenu;
    EXPECT_TRUE(sub.GetItems()[0].flags & MF_GRAYED);
    EXPECT_EQ(sub.GetItems()[1].flags & MF_GRAYED, 0u) << "a separator";
    EXPECT_TRUE(menu->GetItems()[2].flags & MF_GRAYED);
}

TEST(DropListMenu, StyleTextsChooseTheColumnLength)
{
    // A number at the start of the style text is the column length, whatever follows it. Scroll
    // gives 0 even for a huge list, whereas AutoCol takes the number of rows into account.
    EXPECT_EQ(CInstGuiDropList::ColumnLengthOf("3", 10), 3);
    EXPECT_EQ(CInstGuiDropList::ColumnLengthOf("Scroll", 100000), 0);
    EXPECT_EQ(CInstGuiDropList::ColumnLengthOf("AutoCol", 2), 0) << "two rows fit any screen";
    EXPECT_EQ(CInstGuiDropList::ColumnLengthOf("0", 2), 0);
    EXPECT_EQ(CInstGuiDropList::ColumnLengthOf("4 rows", 2), 4);
}

// ---- On a panel -------------------------------------------------------------------------------

// The engine's window: a headless window that the panel's controls open in.
class PanelWindow : public CWnd, public CStubSchematicView {
public:
    bool CreateWindowUnder(HWND parent, int width, int height) override
    {
        return CreateEx(0, nullptr, "panel", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent, 0);
    }
    // The base has to be named here, since an unqualified call would call this method again
    // without end.
    BOOL DestroyWindow() override { return CWnd::DestroyWindow(); }
    HWND GetSafeHwnd() const override { return m_hWnd; }
    void RefreshPanelHost(bool) override { ++refreshes; }
    void RebuildBackBuffers() override { ++rebuilds; }

    int refreshes = 0;
    int rebuilds = 0;
};

// Records the inputs its triggers arrive on, with the values pulled then.
class CTriggerLog : public CInst {
public:
    using CInst::CInst;
    // The text is pulled from input 0 whichever input the trigger came on, so a trigger for an
    // index or an open state also records the text that stood at that moment.
    void L2R_TriggerId(int id, short index) override
    {
        order.push_back(index);
        texts.push_back(GetInput(0)->GetString(id).GetString());
    }
    // Grows in step with texts: the entries at one position come from the same trigger.
    std::vector<int> order;
    std::vector<std::string> texts;
};

void EnsureSinkSymbol()
{
    // The static initialiser runs once per process, so the symbol gets its pins a single time
    // however many fixtures are built.
    static const bool built = [] {
        CPrimitiveSymbol& s = CreatePrimitiveSymbol(kTriggerSinkType);
        // The order here sets the input numbers: 0 takes a text, 1 and 2 integers, 3 a plain
        // trigger and 4 a boolean. The fixtures below link outputs to the input of the matching
        // type, and the expected orders are lists of these numbers.
        const int types[] = {ctString, ctInt, ctInt, ctTrigger, ctBoolean};
        int row = 1;
        for (int type : types)
            s.AddInputPin(row++, type, CString());
        RegisterComponentCreator(kTriggerSinkType, CreateComponentOf<CTriggerLog>);
        return true;
    }();
    (void)built;
}

class PanelControlsTest : public GuiTest {
protected:
    PanelControlsTest()
    {
        // The symbol and its creator must be registered before the sink is added at the end of
        // this constructor.
        EnsureSinkSymbol();
        window.CreateWindowUnder(nullptr, 400, 300);
        synth.SetSchematicView(&window);
        synth.SetViewedModule(root.get());
        // The pixel positions expected in the tests are grid positions times this zoom.
        root->SetZoom(8.0f);
        sink = static_cast<CTriggerLog*>(Add(kTriggerSinkType));
    }
    ~PanelControlsTest() override
    {
        // A menu still open after a failed test is ended and its messages are handled while the
        // window and the components exist. The engine then lets go of the window before it is
        // destroyed, and the last pump handles what the destruction left behind.
        qm::EndMenu();
        gui.Pump();
        synth.SetSchematicView(nullptr);
        synth.SetViewedModule(nullptr);
        window.DestroyWindow();
        gui.Pump();
    }

    // Declared before the window so that it is destroyed after it.
    CGuiLoopScope gui;
    PanelWindow window;
    CTriggerLog* sink = nullptr;
};

// ---- Drop list on a panel ---------------------------------------------------------------------

class DropListTest : public PanelControlsTest {
protected:
    DropListTest()
    {
        list = static_cast<CInstGuiDropList*>(Add(CInstGuiDropList::kTypeId));
        Link(port, 0, list, 0);
        // Inputs 1 and 2 are the x and y of the point on the panel where the menu opens.
        FeedFloat(list, 1, 2.0f);
        FeedFloat(list, 2, 3.0f);
        items = Feed(list, 3, voString);
        // Indices are Open 0, Save 1 and Quit 2. File opens the submenu and has none, so it can
        // never be the selected item.
        items->text = "File,<<,Open,Save,>>,Quit";
        // Outputs 0, 1 and 3 go to the sink inputs of the same number: the text, the index and the
        // cancel trigger. In the tests below {0, 1} therefore means a choice and {3} a menu closed
        // without one.
        Link(list, 0, sink, 0);
        Link(list, 1, sink, 1);
        Link(list, 3, sink, 3);
        list->Initialise();
    }
    // A trigger on input 4 opens the menu. It returns with the menu open, so the test can send
    // keys next.
    void Show() { list->L2R_TriggerId(synth.NewRunTimeId(), 4); }

    CInstGuiDropList* list = nullptr;
    CValues* items = nullptr;
};

TEST_F(DropListTest, TheKeyboardChoosesAnItemInASubmenu)
{
    Show();
    HWND top = qm::GetMenuWindow(0);
    ASSERT_NE(top, nullptr);
    // The menu's corner lies on the control area's corner: the module at
    // (20, 20), its panel at (1, 1) on the body, the point (2, 3): grid
    // (23, 24) at zoom 8.
    RECT r{};
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 23 * 8);
    EXPECT_EQ(r.top, 24 * 8);
    EXPECT_EQ(GetFocus(), top);
    // Down to File, Right into its submenu (Open), Down to Save, Return.
    PressKey(VK_DOWN);
    PressKey(VK_RIGHT);
    ASSERT_NE(qm::GetMenuWindow(1), nullptr);
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    // Return does not finish the choice by itself. The list counts as open until the loop has been
    // pumped, so the result may be read only after that.
    EXPECT_TRUE(list->IsMenuOpen());
    gui.Pump();
    EXPECT_FALSE(list->IsMenuOpen());
    EXPECT_EQ(qm::GetMenuWindow(0), nullptr);
    EXPECT_EQ(list->GetSelected(), 1);
    EXPECT_EQ(sink->order, (std::vector<int>{0, 1}));
    EXPECT_EQ(sink->texts.back(), "Save");
    EXPECT_EQ(window.rebuilds, 1);
}

TEST_F(DropListTest, EscapeClosesOneLevelAtATimeAndThenFiresCancelOnly)
{
    list->L2R_TriggerId(synth.NewRunTimeId(), 4);
    PressKey(VK_DOWN);
    PressKey(VK_RIGHT);
    // The first Escape closes the submenu and leaves the top menu open, the second ends the menu.
    // The selection stays at 0 and neither text nor index fires.
    PressKey(VK_ESCAPE);
    EXPECT_EQ(qm::GetMenuWindow(1), nullptr);
    ASSERT_NE(qm::GetMenuWindow(0), nullptr);
    PressKey(VK_ESCAPE);
    gui.Pump();
    EXPECT_EQ(sink->order, (std::vector<int>{3}));
    EXPECT_EQ(list->GetSelected(), 0);
}

TEST_F(DropListTest, APointerReleaseOnAnItemChoosesIt)
{
    items->text = "a,-----,b";
    Show();
    HWND top = qm::GetMenuWindow(0);
    ASSERT_NE(top, nullptr);
    // Two full rows and half of the next put the pointer in the middle of the third row, whatever
    // the row height is.
    const int row = qm::MenuItemHeight();
    // The third row, b, under the pointer; a release there chooses it.
    qm::DeliverMouseMove(top, POINT{10, 2 + 2 * row + row / 2});
    qm::DeliverMouseButton(top, POINT{10, 2 + 2 * row + row / 2}, MouseButton::Left, true);
    qm::DeliverMouseButton(top, POINT{10, 2 + 2 * row + row / 2}, MouseButton::Left, false);
    gui.Pump();
    // The separator counts as index 1, so b is 2, and output 2 reports three entries, the
    // separator included.
    EXPECT_EQ(list->GetSelected(), 2);
    EXPECT_EQ(list->R2L_GetString(0, 0), CString("b"));
    EXPECT_EQ(list->R2L_GetInt(0, 2), 3);
}

TEST_F(DropListTest, APressOutsideTheMenuClosesItWithoutAChoice)
{
    Show();
    ASSERT_NE(qm::GetMenuWindow(0), nullptr);
    // The press goes to the panel's window rather than to the menu's, and still the open menu has
    // to notice it and close.
    qm::DeliverMouseButton(window.GetSafeHwnd(), POINT{5, 5}, MouseButton::Left, true);
    gui.Pump();
    EXPECT_EQ(qm::GetMenuWindow(0), nullptr);
    EXPECT_EQ(sink->order, (std::vector<int>{3}));
}

TEST_F(DropListTest, AHundredThousandItemsOpenInColumnsThatFitTheScreen)
{
    std::string text;
    // Each item's text is its own index, so the last one is 99999.
    for (int i = 0; i < 100000; ++i)
        text += (i ? "," : "") + std::to_string(i);
    items->text = text.c_str();
    Show();
    HWND top = qm::GetMenuWindow(0);
    ASSERT_NE(top, nullptr);
    RECT r{}, screen{};
    GetWindowRect(top, &r);
    GetWindowRect(GetDesktopWindow(), &screen);
    EXPECT_LE(r.right - r.left, screen.right - screen.left);
    EXPECT_LE(r.bottom - r.top, screen.bottom - screen.top);
    // End reaches the last item, the column it lies in comes into view.
    PressKey(VK_END);
    PressKey(VK_RETURN);
    gui.Pump();
    EXPECT_EQ(list->GetSelected(), 99999);
}

TEST_F(DropListTest, AThousandNestedSubmenusOpenOneLevelAtATime)
{
    std::string text;
    // Builds level0,<<,level1,<<, and so on, with each entry as the header of the next level and a
    // plain item at the bottom.
    for (int i = 0; i < 1000; ++i)
        text += "level" + std::to_string(i) + ",<<,";
    text += "deepest";
    items->text = text.c_str();
    Show();
    ASSERT_NE(qm::GetMenuWindow(0), nullptr);
    // Down marks level0 and the first Right opens window 1. The four Rights that follow open
    // windows 2 to 5, so five submenus stand open over the top menu.
    for (int level = 0; level < 5; ++level) {
        PressKey(level == 0 ? VK_DOWN : VK_RIGHT);
        if (level == 0)
            PressKey(VK_RIGHT);
    }
    EXPECT_NE(qm::GetMenuWindow(5), nullptr);
    // Submenu windows are made as they are reached, not for all thousand levels up front.
    EXPECT_EQ(qm::GetMenuWindow(7), nullptr);
    PressKey(VK_ESCAPE);
    EXPECT_EQ(qm::GetMenuWindow(5), nullptr);
}

TEST_F(DropListTest, InitialiseTakesTheIndexOfInput5WhenItIsAnItem)
{
    CValues* index = Feed(list, 5, voInt);
    index->integer = 2;
    list->Initialise();
    EXPECT_EQ(list->GetSelected(), 2);
    // The items have indices 0 to 2. On initialising, an index outside them falls back to 0,
    // unlike the trigger below, which leaves the selection alone.
    index->integer = 7;
    list->Initialise();
    EXPECT_EQ(list->GetSelected(), 0);
    // A trigger with an index that is no item keeps the selection.
    index->integer = 1;
    list->L2R_TriggerId(synth.NewRunTimeId(), 5);
    EXPECT_EQ(list->GetSelected(), 1);
    index->integer = 9;
    list->L2R_TriggerId(synth.NewRunTimeId(), 5);
    EXPECT_EQ(list->GetSelected(), 1);
}

// ---- The pop-up list ----------------------------------------------------------------------------

std::vector<CString> Numbered(int count)
{
    // The texts are the numbers from 0 up, so an item's text tells its index and SelectText can
    // pick by number.
    std::vector<CString> items;
    for (int i = 0; i < count; ++i)
        items.push_back(CString(std::to_string(i).c_str()));
    return items;
}

struct PlacementCase {
    int items;
    int selected;
    // Index of the item in the top row once the list is open. Adding the row below gives the
    // selected index: 11 + 4 = 15.
    int first;
    int row; // the row the selected item shows in
    bool scrolls;
};

class PopupListTest : public ::testing::Test {
protected:
    CGuiLoopScope gui;
    int chosen = 0;
    // The callback runs when an item is chosen, and counting its calls tells a choice from a mere
    // close.
    CKvGuiPopupList list{[this] { ++chosen; }};
    const RECT anchor{300, 400, 380, 416};
};

TEST_F(PopupListTest, TheSelectedRowLiesOnTheAnchor)
{
    // At most eight rows show, and the selected one goes to row 4 where the list allows it. For 15
    // of 20 the first is 15 - 4 = 11. For 18 it would be 14, but the last eight items start at 12,
    // so the row becomes 6. For 2 the first cannot go below 0, so the row is 2.
    const PlacementCase cases[] = {
        {20, 15, 11, 4, true}, {20, 18, 12, 6, true}, {3, 0, 0, 0, false}, {20, 2, 0, 2, true}};
    for (const PlacementCase& c : cases) {
        list.SetItems(Numbered(c.items));
        list.SelectText(CString(std::to_string(c.selected).c_str()));
        ASSERT_TRUE(list.Open(nullptr, anchor, CString("Arial"), 0));
        EXPECT_EQ(list.GetFirst(), c.first) << c.items << "/" << c.selected;
        EXPECT_EQ(list.GetRows(), std::min(c.items, 8));
        RECT r{};
        list.GetWindowRect(&r);
        ASSERT_GT(list.GetRowHeight(), 0);
        // The window moves up by as many rows as lie above the selected one, which puts that row
        // over the anchor.
        EXPECT_EQ(r.top, anchor.top - c.row * list.GetRowHeight()) << c.items << "/" << c.selected;
        EXPECT_EQ(r.left, anchor.left);
        EXPECT_EQ(r.bottom - r.top, list.GetRows() * list.GetRowHeight() + 2);
        EXPECT_GE(r.right - r.left, anchor.right - anchor.left);
        // The same list object serves all cases, so it is closed before the next one opens it with
        // other items.
        list.Close();
    }
}

TEST_F(PopupListTest, HoldingThePointerAboveScrollsFasterTheFartherAway)
{
    list.SetItems(Numbered(20));
    list.SelectText(CString("15"));
    ASSERT_TRUE(list.Open(nullptr, anchor, CString("Arial"), 0));
    ASSERT_EQ(list.GetFirst(), 11);
    HWND w = list.GetSafeHwnd();
    qm::DeliverMouseMove(w, POINT{10, 5});
    // Coordinates are relative to the list's window, so a negative y lies above it. At -120 each
    // step of 100 ms moves two items, 11 to 9 to 7, and at -20 it moves one, 7 to 6. No row is
    // selected while the pointer is outside.
    qm::DeliverMouseMove(w, POINT{10, -120});
    EXPECT_EQ(list.GetScrollStep(), -2);
    EXPECT_EQ(list.GetSelected(), -1);
    gui.Step(100);
    EXPECT_EQ(list.GetFirst(), 9);
    gui.Step(100);
    EXPECT_EQ(list.GetFirst(), 7);
    qm::DeliverMouseMove(w, POINT{10, -20});
    EXPECT_EQ(list.GetScrollStep(), -1);
    gui.Step(100);
    EXPECT_EQ(list.GetFirst(), 6);
    // A release outside closes the list without a choice.
    qm::DeliverMouseButton(w, POINT{10, -20}, MouseButton::Left, false);
    EXPECT_EQ(list.GetSafeHwnd(), nullptr);
    EXPECT_EQ(chosen, 0);
}

TEST_F(PopupListTest, AReleaseInsideChoosesTheRowUnderThePointer)
{
    list.SetItems(Numbered(5));
    list.SelectText(CString("0"));
    ASSERT_TRUE(list.Open(nullptr, anchor, CString("Arial"), 0));
    HWND w = list.GetSafeHwnd();
    const int h = list.GetRowHeight();
    // All five items fit, so row and index agree, and the middle of the fourth row is item 3.
    qm::DeliverMouseMove(w, POINT{10, 3 * h + h / 2});
    qm::DeliverMouseButton(w, POINT{10, 3 * h + h / 2}, MouseButton::Left, false);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(list.GetSelectedText(), CString("3"));
}

// ---- List box and edit box on a panel ---------------------------------------------------------

TEST_F(PanelControlsTest, TheListBoxOpensOnAPressAndTakesTheItemReleasedOn)
{
    auto* box = static_cast<CInstGuiPopupList*>(Add(CInstGuiPopupList::kTypeId));
    Link(port, 0, box, 0);
    Feed(box, 1, voArea)->area = RectF(4, 4, 10, 2);
    CValues* itemText = Feed(box, 5, voString);
    itemText->text = "red, green, blue";
    // This box has its text on output 1 and its index on output 2, so the links shift by one to
    // reach the sink's text and index inputs.
    Link(box, 1, sink, 0);
    Link(box, 2, sink, 1);
    // With no earlier text to keep, the box takes the first item.
    box->Initialise();
    EXPECT_EQ(box->GetText(), CString("red"));
    CViewMouseEvent press = Event(CViewMouseEvent::leftPressed, 5, 5);
    Send(press);
    EXPECT_TRUE(press.m_handled);
    HWND w = box->GetList().GetSafeHwnd();
    ASSERT_NE(w, nullptr);
    const int h = box->GetList().GetRowHeight();
    // The current item red is in the top row, so two and a half rows down is blue, index 2.
    qm::DeliverMouseMove(w, POINT{5, 2 * h + h / 2});
    qm::DeliverMouseButton(w, POINT{5, 2 * h + h / 2}, MouseButton::Left, false);
    EXPECT_EQ(box->GetText(), CString("blue"));
    EXPECT_EQ(box->R2L_GetInt(0, 2), 2);
    EXPECT_EQ(sink->order, (std::vector<int>{0, 1}));
    // Items without the current text: the first one; none: empty, index 0.
    itemText->text = "x,y";
    // New item texts are read when input 5 is triggered. The old text blue is not among x and y,
    // so the first item replaces it.
    box->L2R_TriggerId(synth.NewRunTimeId(), 5);
    EXPECT_EQ(box->GetText(), CString("x"));
    itemText->text = "";
    box->L2R_TriggerId(synth.NewRunTimeId(), 5);
    EXPECT_EQ(box->GetText(), CString());
    EXPECT_EQ(box->R2L_GetInt(0, 2), 0);
}

struct EditStyleCase {
    bool multiLine, password;
    DWORD style;
};

class EditBoxTest : public PanelControlsTest {
protected:
    EditBoxTest()
    {
        edit = static_cast<CInstGuiEdit*>(Add(CInstGuiEdit::kTypeId));
        Link(port, 0, edit, 0);
        Feed(edit, 1, voArea)->area = RectF(4, 4, 12, 2);
        // Input 6 makes the text fire at the end of the edit instead of at each change, 8 asks for
        // several lines and 9 for a password.
        atEnd = Feed(edit, 6, voBoolean);
        multi = Feed(edit, 8, voBoolean);
        password = Feed(edit, 9, voBoolean);
        // The sink's input 0 hears the text and its input 4 the open state, which fires once when
        // the control opens and again when it closes.
        Link(edit, 1, sink, 0);
        Link(edit, 2, sink, 4);
    }
    // Clicks at (5, 5), inside the box's area, which starts at (4, 4). It checks that the box took
    // the press, not that a control opened.
    void Press()
    {
        CViewMouseEvent press = Event(CViewMouseEvent::leftPressed, 5, 5);
        Send(press);
        EXPECT_TRUE(press.m_handled);
    }

    CInstGuiEdit* edit = nullptr;
    CValues *atEnd = nullptr, *multi = nullptr, *password = nullptr;
};

TEST_F(EditBoxTest, APressOpensTheControlOverTheAreaWithTheStyleItsInputsAsk)
{
    // When both flags are set the password wins: the style equals that of a password alone.
    const EditStyleCase cases[] = {
        {false, false, 0x50000080}, {true, false, 0x50000044}, {false, true, 0x500000A0}, {true, true, 0x500000A0}};
    for (const EditStyleCase& c : cases) {
        multi->truth = c.multiLine;
        password->truth = c.password;
        Press();
        CKvGuiEdit* control = edit->GetControl();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetSafeHwnd()->style, c.style);
        // The area (4, 4, 12, 2) of the panel at (21, 21): pixels (200, 200,
        // 96, 16), the control inset by 1.5 and 0.5.
        RECT r{};
        // The left edge before the inset is (21 + 4) * 8 = 200, from the panel's place, the area's
        // x and the zoom.
        control->GetWindowRect(&r);
        EXPECT_EQ(r.left, 201);
        EXPECT_EQ(r.top, 201);
        EXPECT_EQ(r.right, 295);
        EXPECT_EQ(r.bottom, 215);
        EXPECT_EQ(GetFocus(), control->GetSafeHwnd());
        // Return ends a single-line edit; a multi-line one takes it as a
        // line and ends on Tab.
        PressKey(VK_RETURN);
        gui.Pump();
        // The password case counts as single-line even with several lines asked for, so Return
        // must end it too.
        const bool singleLine = !c.multiLine || c.password;
        EXPECT_EQ(edit->GetControl() == nullptr, singleLine) << c.style;
        // The edit has to be over before the next case, because each press is expected to open a
        // new control with the new style.
        if (edit->GetControl()) {
            PressKey(VK_TAB);
            gui.Pump();
        }
        EXPECT_EQ(edit->GetControl(), nullptr);
    }
}

TEST_F(EditBoxTest, TypingFiresTheTextAtEveryChange)
{
    Press();
    EXPECT_TRUE(edit->R2L_GetBoolean(0, 2));
    TypeText("hi");
    PressKey(VK_RETURN);
    gui.Pump();
    EXPECT_EQ(edit->GetText(), CString("hi"));
    // Open, two changes, the end.
    EXPECT_EQ(sink->order, (std::vector<int>{4, 0, 0, 4}));
    // The trigger at position 0 came from the opening, so position 1 holds the text after the
    // first key.
    EXPECT_EQ(sink->texts[1], "h");
    EXPECT_FALSE(edit->R2L_GetBoolean(0, 2));
}

TEST_F(EditBoxTest, WithFireAtEndTypingFiresNothingUntilTheEnd)
{
    atEnd->truth = true;
    Press();
    TypeText("abc");
    EXPECT_EQ(sink->order, (std::vector<int>{4}));
    PressKey(VK_RETURN);
    gui.Pump();
    // The text fires before the closing state, so whoever listens to the state already finds the
    // final text.
    EXPECT_EQ(sink->order, (std::vector<int>{4, 0, 4}));
    EXPECT_EQ(sink->texts[1], "abc");
}

TEST_F(EditBoxTest, EscapePutsTheStartingTextBack)
{
    CValues* set = Feed(edit, 5, voString);
    set->text = "start";
    // The box takes the text of input 5 on this trigger. It has to come before the press, so that
    // the edit starts from this text and Escape can return to it.
    edit->L2R_TriggerId(synth.NewRunTimeId(), 5);
    atEnd->truth = true;
    Press();
    TypeText("xyz");
    PressKey(VK_ESCAPE);
    gui.Pump();
    EXPECT_EQ(edit->GetText(), CString("start"));
    EXPECT_EQ(sink->texts[1], "start");
}

TEST_F(EditBoxTest, APressWhileAnotherComponentHoldsTheMousePassesOn)
{
    CViewProbe* below = Probe();
    // Output 0 passes mouse events on to the component below, and the probe there shows that the
    // refused press was forwarded.
    Link(edit, 0, below, 0);
    // The sink merely plays the other component that holds the mouse. The capture is given back at
    // the end so that it does not outlast the sink.
    synth.AddMouseCapture(sink);
    CViewMouseEvent press = Event(CViewMouseEvent::leftPressed, 5, 5);
    Send(press);
    EXPECT_FALSE(press.m_handled);
    EXPECT_EQ(edit->GetControl(), nullptr);
    ASSERT_EQ(below->events.size(), 1u);
    synth.RemoveMouseCapture(sink);
}

} // namespace
} // namespace qmtest
