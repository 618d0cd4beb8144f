// The edit control and the in-place edit over it, headless: typing,
// caret keys and selection, the change notification, the pointer placing
// the caret, painting, the ways an in-place edit ends, multi-line editing
// and scrolling, and texts of a megabyte.

#include "platform/Edit.h"
#include "platform/InPlaceEdit.h"
#include "platform/Window.h"
#include "platform/WindowInput.h"
#include "platform/Wnd.h"
#include "tests/support/GuiLoopScope.h"
#include "tests/support/TypedKeys.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qmtest::PressControlKey;
using qmtest::PressKey;
using qmtest::TypeText;

void PressReturn()
{
    qm::DeliverKey(VK_RETURN, true, '\r');
    qm::DeliverKey(VK_RETURN, false, 0);
}

int Caret(const CEdit& edit)
{
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, end);
    return end;
}

class CountingEdit : public CEdit {
public:
    int changes = 0;

protected:
    void OnChange() override { ++changes; }
};

// Records each end of the edit as "tab,click:text".
class RecordingInPlaceEdit : public CInPlaceEdit {
public:
    std::vector<std::string> ends;
    void Close(bool byTab, bool byClick) override
    {
        if (!m_hWnd)
            return;
        ends.push_back(std::to_string(byTab) + "," + std::to_string(byClick) + ":"
                       + static_cast<const char*>(GetWindowText()));
        CInPlaceEdit::Close(byTab, byClick);
    }
};

class PlainWnd : public CWnd {
protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(200, 200, 200));
    }
};

DWORD PixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const DWORD*>(row)[x] & 0xFFFFFF;
}

class EditTest : public ::testing::Test {
protected:
    EditTest() { parent.CreateEx(0, nullptr, "parent", WS_CHILD | WS_VISIBLE, 0, 0, 200, 60, nullptr, 0); }
    ~EditTest() override
    {
        parent.DestroyWindow();
        gui.Pump();
        EXPECT_EQ(qm::CountWindows(), 0u) << "a test left a window behind";
    }

    CGuiLoopScope gui;
    PlainWnd parent;
};

// A password edit keeps what is typed and shows one '*' per character: its
// caret stands where a plain edit's stands after as many stars.
TEST_F(EditTest, APasswordEditShowsStarsAndKeepsTheText)
{
    CEdit secret, stars, plain;
    ASSERT_TRUE(secret.Create(WS_CHILD | WS_VISIBLE | ES_PASSWORD, RECT{10, 10, 190, 30}, parent.m_hWnd, 1));
    ASSERT_TRUE(stars.Create(WS_CHILD | WS_VISIBLE, RECT{10, 30, 190, 50}, parent.m_hWnd, 2));
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE, RECT{10, 30, 190, 50}, parent.m_hWnd, 3));
    secret.SetWindowText("WWii");
    stars.SetWindowText("****");
    plain.SetWindowText("WWii");
    EXPECT_EQ(secret.GetWindowText(), CString("WWii"));
    EXPECT_EQ(secret.CaretPixel(), stars.CaretPixel());
    EXPECT_NE(plain.CaretPixel(), stars.CaretPixel());
}

TEST_F(EditTest, TypingEditsTheTextAtTheCaretAndEachChangeIsNotified)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{10, 10, 110, 30}, parent.m_hWnd, 1));
    edit.SetWindowText("x");
    EXPECT_EQ(edit.changes, 1);
    edit.SetFocus();
    edit.SetSel(0, -1);
    TypeText("Abc");
    EXPECT_EQ(edit.GetWindowText(), CString("Abc")); // the selection was replaced
    EXPECT_EQ(edit.changes, 4);

    PressKey(VK_LEFT);
    PressKey(VK_LEFT);
    TypeText("-");
    EXPECT_EQ(edit.GetWindowText(), CString("A-bc"));
    PressKey(VK_BACK);
    PressKey(VK_DELETE);
    EXPECT_EQ(edit.GetWindowText(), CString("Ac"));
    PressKey(VK_END);
    PressKey(VK_HOME, true);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
    TypeText("z");
    EXPECT_EQ(edit.GetWindowText(), CString("z"));
    // Caret keys and a collapsed Backspace at the start change nothing.
    const int changes = edit.changes;
    PressKey(VK_HOME);
    PressKey(VK_BACK);
    PressKey(VK_LEFT);
    EXPECT_EQ(edit.changes, changes);
    EXPECT_EQ(edit.GetWindowText(), CString("z"));
}

