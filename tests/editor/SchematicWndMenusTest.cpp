// The editor window's context menus: which menu a right press opens for
// the selection and on the background, and a chosen command reaching the
// frame that owns the menu, which hands it back to the window; the link
// menu's items for the link and the point it was opened at, and its
// commands on that link.

#include "EditorFixture.h"

#include "../support/TypedKeys.h"

#include "editor/FrameHost.h"
#include "engine/Preferences.h"
#include "editor/actions/ActionMakeModule.h"
#include "editor/actions/LinkActions.h"
#include "model/HitRecord.h"
#include "model/InstWirelessIn.h"
#include "model/Link.h"
#include "model/LinkRef.h"
#include "model/ViewMouseEvent.h"
#include "platform/Menu.h"
#include "platform/WindowInput.h"

#include <cmath>
#include <vector>

namespace qmtest {
namespace {

using namespace Gdiplus;

// The frame: it keeps the status texts and hands menu commands back.
class RecordingFrame : public IFrameHost {
public:
    // Holds only a reference, so the window has to outlive the frame. It does here, because the
    // frame is a member of the fixture and the window comes from the fixture's base.
    explicit RecordingFrame(CSchematicWnd& window) : m_window(window) {}
    void OnHelpText(const CString& h, const CString& t) override
    {
        hint = h;
        title = t;
    }
    void OnMenuCommand(UINT command) override
    {
        // Recorded before it is run, so a command shows in the list even if the window does
        // nothing with it.
        commands.push_back(command);
        m_window.RunMenuCommand(command);
    }
    // A frame of a program offers a menu of its own, at a screen point.
    bool OpenPanelMenu(POINT screen) override
    {
        // The point is kept whatever the answer, so a test can tell that the frame was asked even
        // when it offers no menu.
        menuPoints.push_back(screen);
        return offersMenu;
    }
    std::vector<UINT> commands;
    CString hint, title;
    bool offersMenu = false;
    std::vector<POINT> menuPoints;

private:
    CSchematicWnd& m_window;
};

// Takes the mouse everywhere on it; takes a right press when asked to.
class CRightPressPart : public CInst {
public:
    CRightPressPart(CInstCustom* parent, int x, int y, bool takes) : CInst(98, nullptr, parent, x, y), m_takes(takes) {}
    // The hit record is a member, so the pointer handed out stays valid as long as the part does.
    CHitRecord* HitTestItem(const PointF&) override { return &m_hit; }
    void OnItemClick(CViewMouseEvent& event) override
    {
        // Other kinds of event keep the handled flag they came with; only a right press has it
        // set, to true or false as the part was built.
        if (event.m_kind == CViewMouseEvent::rightPressed)
            event.m_handled = m_takes;
    }

private:
    CHitRecord m_hit;
    bool m_takes;
};

// Fixture for menus opened by real window messages. A test presses with RightPress, reads the menu
// through Items or the window's menu id, and closes it with qm::EndMenu followed by a pump of the
// loop before the next press.
class SchematicWndMenusTest : public EditorTest {
protected:
    // The frame member is already built when this body runs, so the window gets a pointer to a
    // complete object.
    SchematicWndMenusTest() { window.SetFrameHost(&frame); }
    ~SchematicWndMenusTest() override
    {
        // The order matters: the menu is closed and the loop drained while the frame can still
        // receive a command, and only then is the frame taken off the window. The frame is
        // destroyed right after this body, before the window in the base, which would otherwise
        // keep a dangling pointer.
        qm::EndMenu();
        loop.Pump();
        window.SetFrameHost(nullptr);
    }

    // A stream multiplier: a component with a body and no item of its own.
    CInst* AddMath(int x, int y)
    {
        // The contents own the new component; the pointer returned is only borrowed and must not
        // be deleted by the test.
        return root->GetContents().AddComponent(root->CreateComponent(kStreamMathType, &synth, x, y));
    }
    static constexpr short kStreamMathType = 20;

