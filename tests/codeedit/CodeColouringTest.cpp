/*
 * Runs the two code formatters over short texts and checks the coloured spans and the returned
 * position. A formatter returns -1 when the text parses whole, and otherwise the index where the
 * construct it could not parse begins. Spans may overlap and a later one wins, so some tests
 * compare the exact list while others compare the final colour of each character. The fixture
 * captures debug output, which the assembly formatter uses to report a stop.
 */
#include "codeedit/AsmFormatter.h"
#include "codeedit/DspFormatter.h"
#include "platform/DebugOutput.h"

#include <gtest/gtest.h>

#include "../support/CapturedDebugOutput.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Windows colour values, 0x00BBGGRR.
constexpr DWORD kGrey = 0x808080;
constexpr DWORD kBlue = 0xFF0000;
constexpr DWORD kGreen = 0x008000;
constexpr DWORD kMagenta = 0xFF00FF;
constexpr DWORD kOlive = 0x008080;
constexpr DWORD kKhaki = 0x8CB4B4;
constexpr DWORD kDarkRed = 0x000080;
constexpr DWORD kTeal = 0x969600;

using Spans = std::vector<ColourSpan>;

// The colour each character is drawn in: what the spans give once a later
// span has won over an earlier one; 0 where none covers it.
std::vector<DWORD> ColoursOf(const Spans& spans, std::size_t length)
{
    // Both ends of a span are inclusive. Parts that reach before the text or past its end are cut
    // off, so a span can never write outside the vector.
    std::vector<DWORD> colours(length, 0);
    for (const ColourSpan& span : spans)
        for (int i = std::max(span.first, 0); i <= span.last && i < static_cast<int>(length); ++i)
            colours[static_cast<std::size_t>(i)] = span.colour;
    return colours;
}

// Colours by a picture of the text: one letter per character, '.' none.
std::vector<DWORD> Picture(const char* letters)
{
    // A letter without a case also gives 0, so a mistyped letter reads as uncoloured.
    std::vector<DWORD> colours;
    for (const char* p = letters; *p; ++p) {
        switch (*p) {
        case 'g': colours.push_back(kGreen); break;
        case 'b': colours.push_back(kBlue); break;
        case 'm': colours.push_back(kMagenta); break;
        case 'o': colours.push_back(kOlive); break;
        case 'y': colours.push_back(kGrey); break;
        case 'k': colours.push_back(kKhaki); break;
        case 'r': colours.push_back(kDarkRed); break;
        case 't': colours.push_back(kTeal); break;
        default: colours.push_back(0); break;
        }
    }
    return colours;
}

using Formatter = int (*)(CString, std::vector<ColourSpan>&);

struct SpansCase {
    const char* text;
    Spans spans;
};

// Each text parses whole and gives exactly these spans, in this order.
void ExpectSpans(Formatter format, std::initializer_list<SpansCase> cases)
{
    // The vectors are compared whole, so the number and order of spans count as well as their
    // contents.
    for (const SpansCase& c : cases) {
        Spans spans;
        EXPECT_EQ(format(c.text, spans), -1) << c.text;
        EXPECT_EQ(spans, c.spans) << c.text;
    }
}

// The picture needs a letter for each character, line ends included: "\r\n" takes two dots.
// Pictures of the wrong length fail, because the vector sizes then differ.
struct PictureCase {
    const char* text;
    const char* colours;
};

// Each text parses whole and shows in the colours of its picture.
void ExpectPictures(Formatter format, std::initializer_list<PictureCase> cases)
{
    for (const PictureCase& c : cases) {
        Spans spans;
        EXPECT_EQ(format(c.text, spans), -1) << c.text;
        EXPECT_EQ(ColoursOf(spans, std::strlen(c.text)), Picture(c.colours)) << c.text;
    }
}

using CodeColouringTest = qmtest::CapturedDebugOutput;

TEST_F(CodeColouringTest, DspCodeSpansInTheOrderPushed)
{
    // In the first text, 0 to 4 is "float" and 10 to 12 is "0.5"; spaces get no span. Comments are
    // accepted but give no spans either.
    ExpectSpans(
        FormatDspCode,
        {
            {"float a = 0.5;", {{0, 4, kGreen}, {6, 6, kBlue}, {8, 8, kMagenta}, {10, 12, kOlive}, {13, 13, kMagenta}}},
            {"streamin x;", {{0, 7, kMagenta}, {9, 9, kBlue}, {10, 10, kMagenta}}},
            {"", {}},
            {"  // c\r\n/* x */", {}},
        });
}

TEST_F(CodeColouringTest, DspCodeColoursByTheLaterSpan)
{
    // A braced list of lane values is olive as a whole, commas included, and so is the sign in
    // "-1". The bounds of rand stay uncoloured, although the array count 4 is olive.
    ExpectPictures(FormatDspCode, {
                                      {"float v = {1,2,3,4};", "ggggg.b.m.ooooooooom"},
                                      {"float x[4] = rand(0,1);", "ggggg.bmom.m.ggggm.m.mm"},
                                      {"streamout o;o = max(0.5, -1);", "mmmmmmmmm.bmb.m.gggmooom.oomm"},
                                      // Nine hexadecimal digits, the ninth a decimal one: a double.
                                      {"streamout o;o = 0x123456789;", "mmmmmmmmm.bmb.m.mmmmmmmmmmmm"},
                                      {"streamout o;hop(8){o = o{1,2};}", "mmmmmmmmm.bmgggmommb.m.bmomommm"},
                                      {"#COMPATIBILITY_3_0_8\r\nfloat sine;", "yyyyyyyyyyyyyyyyyyyy..ggggg.bbbbm"},
                                  });
}

