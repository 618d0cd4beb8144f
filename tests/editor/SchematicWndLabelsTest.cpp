// The editor window's label edits: a click on a label opens an edit box
// over it; typing and Tab rename the component as a step to undo and open
// the next label's box; Escape puts the old text back; a click outside
// ends the edit and acts as a press.

#include "EditorFixture.h"

#include "../support/TypedKeys.h"

#include "drawing/DrawText.h"
#include "editor/actions/ActionRenameComponent.h"
#include "platform/Cursor.h"
#include "platform/Gdiplus.h"
#include "platform/WindowInput.h"

#include <cmath>

namespace qmtest {
namespace {

using namespace Gdiplus;

// Inputs "a" and "b", output "out"; 8 units square.
class CNamedConnectorsPart : public CInst {
public:
    CNamedConnectorsPart(CInstCustom* parent, int x, int y) : CInst(958, nullptr, parent, x, y)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 3))->SetName("a");
        AddInput(std::make_unique<CConnectorIn>(this, 1, 0, 5))->SetName("b");
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 8, 3))->SetName("out");
    }
    RectF GetRect(float zoom) override { return RectF(m_x * zoom, m_y * zoom, 8.0f * zoom, 8.0f * zoom); }
};

class SchematicWndLabelsTest : public EditorTest {
protected:
    SchematicWndLabelsTest()
    {
        root->SetZoom(8);
        first = AddModule(10, 10);
        first->SetLabel("Mixer");
        second = AddModule(30, 10);
        second->SetLabel("Delay");
        SetFocus(window.GetSafeHwnd());
    }
    ~SchematicWndLabelsTest() override { qm::NoteModifiers(false, false, false); }

    RectF LabelRect(CInst* c)
    {
        Bitmap scratch(1, 1, PixelFormat32bppARGB);
        Graphics g(&scratch);
        return CModuleRef(c).GetLabelViewRect(g, 8);
    }
    void Click(CPoint p)
    {
        POINT screen{p.x, p.y};
        ::ClientToScreen(window.GetSafeHwnd(), &screen);
        SetCursorPos(screen.x, screen.y);
        SendMessage(window.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    void ClickLabel(CInst* c)
    {
        const RectF r = LabelRect(c);
        Click(CPoint(static_cast<int>(r.X + r.Width / 2), static_cast<int>(r.Y + r.Height / 2)));
    }
    HWND EditWindow() { return window.GetLabelEdit().GetSafeHwnd(); }
    // The edit box in the schematic window's pixels.
    RECT EditBox()
    {
        RECT box{};
        ::GetWindowRect(EditWindow(), &box);
        POINT origin{0, 0};
        ::ClientToScreen(window.GetSafeHwnd(), &origin);
        return RECT{box.left - origin.x, box.top - origin.y, box.right - origin.x, box.bottom - origin.y};
    }
    CString EditText() { return window.GetLabelEdit().GetWindowText(); }

    CInstCustom* first = nullptr;
    CInstCustom* second = nullptr;
};

TEST_F(SchematicWndLabelsTest, AClickOnALabelTypingAndTabRenameItAndOpenTheNextLabel)
{
    ClickLabel(first);
    ASSERT_NE(EditWindow(), nullptr) << "the click opened the edit";
    EXPECT_EQ(GetFocus(), EditWindow());
    EXPECT_STREQ(window.GetLabelEdit().GetWindowText().GetString(), "Mixer");
    EXPECT_TRUE(Model().GetSelection().empty()) << "a click on a label only opens its edit";
    TypeText("Bass"); // replaces the selected text
    PressKey(VK_TAB);
    EXPECT_STREQ(first->GetLabel().GetString(), "Bass");
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    // The next label in the tab order has its edit open now.
    ASSERT_NE(EditWindow(), nullptr);
    EXPECT_EQ(window.GetLabelEditTarget().GetComponent(), second);
    EXPECT_STREQ(window.GetLabelEdit().GetWindowText().GetString(), "Delay");
    // Unchanged text and Tab: no step, and round to the first again.
    PressKey(VK_TAB);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    EXPECT_EQ(window.GetLabelEditTarget().GetComponent(), first);
    // Shift+Tab goes back.
    PressKey(VK_TAB, true);
    EXPECT_EQ(window.GetLabelEditTarget().GetComponent(), second);
    PressKey(VK_RETURN);
    EXPECT_EQ(EditWindow(), nullptr);
    EXPECT_TRUE(window.GetLabelEditTarget().IsEmpty());
    EXPECT_EQ(GetFocus(), window.GetSafeHwnd()) << "the keys go back to the schematic";

    window.UndoStep();
    EXPECT_STREQ(first->GetLabel().GetString(), "Mixer");
}

TEST_F(SchematicWndLabelsTest, EscapeAfterTypingPutsTheOldLabelBackAndRecordsNothing)
{
    ClickLabel(second);
    ASSERT_NE(EditWindow(), nullptr);
    TypeText("Echo");
    PressKey(VK_ESCAPE);
    EXPECT_EQ(EditWindow(), nullptr);
    EXPECT_STREQ(second->GetLabel().GetString(), "Delay");
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 0u);
}

TEST_F(SchematicWndLabelsTest, AClickOutsideEndsTheEditAndSelectsWhatItPressed)
{
    ClickLabel(first);
    ASSERT_NE(EditWindow(), nullptr);
    TypeText("Filter");
    // The edit holds the mouse: the press outside reaches it first.
    const RectF body = CModuleRef(second).GetViewRect(8);
    const CPoint inBody(static_cast<int>(body.X + 4), static_cast<int>(body.Y + body.Height / 2));
    POINT screen{inBody.x, inBody.y};
    ::ClientToScreen(window.GetSafeHwnd(), &screen);
    SetCursorPos(screen.x, screen.y);
    ASSERT_EQ(GetCapture(), EditWindow());
    POINT inEdit = screen;
    ::ScreenToClient(EditWindow(), &inEdit);
    SendMessage(EditWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inEdit.x, inEdit.y));
    SendMessage(window.GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(inBody.x, inBody.y));
    EXPECT_EQ(EditWindow(), nullptr);
    EXPECT_STREQ(first->GetLabel().GetString(), "Filter");
    ASSERT_EQ(Model().GetSelection().size(), 1u) << "the press went on to select";
    EXPECT_EQ(Model().GetSelection().front().GetComponent(), second);
}

