// The editor window's hover feedback: the cursor it chooses for what the
// pointer is over, the status texts it sends the frame for the selection
// and the command bar, and the tooltip's place and times on the test's
// clock.

#include "EditorFixture.h"

#include "editor/FrameHost.h"
#include "model/InstModuleGui.h"
#include "platform/Cursor.h"
#include "platform/WindowInput.h"

#include <string>

namespace qmtest {
namespace {

using namespace Gdiplus;

// Stands in for the frame the editor window reports to: it keeps the texts of the latest call, so
// a test can compare what the window sent with what the window itself holds.
class StatusFrame : public IFrameHost {
public:
    void OnHelpText(const CString& h, const CString& t) override
    {
        hint = h;
        title = t;
        ++count;
    }
    void OnMenuCommand(UINT /*command*/) override {}
    CString hint, title;
    int count = 0;
};

// Drives the window with mouse moves at zoom 8, where one grid unit is 8 pixels, and reads the
// results from the window, the recording frame and the tooltip.
class SchematicWndHoverTest : public EditorTest {
protected:
    SchematicWndHoverTest()
    {
        root->SetZoom(8);
        window.SetFrameHost(&frame);
    }
    ~SchematicWndHoverTest() override
    {
        // The frame is a member of this class and is destroyed before the base class's part, so
        // the window has to let go of the pointer first.
        window.SetFrameHost(nullptr);
        // The noted modifiers are not part of the fixture, so a key left down here would carry
        // over into the next test.
        qm::NoteModifiers(false, false, false);
    }

    void MoveTo(CPoint p)
    {
        POINT screen{p.x, p.y};
        ::ClientToScreen(window.GetSafeHwnd(), &screen);
        // The real cursor moves along with the message, so code that asks for the cursor's
        // position and code that reads the message agree. SetCursorPos takes screen coordinates,
        // the message client ones.
        SetCursorPos(screen.x, screen.y);
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    CPoint InBody(CInst* c) const
    {
        const RectF r = CModuleRef(c).GetViewRect(8);
        return CPoint(static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2));
    }
    CPoint OnLabel(CInst* c) const
    {
        // The label's rectangle depends on a Graphics; a one-pixel bitmap supplies one without
        // drawing on the window.
        Bitmap scratch(1, 1, PixelFormat32bppARGB);
        Graphics g(&scratch);
        const RectF r = CModuleRef(c).GetLabelViewRect(g, 8);
        return CPoint(static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2));
    }