TEST_F(EditTest, APressPlacesTheCaretAtTheNearestBoundaryAndADragSelects)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, parent.m_hWnd, 1));
    edit.SetWindowText("MMMM");
    const int one = edit.CaretPixel() / 4; // the width of one M
    ASSERT_GT(one, 4);
    int start = -1, end = -1;
    const struct {
        int x, position;
    } presses[] = {{0, 0}, {1 + one / 2 - 2, 0}, {1 + one / 2 + 2, 1}, {1 + 2 * one + 1, 2}, {190, 4}};
    for (const auto& p : presses) {
        qm::DeliverMouseButton(edit.m_hWnd, POINT{p.x, 10}, MouseButton::Left, true);
        qm::DeliverMouseButton(edit.m_hWnd, POINT{p.x, 10}, MouseButton::Left, false);
        gui.clock.Advance(1000); // no double clicks
        edit.GetSel(start, end);
        EXPECT_EQ(start, p.position) << p.x;
        EXPECT_EQ(end, p.position) << p.x;
    }
    EXPECT_EQ(::GetFocus(), edit.m_hWnd);
    qm::DeliverMouseButton(edit.m_hWnd, POINT{1, 10}, MouseButton::Left, true);
    qm::DeliverMouseMove(edit.m_hWnd, POINT{1 + 3 * one, 10});
    qm::DeliverMouseButton(edit.m_hWnd, POINT{1 + 3 * one, 10}, MouseButton::Left, false);
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
}

// Ctrl+A selects the whole text; a double click selects the run under
// the pointer (a word of letters, digits, '_' and the code page's letters,
// a run of blanks, or one other character), which typing replaces; typing
// stops at the limit, and a selection may still be typed over there.
TEST_F(EditTest, CtrlASelectsAllADoubleClickSelectsAWordAndTypingKeepsTheLimit)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, RECT{0, 0, 200, 20}, parent.m_hWnd, 1));
    edit.SetTextFont("Arial", false, false, 12.0f);
    const CString text("Qm_ed1  song.qms caf\xE9\xD7x");
    edit.SetFocus();
    int start = -1, end = -1;
    const struct {
        int character; // the one whose cell the pointer is in; -1: past the end
        int start, end;
        const char* typed; // the text after an 'X' is typed over the selection
    } clicks[] = {
        {3, 0, 6, "X  song.qms caf\xE9\xD7x"},       {0, 0, 6, "X  song.qms caf\xE9\xD7x"},
        {6, 6, 8, "Qm_ed1Xsong.qms caf\xE9\xD7x"},   {12, 12, 13, "Qm_ed1  songXqms caf\xE9\xD7x"},
        {14, 13, 16, "Qm_ed1  song.X caf\xE9\xD7x"}, {19, 17, 21, "Qm_ed1  song.qms X\xD7x"},
        {21, 21, 22, "Qm_ed1  song.qms caf\xE9Xx"},  {-1, 22, 23, "Qm_ed1  song.qms caf\xE9\xD7X"},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.character);
        edit.SetWindowText(text);
        int x = 190;
        if (click.character >= 0) {
            edit.SetSel(click.character, click.character);
            x = 1 + edit.CaretPixel() + 1 - edit.GetScrollOffset();
        }
        for (bool down : {true, false, true, false})
            qm::DeliverMouseButton(edit.m_hWnd, POINT{x, 10}, MouseButton::Left, down);
        edit.GetSel(start, end);
        EXPECT_EQ(start, click.start);
        EXPECT_EQ(end, click.end);
        TypeText("X");
        EXPECT_EQ(edit.GetWindowText(), CString(click.typed));
        gui.clock.Advance(1000); // the next press starts no double click
    }

    edit.SetWindowText(text);
    PressKey(VK_HOME);
    PressControlKey('A');
    edit.GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, text.GetLength());
    EXPECT_EQ(edit.GetWindowText(), text) << "Ctrl+A types nothing";

    edit.SetLimitText(4);
    TypeText("Hlvrzz");
    EXPECT_EQ(edit.GetWindowText(), CString("Hlvr"));
    PressKey(VK_LEFT, true);
    TypeText("xy");
    EXPECT_EQ(edit.GetWindowText(), CString("Hlvx"));
    edit.SetWindowText("longer than four");
    EXPECT_EQ(edit.GetWindowText(), CString("longer than four")) << "the program's own text is kept whole";
}

