// The code editor's find, replace and bookmark keys on an Xvfb of the
// test's own, typed by xdotool: Ctrl+F opens the find box over the editor,
// Return in it finds the next match, F3 and Shift+F3 in the editor repeat
// the search, Ctrl+H opens the replace box with the selection to find;
// Ctrl+F2 and F2 set and reach the plain bookmark, Ctrl+Shift+digit and
// Ctrl+digit the numbered ones.

#include "platform/FindReplaceWindow.h"
#include "tests/codeedit/x11/CodeEditorOnDisplay.h"

#include <string>

namespace {

class CodeEditorKeysTest : public CodeEditorOnDisplay {
protected:
    void TearDown() override
    {
        qm::EndFindReplace();
        GetGuiLoop().Pump();
        CodeEditorOnDisplay::TearDown();
    }
    void EditorKeys(const std::string& keys) { Keys(window.GetSafeHwnd(), keys); }
    void BoxKeys(const std::string& keys) { Keys(qm::GetFindReplaceWindow(), keys); }
    void OpenBox(const std::string& keys)
    {
        EditorKeys(keys);
        ASSERT_TRUE(PumpUntil([] { return qm::GetFindReplaceWindow() != nullptr; }));
        ASSERT_TRUE(PumpUntilViewable(qm::GetFindReplaceWindow())) << "the box shows before xdotool types";
    }
    void BoxType(const std::string& text)
    {
        Xdotool("type --delay 30 --window " + std::to_string(qm::GetFindReplaceWindow()->nativeId) + " '" + text + "'");
    }
    TextPos Start() const { return editor.GetSelectionStart(); }
};

TEST_F(CodeEditorKeysTest, FindBoxF3AndTheReplaceBoxWorkFromTheKeyboard)
{
    editor.SetText("gain = 1;\r\nout = in * gain;\r\nGain = 2;");
    editor.SetCursorPos({0, 0});
    OpenBox("ctrl+f");
    EXPECT_EQ(qm::GetFindReplaceOwner(), window.GetSafeHwnd());
    EXPECT_FALSE(qm::GetFindReplaceRequest().replace);
    BoxType("gain");
    EXPECT_EQ(qm::GetFindReplaceRequest().what, "gain");
    // Return finds the next match each time, without regard to case.
    const TextPos matches[] = {{0, 0}, {1, 11}, {2, 0}};
    for (const TextPos& match : matches) {
        BoxKeys("Return");
        EXPECT_EQ(Start(), match);
        EXPECT_EQ(editor.GetSelectedText().size(), 4u);
    }
    EXPECT_EQ(owner.stateChanges, 0) << "going to the box is no loss of focus";
    BoxKeys("Escape");
    ASSERT_TRUE(PumpUntil([] { return qm::GetFindReplaceWindow() == nullptr; }));
    ASSERT_TRUE(PumpUntil([this] { return editor.HasFocus(); }));

    // F3 repeats the search from the editor, wrapping round; Shift+F3 goes back.
    EditorKeys("F3");
    EXPECT_EQ(Start(), (TextPos{0, 0}));
    EditorKeys("shift+F3");
    EXPECT_EQ(Start(), (TextPos{2, 0}));

    // Ctrl+H takes the selection ("Gain") as the text to find; with Match
    // case on, Replace All replaces it alone.
    OpenBox("ctrl+h");
    EXPECT_TRUE(qm::GetFindReplaceRequest().replace);
    EXPECT_EQ(qm::GetFindReplaceRequest().what, "Gain");
    BoxKeys("Tab");
    BoxType("level");
    BoxKeys("Tab space");
    EXPECT_TRUE(qm::GetFindReplaceRequest().matchCase);
    BoxKeys("Tab Tab Tab Tab Return"); // Whole word, Find Next, Replace, Replace All
    EXPECT_EQ(qm::GetFindReplaceNote(), "1 replaced");
    CString text;
    editor.GetText(text);
    EXPECT_EQ(std::string(text.GetString()), "gain = 1;\r\nout = in * gain;\r\nlevel = 2;");
    EXPECT_GT(owner.changes, 0);
    BoxKeys("Escape");
    ASSERT_TRUE(PumpUntil([] { return qm::GetFindReplaceWindow() == nullptr; }));
    // The replacement is one step for the owner's undo once the editor lets go.
    ASSERT_TRUE(PumpUntil([this] { return editor.HasFocus(); }));
    editor.OnKillFocus();
    EXPECT_EQ(owner.stateChanges, 1);
}

TEST_F(CodeEditorKeysTest, BookmarkKeysSetAndReachTheMarks)
{
    editor.SetText("a\r\nb\r\nc\r\nd");
    editor.SetCursorPos({2, 0});
    EditorKeys("ctrl+F2");
    CCrystalTextBuffer* buffer = editor.LocateTextBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetLineFlags(2) & CCrystalEditView::kAllBookmarks, CCrystalEditView::kPlainBookmark);
    editor.SetCursorPos({0, 0});
    EditorKeys("F2");
    EXPECT_EQ(editor.GetCursorPos().line, 2);

    editor.SetCursorPos({1, 0});
    EditorKeys("ctrl+shift+3");
    EXPECT_EQ(buffer->GetLineFlags(1) & CCrystalEditView::kAllBookmarks, CCrystalEditView::kNumberedBookmarkBit0 << 3);
    editor.SetCursorPos({3, 0});
    EditorKeys("ctrl+3");
    EXPECT_EQ(editor.GetCursorPos().line, 1);
    EditorKeys("ctrl+shift+3"); // off again
    EXPECT_EQ(buffer->GetLineFlags(1) & CCrystalEditView::kAllBookmarks, 0u);
    EditorKeys("ctrl+F2");
    EXPECT_EQ(buffer->GetLineFlags(1) & CCrystalEditView::kAllBookmarks, CCrystalEditView::kPlainBookmark);
}

} // namespace