TEST_F(CodeColouringTest, DspCodeStopsAtTheFirstConstructThatDoesNotParse)
{
    // The stop is the start of the outermost statement that fails: an unknown q inside loop inside
    // hop still reports 14, where hop begins. Names must be declared before use and may not
    // repeat. The name sine is refused on its own but accepted after the compatibility line, where
    // the stop moves on to 20 + 2 + 11 + 2 = 35.
    struct Case {
        const char* text;
        int stop;
    } cases[] = {
        {"streamin x;\r\n\r\nfoo", 15},
        {"float a;\r\nfloat a;", 10},
        {"streamout o;\r\nhop(4){o = q;}", 14},
        {"streamout o;\r\nhop(4){loop(2){o = q;}}", 14},
        {"streamout o;\r\no = o + later;\r\nfloat later;", 14},
        {"#COMPATIBILITY_3_0_8\r\nfloat sine;\r\nsine = _PI;", 35},
        {"float sine;", 0},
        {"float eax;", 0},
        {"streamin x;\r\n// done\r\n", -1},
        // Only the text before a NUL counts.
        {"streamin x;\0garbage", -1},
    };
    for (const Case& c : cases) {
        Spans spans;
        EXPECT_EQ(FormatDspCode(c.text, spans), c.stop) << c.text;
    }
}

TEST_F(CodeColouringTest, DspCodeTooDeepNestingStopsWithoutThrowing)
{
    std::string text = "streamout o;o = ";
    text += std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
    Spans spans;
    // Where it stops is left open: any index will do, as long as the text is not reported as
    // parsed whole.
    EXPECT_GE(FormatDspCode(text.c_str(), spans), 0);
}

TEST_F(CodeColouringTest, AssemblySpansInTheOrderPushed)
{
    // After x86_64 an instruction is one khaki span that includes its semicolon, 9 to 18 here,
    // while otherwise the mnemonic and operands have spans of their own and the semicolon has
    // none.
    ExpectSpans(FormatAsmCode, {
                                   {"movaps xmm0,xmm1;", {{0, 5, kMagenta}, {7, 10, kBlue}, {12, 15, kBlue}}},
                                   {"stage2;", {{0, 6, kGrey}}},
                                   {"fld st(1);", {{0, 2, kMagenta}, {4, 8, kTeal}}},
                                   {"__const k, m;", {{0, 6, kMagenta}, {8, 8, kOlive}, {11, 11, kOlive}}},
                                   {"x86_64;\r\nmov eax,1;", {{0, 6, kGrey}, {9, 18, kKhaki}}},
                                   {"", {}},
                                   {"// c\r\n/* x */\r\n", {}},
                               });
    // Text that parses whole must leave the debug output empty.
    EXPECT_TRUE(qm::GetDebugOutput().empty());
}

TEST_F(CodeColouringTest, AssemblyColoursByTheLaterSpan)
{
    // A label is grey both where it is defined, with its colon, and where it is jumped to. The
    // khaki colouring lasts from x86_64 until x86 switches back, so the second ret is magenta
    // again.
    ExpectPictures(FormatAsmCode, {
                                      {"float x;\r\nmovss xmm0,x;", "mmmmm.g...mmmmm.bbbb.g."},
                                      // A displacement after another part carries its sign.
                                      {"mov eax,[ebx+4*ecx+8];", "mmm.bbb..bbb.o.bbboo.."},
                                      {"mov eax,[ebx+4 byte];", "mmm.bbb..bbbooooooo.."},
                                      {"mov eax,sine;", "mmm.bbb.oooo."},
                                      {"top: jmp top;", "yyyy.mmm.yyy."},
                                      {"x86_32;\r\nshl eax,cl;", "yyyyyyy..mmm.bbb.bb."},
                                      {"x86_64;\r\nret;\r\nx86;\r\nret;", "yyyyyyy..kkkk..yyyy..mmm."},
                                  });
}

TEST_F(CodeColouringTest, AssemblyStopReportsTheRestOfTheText)
{
    // Stops fall at the start of the failing instruction, not at the bad operand: "mov eax,;"
    // after "ret;" and its line end gives 4 + 2 = 6.
    struct Case {
        const char* text;
        int stop;
    } cases[] = {
        {"foo;", 0},
        {"ret;\r\n\r\nfoo bar;", 8},
        {"ret;\r\nmov eax,;", 6},
    };
    for (const Case& c : cases) {
        // Each case expects exactly one message, so what the case before it wrote has to be
        // cleared first.
        qm::ClearDebugOutput();
        Spans spans;
        EXPECT_EQ(FormatAsmCode(c.text, spans), c.stop) << c.text;
        // The message quotes the text from the stop to its end; for the second case that is "foo
        // bar;".
        EXPECT_EQ(qm::GetDebugOutput(),
                  std::vector<std::string>{std::string("ASM Code Error near: ") + (c.text + c.stop) + "\r\n"})
            << c.text;
    }
}

} // namespace