TEST_F(EditTest, PaintingShowsTheBackgroundTheTextAndTheSelection)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{20, 10, 120, 30}, parent.m_hWnd, 1));
    edit.SetWindowText("WWWW");
    gui.Pump();
    cairo_surface_t* picture = qm::GetWindowPicture(edit.m_hWnd);
    const int textEnd = 1 + edit.CaretPixel();
    // Dark text pixels within the text's extent, white after it.
    int dark = 0;
    for (int x = 0; x < textEnd; ++x)
        for (int y = 0; y < 20; ++y)
            dark += PixelAt(picture, x, y) == 0x000000 || (PixelAt(picture, x, y) & 0xFF) < 0x40;
    EXPECT_GT(dark, 10);
    for (int x = textEnd + 4; x < 100; ++x) // past the last glyph's edge
        EXPECT_EQ(PixelAt(picture, x, 5), 0xFFFFFFu) << x;

    // Selected with the focus: the highlight behind the selected part.
    edit.SetFocus();
    edit.SetSel(0, -1);
    gui.Pump();
    picture = qm::GetWindowPicture(edit.m_hWnd);
    EXPECT_EQ(PixelAt(picture, 1, 1), 0x0078D7u);
    EXPECT_EQ(PixelAt(picture, textEnd + 4, 1), 0xFFFFFFu);
}

TEST_F(EditTest, AnInPlaceEditEndsOnceByEachOfItsWays)
{
    const struct {
        const char* name;
        int key;
        bool clickOutside;
        bool focusElsewhere;
        const char* end;
    } ways[] = {
        {"return", VK_RETURN, false, false, "0,0:startab"}, {"tab", VK_TAB, false, false, "1,0:startab"},
        {"escape", VK_ESCAPE, false, false, "0,0:start"},   {"click outside", 0, true, false, "0,1:startab"},
        {"focus lost", 0, false, true, "0,0:startab"},
    };
    for (const auto& way : ways) {
        RecordingInPlaceEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 30}, parent.m_hWnd, 1));
        edit.SetWindowText("start");
        edit.SetFocus();
        EXPECT_EQ(::GetCapture(), edit.m_hWnd) << way.name;
        TypeText("ab");
        // A press inside keeps the edit open and the mouse captured.
        qm::DeliverMouseButton(edit.m_hWnd, POINT{5, 5}, MouseButton::Left, true);
        qm::DeliverMouseButton(edit.m_hWnd, POINT{5, 5}, MouseButton::Left, false);
        gui.clock.Advance(1000);
        EXPECT_TRUE(edit.ends.empty()) << way.name;
        EXPECT_EQ(::GetCapture(), edit.m_hWnd) << way.name;
        EXPECT_EQ(edit.GetWindowText(), CString("startab")) << way.name;
        if (way.key)
            PressKey(way.key);
        if (way.clickOutside) // parent point (150, 40): outside the edit, which holds the mouse
            qm::DeliverMouseButton(parent.m_hWnd, POINT{150, 40}, MouseButton::Left, true);
        if (way.focusElsewhere)
            ::SetFocus(parent.m_hWnd);
        EXPECT_EQ(edit.ends, (std::vector<std::string>{way.end})) << way.name;
        EXPECT_FALSE(edit.m_hWnd) << way.name;
        if (way.clickOutside)
            qm::DeliverMouseButton(parent.m_hWnd, POINT{150, 40}, MouseButton::Left, false);
        gui.clock.Advance(1000);
    }
}

// A multi-line in-place edit takes Return as a new line and ends on Tab.
TEST_F(EditTest, AMultiLineInPlaceEditTakesReturnAsALine)
{
    RecordingInPlaceEdit edit;
    ASSERT_TRUE(
        edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, RECT{10, 10, 110, 50}, parent.m_hWnd, 1));
    edit.SetWindowText("ab");
    edit.SetFocus();
    PressReturn();
    TypeText("c");
    EXPECT_TRUE(edit.ends.empty());
    EXPECT_EQ(edit.GetWindowText(), CString("ab\r\nc"));
    PressKey(VK_TAB);
    EXPECT_EQ(edit.ends, (std::vector<std::string>{"1,0:ab\r\nc"}));
}

