#include "codeedit/DspColouring.h"
#include "codeedit/DspFormatter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// What colouring the whole text gives: the reference for every change.
struct WholeColouring {
    int stop;
    std::vector<ColourSpan> spans;
};

WholeColouring ColourWhole(const std::string& text)
{
    WholeColouring whole;
    whole.stop = FormatDspCode(CString(text.c_str()), whole.spans);
    return whole;
}

void ExpectSameAsWhole(CDspColouring& colouring, const std::string& text, const std::string& what)
{
    const int stop = colouring.Colour(text);
    const WholeColouring whole = ColourWhole(text);
    ASSERT_EQ(stop, whole.stop) << what << "\n" << text;
    ASSERT_EQ(colouring.GetSpans(), whole.spans) << what << "\n" << text;
}

// A program with every kind of piece: directives, declarations of scalars
// and arrays, assignments, blocks nested in blocks, comments.
std::string Program(int statements)
{
    std::string text = "streamin in;\r\nstreamout out;\r\nfloat a = 0.5, b[4], s;\r\nint n = 3;\r\n";
    for (int i = 0; i < statements; ++i) {
        switch (i % 4) {
        case 0: text += "s = a * in + s; // filter\r\n"; break;
        case 1: text += "hop(16) { a = max(a, 0.1); loop(n) { b[1] = s; } }\r\n"; break;
        case 2: text += "/* a ; comment } */ out = b[0] - floor(s);\r\n"; break;
        default: text += "stage(2) { s = 0; }\r\n"; break;
        }
    }
    return text;
}

// Random changes, each compared with colouring the whole text anew: typed
// fragments that open and close blocks and comments, declare and rename
// names, break and mend statements, and deletions of any length.
TEST(DspColouring, EveryChangeGivesTheSpansOfTheWholeText)
{
    const char* const fragments[] = {"a",
                                     "s",
                                     "x",
                                     ";",
                                     "}",
                                     "{",
                                     "hop(4){",
                                     "loop(2){",
                                     "stage(0){",
                                     "/*",
                                     "*/",
                                     "//",
                                     "\r\n",
                                     " ",
                                     "=",
                                     "1.5",
                                     "float x;",
                                     "float s;",
                                     "b[2]",
                                     "(",
                                     ")",
                                     "int ",
                                     "out = s;",
                                     "#COMPATIBILITY_3_0_8\r\n",
                                     "sin1(",
                                     "((((((((",
                                     "q = 1;",
                                     "float",
                                     "\0",
                                     "in",
                                     "double d = 2.0;"};
    std::mt19937 random(20261216);
    for (int round = 0; round < 12; ++round) {
        std::string text = round % 3 == 0 ? std::string() : Program(4 + round * 3);
        CDspColouring colouring;
        ExpectSameAsWhole(colouring, text, "first colouring");
        for (int change = 0; change < 60; ++change) {
            const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            std::string what;
            if (random() % 3 == 0 && !text.empty()) {
                const std::size_t length =
                    std::min<std::size_t>(1 + random() % 12, text.size() - std::min(at, text.size()));
                what = "erase " + std::to_string(length) + " at " + std::to_string(at);
                text.erase(std::min(at, text.size()), length);
            } else {
                const std::string fragment(fragments[random() % std::size(fragments)]);
                const std::string typed = fragment.empty() ? std::string(1, '\0') : fragment;
                what = "insert \"" + typed + "\" at " + std::to_string(at);
                text.insert(at, typed);
            }
            ExpectSameAsWhole(colouring, text, what);
        }
    }
}

// Nesting too deep ends the parse at offset 0 however much of the text
// parsed before; a change behind it or mending it gives the whole text's
// colours again.
TEST(DspColouring, TooDeepNestingAndItsRepair)
{
    std::string text = Program(8);
    CDspColouring colouring;
    ExpectSameAsWhole(colouring, text, "first colouring");
    const std::size_t at = text.size();
    text += "s = " + std::string(300, '(') + "1" + std::string(300, ')') + ";\r\n";
    ExpectSameAsWhole(colouring, text, "too deep");
    EXPECT_EQ(colouring.GetStop(), 0);
    text += "s = 1;\r\n";
    ExpectSameAsWhole(colouring, text, "behind the deep one");
    text.erase(at, 304);
    ExpectSameAsWhole(colouring, text, "mended");
}

// A keystroke in the middle of a long program parses the piece it falls
// in and the one before it; a renamed declaration re-parses what reads it.
TEST(DspColouring, AKeystrokeParsesOnlyThePiecesAroundIt)
{
    std::string text = Program(4000);
    CDspColouring colouring;
    colouring.Colour(text);
    const int pieces = colouring.GetPieceCount();
    EXPECT_EQ(colouring.GetParsedPieces(), pieces);

    const std::size_t middle = text.find("s = a * in", text.size() / 2);
    text.insert(middle + 5, " ");
    ExpectSameAsWhole(colouring, text, "a blank typed");
    EXPECT_EQ(colouring.GetPieceCount(), pieces);
    EXPECT_LE(colouring.GetParsedPieces(), 4); // the directives, the piece before, the piece, the one it met

    // "int n" becomes "int m": every loop(n) now stops the parse there.
    text.replace(text.find("int n") + 4, 1, "m");
    ExpectSameAsWhole(colouring, text, "declaration renamed");
    EXPECT_GE(colouring.GetStop(), 0);
}

} // namespace
