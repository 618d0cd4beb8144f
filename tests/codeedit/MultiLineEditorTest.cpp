/*
 * Drives the multi-line editor with a fake owner that counts notifications and hands out whichever
 * parser the test has set. A test puts text in through SetText, SetState or key events. Reparse
 * then has the owner's parser fill the colour spans and line flags, and DrawWindowless paints the
 * result into a bitmap whose pixels are read back. Reparse must follow a text change before spans,
 * flags or recoloured ranges are checked. Likewise a paint must come before the margin and
 * lines-below queries, whose answers depend on the area and zoom last drawn.
 */
#include "codeedit/CodeParser.h"
#include "codeedit/DspFormatter.h"
#include "codeedit/MultiLineEditor.h"
#include "platform/Gdiplus.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

// Stands in for the view that holds the editor. Tests change its fields between calls: pointing
// parser at another object takes effect at the next Reparse, because the editor asks for the
// parser again instead of keeping the first one.
class FakeOwner : public IEmbeddedEditor {
public:
    CMultiLineEditorParser* GetParser() override { return parser; }
    float GetZoom() override { return zoom; }
    void OnEditorChange() override { ++changes; }
    void OnEditorStateChange(const CMultiLineStateData& b, const CMultiLineStateData& a) override
    {
        before = b;
        after = a;
        ++stateChanges;
    }

    // Not owned: the test keeps the parser alive for as long as the editor may reparse. It stays
    // null in tests that need no colouring.
    CMultiLineEditorParser* parser = nullptr;
    float zoom = 8.0f;
    int changes = 0;
    int stateChanges = 0;
    CMultiLineStateData before;
    CMultiLineStateData after;
};

// A parser that gives each line the spans the test sets.
class FixedParser : public CMultiLineEditorParser {
public:
    // Ignores the editor's text, so a drawing test can give exact runs that do not depend on any
    // language's rules.
    void ParseText(CMultiLineEditor&, ColourSpanLines& spans) override { spans = lines; }
    ColourSpanLines lines;
};

// A bitmap to paint on and read back. It starts as opaque magenta, a colour the editor does not
// use in these tests, so an unpainted pixel can be told from a white background.
struct Canvas {
    Canvas(int width, int height) : bitmap(width, height, PixelFormat32bppARGB), graphics(&bitmap)
    {
        graphics.Clear(Color(255, 0, 255)); // what the editor must paint over
    }
    struct Rgb {
        int r, g, b;
        friend bool operator==(const Rgb&, const Rgb&) = default;
    };
    Rgb At(int x, int y) const
    {
        Color c;
        bitmap.GetPixel(x, y, &c);
        return {c.GetR(), c.GetG(), c.GetB()};
    }
    // The pixels of a rectangle, row by row.
    std::vector<ARGB> Cells(int x, int y, int width, int height) const
    {
        // Keeps whole ARGB values, so comparing two results compares glyph images exactly,
        // antialiasing included. Both rectangles must have the same size for that to mean
        // anything.
        std::vector<ARGB> pixels;
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i) {
                Color c;
                bitmap.GetPixel(i, j, &c);
                pixels.push_back(c.GetValue());
            }
        return pixels;
    }
    // Must be declared before graphics: members are built in order of declaration and destroyed in
    // reverse, so the Graphics has a live bitmap throughout its life.
    Bitmap bitmap;
    Graphics graphics;
};

// Gives count lines of one character, with breaks between them and none at the end. Lines(3) is
// "x\r\nx\r\nx", so the editor sees three lines and not a fourth, empty one.
CString Lines(int count)
{
    CString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += "\r\n";
        text += "x";
    }
    return text;
}

TEST(MultiLineEditorTest, NewEditorIsEmptyAndStatesRoundTrip)
{
    FakeOwner owner;
    CMultiLineEditor editor(&owner);
    CString text;
    editor.GetText(text);
    EXPECT_EQ(text, CString(""));
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineCount(), 1);

    CMultiLineStateData state;
    state.text = "a\r\nb\r\nc\r\nd";
    // Each marker is a line number and its flag bits. The literal 0x80000000 is unsigned and too
    // large for a 32-bit LONG, so braces would reject it as narrowing without the cast.
    state.markers = {{1, 0x00000101}, {3, static_cast<LONG>(0x80000000)}};
    state.topLine = 2;
    editor.LocateTextBuffer()->SetLineFlags(0, 0x4, true); // cleared by SetState
    editor.SetState(state);
    CMultiLineStateData back;
    editor.GetState(back);
    EXPECT_EQ(back, state);
    EXPECT_TRUE(editor.HasBookmarks());
    EXPECT_EQ(owner.changes, 0); // SetState does not notify
}

