// The front-panel gestures in the editor's window at zoom 8, on the panel
// of module M (at grid (10, 10), its panel at (1, 1) on its body, so the
// panel's origin is at (11, 11) units; the client area (1, 1, 16, 12) in it): pressing, dragging and
// releasing with the mouse moves, resizes and edge-aligns the panel's items,
// a rubber band selects them, and each gesture ends in one step to undo.

#include "GuiPanelFixture.h"

#include "../support/ArchiveBytes.h"
#include "editor/actions/ActionResizeSelected.h"
#include "engine/Preferences.h"
#include "model/InstModuleGui.h"
#include "platform/Menu.h"
#include "platform/WindowInput.h"

#include <cmath>

namespace qmtest {
namespace {

constexpr float kZoom = 8.0f;
constexpr float kOrigin = 11 * kZoom;

void ExpectArea(const RectF& actual, const RectF& expected)
{
    EXPECT_FLOAT_EQ(actual.X, expected.X);
    EXPECT_FLOAT_EQ(actual.Y, expected.Y);
    EXPECT_FLOAT_EQ(actual.Width, expected.Width);
    EXPECT_FLOAT_EQ(actual.Height, expected.Height);
}

class SchematicWndPanelGesturesTest : public GuiPanelTest {
protected:
    SchematicWndPanelGesturesTest()
    {
        root->SetZoom(kZoom);
        window.SetPanelEdit(CModuleRef(viewed), true);
        Model().SetSelected(CModuleRef(viewed), true);
    }
    ~SchematicWndPanelGesturesTest() override { qm::NoteModifiers(false, false, false); }