// Lines end in "\r\n"; the caret steps over a line end in one move and
// Up and Down aim at the x the caret had before the first of them.
TEST_F(EditTest, AMultiLineEditMovesBetweenLinesAndOverLineEnds)
{
    CountingEdit edit;
    ASSERT_TRUE(
        edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, RECT{0, 0, 200, 60}, parent.m_hWnd, 1));
    edit.SetTextFont("Arial", false, false, 10.0f);
    // Positions: "MMMM" 0-3, its line end 4-5; "M" 6, 7-8; "" 9-10;
    // "MMMM" 11-14, the end 15.
    edit.SetWindowText("MMMM\r\nM\r\n\r\nMMMM");
    ASSERT_EQ(edit.GetLineCount(), 4);
    edit.SetFocus();
    edit.SetSel(4, 4);
    const struct {
        int key;
        bool control;
        int caret;
    } steps[] = {
        {VK_DOWN, false, 7}, {VK_DOWN, false, 9},  {VK_DOWN, false, 15}, // back at the x of four Ms
        {VK_UP, false, 9},   {VK_LEFT, false, 7},  {VK_RIGHT, false, 9}, {VK_RIGHT, false, 11}, {VK_HOME, false, 11},
        {VK_END, false, 15}, {VK_UP, false, 9},    {VK_UP, false, 7},    {VK_HOME, false, 6},   {VK_HOME, true, 0},
        {VK_END, true, 15},  {VK_PRIOR, false, 4}, {VK_NEXT, false, 15}, {VK_UP, false, 9},     {VK_UP, false, 7},
        {VK_UP, false, 4},   {VK_UP, false, 4},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].control)
            PressControlKey(steps[i].key);
        else
            PressKey(steps[i].key);
        EXPECT_EQ(Caret(edit), steps[i].caret) << "step " << i;
    }
    EXPECT_EQ(edit.LineFromChar(4), 0);
    EXPECT_EQ(edit.LineFromChar(6), 1);
    EXPECT_EQ(edit.LineFromChar(15), 3);
}

// Return starts a line, Backspace at a line's start and Delete at its end
// join two lines by removing both characters of the line end; Shift+Down
// selects across lines.
TEST_F(EditTest, AMultiLineEditStartsAndJoinsLines)
{
    CountingEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, RECT{0, 0, 200, 60}, parent.m_hWnd, 1));
    edit.SetTextFont("Arial", false, false, 10.0f);
    edit.SetWindowText("abcd");
    edit.SetFocus();
    edit.SetSel(2, 2);
    PressReturn();
    EXPECT_EQ(edit.GetWindowText(), CString("ab\r\ncd"));
    EXPECT_EQ(Caret(edit), 4);
    EXPECT_EQ(edit.GetLineCount(), 2);
    TypeText("x");
    EXPECT_EQ(edit.GetWindowText(), CString("ab\r\nxcd"));
    PressKey(VK_HOME);
    PressKey(VK_BACK);
    EXPECT_EQ(edit.GetWindowText(), CString("abxcd"));
    EXPECT_EQ(Caret(edit), 2);
    EXPECT_EQ(edit.GetLineCount(), 1);
    PressReturn();
    PressKey(VK_UP);
    PressKey(VK_END);
    PressKey(VK_DELETE);
    EXPECT_EQ(edit.GetWindowText(), CString("abxcd"));
    EXPECT_EQ(edit.GetLineCount(), 1);

    edit.SetWindowText("one\r\ntwo\r\nthree");
    edit.SetSel(1, 1);
    PressKey(VK_DOWN, true);
    PressKey(VK_DOWN, true);
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(edit.LineFromChar(end), 2);
    TypeText("-");
    EXPECT_EQ(edit.GetWindowText().Left(2), CString("o-"));
    EXPECT_EQ(edit.GetLineCount(), 1);

    // A single-line edit takes no Return and keeps its caret on Up.
    CountingEdit single;
    ASSERT_TRUE(single.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, parent.m_hWnd, 2));
    single.SetWindowText("ab");
    single.SetFocus();
    PressReturn();
    PressKey(VK_UP);
    EXPECT_EQ(single.GetWindowText(), CString("ab"));
    EXPECT_EQ(Caret(single), 2);
}

