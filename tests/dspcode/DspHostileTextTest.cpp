// Texts a hostile user might write: expressions and blocks nested just up
// to the translator's limits, which translate and compute what they say,
// and just beyond them or far beyond them, which are refused with a
// message; all translated on a thread with a small stack. And a line of
// ten megabytes, which translates whole.

#include <algorithm>
#include <array>
#include <string>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTestUtil.h"
#include "tests/support/SmallStackThread.h"

namespace {

using dsptest::DspRun;

// A worker thread of a plug-in host may have no more.
constexpr std::size_t kSmallStack = 512 * 1024;

const char* const kExpressionsTooDeep = "Expressions nested deeper than 256 levels";
const char* const kBlocksTooDeep = "Blocks nested deeper than 256 levels";

std::string Repeat(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// count times open, then middle, then count times close.
std::string Nest(const std::string& open, const std::string& middle, const std::string& close, int count)
{
    return Repeat(open, count) + middle + Repeat(close, count);
}

struct Translation {
    std::string text;
    std::string error;
    int stop = 0;
};

Translation TranslateOnSmallStack(const std::string& source)
{
    Translation result;
    qmtest::RunWithStack(kSmallStack, [&] {
        result.text = dsptest::Translate(source);
        result.error = CDspTranslator::GetErrorText().Str();
        result.stop = CDspTranslator::GetStopOffset();
    });
    return result;
}

const std::string kDeclarations = "streamin x; streamout y; float a[4];\r\n";

// Statements nested up to the limits, each giving y the value of x = -2.5
// in lane 0 (the other lanes are 1, 2 and 3).
struct DeepCase {
    const char* name;
    std::string statements;
    std::array<float, 4> y;
};

TEST(DspHostileText, NestingUpToTheLimitsTranslates)
{
    const std::array<float, 4> same = {-2.5f, 1, 2, 3};
    const DeepCase cases[] = {
        {"parentheses", "y = " + Nest("(", "x", ")", 256) + ";", same},
        {"minus signs", "y = " + Repeat("-", 256) + "x;", same},
        {"an odd number of minus signs", "y = " + Repeat("-", 255) + "x;", {2.5f, -1, -2, -3}},
        {"plus signs", "y = " + Repeat("+", 256) + "x;", same},
        {"inversions", "y = " + Repeat("!~", 128) + "x;", same},
        {"one-argument calls", "y = " + Nest("abs(", "x", ")", 256) + ";", {2.5f, 1, 2, 3}},
        {"two-argument calls", "y = " + Nest("max(x,", "x", ")", 256) + ";", same},
        // a holds zeros: every index reads element 0.
        {"array indexes", "y = x + " + Nest("a[", "0", "]", 256) + ";", same},
        {"prefixes and calls in turn", "y = " + Nest("-abs(-(", "x", "))", 64) + ";", {-2.5f, -1, -2, -3}},
        {"loops", Nest("loop(1) {", "y = x;", "}", 256), same},
        {"hops", Nest("hop(2) {", "y = x;", "}", 256), same},
        {"loops in a stage", "stage(2) {" + Nest("loop(1) {", "y = x;", "}", 255) + "}", same},
        {"the deepest expression in the deepest blocks",
         Nest("hop(2) {", "y = " + Nest("max(x,", "abs(x) * 0 + x", ")", 255) + ";", "}", 256), same},
    };
    for (const DeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Translation t = TranslateOnSmallStack(kDeclarations + c.statements);
        EXPECT_EQ(t.error, "");
        EXPECT_EQ(t.stop, -1);
        DspRun run(kDeclarations + c.statements, false);
        run.Set<float>("x", {-2.5f, 1, 2, 3});
        ASSERT_TRUE(run.Run(0));
        EXPECT_EQ(run.Floats("y"), c.y);
    }
}

struct RefusedCase {
    const char* name;
    std::string statements;
    const char* error;
};

TEST(DspHostileText, NestingBeyondTheLimitsIsRefused)
{
    const RefusedCase cases[] = {
        {"parentheses", "y = " + Nest("(", "x", ")", 257) + ";", kExpressionsTooDeep},
        {"minus signs", "y = " + Repeat("-", 257) + "x;", kExpressionsTooDeep},
        {"plus signs", "y = " + Repeat("+", 257) + "x;", kExpressionsTooDeep},
        {"inversions", "y = " + Repeat("!", 257) + "x;", kExpressionsTooDeep},
        {"one-argument calls", "y = " + Nest("abs(", "x", ")", 257) + ";", kExpressionsTooDeep},
        {"two-argument calls", "y = " + Nest("max(x,", "x", ")", 257) + ";", kExpressionsTooDeep},
        {"array indexes", "y = " + Nest("a[", "0", "]", 257) + ";", kExpressionsTooDeep},
        {"an array index in the target", "a[" + Nest("a[", "0", "]", 257) + "] = x;", kExpressionsTooDeep},
        {"a loop count", "loop(" + Nest("(", "x", ")", 257) + ") { y = x; }", kExpressionsTooDeep},
        {"prefixes and calls in turn", "y = " + Nest("-abs(", "-x", ")", 128) + ";", kExpressionsTooDeep},
        {"loops", Nest("loop(1) {", "y = x;", "}", 257), kBlocksTooDeep},
        {"an empty loop", Nest("loop(1) {", "", "}", 257), kBlocksTooDeep},
        {"hops", Nest("hop(2) {", "y = x;", "}", 257), kBlocksTooDeep},
        {"loops in a stage", "stage(2) {" + Nest("loop(1) {", "y = x;", "}", 256) + "}", kBlocksTooDeep},
        // Deep enough to overflow any thread's stack at a few hundred bytes
        // a level, and without their closing halves.
        {"30,000 parentheses", "y = " + Nest("(", "x", ")", 30000) + ";", kExpressionsTooDeep},
        {"100,000 minus signs", "y = " + Repeat("-", 100000) + "x;", kExpressionsTooDeep},
        {"100,000 loops", Nest("loop(1) {", "y = x;", "}", 100000), kBlocksTooDeep},
        {"unclosed parentheses", "y = " + Repeat("(", 100000), kExpressionsTooDeep},
        {"unclosed loops", Repeat("loop(1) {", 100000), kBlocksTooDeep},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Translation t = TranslateOnSmallStack(kDeclarations + c.statements);
        EXPECT_EQ(t.error, c.error);
        EXPECT_EQ(t.text, "");
    }
    // Directive lines stay, as with any other error.
    const Translation t = TranslateOnSmallStack("#COMPATIBILITY_3_0_8\r\n" + kDeclarations + cases[0].statements);
    EXPECT_EQ(t.error, kExpressionsTooDeep);
    EXPECT_EQ(t.text, "#COMPATIBILITY_3_0_8\r\n");
    // The next text starts at the top level again.
    EXPECT_EQ(TranslateOnSmallStack(kDeclarations + "y = " + Nest("(", "x", ")", 256) + ";").error, "");
}

// Texts of hostile sizes. Each takes less than a minute under emulation; a
// translation whose work grew with the square of the text (a copy of the
// code so far per operand, a walk through every declaration per name)
// would take hours, which the test's time-out ends.

TEST(DspHostileText, ATenMegabyteLineTranslatesWhole)
{
    // y = x+x+...+x with five million operands: one addition per "+".
    constexpr int kOperands = 5000000;
    std::string source = "streamin x; streamout y; y = x";
    source.reserve(source.size() + 2 * kOperands);
    for (int i = 1; i < kOperands; ++i)
        source += "+x";
    source += ";";

    const std::string add = "\r\n// '+' Operator\r\naddps xmm0,x;\r\n";
    std::string expected = "streamin x;\r\nstreamout y;\r\n\r\n// '+' Operator\r\nmovaps xmm0,x;\r\naddps xmm0,x;\r\n";
    expected.reserve(expected.size() + add.size() * kOperands + 64);
    for (int i = 2; i < kOperands; ++i)
        expected += add;
    expected += "\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n";

    const std::string text = dsptest::Translate(source);
    EXPECT_EQ(CDspTranslator::GetErrorText(), "");
    ASSERT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected); // not printed: 170 MB
}

TEST(DspHostileText, HalfAMillionNamesAndConstantsTranslate)
{
    constexpr int kNames = 500000;
    std::string source = "streamout y; float v0";
    for (int i = 1; i < kNames; ++i)
        source += ", v" + std::to_string(i);
    source += "; y = v0";
    for (int i = 1; i < kNames; ++i)
        source += "+v" + std::to_string(i);
    source += ";";

    // Five names to a declaration statement.
    std::string expected = "streamout y;\r\n";
    for (int i = 0; i < kNames; ++i)
        expected += (i % 5 ? ", v" : "float v") + std::to_string(i) + (i % 5 == 4 ? ";\r\n" : "");
    expected += "\r\n// '+' Operator\r\nmovaps xmm0,v0;\r\naddps xmm0,v1;\r\n";
    for (int i = 2; i < kNames; ++i)
        expected += "\r\n// '+' Operator\r\naddps xmm0,v" + std::to_string(i) + ";\r\n";
    expected += "\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n";
    const std::string text = dsptest::Translate(source);
    ASSERT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);

    // x*1 + x*2 + ... + x*n and the same sum again: each constant is
    // declared once, with its "=" initialiser, and nothing else has one.
    std::string sum = "streamin x; streamout y; y = x*1";
    for (int round = 0; round < 2; ++round) {
        for (int i = round ? 1 : 2; i <= kNames; ++i)
            sum += "+x*" + std::to_string(i);
    }
    sum += ";";
    const std::string constants = dsptest::Translate(sum);
    EXPECT_EQ(CDspTranslator::GetErrorText(), "");
    EXPECT_EQ(std::count(constants.begin(), constants.end(), '='), kNames);
}

} // namespace