TEST_F(SchematicWndLabelsTest, AtZoom8TheBoxSitsTwoPixelsRightOfTheLabelOnTheMeasuredTextLine)
{
    ClickLabel(first);
    ASSERT_NE(EditWindow(), nullptr);
    RECT box{};
    ::GetWindowRect(EditWindow(), &box);
    POINT origin{0, 0};
    ::ClientToScreen(window.GetSafeHwnd(), &origin);
    const RectF label = LabelRect(first);
    Bitmap scratch(1, 1, PixelFormat32bppARGB);
    Graphics g(&scratch);
    const float h = MeasureTextWithFace(&g, "Dummy", u"Arial", 8.8f, FontStyleRegular, 1000).Height;
    const long left = std::lround(label.X), top = std::lround(label.Y + label.Height * 0.3f / 1.4f);
    // 1 + 8/8 right; 8/8 = 1 lower, 8/9 = 0; 8/3 = 2 narrower.
    EXPECT_EQ(box.left - origin.x, left + 2);
    EXPECT_EQ(box.top - origin.y, top);
    EXPECT_EQ(box.bottom - box.top, std::lround(h) + 1);
    EXPECT_EQ(box.right - box.left, std::lround(label.Width) - 2);
}

TEST_F(SchematicWndLabelsTest, TheNameCommandEditsAConnectorsNameAndTabGoesRoundInputsThenOutputs)
{
    CInst* part = root->GetContents().AddComponent(std::make_unique<CNamedConnectorsPart>(root, 50, 20));
    const CModuleRef h(part);
    EXPECT_FALSE(window.OnConnectorCommand(h, 3, "*Name")) << "no connector 3";
    EXPECT_EQ(EditWindow(), nullptr);

    ASSERT_TRUE(window.OnConnectorCommand(h, 1, "*Name"));
    ASSERT_NE(EditWindow(), nullptr);
    EXPECT_EQ(GetFocus(), EditWindow());
    EXPECT_TRUE(Model().IsSelected(h)) << "the name tabs are the selected component's";
    EXPECT_STREQ(EditText().GetString(), "b");
    // An input's tab lies left of its connector, an output's right of it.
    const PointF inputAt = Model().SchematicToView(h.GetConnectorViewPos(1, 8));
    EXPECT_LT(EditBox().right, inputAt.X);
    TypeText("gain");
    PressKey(VK_TAB);
    EXPECT_STREQ(part->GetInput(1)->GetName().GetString(), "gain");
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    ASSERT_NE(EditWindow(), nullptr);
    EXPECT_EQ(window.GetLabelEditConnector(), 2) << "after the inputs the output";
    EXPECT_STREQ(EditText().GetString(), "out");
    const PointF outputAt = Model().SchematicToView(h.GetConnectorViewPos(2, 8));
    EXPECT_GT(EditBox().left, outputAt.X);

    // The same text records nothing; after the last output the first input.
    PressKey(VK_TAB);
    EXPECT_EQ(window.GetUndoStack().GetUndoCount(), 1u);
    EXPECT_EQ(window.GetLabelEditConnector(), 0);
    EXPECT_STREQ(EditText().GetString(), "a");
    // Shift+Tab from the first goes to the last.
    PressKey(VK_TAB, true);
    EXPECT_EQ(window.GetLabelEditConnector(), 2);
    EXPECT_EQ(window.GetLabelEditTarget().GetComponent(), part);
    PressKey(VK_RETURN);
    EXPECT_EQ(EditWindow(), nullptr);
    EXPECT_TRUE(window.GetLabelEditTarget().IsEmpty());
    EXPECT_EQ(window.GetLabelEditConnector(), -1);
    EXPECT_STREQ(part->GetLabel().GetString(), "") << "the component's label is not touched";

    // A label edit after it edits the label again, not a connector.
    ClickLabel(first);
    ASSERT_NE(EditWindow(), nullptr);
    EXPECT_EQ(window.GetLabelEditConnector(), -1);
    EXPECT_STREQ(EditText().GetString(), "Mixer");
    PressKey(VK_ESCAPE);

    window.UndoStep();
    EXPECT_STREQ(part->GetInput(1)->GetName().GetString(), "b");
}

} // namespace
} // namespace qmtest
