// The code editor in its window, headless: keys, the clipboard keys, the
// mouse and the wheel reach the editor; painting shows the text and the
// caret; losing the focus ends the edit with the states before and after.

#include "codeedit/CodeEditorWnd.h"
#include "codeedit/MultiLineEditor.h"
#include "platform/Clipboard.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "tests/support/GuiLoopScope.h"
#include "tests/support/TypedKeys.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Records what the editor reports to its owner. The tests read the two counters and the two texts.
// The state objects come by reference, so their texts are copied for checks made after the call
// returns.
class Owner : public IEmbeddedEditor {
public:
    CMultiLineEditorParser* GetParser() override { return nullptr; }
    float GetZoom() override { return 16.0f; }
    void OnEditorChange() override { ++changes; }
    void OnEditorStateChange(const CMultiLineStateData& b, const CMultiLineStateData& a) override
    {
        before = b.text;
        after = a.text;
        ++ends;
    }
    int changes = 0;
    int ends = 0;
    CString before;
    CString after;
};

class PlainWnd : public CWnd {};

// One full keystroke: the modifiers first, the key down with its character, the key up without
// one. The modifiers are cleared at the end, or a Shift or Ctrl would still hold for the next key
// or mouse press. No window is named, so a test sets the focus before it presses keys.
void Press(int key, bool shift = false, bool control = false)
{
    qm::NoteModifiers(shift, control, false);
    // With Ctrl held a letter arrives as its control code: 'C' is 0x43, and 0x43 & 0x1F is 3.
    // Backspace and Return are tested first and keep their own characters.
    const char character = key == VK_BACK     ? '\b'
                           : key == VK_RETURN ? '\r'
                           : control          ? static_cast<char>(key & 0x1F)
                                              : 0;
    qm::DeliverKey(key, true, character);
    qm::DeliverKey(key, false, 0);
    qm::NoteModifiers(false, false, false);
}

DWORD PixelAt(cairo_surface_t* surface, int x, int y)
{
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    // The stride is in bytes and may include padding, so the row is found on the byte pointer
    // before the cast to pixels.
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // The top byte is no part of the colour; masking it lets black compare equal to 0x000000.
    return reinterpret_cast<const DWORD*>(row)[x] & 0xFFFFFF;
}

class CodeEditorWndTest : public ::testing::Test {
protected:
    CodeEditorWndTest() { parent.CreateEx(0, nullptr, "parent", WS_CHILD | WS_VISIBLE, 0, 0, 600, 300, nullptr, 0); }
    ~CodeEditorWndTest() override
    {
        // The pump lets the loop handle what the destruction left queued before the windows are
        // counted.
        parent.DestroyWindow();
        gui.Pump();
        EXPECT_EQ(qm::CountWindows(), 0u) << "a test left a window behind";
    }

    std::string Text() const
    {
        CString text;
        editor.GetText(text);
        return text.GetString();
    }

    // Declared first, so it is constructed before the parent window and destroyed after every
    // other member.
    CGuiLoopScope gui;
    PlainWnd parent;
    Owner owner;
    // Holds a pointer to owner, which must therefore be declared above it and outlive it.
    CMultiLineEditor editor{&owner};
};

TEST_F(CodeEditorWndTest, KeysEditAndTheClipboardKeysCopyAndPaste)
{
    CCodeEditorWnd window(editor);
    ASSERT_TRUE(window.Create(parent.m_hWnd, RECT{10, 10, 510, 210}));
    EXPECT_TRUE(editor.HasWindow());
    window.SetFocus();
    qmtest::TypeText("  float a;");
    Press(VK_RETURN);
    qmtest::TypeText("a = 1;");
    EXPECT_EQ(Text(), "  float a;\r\n  a = 1;");
    Press(VK_HOME, true); // to the indent
    Press('C', false, true);
    EXPECT_EQ(std::string(GetClipboardText().GetString()), "a = 1;");
    // Ctrl+End drops the selection, so Return adds a line instead of replacing the copied text.
    // The new line gets the two blanks of indent, and the paste lands behind them.
    Press(VK_END, false, true);
    Press(VK_RETURN);
    Press('V', false, true);
    EXPECT_EQ(Text(), "  float a;\r\n  a = 1;\r\n  a = 1;");
    // The first undo takes back the paste, the second the line end together with its indent.
    Press('Z', false, true);
    Press('Z', false, true);
    EXPECT_EQ(Text(), "  float a;\r\n  a = 1;");
    // A single redo brings back only the line end and its indent; the paste stays undone.
    Press('Y', false, true);
    EXPECT_EQ(Text(), "  float a;\r\n  a = 1;\r\n  ");
    EXPECT_GT(owner.changes, 10);

    // The focus goes elsewhere: one report, from the text it had when it got
    // the focus.
    parent.SetFocus();
    EXPECT_EQ(owner.ends, 1);
    EXPECT_EQ(owner.before, CString(""));
    EXPECT_EQ(owner.after, CString("  float a;\r\n  a = 1;\r\n  "));
    window.DestroyWindow();
    EXPECT_FALSE(editor.HasWindow());
}

TEST_F(CodeEditorWndTest, PaintsTheTextAndTheCaretAndFollowsTheMouse)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line\r\n";
    editor.SetText(text.c_str());
    CCodeEditorWnd window(editor);
    ASSERT_TRUE(window.Create(parent.m_hWnd, RECT{0, 0, 400, 200}));
    window.SetFocus();
    // Painting happens in the message loop, so the picture is fetched only after a pump.
    gui.Pump();
    cairo_surface_t* picture = qm::GetWindowPicture(window.m_hWnd);
    ASSERT_NE(picture, nullptr);
    const int margin = editor.GetMarginWidth();
    const int h = editor.GetLineHeight();
    // The caret: a black bar at the start of line 0's text.
    EXPECT_EQ(PixelAt(picture, margin, h / 2), 0x000000u);
    // The numbers strip.
    EXPECT_EQ(PixelAt(picture, 1, 1), 0xF8F8F8u);

    // A press on line 2 after "li", a wheel turn down.
    const int w = editor.GetCharWidth();
    qm::DeliverMouseButton(window.m_hWnd, POINT{margin + 2 * w, 2 * h + 2}, MouseButton::Left, true);
    qm::DeliverMouseButton(window.m_hWnd, POINT{margin + 2 * w, 2 * h + 2}, MouseButton::Left, false);
    EXPECT_EQ(editor.GetCursorPos(), (TextPos{2, 2}));
    qm::DeliverMouseWheel(window.m_hWnd, POINT{50, 50}, -120);
    EXPECT_EQ(editor.GetTopLine(), 3);
    window.DestroyWindow();
}

} // namespace
