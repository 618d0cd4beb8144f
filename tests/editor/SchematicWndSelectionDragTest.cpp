// Moving the selection in the editor's window at zoom 8: a drag moves the
// selected modules live in whole grid units, keeps the selection inside the
// module area as one block and ends in one step to undo; the arrow keys
// move it one grid unit per press, each press a step of its own.

#include "EditorFixture.h"

#include "platform/WindowInput.h"

#include <vector>

namespace qmtest {
namespace {

constexpr int kZoom = 8;

class SchematicWndSelectionDragTest : public EditorTest {
protected:
    SchematicWndSelectionDragTest() { root->SetZoom(kZoom); }
    ~SchematicWndSelectionDragTest() override { qm::NoteModifiers(false, false, false); }

    void Press(CPoint p) { SendMessage(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void MoveTo(CPoint p) { SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
    void Release(CPoint p) { SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y)); }
    void Key(int vk) { SendMessage(window.GetSafeHwnd(), WM_KEYDOWN, static_cast<WPARAM>(vk), 1); }
    void Select(std::initializer_list<CInst*> components)
    {
        for (CInst* c : components)
            Model().SetSelected(CModuleRef(c), true);
    }
    std::size_t Steps() const { return window.GetUndoStack().GetUndoCount(); }
};

// The module on the right is dragged far to the left: the block stops when
// the box of the module on the left reaches x = 0, with the view scrolled
// or not; the modules keep their distance and undo puts both back.
TEST_F(SchematicWndSelectionDragTest, ADragAgainstTheLeftEdgeStopsTheBlockAtZeroAndKeepsItsShape)
{
    int row = 0;
    for (const int scroll : {0, 16}) {
        SCOPED_TRACE(scroll);
        const int y = 10 + 20 * row++;
        CInstCustom* left = AddModule(4, y + 10);
        CInstCustom* right = AddModule(20, y);
        // Without labels their bounds are their boxes.
        left->SetLabel("");
        right->SetLabel("");
        Model().ClearSelection();
        Select({left, right});
        Model().SetViewOffset(PointF(static_cast<float>(scroll), 0));
        const std::size_t before = Steps();
        const CPoint grip(20 * kZoom + 4 - scroll, y * kZoom + 4);
        Press(grip);
        MoveTo(CPoint(2, grip.y));
        EXPECT_EQ(CModuleRef(left).GetGridRect().X, 0.0f) << "the block's left edge, while the drag lasts";
        EXPECT_EQ(right->GetX() - left->GetX(), 16);
        Release(CPoint(2, grip.y));
        EXPECT_EQ(CModuleRef(left).GetGridRect().X, 0.0f);
        EXPECT_EQ(right->GetX() - left->GetX(), 16) << "the block keeps its shape";
        EXPECT_EQ(left->GetY(), y + 10);
        EXPECT_EQ(right->GetY(), y);
        EXPECT_EQ(Steps(), before + 1);
        ASSERT_TRUE(window.UndoStep());
        EXPECT_EQ(left->GetX(), 4);
        EXPECT_EQ(right->GetX(), 20);
        ASSERT_TRUE(window.RedoStep());
    }
}

// The release point, snapped to the grid, less the press point gives the
// move in whole units (toward zero); no move records no step.
TEST_F(SchematicWndSelectionDragTest, TheReleaseMovesTheSelectionByWholeUnitsAndAMoveOfNoneRecordsNothing)
{
    struct Case {
        int dx;    // pixels from the press at x = 84
        int units; // trunc((round((84 + dx) / 8) * 8 - 84) / 8)
        std::size_t steps;
    };
    const Case cases[] = {{20, 2, 1}, {12, 1, 1}, {-12, -1, 1}, {0, 0, 0}, {-7, 0, 0}, {3, 0, 0}};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        const int y = 4 * row++;
        CInstCustom* module = AddModule(10, y);
        CInstCustom* other = AddModule(60, y);
        Model().ClearSelection();
        Select({module, other});
        const std::size_t before = Steps();
        const int py = y * kZoom + 4;
        Press(CPoint(84, py));
        MoveTo(CPoint(84 + c.dx, py));
        Release(CPoint(84 + c.dx, py));
        EXPECT_EQ(module->GetX(), 10 + c.units);
        EXPECT_EQ(other->GetX(), 60 + c.units) << "the whole selection moves";
        EXPECT_EQ(module->GetY(), y);
        EXPECT_EQ(Steps(), before + c.steps);
        if (c.steps) {
            ASSERT_TRUE(window.UndoStep());
            EXPECT_EQ(module->GetX(), 10) << "undo goes back to where the drag began";
            EXPECT_EQ(other->GetX(), 60);
        }
    }
}

TEST_F(SchematicWndSelectionDragTest, ArrowKeysMoveTheSelectionOneGridUnitPerPressEachPressAStep)
{
    CInstCustom* module = AddModule(10, 10);
    Select({module});
    for (int i = 0; i < 3; ++i)
        Key(VK_RIGHT);
    Key(VK_DOWN);
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_LEFT);
    EXPECT_EQ(module->GetX(), 12);
    EXPECT_EQ(module->GetY(), 9);
    EXPECT_EQ(Steps(), 7u);
    ASSERT_TRUE(window.UndoStep());
    EXPECT_EQ(module->GetX(), 13) << "the last press alone is undone";
    EXPECT_EQ(module->GetY(), 9);
}

// At the module area's edges the keys move nothing and record nothing; at
// the right edge, far outside the window, the view scrolls 1.5 units.
TEST_F(SchematicWndSelectionDragTest, ArrowKeysStopAtTheModuleAreasEdgesAndScrollTheViewTowardsTheSelection)
{
    CInstCustom* atLeft = AddModule(0, 10);
    Select({atLeft});
    Key(VK_LEFT);
    EXPECT_EQ(atLeft->GetX(), 0);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_EQ(Model().GetViewOffset().X, 0.0f);

    Model().ClearSelection();
    // Width 6: its right edge is at 1024 units.
    CInstCustom* atRight = AddModule(1018, 10);
    Select({atRight});
    Key(VK_RIGHT);
    EXPECT_EQ(atRight->GetX(), 1018);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_EQ(Model().GetViewOffset().X, 1.5f * kZoom);
}

} // namespace
} // namespace qmtest