    // A window point at panel units (x, y); the view is not scrolled.
    static CPoint At(float x, float y)
    {
        return CPoint(static_cast<LONG>(std::lround(kOrigin + x * kZoom)),
                      static_cast<LONG>(std::lround(kOrigin + y * kZoom)));
    }
    void Send(UINT message, CPoint p, WPARAM keys = 0)
    {
        SendMessage(window.GetSafeHwnd(), message, keys, MAKELPARAM(p.x, p.y));
    }
    // Press at from, move to to with the modifiers held, release there.
    void Drag(CPoint from, CPoint to, bool shift = false, bool control = false)
    {
        Send(WM_LBUTTONDOWN, from, MK_LBUTTON);
        EXPECT_TRUE(window.IsFrontPanelMode()) << "the press went to the panel";
        qm::NoteModifiers(shift, control, false);
        Send(WM_MOUSEMOVE, to, MK_LBUTTON);
        Send(WM_LBUTTONUP, to);
        qm::NoteModifiers(false, false, false);
        EXPECT_EQ(window.GetMouseMode(), 0);
    }
    void Click(CPoint p)
    {
        Send(WM_LBUTTONDOWN, p, MK_LBUTTON);
        Send(WM_LBUTTONUP, p);
    }
    std::size_t Steps() const { return window.GetUndoStack().GetUndoCount(); }
    std::vector<CInstModuleGui*> Selected()
    {
        std::vector<CInstModuleGui*> ports;
        for (const CViewUpdate& item : window.GetGuiEditState().GetSelection())
            ports.push_back(item.GetPort());
        return ports;
    }
};

// Whole units plainly, eighths with Ctrl, and with Shift the item's
// top-left lands on the grid: from x = 2.5 a drag of 13 pixels rounds to 16
// (2 units, to 4.5) and then snaps to 5.
TEST_F(SchematicWndPanelGesturesTest, DraggingAnItemMovesItByTheGesturesStepAsOneStepToUndo)
{
    struct Case {
        bool shift, control;
        int dx, dy;
        float x; // the item's new left edge (grid units)
    };
    const Case cases[] = {
        {false, false, 13, 8, 4.5f},           // round(13 / 8) = 2 units
        {false, true, 13, 8, 2.5f + 13 / 8.f}, // 13 eighths
        {true, false, 13, 8, 5.0f},
        {false, false, 3, 3, 2.5f}, // less than half a unit: no move
    };
    CInstModuleGui* item = AddItem("A", RectF(2.5f, 2, 4, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        SCOPED_TRACE(c.control ? "Ctrl" : c.shift ? "Shift" : "plain");
        item->SetViewArea(true, RectF(2.5f, 2, 4, 3));
        const std::size_t before = Steps();
        Drag(At(4, 3), CPoint(At(4, 3).x + c.dx, At(4, 3).y + c.dy), c.shift, c.control);
        const bool moved = c.x != 2.5f;
        ExpectArea(item->GetViewArea(), RectF(c.x, moved ? 3.0f : 2.0f, 4, 3));
        EXPECT_EQ(Steps(), before + (moved ? 1 : 0));
        if (moved) {
            ASSERT_TRUE(window.UndoStep());
            ExpectArea(item->GetViewArea(), RectF(2.5f, 2, 4, 3));
        }
    }
}

// Corner drags: the bottom-right corner far up and left stops at 1 x 1;
// the top-left corner out by two units grows the item; a resize that ends
// where it began is still a step.
TEST_F(SchematicWndPanelGesturesTest, DraggingACornerResizesTheItemDownToOneGridUnitAndAlwaysRecords)
{
    CInstModuleGui* item = AddItem("A", RectF(5, 2, 4, 3));
    Click(At(6, 3));
    ASSERT_EQ(Selected(), std::vector<CInstModuleGui*>{item});
    struct Case {
        CPoint from, to;
        RectF area;
    };
    const Case cases[] = {
        {At(9, 5), At(1, 0.5f), RectF(5, 2, 1, 1)},
        {At(5, 2), At(3, 1), RectF(3, 1, 6, 4)},
        {At(9, 5), At(9, 5), RectF(5, 2, 4, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.x);
        const std::size_t before = Steps();
        Drag(c.from, c.to);
        ExpectArea(item->GetViewArea(), c.area);
        EXPECT_EQ(Steps(), before + 1);
        ASSERT_TRUE(window.UndoStep());
        ExpectArea(item->GetViewArea(), RectF(5, 2, 4, 3));
    }
}

// A click on the selected item's left handle turns its left alignment on,
// a second one off; each is a step.
TEST_F(SchematicWndPanelGesturesTest, AClickOnAnEdgeHandleTogglesThatEdgesAlignmentAsAStep)
{
    CInstModuleGui* item = AddItem("A", RectF(5, 2, 4, 3));
    Click(At(6, 3));
    ASSERT_FALSE(item->TestFlag(1));
    Click(At(5, 3.5f));
    EXPECT_TRUE(item->TestFlag(1));
    EXPECT_FALSE(item->TestFlag(2) || item->TestFlag(4) || item->TestFlag(8));
    Click(At(5, 3.5f));
    EXPECT_FALSE(item->TestFlag(1));
    EXPECT_EQ(Steps(), 2u);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_TRUE(item->TestFlag(1));
}

// A (2, 2, 4, 3) and B (8, 2, 3, 3): a band drawn rightwards over (1.5, 1.5)
// to (7, 6) holds A only; drawn leftwards from (9, 6) to (5, 1.5) it touches
// both. (The panel's client area starts at (1, 1).)
TEST_F(SchematicWndPanelGesturesTest, ABandDrawnRightwardsSelectsItemsInsideItAndLeftwardsItemsItTouches)
{
    CInstModuleGui* a = AddItem("A", RectF(2, 2, 4, 3));
    CInstModuleGui* b = AddItem("B", RectF(8, 2, 3, 3));
    Drag(At(1.5f, 1.5f), At(7, 6));
    EXPECT_EQ(Selected(), std::vector<CInstModuleGui*>{a});
    Drag(At(9, 6), At(5, 1.5f));
    EXPECT_EQ(Selected().size(), 2u);
    EXPECT_EQ(Steps(), 0u) << "selecting is no step";
    (void)b;
}

TEST_F(SchematicWndPanelGesturesTest, DraggingTheRightEdgeResizesThePanelsClientAreaAsOneStep)
{
    const RectF start = CModuleRef(viewed).GetGuiViewRect(1);
    ASSERT_FLOAT_EQ(start.Width, 16.0f);
    // The area (1, 1, 16, 12): its right edge is at x = 17; three units in.
    Drag(At(17, 6), At(14, 6));
    ExpectArea(CModuleRef(viewed).GetGuiViewRect(1), RectF(start.X, start.Y, start.Width - 3, start.Height));
    EXPECT_EQ(Steps(), 1u);
    ASSERT_TRUE(window.UndoStep());
    ExpectArea(CModuleRef(viewed).GetGuiViewRect(1), start);
}

// A module made so narrow that its panel's one unit of width reaches past
// the body's right edge: dragging that edge cannot widen the panel, and
// undoing the step gives back the module's record, with the edges that
// follow the body's edges.
TEST_F(SchematicWndPanelGesturesTest, AnEdgeDragOnAPanelWithoutRoomUndoesToTheModulesRecord)
{
    const RectF grid = CModuleRef(viewed).GetGridRect();
    window.DoAction(std::make_unique<CActionResizeSelected>(&Model(), grid, RectF(grid.X, grid.Y, 6, grid.Height),
                                                            std::vector<CModuleRef>{CModuleRef(viewed)}));
    ASSERT_FLOAT_EQ(CModuleRef(viewed).GetGuiViewRect(1).Width, 1.0f) << "the body leaves no room";
    const auto record = [this] { return SavedBytes([this](CArchive& ar) { viewed->Save(ar); }); };
    const std::vector<BYTE> narrow = record();
    // The area (1, 1, 1, 12): its right edge is at x = 2.
    Drag(At(2, 6), At(5, 6));
    EXPECT_EQ(Steps(), 2u);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(record(), narrow);
}

// A right click on panel space where no view lies shows no view menu.
TEST_F(SchematicWndPanelGesturesTest, ARightClickOnEmptyPanelSpaceShowsNoViewMenu)
{
    AddItem("A", RectF(2, 2, 4, 3));
    Send(WM_RBUTTONDOWN, At(12, 9), MK_RBUTTON);
    Send(WM_RBUTTONUP, At(12, 9));
    EXPECT_NE(window.GetContextMenuId(), 108);
    qm::EndMenu();
}

// The arrow keys move the selected items: a unit, an eighth with Ctrl, and
// with Shift to the next grid line (2.5 goes to 3, 3 goes to 4).
TEST_F(SchematicWndPanelGesturesTest, ArrowKeysMoveThePanelSelectionEachPressAStep)
{
    CInstModuleGui* item = AddItem("A", RectF(2.5f, 2, 4, 3));
    Click(At(4, 3));
    struct Case {
        int key;
        bool shift, control;
        float x, y;
    };
    const Case cases[] = {
        {VK_RIGHT, true, false, 3, 2},  {VK_RIGHT, true, false, 4, 2}, {VK_LEFT, false, true, 3.875f, 2},
        {VK_LEFT, true, false, 3, 2},   {VK_DOWN, false, false, 3, 3}, {VK_UP, false, false, 3, 2},
        {VK_RIGHT, false, false, 4, 2},
    };
    std::size_t steps = 0;
    for (const Case& c : cases) {
        qm::NoteModifiers(c.shift, c.control, false);
        SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(c.key), 1);
        SendMessage(window.GetSafeHwnd(), WM_KEYUP, static_cast<WPARAM>(c.key), 1);
        qm::NoteModifiers(false, false, false);
        ExpectArea(item->GetViewArea(), RectF(c.x, c.y, 4, 3));
        EXPECT_EQ(Steps(), ++steps);
    }
    EXPECT_EQ(viewed->GetX(), 10) << "the module itself stays";
}

// The command bar's Toggle Edit Panel on a selection of two panel modules,
// one edited and one not, and a module without a GUI: both panels end up
// edited; pressed again, neither is. The module without a GUI is never
// touched.
TEST_F(GuiPanelTest, ToggleEditPanelSwitchesAllOnWhenAnyIsOffElseAllOff)
{
    CInstModuleGui* otherGui = nullptr;
    CInstCustom* other = AddPanelModule(40, 10, otherGui);
    CInstCustom* plain = AddModule(70, 10);
    window.SetPanelEdit(CModuleRef(viewed), true);
    for (CInstCustom* m : {viewed, other, plain})
        Model().SetSelected(CModuleRef(m), true);
    int button = -1;
    for (int i = 0; i < 32 && button < 0; ++i)
        if (Model().GetCommandAt(i) == CSchematicModifier::ToggleEditPanel)
            button = i;
    ASSERT_GE(button, 0) << "the bar offers the toggle for modules with a GUI";

    ASSERT_TRUE(window.OnCommandBarClick(button));
    EXPECT_TRUE(window.IsPanelEditOn(CModuleRef(viewed)));
    EXPECT_TRUE(window.IsPanelEditOn(CModuleRef(other)));
    EXPECT_FALSE(window.IsPanelEditOn(CModuleRef(plain)));
    EXPECT_TRUE(window.IsPanelEditedModule(CModuleRef(other)));

    ASSERT_TRUE(window.OnCommandBarClick(button));
    EXPECT_FALSE(window.IsPanelEditOn(CModuleRef(viewed)));
    EXPECT_FALSE(window.IsPanelEditOn(CModuleRef(other)));
    EXPECT_FALSE(window.IsPanelEditOn(CModuleRef(plain)));
}

} // namespace
} // namespace qmtest