// 10-pixel lines in a 40-pixel client: four lines show. The caret's line
// stays in view, the wheel scrolls three lines a notch within the text, a
// press lands on the line under it, and only the lines shown are painted.
TEST_F(EditTest, AMultiLineEditScrollsToTheCaretAndByTheWheel)
{
    CountingEdit edit;
    ASSERT_TRUE(
        edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, RECT{0, 0, 100, 40}, parent.m_hWnd, 1));
    edit.SetTextFont("Arial", false, false, 10.0f);
    ASSERT_EQ(edit.LineHeight(), 10);
    CString text;
    for (int i = 0; i < 20; ++i)
        text += i ? "\r\nWWW" : "WWW"; // line i starts at 5 i
    edit.SetWindowText(text);
    EXPECT_EQ(edit.GetFirstVisibleLine(), 16); // the caret is on line 19
    edit.SetFocus();
    const struct {
        int key;
        bool control;
        int wheel;
        int caretLine, topLine;
    } steps[] = {
        {VK_PRIOR, false, 0, 15, 15},     {VK_PRIOR, false, 0, 11, 11},
        {0, false, -WHEEL_DELTA, 11, 14}, {0, false, -2 * WHEEL_DELTA, 11, 16}, // stops at the last full page
        {VK_HOME, true, 0, 0, 0},         {0, false, WHEEL_DELTA, 0, 0},
        {0, false, -WHEEL_DELTA, 0, 3},   {VK_DOWN, false, 0, 1, 1}, // the caret's line comes back into view
        {VK_NEXT, false, 0, 5, 2},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].wheel)
            qm::DeliverMouseWheel(edit.m_hWnd, POINT{10, 10}, steps[i].wheel);
        else if (steps[i].control)
            PressControlKey(steps[i].key);
        else
            PressKey(steps[i].key);
        EXPECT_EQ(edit.LineFromChar(Caret(edit)), steps[i].caretLine) << "step " << i;
        EXPECT_EQ(edit.GetFirstVisibleLine(), steps[i].topLine) << "step " << i;
    }
    qm::DeliverMouseButton(edit.m_hWnd, POINT{1, 25}, MouseButton::Left, true);
    qm::DeliverMouseButton(edit.m_hWnd, POINT{1, 25}, MouseButton::Left, false);
    EXPECT_EQ(Caret(edit), 5 * 4); // line 4, shown third, at its start

    // Two lines: dark pixels in the first two rows, none in the two below.
    edit.SetWindowText("W\r\nW");
    gui.Pump();
    cairo_surface_t* picture = qm::GetWindowPicture(edit.m_hWnd);
    int darkRows[4] = {};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            darkRows[y / 10] += (PixelAt(picture, x, y) & 0xFF) < 0x80;
    EXPECT_GT(darkRows[0], 3);
    EXPECT_GT(darkRows[1], 3);
    EXPECT_EQ(darkRows[2], 0);
    EXPECT_EQ(darkRows[3], 0);
}

// A megabyte of text, on one line and on 16,384 lines, opens, takes caret
// keys, presses and typing; each step answers as in a short text.
TEST_F(EditTest, AMegabyteOfTextOpensAndEdits)
{
    const int size = 1 << 20;
    const struct {
        const char* name;
        DWORD style;
        int lineLength; // 0: one line
    } cases[] = {
        {"one line", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0},
        {"many lines", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 64},
    };
    for (const auto& c : cases) {
        std::string bytes(size, 'a');
        for (int i = 0; i < size; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
        if (c.lineLength)
            for (int i = c.lineLength - 2; i + 2 < size; i += c.lineLength)
                bytes.replace(static_cast<size_t>(i), 2, "\r\n");
        CountingEdit edit;
        ASSERT_TRUE(edit.Create(c.style, RECT{0, 0, 190, 40}, parent.m_hWnd, 1)) << c.name;
        edit.SetTextFont("Arial", false, false, 10.0f);
        edit.SetWindowText(CString(bytes.data(), size));
        EXPECT_EQ(edit.GetLineCount(), c.lineLength ? size / c.lineLength : 1) << c.name;
        gui.Pump();
        edit.SetFocus();
        PressControlKey(VK_HOME);
        EXPECT_EQ(Caret(edit), 0) << c.name;
        EXPECT_EQ(edit.GetScrollOffset(), 0) << c.name;
        for (int i = 0; i < 3; ++i)
            PressKey(VK_RIGHT);
        TypeText("XY");
        EXPECT_EQ(edit.GetWindowText().Mid(0, 6), CString("abcXYd")) << c.name;
        PressControlKey(VK_END);
        EXPECT_EQ(Caret(edit), size + 2) << c.name;
        EXPECT_GT(edit.GetScrollOffset() + edit.GetFirstVisibleLine(), 0) << c.name;
        PressKey(VK_BACK);
        gui.Pump();
        // A press at the left edge lands on the first character shown.
        qm::DeliverMouseButton(edit.m_hWnd, POINT{0, 5}, MouseButton::Left, true);
        qm::DeliverMouseButton(edit.m_hWnd, POINT{0, 5}, MouseButton::Left, false);
        gui.clock.Advance(1000);
        const int pressed = Caret(edit);
        EXPECT_GT(pressed, size / 2) << c.name;
        TypeText("Z");
        EXPECT_EQ(edit.GetWindowText().Mid(pressed, 1), CString("Z")) << c.name;
        EXPECT_EQ(edit.GetWindowText().GetLength(), size + 2) << c.name;
        gui.Pump();
        edit.DestroyWindow();
    }
}

} // namespace