TEST(MultiLineEditorTest, OffsetsMarksAndTheCodeParser)
{
    FakeOwner owner;
    CMultiLineEditor editor(&owner);
    editor.SetText("ab\r\ncd");
    // Expected lines for offsets 0 to 8. Each line counts its characters plus two for a line
    // break, even the last one, which has none: "ab" takes 0-3, "cd" takes 4-7, and 8 is outside.
    // The loop's -1 is handled apart, since it cannot index the array.
    const int lines[] = {0, 0, 0, 0, 1, 1, 1, 1, -1, -1};
    for (int offset = -1; offset < 9; ++offset)
        EXPECT_EQ(editor.LineOfOffset(offset), offset < 0 ? -1 : lines[offset]) << offset;
    EXPECT_EQ(editor.LineOfOffset(1000000), -1);
    editor.SetMark(0, 0, false);
    editor.SetMark(1, 0, true);
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(0), 0u);
    editor.SetMark(0, 3, false);
    editor.SetMark(5, 0, false); // past the end: ignored
    editor.ClearMarks(-1);
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(0), 0u);
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(1), 0u);
    // Kind 4 is outside the accepted range and -1 is no line, so none of these three calls may set
    // a flag. The two lines' flags are joined with OR to check them at once.
    editor.SetMark(0, 4, false);
    editor.SetMark(1, 4, false);
    editor.SetMark(-1, 4, false);
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(0) | editor.LocateTextBuffer()->GetLineFlags(1), 0u);

    // The DSP code parser marks the line where parsing stops, and clears
    // the mark once the code parses.
    CCodeParser parser(CCodeParser::kDspCode);
    owner.parser = &parser;
    editor.SetText("streamin x;\r\nstreamout y;\r\ny = x * 2;\r\ny = z;");
    editor.Reparse();
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(3), 0x1u);
    ASSERT_EQ(editor.GetLineSpans().size(), 4u);
    // Span ends are inclusive: {0, 7} covers the eight letters of "streamin", {8, 8} the blank,
    // {9, 9} the x and {10, 10} the semicolon.
    EXPECT_EQ(editor.GetLineSpans()[0].GetSpans(),
              (std::vector<ColourSpan>{{0, 7, 0xFF00FF}, {8, 8, 0}, {9, 9, 0xFF0000}, {10, 10, 0xFF00FF}}));
    // The failed statement keeps the colours it had reached.
    EXPECT_EQ(editor.GetLineSpans()[3].GetSpans(),
              (std::vector<ColourSpan>{{0, 0, 0xFF0000}, {1, 1, 0}, {2, 2, 0xFF00FF}, {3, 5, 0}}));
    editor.SetText("streamin x;\r\nstreamout y;\r\ny = x * 2;\r\ny = x;");
    editor.Reparse();
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(3), 0u);

    CCodeParser assembly(CCodeParser::kAssembly);
    owner.parser = &assembly;
    editor.SetText("ret;\r\n\r\nfoo;");
    editor.Reparse();
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(2), 0x1u);
}

TEST(MultiLineEditorTest, EditsAndFocusReachTheOwner)
{
    FakeOwner owner;
    CMultiLineEditor editor(&owner);
    editor.SetText("a");
    editor.OnSetFocus();
    // The text goes "ab", "a", "ac" and back to "a", one notification for each of the four edits,
    // the undo included. SetText and moving the cursor add none, otherwise the count would exceed
    // 4.
    editor.SetCursorPos({0, 1});
    editor.OnChar('b');
    editor.OnKeyDown(VK_BACK, false, false);
    editor.OnChar('c');
    editor.Undo();
    EXPECT_EQ(owner.changes, 4);
    // Losing the focus to the view's find dialog reports nothing.
    editor.OnKillFocus(true);
    EXPECT_EQ(owner.stateChanges, 0);
    editor.OnKillFocus();
    // One report covers the whole stay in the editor, however many edits it held, and it comes
    // even though the text ended as it began.
    ASSERT_EQ(owner.stateChanges, 1);
    EXPECT_EQ(owner.before.text, CString("a"));
    EXPECT_EQ(owner.after.text, CString("a"));
    editor.OnSetFocus();
    editor.OnChar('!');
    editor.OnKillFocus();
    // The second stay has its own before state, so only the "!" typed since the focus came back
    // lies between the two texts.
    EXPECT_EQ(owner.before.text, CString("a"));
    EXPECT_EQ(owner.after.text, CString("a!"));
}