    StatusFrame frame;
};

TEST_F(SchematicWndHoverTest, TheCursorShowsWhatThePointerIsOver)
{
    CInstCustom* named = AddModule(10, 10);
    named->SetLabel("Mixer");
    CInstCustom* unnamed = AddModule(30, 10);
    struct Row {
        const char* what;
        CPoint point;
        bool ctrl;
        bool alt;
        int cursor;
        const char* hint;
    };
    const char* rename = "Click to set or change the name for the component. You can then tab between name fields";
    // The order matters: the row after the label expects an empty hint, so leaving the label must
    // clear the text in the window and in the frame.
    const Row rows[] = {
        {"empty space", CPoint(600, 300), false, false, 0, ""},
        {"a component's body", InBody(named), false, false, 5014, ""},
        {"a label", OnLabel(named), false, false, 5000, rename},
        {"another component's body", InBody(unnamed), false, false, 5014, ""},
        {"a body with Ctrl", InBody(unnamed), true, false, 5014, ""},
        {"anywhere with the left Alt key", InBody(named), false, true, 5006, ""},
    };
    for (const Row& row : rows) {
        // Noted before the moves because MoveTo sends no key flags with its message.
        qm::NoteModifiers(false, row.ctrl, row.alt);
        MoveTo(CPoint(row.point.x + 1, row.point.y)); // a fresh point each time
        MoveTo(row.point);
        qm::NoteModifiers(false, false, false);
        EXPECT_EQ(window.GetCursorId(), row.cursor) << row.what;
        EXPECT_STREQ(window.GetHintText().GetString(), row.hint) << row.what;
        EXPECT_STREQ(frame.hint.GetString(), row.hint) << row.what << ": the frame has it";
    }
}

TEST_F(SchematicWndHoverTest, TheSelectionsStatusTextsWhenNothingHoveredSaysMore)
{
    CInstCustom* panelled = AddModule(10, 10);
    auto* gui = static_cast<CInstModuleGui*>(panelled->GetContents().AddComponent(
        panelled->CreateComponent(CInstModuleGui::kFrontPanelTypeId, &synth, 4, 4)));
    ASSERT_EQ(panelled->GetCurrentGui(), gui);
    gui->SetBodySize(24, 14);
    // The panel's rectangle lies inside the 24 x 14 body: it ends at 2 + 20 = 22 across and 2 + 10
    // = 12 down.
    panelled->SetGuiRect(RectF(2, 2, 20, 10));
    ASSERT_EQ(CModuleRef(panelled).GetGuiViewRect(1).Width, 20.0f);
    CInstCustom* plain = AddModule(40, 10);
    CInst* part = root->GetContents().AddComponent(root->CreateComponent(20, &synth, 60, 10)); // a multiplier
    struct Row {
        const char* what;
        std::vector<CInst*> selected;
        const char* title;
        const char* hint;
    };
    // A lone module with a panel has its count in the title and its size in the hint, at 8 pixels
    // to a square: 20 x 8 = 160 and 10 x 8 = 80. Without a panel the count moves to the hint and
    // the title stays empty.
    const Row rows[] = {
        {"two", {panelled, part}, "", "2 Components Selected"},
        {"three", {panelled, plain, part}, "", "3 Components Selected"},
        {"a module with a panel", {panelled}, "1 Module Selected", "160 x 80 pixels (20 x 10 grid squares)"},
        {"a module without one", {plain}, "", "1 Module Selected"},
        {"nothing", {}, "", ""},
    };
    for (const Row& row : rows) {
        Model().ClearSelection();
        for (CInst* c : row.selected)
            Model().SetSelected(CModuleRef(c), true);
        // Both points are on empty space, right of the last component, because a hover hint would
        // replace the selection's texts.
        MoveTo(CPoint(700, 350));
        MoveTo(CPoint(701, 350));
        EXPECT_STREQ(frame.title.GetString(), row.title) << row.what;
        EXPECT_STREQ(frame.hint.GetString(), row.hint) << row.what;
    }
    // One other component: its name as the title, its description as the hint.
    Model().ClearSelection();
    Model().SetSelected(CModuleRef(part), true);
    MoveTo(CPoint(700, 350));
    EXPECT_STREQ(frame.title.GetString(), (CString("Selected Component: ") + part->GetName()).GetString());
    EXPECT_STREQ(frame.hint.GetString(), part->GetDescription().GetString());
    // A hint of the hover comes first: on a label the selection says nothing.
    {
        CInstCustom* named = AddModule(10, 30);
        named->SetLabel("Named");
        // This adds to the part still selected, so without the label's hint the frame would get
        // the text for two components.
        Model().SetSelected(CModuleRef(plain), true);
        MoveTo(OnLabel(named));
        EXPECT_STREQ(frame.title.GetString(), "");
        EXPECT_TRUE(std::string(frame.hint.GetString()).starts_with("Click to set or change the name"));
    }
}

TEST_F(SchematicWndHoverTest, TheComponentsTooltipShowsASecondAfterRestBelowRightOfThePointerForAMinute)
{
    CInstCustom* module = AddModule(10, 10);
    module->SetLabel("Mixer");
    const CPoint at = InBody(module);
    MoveTo(at);
    CToolTip& tip = window.GetToolTip();
    ASSERT_TRUE(tip.IsActive());
    loop.Step(999);
    EXPECT_FALSE(tip.IsShowing()) << "not before a second";
    // A move inside the component starts the wait again.
    MoveTo(CPoint(at.x + 2, at.y));
    // 999 ms had already passed before the move; had the wait not started again, the tip would
    // show during this step.
    loop.Step(999);
    EXPECT_FALSE(tip.IsShowing());
    loop.Step(1);
    ASSERT_TRUE(tip.IsShowing());
    RECT placed{};
    ::GetWindowRect(tip.GetSafeHwnd(), &placed);
    // The tip's rectangle is in screen coordinates, so the resting point is converted before the
    // offsets, 8 right and 24 down, are compared.
    POINT rest{at.x + 2, at.y};
    ::ClientToScreen(window.GetSafeHwnd(), &rest);
    EXPECT_EQ(placed.left, rest.x + 8);
    EXPECT_EQ(placed.top, rest.y + 24);
    // The minute counts from the moment the tip appeared: 59999 ms leave it up, and one more makes
    // 60000.
    loop.Step(59999);
    EXPECT_TRUE(tip.IsShowing());
    loop.Step(1);
    EXPECT_FALSE(tip.IsShowing()) << "a minute later it goes";
    EXPECT_FALSE(tip.IsActive());
}

} // namespace
} // namespace qmtest