    void RightPress(CPoint p)
    {
        // SendMessage returns once the window has handled each message; the pump then delivers
        // whatever that handling left in the queue, so callers can check the menu at once.
        SendMessage(window.GetSafeHwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        SendMessage(window.GetSafeHwnd(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        loop.Pump();
    }
    CPoint Inside(CInst* c) const
    {
        // The centre of the component in window pixels. The 8 has to match the root's zoom, which
        // is why the tests that use this set the zoom to 8 first.
        const RectF r = CModuleRef(c).GetViewRect(8);
        return CPoint(static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2));
    }
    // The texts of the open menu's items, separators as "-".
    std::vector<std::string> Items() const
    {
        // Stays empty when the window has no context menu. A menu that was closed with qm::EndMenu
        // can still be read here, as the window keeps it.
        std::vector<std::string> texts;
        if (const CMenu* menu = window.GetContextMenu())
            for (const CMenu::Item& item : menu->GetItems())
                texts.push_back(item.flags & MF_SEPARATOR ? "-" : item.text.GetString());
        return texts;
    }
    // Clicks row `row` of the open menu (rows of items, no separator above it).
    void ChooseFirstRow()
    {
        const HWND top = qm::GetMenuWindow(0);
        // A fatal assertion leaves only this helper, not the test that called it, so the test's
        // own checks still run after a failure here.
        ASSERT_NE(top, nullptr);
        // Half a row's height plus 2 pixels below the menu's top falls within the first row: with
        // rows 20 pixels high, y would be 12.
        const POINT at{20, 2 + qm::MenuItemHeight() / 2};
        // The pointer is moved onto the row before the button goes down and up, as with a real
        // mouse; the pump afterwards lets the chosen command arrive before the caller looks for
        // it.
        qm::DeliverMouseMove(top, at);
        qm::DeliverMouseButton(top, at, MouseButton::Left, true);
        qm::DeliverMouseButton(top, at, MouseButton::Left, false);
        loop.Pump();
    }

    RecordingFrame frame{window};
};

TEST_F(SchematicWndMenusTest, ARightPressOpensTheMenuOfTheSelectionOrOfTheBackground)
{
    root->SetZoom(8);
    CInst* part = AddMath(10, 10);
    CInstCustom* module = AddModule(30, 10);
    CInst* wireless = root->GetContents().AddComponent(root->CreateComponent(CInstWirelessIn::kTypeId, &synth, 50, 10));
    struct Row {
        const char* what;
        std::vector<CInst*> selected; // before the press
        CInst* pressed;               // null: the background
        int menu;
        std::size_t selectedAfter;
    };
    // The menu follows the selection as it stands after the press. Pressing one of two selected
    // components keeps both and gives the menu for several (106), while pressing a third one drops
    // the two and gives that component's own menu (109). A press on the background leaves the
    // selection alone, so the one selected part still counts.
    const Row rows[] = {
        {"one component", {}, part, 104, 1},
        {"one module", {}, module, 105, 1},
        {"one wireless component", {}, wireless, 109, 1},
        {"a press on one of two selected", {part, module}, part, 106, 2},
        {"a press on one not selected takes it alone", {part, module}, wireless, 109, 1},
        {"the background", {part}, nullptr, 103, 1},
    };
    for (const Row& row : rows) {
        // Each row starts from no selection, since the press of the row before has left its own
        // behind.
        Model().ClearSelection();
        for (CInst* c : row.selected)
            Model().SetSelected(CModuleRef(c), true);
        // At zoom 8 with an unscrolled view, (600, 300) is grid (75, 37.5), clear of the
        // components placed at x 10, 30 and 50.
        RightPress(row.pressed ? Inside(row.pressed) : CPoint(600, 300));
        EXPECT_EQ(window.GetContextMenuId(), row.menu) << row.what;
        EXPECT_TRUE(window.IsMenuOpen()) << row.what;
        EXPECT_NE(qm::GetMenuWindow(0), nullptr) << row.what << ": the menu is on the screen";
        EXPECT_EQ(Model().GetSelection().size(), row.selectedAfter) << row.what;
        qm::EndMenu();
        loop.Pump();
    }
    // The last row was the background's, and its items are still readable although its menu has
    // been closed.
    EXPECT_EQ(Items(), (std::vector<std::string>{"Favourites", "Recent"}));
    EXPECT_TRUE(frame.commands.empty()) << "closing a menu chooses nothing";
}

// Outside editing a right press that no component takes asks the frame for
// its menu, at the press's point on the screen; a press that a component
// takes, and any press while editing, do not.
TEST_F(SchematicWndMenusTest, OutsideEditingAnUntakenRightPressOpensTheFramesMenu)
{
    root->SetZoom(8);
    CInst* ignoring = root->GetContents().AddComponent(std::make_unique<CRightPressPart>(root, 6, 3, false));
    CInst* taking = root->GetContents().AddComponent(std::make_unique<CRightPressPart>(root, 30, 3, true));
    // With the frame offering a menu, the number of recorded points alone shows whether it was
    // asked; the rows expect one or none.
    frame.offersMenu = true;
    const struct {
        const char* what;
        bool editing;
        CInst* pressed; // null: the background
        bool asked;
    } rows[] = {
        {"a component that ignores the press", false, ignoring, true},
        {"a component that takes it", false, taking, false},
        {"the background", false, nullptr, true},
        {"a component while editing", true, ignoring, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        window.SetEditing(row.editing);
        // Points from the row before would otherwise be counted again.
        frame.menuPoints.clear();
        const CPoint at = row.pressed ? Inside(row.pressed) : CPoint(600, 300);
        RightPress(at);
        ASSERT_EQ(frame.menuPoints.size(), row.asked ? 1u : 0u);
        if (row.asked) {
            // The press is sent in client coordinates but the frame gets screen ones, so the
            // expected point is converted the same way before comparing.
            POINT screen{at.x, at.y};
            ClientToScreen(window.GetSafeHwnd(), &screen);
            EXPECT_EQ(frame.menuPoints[0].x, screen.x);
            EXPECT_EQ(frame.menuPoints[0].y, screen.y);
        }
        qm::EndMenu();
        loop.Pump();
    }
    // Puts editing back on whatever the last row of the table was, so that rows can be reordered
    // or added freely.
    window.SetEditing(true);
}

TEST_F(SchematicWndMenusTest, MakeModuleFromTheMenuReachesTheFrameAndGroupsTheSelection)
{
    root->SetZoom(8);
    CInst* a = AddMath(10, 10);
    CInst* b = AddMath(20, 10);
    Model().SetSelected(CModuleRef(a), true);
    Model().SetSelected(CModuleRef(b), true);
    RightPress(Inside(a));
    ASSERT_EQ(window.GetContextMenuId(), 106);
    ASSERT_EQ(Items(), (std::vector<std::string>{"Make Module", "Show in Parent", "-", "Delete"}));
    // Item 1 is "Show in Parent"; it is listed but grayed, so the items keep their places whatever
    // is selected.
    EXPECT_TRUE(window.GetContextMenu()->GetItems()[1].flags & MF_GRAYED) << "no front panel among the selection";
    ChooseFirstRow();
    // The command goes from the menu to the frame, which records it and passes it to
    // RunMenuCommand. The checks below show that it took effect once: two components became one
    // module, with one step to undo.
    EXPECT_EQ(frame.commands, std::vector<UINT>{CSchematicWnd::kCmdMakeModule});
    ASSERT_EQ(root->GetContents().GetComponentCount(), 1);
    EXPECT_TRUE(root->GetContents().GetComponent(0)->IsModule());
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    // The next left press clears the menu's mark.
    EXPECT_TRUE(window.IsMenuOpen());
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 300));
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(600, 300));
    EXPECT_FALSE(window.IsMenuOpen());
}

TEST_F(SchematicWndMenusTest, ALibraryCommandWithoutAToolboxOnlyClearsTheMenuMark)
{
    RightPress(CPoint(300, 200));
    ASSERT_EQ(window.GetContextMenuId(), 103);
    qm::EndMenu();
    loop.Pump();
    // Closing the menu does not clear the window's mark; the command sent below does.
    ASSERT_TRUE(window.IsMenuOpen());
    // The commands are sent straight to the window as WM_COMMAND, so the frame is not involved and
    // its list must stay empty.
    for (UINT command : {CSchematicWnd::kFirstRecentCommand, CSchematicWnd::kFirstFavouriteCommand + 3}) {
        SendMessage(window.GetSafeHwnd(), WM_COMMAND, command, 0);
        EXPECT_FALSE(window.IsMenuOpen());
        EXPECT_EQ(root->GetContents().GetComponentCount(), 0);
    }
    EXPECT_TRUE(frame.commands.empty());
}

TEST_F(SchematicWndMenusTest, RightClickOutOfModuleLeavesTheModuleInsteadOfAMenu)
{
    CInstCustom* inner = AddModule(10, 10);
    Model().EnterModule(CModuleRef(inner));
    ASSERT_EQ(Model().GetShownModule(), inner);
    // The preferences are one object shared by the whole process, so the flag is reset right after
    // the press and before any check; a failure below cannot leak it into other tests.
    CPreferences::Get().m_rightClickOutOfModule = true;
    RightPress(CPoint(300, 200));
    CPreferences::Get().m_rightClickOutOfModule = false;
    EXPECT_EQ(Model().GetShownModule(), root);
    // The id is still 0, so the press was used up by leaving the module and no menu was even
    // prepared.
    EXPECT_EQ(window.GetContextMenuId(), 0);
    EXPECT_EQ(qm::GetMenuWindow(0), nullptr);
}

// A link from a part at (10, 10) to one at (40, 10), zoom 8, and its menu.
class LinkMenuTest : public SchematicWndMenusTest {
protected:
    // The base fixture has already attached the frame. The link runs from the source's output 0 to
    // the target's input 0 and starts without bend points.
    LinkMenuTest()
    {
        root->SetZoom(kZoom);
        source = AddPart(10, 10);
        target = AddPart(40, 10);
        link = CLinkRef(root->CreateLink(source, target, 0, 0));
    }