TEST(MultiLineEditorTest, MarginShowsOnlyInAreasWideAndTallEnough)
{
    // At zoom 1 the margin needs more than 40 x 2 pixels. Shown, the
    // numbers strip ends in the separator line (230,230,230).
    struct Case {
        // Both limits are strict: 40 wide fails and 41 passes, 2 high fails and 3 passes.
        int width, height;
        bool shown;
    } cases[] = {{40, 3, false}, {41, 3, true}, {41, 2, false}, {200, 50, true}};
    for (const Case& c : cases) {
        FakeOwner owner;
        CMultiLineEditor editor(&owner);
        Canvas canvas(c.width, c.height);
        // Has to run before the queries below, because the margin's visibility and the cell width
        // follow from this area and zoom.
        editor.DrawWindowless(&canvas.graphics, RECT{0, 0, c.width, c.height}, 1.0f);
        EXPECT_EQ(editor.IsMarginShown(), c.shown) << c.width << "x" << c.height;
        const int w = editor.GetCharWidth();
        const int separator = editor.GetMarginWidth() - w;
        if (c.shown) {
            EXPECT_EQ(canvas.At(separator, 0), (Canvas::Rgb{230, 230, 230})) << c.width;
        }
        // Everything is painted; nothing of the magenta underneath shows.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_NE(canvas.At(x, y), (Canvas::Rgb{255, 0, 255})) << x << "," << y;
    }
}

