// The edit box over a real engine that shows a window: a Boolean click
// sends the window the edit-change notification (with the texts before and
// after, while the edit is busy), and a spinner drag refreshes the panel
// host at every step. Without a window nothing is sent. Text typed into a
// number box's in-place edit becomes its value as it is typed.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/ports/InstAllEdit.h"
#include "engine/EditChangeNotification.h"
#include "engine/SchematicView.h"
#include "engine/Synth.h"
#include "model/ViewMouseEvent.h"
#include "platform/WindowMessages.h"
#include "platform/Wnd.h"
#include "tests/support/GuiLoopScope.h"
#include "tests/support/StubSchematicView.h"
#include "tests/support/TypedKeys.h"

#include <string>
#include <vector>

namespace {

using namespace qmtest;

struct SentChange {
    CInst* component;
    std::string before, after;
    bool busy;
};

// A window that keeps the edit-change notifications it is sent.
class CNotifiedWnd : public CWnd {
public:
    std::vector<SentChange> changes;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY || wParam != kEditChangeNotification)
            return CWnd::OnMessage(message, wParam, lParam);
        const auto& record = *reinterpret_cast<const CEditChangeRecord*>(lParam);
        const auto* edit = dynamic_cast<const CInstEditBase*>(record.component);
        changes.push_back(
            {record.component, record.before.GetString(), record.after.GetString(), edit != nullptr && edit->IsBusy()});
        return 1;
    }
};

// The engine's window, reported hidden: it answers the notified window's
// handle and counts the panel host's refreshes.
class CCountingView : public CStubSchematicView {
public:
    bool IsVisible() const override { return false; }
    void RefreshPanelHost(bool) override { ++refreshes; }
    int refreshes = 0;
};

class EditChangeTest : public ::testing::Test {
protected:
    EditChangeTest()
    {
        EnsureFixtureSymbols();
        EXPECT_TRUE(window.CreateEx(0, nullptr, "schematic", WS_CHILD, 0, 0, 40, 30, nullptr, 0));
        view.SetWindow(window.m_hWnd);
    }
    ~EditChangeTest() override { synth.SetSchematicView(nullptr); }

    CInstAllEdit* Edit(short typeId)
    {
        CInstCustom& root = *synth.GetRootModule();
        return dynamic_cast<CInstAllEdit*>(
            root.GetContents().AddComponent(root.CreateComponent(typeId, &synth, 10, 10)));
    }
    static CViewMouseEvent Press(const PointF& point)
    {
        CViewMouseEvent press;
        press.m_kind = CViewMouseEvent::leftPressed;
        press.m_point = point;
        press.m_zoom = 8.0f;
        return press;
    }

    CGuiLoopScope gui;
    CNotifiedWnd window;
    CCountingView view;
    CSynth synth;
};

TEST_F(EditChangeTest, BooleanClicksAreSentToTheWindowAsChanges)
{
    CInstAllEdit* edit = Edit(CInstAllEdit::kBooleanEdit);
    ASSERT_NE(edit, nullptr);
    CViewMouseEvent press = Press(PointF());
    edit->OnItemClick(press);
    EXPECT_TRUE(window.changes.empty()) << "no window shown: nothing is sent";

    synth.SetSchematicView(&view);
    edit->OnItemClick(press);
    edit->OnItemClick(press);
    ASSERT_EQ(window.changes.size(), 2u);
    EXPECT_EQ(window.changes[0].component, edit);
    EXPECT_EQ(window.changes[0].before, "True");
    EXPECT_EQ(window.changes[0].after, "False");
    EXPECT_EQ(window.changes[1].before, "False");
    EXPECT_EQ(window.changes[1].after, "True");
    EXPECT_TRUE(window.changes[0].busy) << "the edit is busy while the window handles the change";
    EXPECT_FALSE(edit->IsBusy());
}

TEST_F(EditChangeTest, SpinnerStepsRefreshThePanelHost)
{
    synth.SetSchematicView(&view);
    CInstAllEdit* edit = Edit(CInstAllEdit::kFloatEdit);
    ASSERT_NE(edit, nullptr);
    const RectF box = edit->GetSpinnerBox();
    CViewMouseEvent press = Press(PointF(edit->GetX() + box.X + 0.5f, edit->GetY() + box.Y + 0.5f));
    edit->OnItemClick(press);
    ASSERT_TRUE(edit->IsDragging());
    EXPECT_EQ(view.refreshes, 0);
    CViewMouseEvent move = press;
    move.m_kind = CViewMouseEvent::moved;
    move.m_point.Y -= 3.0f; // 24 pixels up at zoom 8
    edit->OnItemClick(move);
    move.m_kind = CViewMouseEvent::pressEnded;
    edit->OnItemClick(move);
    EXPECT_FALSE(edit->IsDragging());
    EXPECT_EQ(view.refreshes, 2);
    EXPECT_TRUE(window.changes.empty()) << "a drag is no typed change";
}

// Every change typed into the in-place edit of a Float or Int box is read
// as the box's type and sent on, so the value follows the keys; the end of
// the edit reports the text as typed and leaves the value.
TEST_F(EditChangeTest, TextTypedIntoTheInPlaceEditBecomesTheValue)
{
    synth.SetSchematicView(&view);
    const struct {
        short typeId;
        const char* typed;
        float value;
    } cases[] = {
        {CInstAllEdit::kFloatEdit, "0.5", 0.5f},
        {CInstAllEdit::kFloatEdit, "2*3", 6.0f},
        {CInstAllEdit::kIntEdit, "42", 42.0f},
        {CInstAllEdit::kIntEdit, "7.9", 7.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CInstAllEdit* edit = Edit(c.typeId);
        ASSERT_NE(edit, nullptr);
        // Left of the spinner, which lies at the edit area's right end.
        CViewMouseEvent press =
            Press(PointF(static_cast<float>(edit->GetX()) + 2.0f, static_cast<float>(edit->GetY()) + 1.0f));
        edit->OnItemClick(press);
        ASSERT_NE(edit->GetInPlaceEdit(), nullptr) << "the press opened the edit";
        EXPECT_EQ(edit->GetLastFiredId(), -1) << "opening the edit sends nothing";
        const auto value = [&] {
            return edit->GetEditType() == ctFloat ? edit->GetFloatValue() : static_cast<float>(edit->GetIntValue());
        };
        TypeText(c.typed);
        EXPECT_EQ(value(), c.value);
        EXPECT_NE(edit->GetLastFiredId(), -1) << "the value was sent on";
        PressKey(VK_RETURN);
        ASSERT_FALSE(window.changes.empty());
        EXPECT_EQ(window.changes.back().component, edit);
        EXPECT_EQ(window.changes.back().after, c.typed);
        EXPECT_EQ(value(), c.value) << "the end leaves the value";
        gui.Pump();
    }
}

} // namespace
