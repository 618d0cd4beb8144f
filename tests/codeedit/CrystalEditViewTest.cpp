/*
 * Drives the editing view through its key, character, mouse and wheel handlers and checks the
 * text, caret, selection and scroll position that result. The view reaches its text through
 * LocateTextBuffer, so a test can fill the buffer directly and then act on the view. Each edit
 * reports an action code, which RecordingView collects. Many steps start from the caret or
 * selection the step before left behind, so their order matters.
 */
#include "codeedit/CrystalEditView.h"
#include "platform/Clipboard.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A view over its own buffer that records the action code of every edit
// (0 for an undo or redo).
class RecordingView : public CCrystalEditView {
public:
    RecordingView()
    {
        // A character is 8 pixels wide and 16 high. The mouse positions and scroll results in the
        // tests below are worked out from these sizes.
        SetLineMetrics(8, 16);
        SetViewSize(400, 160); // ten lines of fifty characters
    }
    CCrystalTextBuffer* LocateTextBuffer() const override { return &m_buffer; }
    std::string Text() const
    {
        const CString text = m_buffer.GetText();
        // The length is passed along, so a NUL inside the text does not cut it short.
        return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    }
    void Type(const std::string& text)
    {
        // The cast keeps bytes above 0x7F in the range 128 to 255 where char is signed.
        for (char c : text)
            OnChar(static_cast<unsigned char>(c));
    }
    void Key(UINT key, bool shift = false, bool control = false) { OnKeyDown(key, shift, control); }

    // Mutable because LocateTextBuffer is const yet hands out a pointer through which the text can
    // be changed.
    mutable CCrystalTextBuffer m_buffer;
    std::vector<int> actions;

protected:
    void OnEditOperation(int action) override { actions.push_back(action); }
    void OnUndoRedo() override { actions.push_back(0); }
};

TEST(CrystalEditViewTest, EveryEditReportsItsActionCode)
{
    RecordingView view;
    SetClipboardText("");
    view.Type("ab");   // 4 4
    view.Key(VK_BACK); // 5
    view.Key(VK_HOME);
    view.Key(VK_DELETE); // 9
    // With nothing selected, Tab is typed like a character and reports 4. Over the two selected
    // lines further down it shifts them as a block and reports 6 once.
    view.Key(VK_TAB);    // 4
    view.Type("x\r");    // 4, then 4 and 10 for the indent
    view.SelectAll();
    view.Key(VK_TAB);       // 6
    view.Key(VK_TAB, true); // 6
    view.SelectAll();
    view.Cut();   // 3
    view.Paste(); // 1
    view.SetSelection({0, 0}, {0, 1});
    // Delete over a selection reports 2, while the Delete above, with only a caret, reported 9.
    view.Key(VK_DELETE); // 2
    view.SetSelection({0, 0}, {0, 1});
    // The move takes text out and puts it in elsewhere, yet reports a single 7.
    view.MoveSelection({1, 1}); // 7
    view.SetCursorPos({0, 0});
    view.Type("find");
    view.SetCursorPos({0, 0});
    view.ReplaceAll("find", "found", true, false); // 8
    view.Undo();                                   // 0
    view.Redo();                                   // 0
    // Caret moves and selection changes leave no entry in the list; only edits, undo and redo do.
    EXPECT_EQ(view.actions, (std::vector<int>{4, 4, 5, 9, 4, 4, 4, 10, 6, 6, 3, 1, 2, 7, 4, 4, 4, 4, 8, 0, 0}));
}

TEST(CrystalEditViewTest, TypingWithAutoIndentAndUndoRedo)
{
    RecordingView view;
    // Return copies the two leading blanks to the new line, so the "x" typed next lands at column
    // 2 and leaves the caret at column 3.
    view.Type("  if\r");
    view.Type("x");
    EXPECT_EQ(view.Text(), "  if\r\n  x");
    EXPECT_EQ(view.GetCursorPos(), (TextPos{1, 3}));
    view.Undo(); // "x"
    view.Undo(); // the line end with its indent, one step
    EXPECT_EQ(view.Text(), "  if");
    view.Redo();
    EXPECT_EQ(view.Text(), "  if\r\n  ");
    EXPECT_EQ(view.GetCursorPos(), (TextPos{1, 2}));
    // Typing over a selection replaces it.
    view.SetSelection({0, 2}, {0, 4});
    // The "w" replaces the selected "if"; the other letters go in behind it. The indent before the
    // selection stays.
    view.Type("while");
    EXPECT_EQ(view.Text(), "  while\r\n  ");
}