TEST(MultiLineEditorTest, DrawsNumbersMarkersAndColouredRuns)
{
    FakeOwner owner;
    FixedParser parser;
    owner.parser = &parser;
    CMultiLineEditor editor(&owner);
    CMultiLineStateData state;
    state.text = "green black\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx";
    state.markers = {{2, 0x00000101}, {4, static_cast<LONG>(0x80000000)}, {6, 0x00A00000}};
    editor.SetState(state);
    // One entry for each of the ten lines. Those left empty have no runs of their own.
    parser.lines.resize(10);
    parser.lines[0].AddSpan(0, 4, 0x008000);
    parser.lines[0].AddSpan(5, 10, 0);
    editor.Reparse();

    const float zoom = 8.0f; // cell height 16
    const int width = 400;   // the margin needs more than 40 x zoom
    // 400 is above the limit of 40 x 8 = 320. The height of 216 holds all ten lines as long as a
    // line is at most 21 pixels high, which the HasLinesBelow check relies on.
    const int height = 12 * 18;
    Canvas canvas(width, height);
    editor.DrawWindowless(&canvas.graphics, RECT{0, 0, width, height}, zoom);
    const int w = editor.GetCharWidth();
    const int h = editor.GetLineHeight();
    ASSERT_GT(w, 4);
    ASSERT_GT(h, 10);
    ASSERT_TRUE(editor.IsMarginShown());
    // Two digit cells, one more cell and a half. With w = 8 the margin is 28 wide, the strip ends
    // at 28 - 8 - 2 = 18, and the numbers start at 18 - 16 = 2.
    EXPECT_EQ(editor.GetMarginWidth(), w * 3 + w / 2);
    EXPECT_FALSE(editor.HasLinesBelow());

    // Line backgrounds, read at the right edge of the text area.
    const Canvas::Rgb background[10] = {{255, 255, 255}, {255, 255, 255}, {255, 240, 240}, {255, 255, 255},
                                        {235, 245, 235}, {255, 255, 255}, {240, 240, 240}, {255, 255, 255},
                                        {255, 255, 255}, {255, 255, 255}};
    for (int line = 0; line < 10; ++line)
        EXPECT_EQ(canvas.At(width - 2, line * h + h / 2), background[line]) << line;

    // Discs on the marked lines, just inside their left edge at mid height.
    const int stripRight = editor.GetMarginWidth() - w - w / 4;
    // The disc is nine tenths of a line high and touches the strip's right end. With h = 20 it is
    // 18 across, and the point read lies 2.7 pixels inside its left edge, 9 pixels below the
    // line's top.
    const float s = static_cast<float>(h) * 0.9f;
    auto discPoint = [&](int line) {
        return canvas.At(static_cast<int>(static_cast<float>(stripRight) - s + s * 0.15f),
                         line * h + static_cast<int>(s / 2));
    };
    EXPECT_EQ(discPoint(2), (Canvas::Rgb{220, 0, 0}));
    EXPECT_EQ(discPoint(4), (Canvas::Rgb{220, 220, 220}));
    EXPECT_EQ(discPoint(6), (Canvas::Rgb{220, 220, 220}));

    // Line numbers: two digits, zero-padded, in two cells that end where
    // the strip ends. The "0" of "01" is the "0" of "10", the "1" of "01"
    // the "1" of "10"; every line 1-9 has the same first cell; a marked
    // line shows no number.
    const int numbersLeft = stripRight - 2 * w;
    auto cell = [&](int line, int digit) { return canvas.Cells(numbersLeft + digit * w, line * h, w, h); };
    EXPECT_EQ(cell(0, 0), cell(9, 1));
    EXPECT_EQ(cell(0, 1), cell(9, 0));
    EXPECT_NE(cell(0, 0), cell(0, 1));
    std::set<std::vector<ARGB>> secondDigits;
    // The unmarked lines among the first nine show 01, 02, 04, 06, 08 and 09, so their second
    // cells must be six different images.
    for (int line : {0, 1, 3, 5, 7, 8}) {
        EXPECT_EQ(cell(line, 0), cell(0, 0)) << line;
        secondDigits.insert(cell(line, 1));
    }
    EXPECT_EQ(secondDigits.size(), 6u);
    for (int line : {2, 4, 6})
        EXPECT_NE(cell(line, 0), cell(0, 0)) << line;

    // The runs of line 0: "green" in (0,128,0) on white, "black" in black.
    const int textLeft = editor.GetMarginWidth();
    int greenish = 0;
    for (ARGB pixel : canvas.Cells(textLeft, 0, 5 * w, h)) {
        const Color c(pixel);
        // Blending (0,128,0) into white keeps red equal to blue and green at least as high.
        // Coloured fringes from subpixel smoothing would break this.
        EXPECT_EQ(c.GetR(), c.GetB());
        EXPECT_GE(c.GetG(), c.GetR());
        // Green exceeds red by 128 at full ink and by 0 on white, so a lead over 60 counts pixels
        // roughly half covered or more.
        greenish += c.GetG() > c.GetR() + 60;
    }
    EXPECT_GT(greenish, 10);
    int dark = 0;
    // "green " fills six cells, so "black" starts at cell 6.
    for (ARGB pixel : canvas.Cells(textLeft + 6 * w, 0, 5 * w, h)) {
        const Color c(pixel);
        EXPECT_TRUE(c.GetR() == c.GetG() && c.GetG() == c.GetB()) << std::hex << pixel;
        dark += c.GetR() < 100;
    }
    EXPECT_GT(dark, 10);
}

TEST(MultiLineEditorTest, LinesBelowFollowTheLastPaint)
{
    FakeOwner owner;
    CMultiLineEditor editor(&owner);
    editor.SetText(Lines(100));
    Canvas canvas(400, 100);
    editor.DrawWindowless(&canvas.graphics, RECT{0, 0, 400, 100}, 8.0f);
    EXPECT_TRUE(editor.HasLinesBelow());
    // Three digits from 100 lines on.
    EXPECT_EQ(editor.GetMarginWidth(), editor.GetCharWidth() * 4 + editor.GetCharWidth() / 2);
    editor.SetText(Lines(9));
    Canvas tall(400, 400);
    editor.DrawWindowless(&tall.graphics, RECT{0, 0, 400, 400}, 8.0f);
    EXPECT_FALSE(editor.HasLinesBelow());
    EXPECT_EQ(editor.GetMarginWidth(), editor.GetCharWidth() * 3 + editor.GetCharWidth() / 2);

    // An editor with a window draws nothing windowless.
    editor.CreateInPlace(300, 400);
    Canvas untouched(50, 50);
    editor.DrawWindowless(&untouched.graphics, RECT{0, 0, 50, 50}, 8.0f);
    // The canvas keeps its magenta, which shows that the call returned without painting even a
    // background.
    EXPECT_EQ(untouched.At(10, 10), (Canvas::Rgb{255, 0, 255}));
}