    // The window point of a grid point.
    CPoint WindowPoint(PointF grid) const
    {
        // Grid units times zoom give schematic pixels, and SchematicToView turns those into window
        // ones. Rounding goes to the nearest pixel: in an unscrolled view grid (25.4, 19.6) is
        // (203.2, 156.8) and becomes (203, 157). The cast is needed because this helper is const
        // and Model() is not.
        const PointF v =
            const_cast<LinkMenuTest*>(this)->Model().SchematicToView(PointF(grid.X * kZoom, grid.Y * kZoom));
        return CPoint(static_cast<int>(std::lround(v.X)), static_cast<int>(std::lround(v.Y)));
    }
    // A grid point a share of the way along the straight path from the
    // source's connector to the target's.
    PointF Along(float share) const
    {
        const PointF a = link.GetSourcePos(), b = link.GetTargetPos();
        return PointF(a.X + share * (b.X - a.X), a.Y + share * (b.Y - a.Y));
    }
    // The flags of the open menu's item with the command.
    UINT Flags(UINT command) const
    {
        if (const CMenu* menu = window.GetContextMenu())
            for (const CMenu::Item& item : menu->GetItems())
                if (item.id == command && !(item.flags & MF_SEPARATOR))
                    return item.flags;
        // The test fails here explicitly, because the 0 returned next would otherwise read as an
        // enabled, unchecked item.
        ADD_FAILURE() << "no item " << command;
        return 0;
    }
    // Reaches the window without a click in the menu, so it also works after the menu has closed;
    // the window acts on the link it was last opened for.
    void Command(UINT command) { SendMessage(window.GetSafeHwnd(), WM_COMMAND, command, 0); }
    void SetBendPoints(const std::vector<PointF>& grid) const
    {
        // The link takes pixels together with the zoom they were measured at, so grid (25, 20) is
        // passed as (200, 160) with zoom 8 and reads back as (25, 20) from GetBendPoints(1).
        std::vector<PointF> pixels;
        for (const PointF& p : grid)
            pixels.emplace_back(p.X * kZoom, p.Y * kZoom);
        link.SetBendPoints(pixels, kZoom);
    }

