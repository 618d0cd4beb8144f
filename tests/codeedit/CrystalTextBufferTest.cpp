/*
 * Exercises the text store itself: lines, flags per line, positions, and the undo history. Text
 * may come in with line ends of any style and is read back with CR LF. Every insertion and
 * deletion carries an action code and becomes an undo step, unless a group joins several into one.
 * Undo and redo return whether there was a step and set the caret through their argument.
 */
#include "codeedit/CrystalTextBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CrystalTextBufferTest, NewBufferHasOneEmptyLine)
{
    CCrystalTextBuffer buffer;
    EXPECT_EQ(buffer.GetLineCount(), 1);
    EXPECT_EQ(buffer.GetText(), CString(""));
    EXPECT_FALSE(buffer.CanUndo());
}

TEST(CrystalTextBufferTest, LineEndsOfAnyStyleReadBackAsCrLf)
{
    struct Case {
        std::string text;
        int lines;
        std::string back;
    } cases[] = {
        {"a\r\nb", 2, "a\r\nb"},
        {"a\nb\rc", 3, "a\r\nb\r\nc"},
        {"a\r\n", 2, "a\r\n"},
        {"\r\n\r\n", 3, "\r\n\r\n"},
        {"\n\r", 3, "\r\n\r\n"}, // "\n" then a lone "\r"
        {std::string("a\0b", 3), 1, std::string("a\0b", 3)},
        {"\xE9\x81\xFF", 1, "\xE9\x81\xFF"},
    };
    for (const Case& c : cases) {
        CCrystalTextBuffer buffer;
        buffer.SetText(c.text);
        EXPECT_EQ(buffer.GetLineCount(), c.lines) << c.back;
        const CString text = buffer.GetText();
        // Built with its length, since one case has a NUL inside the text.
        EXPECT_EQ(std::string(text.GetString(), static_cast<std::size_t>(text.GetLength())), c.back);
    }
}

TEST(CrystalTextBufferTest, InsertAndDeleteAcrossLinesUndoAndRedo)
{
    CCrystalTextBuffer buffer;
    buffer.SetText("abc\r\ndef");
    buffer.SetLineFlags(0, 0x1, true);
    EXPECT_EQ(buffer.InsertText({0, 1}, "X\r\nY", 4), (TextPos{1, 1}));
    EXPECT_EQ(buffer.GetText(), CString("aX\r\nYbc\r\ndef"));
    // The first line keeps its flags; the new one has none.
    EXPECT_EQ(buffer.GetLineFlags(0), 0x1u);
    EXPECT_EQ(buffer.GetLineFlags(1), 0u);
    // Takes everything from behind "aX" to before "ef", including two line ends, so three lines
    // become one.
    buffer.DeleteText({0, 2}, {2, 1}, 9);
    EXPECT_EQ(buffer.GetText(), CString("aXef"));
    EXPECT_EQ(buffer.GetLastAction(), 9);

    TextPos caret;
    ASSERT_TRUE(buffer.Undo(caret));
    EXPECT_EQ(buffer.GetText(), CString("aX\r\nYbc\r\ndef"));
    ASSERT_TRUE(buffer.Undo(caret));
    EXPECT_EQ(buffer.GetText(), CString("abc\r\ndef"));
    // Undoing an insertion puts the caret where the insertion began; the redo below puts it at the
    // end of the inserted text.
    EXPECT_EQ(caret, (TextPos{0, 1}));
    EXPECT_FALSE(buffer.Undo(caret));
    ASSERT_TRUE(buffer.Redo(caret));
    EXPECT_EQ(caret, (TextPos{1, 1}));
    ASSERT_TRUE(buffer.Redo(caret));
    EXPECT_EQ(buffer.GetText(), CString("aXef"));
    EXPECT_FALSE(buffer.Redo(caret));
}

TEST(CrystalTextBufferTest, AGroupUndoesAsOneAndANewEditDropsRedo)
{
    CCrystalTextBuffer buffer;
    buffer.BeginUndoGroup();
    buffer.InsertText({0, 0}, "ab", 4);
    buffer.InsertText({0, 2}, "cd", 4);
    buffer.EndUndoGroup();
    // This insertion comes after the group was closed, so the three insertions make two undo
    // steps.
    buffer.InsertText({0, 4}, "e", 4);
    TextPos caret;
    buffer.Undo(caret);
    EXPECT_EQ(buffer.GetText(), CString("abcd"));
    buffer.Undo(caret);
    EXPECT_EQ(buffer.GetText(), CString(""));
    // Brings back "abcd" as a whole and leaves the "e" still to be redone. The "z" inserted next
    // discards that step.
    buffer.Redo(caret);
    buffer.InsertText({0, 0}, "z", 4);
    EXPECT_FALSE(buffer.CanRedo());
    EXPECT_EQ(buffer.GetText(), CString("zabcd"));
}

TEST(CrystalTextBufferTest, FlagsMoveAndClear)
{
    CCrystalTextBuffer buffer;
    buffer.SetText("a\r\nb\r\nc");
    buffer.SetLineFlags(0, 0x100, true);
    buffer.SetLineFlags(2, 0x100, true, true);
    EXPECT_EQ(buffer.GetLineFlags(0), 0u);
    EXPECT_EQ(buffer.GetLineFlags(2), 0x100u);
    buffer.SetLineFlags(5, 0x1, true); // past the end: ignored
    buffer.SetLineFlags(-1, 0x1, true);
    buffer.ClearLineFlags(0x100);
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(buffer.GetLineFlags(line), 0u) << line;
}

TEST(CrystalTextBufferTest, PositionsOutsideTheTextAreClamped)
{
    CCrystalTextBuffer buffer;
    buffer.SetText("ab\r\ncd");
    // Line and column are limited separately: line -3 becomes 0, and column 7 becomes 2, the
    // length of "ab".
    EXPECT_EQ(buffer.Clamp({-3, 7}), (TextPos{0, 2}));
    EXPECT_EQ(buffer.Clamp({9, 9}), (TextPos{1, 2}));
    // Edits limit their positions too: the "!" goes to the end of the last line, at column 2, and
    // the caret position behind it is column 3.
    EXPECT_EQ(buffer.InsertText({9, 9}, "!", 4), (TextPos{1, 3}));
    // Once limited, the ends are the end and the start of the text, so everything is deleted.
    buffer.DeleteText({1, 99}, {0, -5}, 2); // ends in either order
    EXPECT_EQ(buffer.GetText(), CString(""));
}

} // namespace