TEST(MultiLineEditorTest, AKeystrokeRecoloursTheLinesItChanges)
{
    FakeOwner owner;
    CCodeParser parser(CCodeParser::kDspCode);
    owner.parser = &parser;
    CMultiLineEditor editor(&owner);
    std::string text = "streamin in;\r\nstreamout out;";
    for (int i = 2; i < 1000; ++i)
        text += "\r\nout = in * 2;";
    editor.SetText(text.c_str());
    editor.Reparse();
    // The range is first and last line, both included. The first colouring covers the entire text.
    EXPECT_EQ(editor.GetRecolouredLines(), (std::pair<int, int>{0, 999}));
    // A blank at the start of line 500 moves that line's runs only.
    editor.SetCursorPos({500, 0});
    editor.OnChar(' ');
    editor.Reparse();
    EXPECT_EQ(editor.GetRecolouredLines(), (std::pair<int, int>{500, 500}));
    // A letter there stops the parse: that line and all after it lose
    // their colours.
    editor.OnChar('q');
    editor.Reparse();
    EXPECT_EQ(editor.GetRecolouredLines(), (std::pair<int, int>{500, 999}));
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(500), 0x1u);
    editor.OnKeyDown(VK_BACK, false, false);
    editor.Reparse();
    EXPECT_EQ(editor.GetRecolouredLines(), (std::pair<int, int>{500, 999}));
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(500), 0u);
    // With no change since the last parse the range is empty, which is expressed as a first line
    // greater than the last.
    editor.Reparse();
    EXPECT_GT(editor.GetRecolouredLines().first, editor.GetRecolouredLines().second);
}

// Random changes of a DSP code text, each coloured by rebuilding only the
// lines it reached: the lines are those of colouring the whole text anew,
// and the lines reported recoloured those a comparison of every line finds.
// Now and then a NUL comes in and goes again (the colouring ends at it, the
// lines do not).
TEST(MultiLineEditorTest, EveryChangeGivesTheLinesOfTheWholeText)
{
    // Mostly pieces that open or close something, such as comments, braces and brackets, or split
    // line breaks, so one insertion can change the colours far below it.
    const char* const fragments[] = {
        "a",        "s",  ";",    "}",        "{",          "hop(4){",  "/*",
        "*/",       "//", "\r\n", "\r",       "\n",         " ",        "float x;",
        "out = s;", "(",  ")",    "((((((((", "s = 1;\r\n", "\r\n\r\n", "#COMPATIBILITY_3_0_8\r\n"};
    const std::string body[] = {"s = a * in + s; // filter", "hop(16) { a = max(a, 0.1); }",
                                "/* a ; comment } */ out = floor(s);", "stage(2) { s = 0; }"};
    // The fixed seed and plain remainders, instead of a library distribution, give the same
    // changes on every platform, so a failure can be repeated.
    std::mt19937 random(20261218);
    for (int round = 0; round < 8; ++round) {
        std::string text = "streamin in;\r\nstreamout out;\r\nfloat a = 0.5, s;";
        for (int i = 0; i < 10 + 10 * round; ++i)
            text += "\r\n" + body[static_cast<std::size_t>(i) % std::size(body)];
        FakeOwner owner;
        CCodeParser parser(CCodeParser::kDspCode);
        owner.parser = &parser;
        CMultiLineEditor editor(&owner);
        // The colouring after the previous change, kept across calls as the baseline for the next
        // expected range. It starts empty, so the first call expects all lines.
        ColourSpanLines before;
        // Checks one change against a full colouring. An ASSERT in here leaves only the lambda:
        // the loop goes on, with before still holding the older lines.
        const auto expectWhole = [&](const std::string& what) {
            editor.SetText(CString(text));
            editor.Reparse();
            CString shown;
            editor.GetText(shown);
            // Built with the length, so it reaches past a NUL. The formatter below gets a C string
            // that stops there, while BuildLineRuns still splits the full text into lines.
            const std::string_view view(shown.GetString(), static_cast<std::size_t>(shown.GetLength()));
            std::vector<ColourSpan> flat;
            FormatDspCode(CString(std::string(view).c_str()), flat);
            const ColourSpanLines whole = BuildLineRuns(flat, view);
            ASSERT_EQ(editor.GetLineSpans(), whole) << what << "\n" << text;
            std::size_t first = 0;
            while (first < std::min(before.size(), whole.size()) && before[first] == whole[first])
                ++first;
            std::size_t lastOld = before.size(), lastNew = whole.size();
            // Strips the common tail without crossing the common head. If a line is inserted at 2
            // into five distinct lines, first is 2, lastOld falls from 5 to 2 and lastNew from 6
            // to 3, so the range is 2 to 2.
            while (lastOld > first && lastNew > first && before[lastOld - 1] == whole[lastNew - 1]) {
                --lastOld;
                --lastNew;
            }
            const auto [from, to] = editor.GetRecolouredLines();
            if (first == std::max(lastOld, lastNew)) {
                EXPECT_GT(from, to) << what;
            } else {
                EXPECT_EQ(from, static_cast<int>(first)) << what;
                // Uses the longer side, so after a removal at the end the range can name a line
                // that no longer exists: going from six lines to five gives 5 to 5.
                EXPECT_EQ(to, static_cast<int>(std::max(lastOld, lastNew)) - 1) << what;
            }
            before = whole;
        };
        expectWhole("the first colouring");
        for (int change = 0; change < 80; ++change) {
            // May equal the size, which appends on insertion. An erase there has length 0 and
            // checks that an unchanged text is handled too.
            const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            if (random() % 3 == 0 && !text.empty()) {
                const std::size_t length = std::min<std::size_t>(1 + random() % 40, text.size() - at);
                text.erase(at, length);
                expectWhole("erase " + std::to_string(length) + " at " + std::to_string(at));
            } else {
                text.insert(at, fragments[random() % std::size(fragments)]);
                expectWhole("insert at " + std::to_string(at));
            }
            if (change % 20 == 19) {
                // The position is still valid: an erase took only characters from it onwards, and
                // an insertion made the text longer.
                text.insert(at, 1, '\0');
                expectWhole("a NUL at " + std::to_string(at));
                text.erase(at, 1);
                expectWhole("the NUL gone");
            }
        }
    }
}