TEST(CrystalEditViewTest, CaretMovesByKeys)
{
    RecordingView view;
    view.m_buffer.SetText("alpha beta_2 (x)\r\n\tshort\r\nlast line here");
    struct Case {
        const char* name;
        UINT key;
        bool control;
        TextPos from;
        TextPos to;
    } cases[] = {
        {"right", VK_RIGHT, false, {0, 0}, {0, 1}},
        {"right wraps", VK_RIGHT, false, {0, 16}, {1, 0}},
        {"left wraps", VK_LEFT, false, {1, 0}, {0, 16}},
        {"left at start", VK_LEFT, false, {0, 0}, {0, 0}},
        {"word right", VK_RIGHT, true, {0, 0}, {0, 6}},
        {"word right over punctuation", VK_RIGHT, true, {0, 13}, {0, 14}},
        {"word left", VK_LEFT, true, {0, 12}, {0, 6}},
        {"word left at line start", VK_LEFT, true, {1, 0}, {0, 16}},
        {"home to indent", VK_HOME, false, {1, 4}, {1, 1}},
        {"home from indent", VK_HOME, false, {1, 1}, {1, 0}},
        {"end", VK_END, false, {1, 0}, {1, 6}},
        {"ctrl end", VK_END, true, {0, 3}, {2, 14}},
        {"ctrl home", VK_HOME, true, {2, 3}, {0, 0}},
        // The tab takes columns 0-3: column 5 on screen is "h" of "short".
        {"down keeps the screen column", VK_DOWN, false, {0, 5}, {1, 2}},
        {"up", VK_UP, false, {2, 4}, {1, 1}},
        {"down at the end", VK_DOWN, false, {2, 4}, {2, 4}},
        {"page down", VK_NEXT, false, {0, 0}, {2, 0}},
        {"page up", VK_PRIOR, false, {2, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Each case sets its own start, so the cases do not depend on each other. The three lines
        // fit into the ten-line view, so the page keys stop at the last or first line.
        view.SetCursorPos(c.from);
        view.Key(c.key, false, c.control);
        EXPECT_EQ(view.GetCursorPos(), c.to) << c.name;
        EXPECT_FALSE(view.HasSelection()) << c.name;
    }
}

TEST(CrystalEditViewTest, ShiftAndTheMouseSelect)
{
    RecordingView view;
    view.m_buffer.SetText("hello world\r\nsecond");
    view.SetCursorPos({0, 0});
    // Ctrl+Shift+Right selects "hello " up to the next word, and the plain Shift+Right adds the
    // "w".
    view.Key(VK_RIGHT, true, true);
    view.Key(VK_RIGHT, true);
    EXPECT_EQ(view.GetSelectedText(), "hello w");
    // From column 7 the caret goes down to a line only six characters long and stops at its end,
    // so all of "second" is selected.
    view.Key(VK_DOWN, true);
    EXPECT_EQ(view.GetSelectedText(), "hello world\r\nsecond");
    // Press at the middle of "e" (x 8..15) rounds to after it; drag to
    // line 1, column 3.
    view.OnLButtonDown(CPoint(13, 4), false);
    EXPECT_EQ(view.GetCursorPos(), (TextPos{0, 2}));
    view.OnMouseMove(CPoint(24, 20), true);
    view.OnLButtonUp(CPoint(24, 20));
    EXPECT_EQ(view.GetSelectedText(), "llo world\r\nsec");
    // Shift extends from where the selection began.
    view.OnLButtonDown(CPoint(0, 0), true);
    // The selection began at column 2 with the first press. That end stays fixed, so a Shift press
    // at column 0 turns the selection round to cover columns 0 to 2.
    EXPECT_EQ(view.GetSelectedText(), "he");
    // x 60 with characters 8 wide falls on column 7, the "o" of "world", and the whole word is
    // selected.
    view.OnLButtonDblClk(CPoint(60, 2));
    EXPECT_EQ(view.GetSelectedText(), "world");
}

TEST(CrystalEditViewTest, CutCopyPasteThroughTheClipboard)
{
    RecordingView view;
    view.m_buffer.SetText("one two\r\nthree");
    view.SetSelection({0, 4}, {1, 2});
    view.Copy();
    EXPECT_EQ(GetClipboardText(), CString("two\r\nth"));
    // Copying left the selection in place, so the cut takes out the same text and joins the rest
    // of both lines.
    view.Cut();
    EXPECT_EQ(view.Text(), "one ree");
    view.SetCursorPos({0, 0});
    view.Paste();
    EXPECT_EQ(view.Text(), "two\r\nthone ree");
    EXPECT_EQ(view.GetCursorPos(), (TextPos{1, 2}));
    // One undo for the paste and one for the cut; the copy is no undo step.
    view.Undo();
    view.Undo();
    EXPECT_EQ(view.Text(), "one two\r\nthree");
}

TEST(CrystalEditViewTest, FindAndReplace)
{
    RecordingView view;
    view.m_buffer.SetText("Abc abc\r\nxabc ABC");
    // Column 1 is already past the start of "Abc", so the first forward search finds the match at
    // column 4.
    view.SetCursorPos({0, 1});
    struct Step {
        bool matchCase;
        bool wholeWord;
        bool forward;
        TextPos found;
    } steps[] = {
        {false, false, true, {0, 4}}, {false, false, true, {1, 1}},
        {false, false, true, {1, 5}}, {false, false, true, {0, 0}}, // wraps around
        {true, true, true, {0, 4}},   {true, true, true, {0, 4}},   // the only whole "abc"
        {false, true, false, {0, 0}}, {false, true, false, {1, 5}}, // back, wrapping
    };
    // Each search goes on from the selection the one before left, so the steps cannot be
    // reordered. With whole words the "abc" in "xabc" does not count, and with matching case
    // neither do "Abc" and "ABC". That leaves one match, which the second such search finds again
    // after wrapping.
    for (const Step& step : steps) {
        ASSERT_TRUE(view.FindText("abc", step.matchCase, step.wholeWord, step.forward));
        EXPECT_EQ(view.GetSelectionStart(), step.found);
        EXPECT_EQ(view.GetSelectionEnd(), (TextPos{step.found.line, step.found.column + 3}));
    }
    EXPECT_FALSE(view.FindText("zzz", false, false));
    EXPECT_FALSE(view.FindText("", false, false));

    view.SetSelection({0, 4}, {0, 7});
    // Replaces the selected match and then selects the next one. Case matters here but whole words
    // do not, so that is the "abc" inside "xabc".
    EXPECT_TRUE(view.ReplaceSelection("abc", "D", true, false));
    EXPECT_EQ(view.Text(), "Abc D\r\nxabc ABC");
    EXPECT_EQ(view.GetSelectionStart(), (TextPos{1, 1})); // the next match
    EXPECT_EQ(view.ReplaceAll("abc", "<\r\n>", false, true), 2);
    EXPECT_EQ(view.Text(), "<\r\n> D\r\nxabc <\r\n>");
    // A single undo takes back both replacements.
    view.Undo();
    EXPECT_EQ(view.Text(), "Abc D\r\nxabc ABC");
}

TEST(CrystalEditViewTest, BookmarksAreUniquePerNumberAndLine)
{
    RecordingView view;
    view.m_buffer.SetText("a\r\nb\r\nc");
    const DWORD plain = CCrystalEditView::kPlainBookmark;
    // Each number has its own bit: bookmark 3 is 0x00200000 shifted by 3, or 0x01000000.
    auto numbered = [](int k) { return DWORD{0x00200000} << k; };
    view.SetCursorPos({0, 0});
    view.ToggleBookmark(3);
    EXPECT_EQ(view.m_buffer.GetLineFlags(0), numbered(3));
    EXPECT_TRUE(view.HasBookmarks());
    // The plain bookmark does not go on a numbered line.
    view.ToggleBookmark();
    EXPECT_EQ(view.m_buffer.GetLineFlags(0), numbered(3));
    // Bookmark 3 moves to line 2; another number replaces it there.
    view.SetCursorPos({2, 0});
    view.ToggleBookmark(3);
    EXPECT_EQ(view.m_buffer.GetLineFlags(0), 0u);
    EXPECT_EQ(view.m_buffer.GetLineFlags(2), numbered(3));
    view.ToggleBookmark(5);
    EXPECT_EQ(view.m_buffer.GetLineFlags(2), numbered(5));
    view.SetCursorPos({1, 0});
    view.ToggleBookmark();
    EXPECT_EQ(view.m_buffer.GetLineFlags(1), plain);
    view.SetCursorPos({2, 0});
    // The same number on the same line switches the bookmark off.
    view.ToggleBookmark(5);
    EXPECT_EQ(view.m_buffer.GetLineFlags(2), 0u);
    view.ToggleBookmark(7);
    view.SetCursorPos({0, 0});
    view.GoToBookmark(7);
    EXPECT_EQ(view.GetCursorPos().line, 2);
    view.GoToNextBookmark();
    EXPECT_EQ(view.GetCursorPos().line, 1);
    // Other bits of the line stay.
    view.m_buffer.SetLineFlags(1, 0x1, true);
    view.ToggleBookmark();
    EXPECT_EQ(view.m_buffer.GetLineFlags(1), 0x1u);
}

TEST(CrystalEditViewTest, DroppedTextMovesAndSelectsAtItsNewPlace)
{
    struct Case {
        TextPos from, to, target;
        const char* text;
        TextPos selectionStart, selectionEnd;
    } cases[] = {
        {{0, 0}, {0, 1}, {1, 1}, "bc\r\ndaef", {1, 1}, {1, 2}}, // forward to another line
        {{0, 1}, {0, 3}, {0, 0}, "bca\r\ndef", {0, 0}, {0, 2}}, // back on its line
        {{0, 2}, {1, 1}, {1, 3}, "abefc\r\nd", {0, 4}, {1, 1}}, // a line end, forward
        {{1, 0}, {1, 2}, {0, 1}, "adebc\r\nf", {0, 1}, {0, 3}}, // back to another line
        {{0, 1}, {0, 3}, {0, 2}, "abc\r\ndef", {0, 1}, {0, 3}}, // onto itself: nothing
    };
    for (const Case& c : cases) {
        // A fresh view for each case, so no undo history carries over from the one before.
        RecordingView view;
        view.m_buffer.SetText("abc\r\ndef");
        view.SetSelection(c.from, c.to);
        view.MoveSelection(c.target);
        EXPECT_EQ(view.Text(), c.text) << c.text;
        EXPECT_EQ(view.GetSelectionStart(), c.selectionStart) << c.text;
        EXPECT_EQ(view.GetSelectionEnd(), c.selectionEnd) << c.text;
        // Taking out and putting in count as one step, so a single undo restores the text.
        view.Undo();
        EXPECT_EQ(view.Text(), "abc\r\ndef") << c.text;
    }
}

TEST(CrystalEditViewTest, ScrollingFollowsTheCaretAndTheWheel)
{
    RecordingView view;
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line\r\n";
    view.m_buffer.SetText(text);
    EXPECT_EQ(view.GetScreenLines(), 10);
    view.SetCursorPos({50, 0});
    EXPECT_EQ(view.GetTopLine(), 41);
    view.OnMouseWheel(120);
    EXPECT_EQ(view.GetTopLine(), 38);
    view.OnMouseWheel(-240);
    EXPECT_EQ(view.GetTopLine(), 44);
    view.OnMouseWheel(12000);
    EXPECT_EQ(view.GetTopLine(), 0);
    // Ctrl+Down scrolls by one line without bringing the caret into view, which would need a top
    // line of at least 41.
    view.Key(VK_DOWN, false, true);
    EXPECT_EQ(view.GetTopLine(), 1);
    // A long line scrolls sideways: fifty columns are visible.
    view.m_buffer.SetText(std::string(200, 'x'));
    view.SetCursorPos({0, 120});
    // The same rule sideways: 120 - 50 + 1 = 71.
    EXPECT_EQ(view.GetOffsetChar(), 71);
}

TEST(CrystalEditViewTest, BadInputEditsWithoutHarm)
{
    RecordingView view;
    // NUL and bytes no code page defines stay as they are.
    const std::string odd("a\0\x81\x8D\xFF\xC3(", 7);
    view.m_buffer.SetText(odd);
    // The text is seven bytes with the NUL counted, so this is its end, and Backspace removes the
    // "(".
    view.SetCursorPos({0, 7});
    view.Key(VK_BACK);
    view.Key(VK_LEFT, false, true);
    view.Key(VK_RIGHT, true, true);
    view.Copy();
    // Both sides are compared with their full length, because a NUL among the selected bytes would
    // end a plain C string early.
    EXPECT_EQ(std::string(GetClipboardText().GetString(), static_cast<std::size_t>(GetClipboardText().GetLength())),
              view.GetSelectedText());
    EXPECT_EQ(view.Text(), std::string("a\0\x81\x8D\xFF\xC3", 6));

    // A line of 10 MB: the caret goes to its end, a character is typed and
    // found again.
    view.m_buffer.SetText(std::string(10u << 20, 'q'));
    view.Key(VK_END);
    view.Type("Z");
    EXPECT_EQ(view.GetCursorPos(), (TextPos{0, (10 << 20) + 1}));
    view.SetCursorPos({0, 0});
    // "qZ" occurs once, at the very end, so the search has to run through the whole line. It
    // starts at the last "q", one column before the old end.
    EXPECT_TRUE(view.FindText("qZ", true, false));
    EXPECT_EQ(view.GetSelectionStart(), (TextPos{0, (10 << 20) - 1}));

    // A million lines: type at the end, then undo.
    std::string many;
    many.reserve(3'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        many += "x\r\n";
    view.m_buffer.SetText(many);
    // The last line end opens one more, empty line after the million.
    EXPECT_EQ(view.m_buffer.GetLineCount(), 1'000'001);
    view.Key(VK_END, false, true);
    view.Type("\rend");
    view.Key(VK_HOME, false, true);
    view.Key(VK_DELETE);
    EXPECT_EQ(view.m_buffer.GetLineCount(), 1'000'002);
    // The delete, three letters, the line end.
    for (int i = 0; i < 5; ++i)
        view.Undo();
    EXPECT_EQ(view.m_buffer.GetLineCount(), 1'000'001);
    EXPECT_EQ(view.m_buffer.GetLine(0), "x");
}

} // namespace
