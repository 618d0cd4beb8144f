// The command bar under the selection: the looks the selection gives its
// icons, what a click on each kind of button does, and the highlight of the
// button under the pointer.

#include "GuiPanelFixture.h"
#include "PixelChecks.h"

#include "model/Link.h"
#include "platform/Gdiplus.h"
#include "platform/MainWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace qmtest {
namespace {

using namespace Gdiplus;

// The application's main window, keeping the commands it is sent.
class CommandFrame : public CWnd {
public:
    std::vector<WPARAM> commands;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(wParam);
        return CWnd::OnMessage(message, wParam, lParam);
    }
};

class SchematicCommandBarTest : public GuiPanelTest {
protected:
    // The index of the bar's button of that kind, -1 when the bar has none.
    int ButtonOf(int kind)
    {
        const std::vector<int> kinds = Model().GetCommands();
        for (int i = 0; i < static_cast<int>(kinds.size()); ++i)
            if (kinds[i] == kind)
                return i;
        return -1;
    }
    void Select(const std::vector<CInst*>& components)
    {
        Model().ClearSelection(false);
        for (CInst* c : components)
            Model().SetSelected(CModuleRef(c), true);
    }
};

// One row per kind: what the selection is, and what the click changed.
// (Export as a plug-in or a program opens its dialog: QmeditExportTest and
// the module-command tests drive those through the bar's neighbours.)
TEST_F(SchematicCommandBarTest, EachKindOfButtonRunsItsCommand)
{
    CInstCustom* plain = AddModule(40, 10);
    CInst* part = AddPart(60, 30);
    CInst* other = AddPart(70, 30);
    CommandFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", 0, 0, 0, 100, 100, nullptr, 0));
    qm::SetMainWindow(frame.GetSafeHwnd());
    const CModuleRef shown = Model().GetCurrentModule();
    int components = root->GetContents().GetComponentCount();
    const struct Row {
        const char* name;
        int kind;
        std::vector<CInst*> selection;
        bool taken;
        std::function<bool()> done;
    } rows[] = {
        {"Set Name opens the label's edit",
         CSchematicModifier::SetName,
         {part},
         false,
         [&] { return window.GetLabelEdit().GetSafeHwnd() != nullptr; }},
        {"Properties switches the automatic properties panel",
         CSchematicModifier::Properties,
         {plain},
         true,
         [&] { return CModuleRef(plain).IsAutoPropertiesOn(); }},
        {"Toggle Front Panel switches the automatic front panel",
         CSchematicModifier::ToggleFrontPanel,
         {plain},
         true,
         [&] { return CModuleRef(plain).IsAutoGuiOn(); }},
        {"Toggle Edit Panel edits the panel on the body",
         CSchematicModifier::ToggleEditPanel,
         {plain, viewed},
         true,
         [&] { return window.IsPanelEditOn(CModuleRef(viewed)); }},
        {"Toggle Minimize shows the box instead of the panel",
         CSchematicModifier::ToggleMinimize,
         {viewed},
         true,
         [&] { return viewed->GetCurrentGui() == nullptr; }},
        {"Toggle Show in Parent takes the panel out of the parent's",
         CSchematicModifier::ToggleShowInParentCommand,
         {viewed},
         true,
         [&] { return !CModuleRef(viewed).IsFrontPanelActive(); }},
        {"Link Selected blinks the proposals before it links",
         CSchematicModifier::LinkSelected,
         {part, other},
         true,
         [&] { return window.GetLinkProposals().size() == 1; }},
        {"Focus Mode tells the main window",
         CSchematicModifier::FocusMode,
         {viewed},
         true,
         [&] { return frame.commands == std::vector<WPARAM>{CSchematicWnd::kCmdFocusMode}; }},
        {"Make Module groups the selection",
         CSchematicModifier::MakeModuleCommand,
         {other},
         true,
         [&] { return !root->GetContents().Contains(other) && root->GetContents().GetComponentCount() == components; }},
        {"Delete takes the selection out",
         CSchematicModifier::Delete,
         {part},
         true,
         [&] { return root->GetContents().GetComponentCount() == components - 1; }},
        {"Move Into Module shows the module",
         CSchematicModifier::MoveIntoModule,
         {plain},
         true,
         [&] { return Model().GetShownModule() == plain; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (window.GetLabelEdit().GetSafeHwnd())
            window.GetLabelEdit().DestroyWindow();
        components = root->GetContents().GetComponentCount();
        Select(row.selection);
        const int button = ButtonOf(row.kind);
        ASSERT_GE(button, 0) << "the bar offers it";
        EXPECT_FALSE(row.done()) << "not so before";
        EXPECT_EQ(window.OnCommandBarClick(button), row.taken);
        EXPECT_TRUE(row.done());
    }
    EXPECT_NE(Model().GetCurrentModule(), shown);
    qm::SetMainWindow(nullptr);
}

// Without editing, navigation keeps only the moves between modules and
// Focus Mode; with neither, no button does anything.
TEST_F(SchematicCommandBarTest, WithoutEditingOnlyMovingIntoAModuleAndFocusModeRun)
{
    CommandFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", 0, 0, 0, 100, 100, nullptr, 0));
    qm::SetMainWindow(frame.GetSafeHwnd());
    window.SetEditing(false);
    Select({viewed});
    const int components = root->GetContents().GetComponentCount();
    EXPECT_FALSE(window.OnCommandBarClick(ButtonOf(CSchematicModifier::Delete)));
    EXPECT_FALSE(window.OnCommandBarClick(ButtonOf(CSchematicModifier::ToggleMinimize)));
    EXPECT_EQ(root->GetContents().GetComponentCount(), components);
    EXPECT_NE(viewed->GetCurrentGui(), nullptr);
    EXPECT_TRUE(window.OnCommandBarClick(ButtonOf(CSchematicModifier::FocusMode)));
    EXPECT_EQ(frame.commands.size(), 1u);
    window.SetNavigation(false);
    EXPECT_FALSE(window.OnCommandBarClick(ButtonOf(CSchematicModifier::FocusMode)));
    EXPECT_FALSE(window.OnCommandBarClick(ButtonOf(CSchematicModifier::MoveIntoModule)));
    EXPECT_EQ(frame.commands.size(), 1u);
    window.SetNavigation(true);
    EXPECT_TRUE(window.OnCommandBarClick(ButtonOf(CSchematicModifier::MoveIntoModule)));
    EXPECT_EQ(Model().GetShownModule(), viewed);
    qm::SetMainWindow(nullptr);
}

// The looks of the icons follow the one selected module: the switches that
// are on are held, a module showing no panel dims its front-panel switch,
// a minimised one, one not shown in its parent and one whose panel edit is
// off show the other picture.
TEST_F(SchematicCommandBarTest, TheIconsLooksFollowTheSelectedModule)
{
    using State = CSchematicModifier::CommandIconState;
    const auto same = [](const State& a, const State& b) {
        return a.pressed == b.pressed && a.dimmed == b.dimmed && a.alternate == b.alternate;
    };
    CInstCustom* plain = AddModule(40, 10);
    Select({plain});
    EXPECT_TRUE(same(Model().GetCommandIconState(CSchematicModifier::ToggleFrontPanel), {false, true, false}))
        << "no panel: dimmed, not held";
    EXPECT_TRUE(same(Model().GetCommandIconState(CSchematicModifier::Properties), {false, false, false}));
    Select({viewed});
    EXPECT_TRUE(same(Model().GetCommandIconState(CSchematicModifier::ToggleFrontPanel), {true, false, false}));
    EXPECT_TRUE(same(Model().GetCommandIconState(CSchematicModifier::ToggleMinimize), {false, false, false}));
    EXPECT_TRUE(
        same(Model().GetCommandIconState(CSchematicModifier::ToggleShowInParentCommand), {false, false, false}));
    EXPECT_TRUE(same(Model().GetCommandIconState(CSchematicModifier::ToggleEditPanel), {false, false, true}))
        << "its panel edit is off";
    ASSERT_TRUE(window.ToggleSelectedMinimize());
    EXPECT_TRUE(same(Model().GetCommandIconState(CSchematicModifier::ToggleMinimize), {false, false, true}));
    ASSERT_TRUE(window.UndoStep());
    ASSERT_TRUE(window.ToggleSelectedShowInParent());
    EXPECT_TRUE(same(Model().GetCommandIconState(CSchematicModifier::ToggleShowInParentCommand), {false, false, true}));
    window.SetPanelEdit(CModuleRef(viewed), true);
    EXPECT_TRUE(same(Model().GetCommandIconState(CSchematicModifier::ToggleEditPanel), {false, false, false}));
}

// The pointer over a button highlights it (a rounded grey fill) and its
// texts reach the status line; moving to the next button redraws the two
// buttons only, and leaving the bar takes the highlight away.
TEST_F(SchematicCommandBarTest, HoveringAButtonHighlightsItUntilThePointerLeaves)
{
    Select({viewed});
    const auto render = [&] { return RenderWindow(window, kWidth, kHeight); };
    const auto move = [&](const PointF& at) {
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0,
                    MAKELPARAM(static_cast<int>(std::lround(at.X)), static_cast<int>(std::lround(at.Y))));
    };
    const RectF first = Model().SchematicToView(Model().GetCommandRect(0));
    const RectF second = Model().SchematicToView(Model().GetCommandRect(1));
    // A point of the button's square that no icon stroke reaches.
    const auto corner = [](const RectF& r) { return CPoint(static_cast<int>(r.X) + 3, static_cast<int>(r.Y) + 3); };
    const auto pixel = [](const Bitmap& image, CPoint p) { return PixelAt(image, p.x, p.y); };
    move(PointF(600, 350));
    const auto plain = render();

    move(PointF(first.X + first.Width / 2, first.Y + first.Height / 2));
    EXPECT_EQ(window.GetHotCommand(), 0);
    EXPECT_EQ(window.GetTitleText(), CString("Delete"));
    EXPECT_EQ(window.GetHintText(), CString("Delete the selected components"));
    const auto hot = render();
    EXPECT_NE(pixel(*hot, corner(first)), pixel(*plain, corner(first))) << "the button is highlighted";
    EXPECT_EQ(pixel(*hot, corner(second)), pixel(*plain, corner(second)));

    const int renders = window.GetRenderCount();
    move(PointF(second.X + second.Width / 2, second.Y + second.Height / 2));
    EXPECT_EQ(window.GetHotCommand(), 1);
    EXPECT_EQ(window.GetRenderCount() - renders, 1) << "one redraw, of the two buttons";
    const auto next = render();
    EXPECT_EQ(pixel(*next, corner(first)), pixel(*plain, corner(first)));
    EXPECT_NE(pixel(*next, corner(second)), pixel(*plain, corner(second)));

    move(PointF(600, 350));
    EXPECT_EQ(window.GetHotCommand(), -1);
    EXPECT_EQ(window.GetHotCommandRect().Width, 0.0f);
    const auto left = render();
    for (const RectF& r : {first, second})
        EXPECT_EQ(pixel(*left, corner(r)), pixel(*plain, corner(r))) << "no highlight is left";
}

// While the synchronise painter runs the status line says how to leave it
// and the cursor tells modules, which it paints, from everything else.
TEST_F(SchematicCommandBarTest, ThePainterNamesItselfAndItsCursorMarksTheModules)
{
    CInstCustom* target = AddModule(40, 10);
    ASSERT_TRUE(window.EnterSyncPainter(CModuleRef(viewed)));
    const RectF over = CModuleRef(target).GetViewRect(Model().GetZoom());
    const struct {
        const char* where;
        CPoint point;
        int cursor;
    } cases[] = {
        {"over a module", CPoint(static_cast<int>(over.X) + 4, static_cast<int>(over.Y) + 4), 5015},
        {"elsewhere", CPoint(600, 350), 5016},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(c.point.x, c.point.y));
        EXPECT_EQ(window.GetTitleText(), CString("Synchronise Painter On"));
        EXPECT_EQ(window.GetHintText(), CString("Press Escape to exit"));
        EXPECT_EQ(window.GetCursorId(), c.cursor);
    }
    window.LeaveSyncPainter();
}

} // namespace
} // namespace qmtest