    static constexpr float kZoom = 8.0f;
    CInst* source = nullptr;
    CInst* target = nullptr;
    CLinkRef link;
};

TEST_F(LinkMenuTest, ItsItemsFollowTheLinksBendPointsAndThePointItOpenedAt)
{
    // The bend point lies at grid (25, 20); half a zoom step is 4 pixels,
    // half a grid unit.
    const PointF bend(25, 20);
    struct Row {
        const char* what;
        bool bent;
        bool straight;
        PointF at; // grid
        bool add, remove, removeAll, curvedEnabled, curvedChecked;
    };
    // Adding and removing exclude each other by distance from the bend point at pixel (200, 160):
    // (25.4, 19.6) is about 4 pixels away along the diagonal at most and counts as on it, while
    // (25.75, 20) is 6 pixels away and does not. Removing all and the curved item need only that
    // some bend point exists, and the curved mark is the opposite of the link's straight flag.
    const Row rows[] = {
        {"no bend points", false, false, Along(0.5f), true, false, false, false, true},
        {"on the bend point", true, false, bend, false, true, true, true, true},
        {"within half a zoom step of it", true, false, PointF(25.4f, 19.6f), false, true, true, true, true},
        {"beyond half a zoom step of it", true, false, PointF(25.75f, 20), true, false, true, true, true},
        {"a straight link with a bend point", true, true, PointF(28, 20), true, false, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetBendPoints(row.bent ? std::vector<PointF>{bend} : std::vector<PointF>{});
        // The flag can only be toggled, so it is compared first; the rows then do not depend on
        // what the previous one left.
        if (link.IsStraight() != row.straight)
            link.ToggleStraight();
        ASSERT_TRUE(window.OpenLinkMenu(link, WindowPoint(row.at)));
        EXPECT_EQ(window.GetContextMenuId(), 107);
        EXPECT_TRUE(window.IsMenuOpen());
        EXPECT_NE(qm::GetMenuWindow(0), nullptr) << "the menu is on the screen";
        EXPECT_EQ(Items(), (std::vector<std::string>{"Add Bend Point", "Remove Bend Point", "Remove All Bend Points",
                                                     "Curved", "-", "Delete Link"}));
        const auto enabled = [&](UINT command) { return (Flags(command) & MF_GRAYED) == 0; };
        EXPECT_EQ(enabled(CSchematicWnd::kCmdAddBendPoint), row.add);
        EXPECT_EQ(enabled(CSchematicWnd::kCmdRemoveBendPoint), row.remove);
        EXPECT_EQ(enabled(CSchematicWnd::kCmdStraightenLink), row.removeAll);
        EXPECT_EQ(enabled(CSchematicWnd::kCmdToggleCurved), row.curvedEnabled);
        EXPECT_EQ((Flags(CSchematicWnd::kCmdToggleCurved) & MF_CHECKED) != 0, row.curvedChecked);
        EXPECT_EQ(enabled(CSchematicWnd::kCmdDeleteLink), true);
        qm::EndMenu();
        loop.Pump();
    }
    EXPECT_TRUE(frame.commands.empty()) << "the window owns the link menu, not the frame";

    window.SetEditing(false);
    // The same link and point opened a menu above, so only the editing state can be the cause of
    // the refusal.
    EXPECT_FALSE(window.OpenLinkMenu(link, WindowPoint(Along(0.5f)))) << "outside the editor";
    window.SetEditing(true);
    EXPECT_FALSE(window.OpenLinkMenu(CLinkRef(), WindowPoint(Along(0.5f)))) << "without a link";
}

TEST_F(LinkMenuTest, ChoosingAddBendPointPutsOneAtThePressAsAStepToUndo)
{
    const PointF at = Along(0.5f);
    ASSERT_TRUE(window.OpenLinkMenu(link, WindowPoint(at)));
    ChooseFirstRow();
    // The choice was carried out without passing through the frame, unlike the selection menu's
    // commands.
    ASSERT_TRUE(frame.commands.empty());
    const std::vector<PointF> points = link.GetBendPoints(1.0f);
    ASSERT_EQ(points.size(), 1u);
    // The press was rounded to whole pixels and the point is put on the link near it, so half a
    // grid unit, 4 pixels at zoom 8, is allowed.
    EXPECT_NEAR(points[0].X, at.X, 0.5f);
    EXPECT_NEAR(points[0].Y, at.Y, 0.5f);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_FALSE(link.HasBendPoints());
}

TEST_F(LinkMenuTest, TheCommandsReshapeOrDeleteTheLinkTheMenuWasOpenedFor)
{
    const PointF first(20, 20), second(30, 20);
    struct Row {
        const char* what;
        UINT command;
        PointF at;
        std::vector<PointF> after; // grid
        bool straightAfter;
        std::size_t steps; // on the undo stack
    };
    // Grid (25, 20) lies midway between the two bend points, 5 units or 40 pixels from each, so
    // removing there finds no point and must not leave an empty step. Removing at the second point
    // leaves the first one in place.
    const Row rows[] = {
        {"remove the bend point at the press", CSchematicWnd::kCmdRemoveBendPoint, second, {first}, false, 1},
        {"remove one where none is near: nothing",
         CSchematicWnd::kCmdRemoveBendPoint,
         PointF(25, 20),
         {first, second},
         false,
         0},
        {"remove all bend points", CSchematicWnd::kCmdStraightenLink, PointF(25, 20), {}, false, 1},
        {"curved: not a step to undo", CSchematicWnd::kCmdToggleCurved, PointF(25, 20), {first, second}, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetBendPoints({first, second});
        if (link.IsStraight())
            link.ToggleStraight();
        // Steps are counted as a difference, so a row does not rely on the stack being empty when
        // it starts.
        const std::size_t before = window.GetUndoStack().GetUndoCount();
        ASSERT_TRUE(window.OpenLinkMenu(link, WindowPoint(row.at)));
        // The menu is closed before the command is sent: the window has to remember the link and
        // the press point beyond the menu's life.
        qm::EndMenu();
        loop.Pump();
        Command(row.command);
        const std::vector<PointF> points = link.GetBendPoints(1.0f);
        ASSERT_EQ(points.size(), row.after.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_FLOAT_EQ(points[i].X, row.after[i].X) << i;
            EXPECT_FLOAT_EQ(points[i].Y, row.after[i].Y) << i;
        }
        EXPECT_EQ(link.IsStraight(), row.straightAfter);
        EXPECT_EQ(window.GetUndoStack().GetUndoCount() - before, row.steps);
        if (row.steps) {
            ASSERT_TRUE(window.UndoStep());
            EXPECT_EQ(link.GetBendPoints(1.0f).size(), 2u) << "undo brings the bend points back";
        }
    }
    // Without bend points the curved mark does not change.
    SetBendPoints({});
    // The starting value depends on the last row of the table, so it is read here rather than
    // assumed.
    const bool straight = link.IsStraight();
    ASSERT_TRUE(window.OpenLinkMenu(link, WindowPoint(Along(0.5f))));
    Command(CSchematicWnd::kCmdToggleCurved);
    EXPECT_EQ(link.IsStraight(), straight);

    // Delete: the link goes as a step to undo.
    ASSERT_TRUE(window.OpenLinkMenu(link, WindowPoint(Along(0.5f))));
    Command(CSchematicWnd::kCmdDeleteLink);
    EXPECT_EQ(root->GetContents().GetLinkCount(), 0);
    // The window must not go on holding the deleted link as the hovered one.
    EXPECT_TRUE(window.GetHoverLink().IsEmpty());
    ASSERT_TRUE(window.UndoStep());
    ASSERT_EQ(root->GetContents().GetLinkCount(), 1);
    // The restored link is looked up from the target's input, which shows that undo connected it
    // again at both ends.
    EXPECT_EQ(target->GetInput(0)->GetLinks().front()->GetSource(), source->GetOutput(0));
}

TEST_F(LinkMenuTest, ACommandForALinkDeletedWhileItsMenuWasOpenTouchesNothing)
{
    SetBendPoints({PointF(25, 20)});
    ASSERT_TRUE(window.OpenLinkMenu(link, WindowPoint(PointF(25, 20))));
    // Deleted while the menu shows; the action keeps the link.
    window.DoAction(std::make_unique<CActionDeleteLink>(&Model(), CModuleRef(source), 1, CModuleRef(target), 0));
    ASSERT_EQ(root->GetContents().GetLinkCount(), 0);
    for (UINT command : {CSchematicWnd::kCmdRemoveBendPoint, CSchematicWnd::kCmdStraightenLink,
                         CSchematicWnd::kCmdToggleCurved, CSchematicWnd::kCmdDeleteLink})
        Command(command);
    // The one step is the deletion itself. Had any of the four commands acted on the removed link
    // through a step, the count would be higher and the undo below would take back the wrong one.
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    ASSERT_TRUE(window.UndoStep());
    ASSERT_EQ(root->GetContents().GetLinkCount(), 1);
    EXPECT_EQ(link.GetBendPoints(1.0f).size(), 1u) << "its bend point untouched";
}

} // namespace
} // namespace qmtest