TEST(MultiLineEditorTest, BadTextPaintsAndColours)
{
    FakeOwner owner;
    CCodeParser parser(CCodeParser::kDspCode);
    owner.parser = &parser;
    CMultiLineEditor editor(&owner);
    // The length 17 is given because the NUL would otherwise end the string after "streamin x;".
    // The second line is 10 MB without a break.
    editor.SetText(CString(std::string("streamin x;\0\x81\x8D\xFF\r\n", 17) + std::string(10u << 20, 'a')));
    editor.Reparse();
    Canvas canvas(200, 60);
    editor.DrawWindowless(&canvas.graphics, RECT{0, 0, 200, 60}, 8.0f);
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineCount(), 2);
    // Scrolled far into the long line.
    editor.SetCursorPos({1, 5u << 20});
    editor.DrawWindowless(&canvas.graphics, RECT{0, 0, 200, 60}, 8.0f);
    // Typed into there, coloured again and drawn.
    editor.OnChar(';');
    editor.Reparse();
    editor.DrawWindowless(&canvas.graphics, RECT{0, 0, 200, 60}, 8.0f);
    EXPECT_EQ(editor.LocateTextBuffer()->GetLine(1).size(), (10u << 20) + 1);
    EXPECT_EQ(editor.LocateTextBuffer()->GetLine(1)[5u << 20], ';');

    // A million lines: coloured, marked, drawn at the end and edited there.
    std::string many;
    for (int i = 0; i < 1'000'000; ++i)
        many += "y;\r\n";
    editor.SetText(many.c_str());
    editor.Reparse();
    // y is not declared, so the parse already stops on the first line.
    EXPECT_EQ(editor.LocateTextBuffer()->GetLineFlags(0), 0x1u);
    editor.SetCursorPos({999'999, 2});
    editor.OnChar('!');
    editor.Reparse();
    editor.DrawWindowless(&canvas.graphics, RECT{0, 0, 200, 60}, 8.0f);
    EXPECT_EQ(editor.LocateTextBuffer()->GetLine(999'999), "y;!");
}

} // namespace
