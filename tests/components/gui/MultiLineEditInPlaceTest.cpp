// The multi-line text component edited in place, headless: a click opens
// the editor over the text area, typing reaches the output as it goes, a
// text from the input waits while the user types, and the end of the edit
// is one step to undo.

#include "ValueTestHelpers.h"

#include "../../support/GuiLoopScope.h"
#include "../../support/TypedKeys.h"
#include "../../support/StubSchematicView.h"
#include "components/gui/InstMultiLineEdit.h"
#include "engine/CodeChangeNotification.h"
#include "model/ViewMouseEvent.h"

#include <vector>

namespace qmtest {
namespace {

// A schematic window that keeps the real code changes it is told of as
// steps, and undoes the last by handing the component its state before.
class CodeChangeWnd : public CWnd {
public:
    struct Step {
        CInst* component;
        CMultiLineStateData before, after;
    };
    void Undo() { steps.back().component->SetData(&steps.back().before); }
    std::vector<Step> steps;

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY || wParam != kCodeChangeNotification)
            return Default();
        const auto& record = *reinterpret_cast<const CCodeChangeRecord*>(lParam);
        if (!(*record.before == *record.after))
            steps.push_back({record.component, *record.before, *record.after});
        return 1;
    }
};

class MultiLineEditInPlaceTest : public ValueTest {
protected:
    MultiLineEditInPlaceTest()
    {
        window.CreateEx(0, nullptr, "schematic", WS_CHILD | WS_VISIBLE, 0, 0, 600, 400, nullptr, 0);
        view.SetWindow(window.m_hWnd);
        synth.SetSchematicView(&view);
    }
    ~MultiLineEditInPlaceTest() override
    {
        synth.SetSchematicView(nullptr);
        window.DestroyWindow();
        gui.Pump();
    }
    CGuiLoopScope gui;
    CodeChangeWnd window;
    CStubSchematicView view;
};

TEST_F(MultiLineEditInPlaceTest, TypingFeedsTheOutputAndTheEndIsOneUndoStep)
{
    auto* edit = static_cast<CInstMultiLineEdit*>(Add(CInstMultiLineEdit::kTypeId));
    edit->SetText("ab", Id());
    CViewProbe* probe = Watch(edit, 0);
    CViewMouseEvent press;
    press.m_kind = CViewMouseEvent::leftPressed;
    press.m_point = PointF(3.5f, 2.5f); // inside the text area, on the first line
    edit->OnItemClick(press);
    ASSERT_TRUE(edit->IsEditing());
    EXPECT_TRUE(press.m_handled);
    PressKey(VK_END);
    TypeText("c\rd");
    EXPECT_EQ(edit->GetState().text, "abc\r\nd");
    EXPECT_EQ(probe->triggers, 3) << "one per keystroke";

    edit->SetText("from the input", Id());
    EXPECT_EQ(edit->GetState().text, "abc\r\nd") << "the user's edit wins";

    window.SetFocus();
    EXPECT_FALSE(edit->IsEditing());
    ASSERT_EQ(window.steps.size(), 1u);
    EXPECT_EQ(window.steps[0].before.text, "ab");
    EXPECT_EQ(window.steps[0].after.text, "abc\r\nd");
    EXPECT_EQ(edit->GetState().text, "abc\r\nd");
    window.Undo();
    EXPECT_EQ(edit->GetState().text, "ab");
    EXPECT_EQ(edit->R2L_GetString(Id(), 0), "ab");
}

} // namespace
} // namespace qmtest
