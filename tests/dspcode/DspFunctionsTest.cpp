// The unary operators and the built-in functions that work on all four
// lanes at once: the code each writes for every value type, folding, and
// the lanes the assembled code computes.

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTestUtil.h"

namespace {

using dsptest::Bits;
using dsptest::DspRun;
using dsptest::Section;
using dsptest::Translate;
using Floats = std::array<float, 4>;
using Ints = std::array<int, 4>;
using Words = std::array<DWORD, 4>;

// One statement, the marker that opens its section in the translation, and the exact section
// expected. The section is empty where the statement writes no such code, as for y = -3.
struct TextCase {
    const char* source;
    const char* marker;
    const char* section;
};

const std::string kDeclarations = "float x, y, v; double d, e; int i, j, k; bool p, q;";

// Compares a section and then assembles the whole translation, since text that matches may still
// be invalid code. The checks are non-fatal, so one failing case does not hide later ones.
void ExpectSections(std::span<const TextCase> cases)
{
    for (const TextCase& c : cases) {
        const std::string text = Translate(kDeclarations + c.source);
        EXPECT_EQ(Section(text, c.marker), c.section) << c.source;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
}

// Negation subtracts a variable from zero, but a float or double already in a register has its
// sign bit flipped instead. The int form needs a second register, because psubd leaves its result
// in the register that held the zero. ! and ~ share one inversion. In y = -3 the minus belongs to
// the literal and no operator runs, while -(3) reaches the operator and folds.
TEST(DspFunctions, UnaryOperatorsByTypeAndPlace)
{
    const TextCase cases[] = {
        {"y = -x;", "\r\n// '-'", "\r\n// '-' Unary Operator\r\nxorps xmm0,xmm0;\r\nsubps xmm0,x;\r\n"},
        {"y = -(x + y);", "\r\n// '-'", "\r\n// '-' Unary Operator\r\nxorps xmm0,_F_0X80000000;\r\n"},
        {"y = !x;", "\r\n// '~'", "\r\n// '~' Unary Operator\r\nmovaps xmm0,_F_0XFFFFFFFF;\r\nxorps xmm0,x;\r\n"},
        {"y = ~(x + y);", "\r\n// '~'", "\r\n// '~' Unary Operator\r\nxorps xmm0,_F_0XFFFFFFFF;\r\n"},
        // An int operand in a register still takes a new one.
        {"k = -(i + j);", "\r\n// '-'", "\r\n// '-' Unary Operator\r\npxor xmm1,xmm1;\r\npsubd xmm1,xmm0;\r\n"},
        {"k = !i;", "\r\n// '~'", "\r\n// '~' Unary Operator\r\nmovaps xmm0,_I_0XFFFFFFFF;\r\npxor xmm0,i;\r\n"},
        {"k = ~(i + j);", "\r\n// '~'", "\r\n// '~' Unary Operator\r\npxor xmm0,_I_0XFFFFFFFF;\r\n"},
        {"d = -d;", "\r\n// '-'",
         "\r\n// '-' Unary Operator\r\nxorpd xmm0,xmm0;\r\nxorpd xmm1,xmm1;\r\nsubpd xmm0,d;\r\nsubpd xmm1,d[2];\r\n"},
        {"d = -(d + e);", "\r\n// '-'",
         "\r\n// '-' Unary Operator\r\nxorpd xmm0,_D_0X8000000000000000;\r\nxorpd xmm1,_D_0X8000000000000000[2];\r\n"},
        {"d = !d;", "\r\n// '~'",
         "\r\n// '~' Unary Operator\r\nmovapd xmm0,_D_0XFFFFFFFFFFFFFFFF;\r\nmovapd xmm1,_D_0XFFFFFFFFFFFFFFFF[2];\r\n"
         "xorpd xmm0,d;\r\nxorpd xmm1,d[2];\r\n"},
        // A bool gets the logical not, whichever operator.
        {"q = !p;", "\r\n// '~'", "\r\n// '~' Unary Operator\r\nxorps xmm0,xmm0;\r\ncmpps xmm0,p,0;\r\n"},
        {"q = -p;", "\r\n// '-'", "\r\n// '-' Unary Operator\r\nxorps xmm0,xmm0;\r\ncmpps xmm0,p,0;\r\n"},
        {"y = -3;", "\r\n// '-'", ""},
        {"y = -(3);", "\r\n// '-'", "\r\n// '-' Unary Operator -> optimized out"},
    };
    ExpectSections(cases);
}

TEST(DspFunctions, UnaryLanes)
{
    // x * 1 brings the operand into a register, which selects the sign flip for b instead of the
    // subtraction used for a.
    DspRun run("float x = {1, -2, 0, 3}, a, b, c; int i = {5, 0, -2147483648, -3}, k, m; bool p = {true, false, true, "
               "false}, q;"
               "a = -x; b = -(x * 1); c = !(1); k = -i; m = ~i; q = !p;");
    // A float comparison cannot tell 0 from -0, which is why b is read as words below.
    EXPECT_EQ(run.Floats("a"), (Floats{-1, 2, 0, -3}));
    // In a register the sign bit flips: 0 becomes -0.
    EXPECT_EQ(run.Words("b"), (Words{Bits(-1), Bits(2), 0x80000000, Bits(-3)}));
    // A constant's inversion inverts its double: ~1.0 is -3.9999999999999996, -4 as a float.
    EXPECT_EQ(run.Floats("c"), (Floats{-4, -4, -4, -4}));
    // 0 - INT_MIN wraps in 32 bits, so the smallest int stays as it is.
    EXPECT_EQ(run.Ints("k"), (Ints{-5, 0, INT_MIN, 3}));
    EXPECT_EQ(run.Ints("m"), (Ints{-6, -1, INT_MAX, 2}));
    EXPECT_EQ(run.Words("q"), (Words{0, 0xFFFFFFFF, 0, 0xFFFFFFFF}));
}

// floor truncates, converts back and compares: where the truncated value exceeds x, the mask
// selects -1 to add. For -2.5 that is -2 > -2.5, so -2 + -1 = -3. ceil mirrors this, adding 1
// where the truncated value is smaller.
TEST(DspFunctions, RoundingCodeByType)
{
    EXPECT_EQ(
        Translate("float x; int k; k = floor(x);"),
        "float x;\r\nint k, _I_M1=-1;\r\n\r\n// 'Floor' Function\r\ncvttps2dq xmm0,x;\r\ncvtdq2ps xmm1,xmm0;\r\n"
        "cmpgtps xmm1,x;\r\npand xmm1,_I_M1;\r\npaddd xmm0,xmm1;\r\n\r\n// Assignment to 'k'\r\nmovaps k,xmm0;\r\n");
    // A double conversion yields two ints per register. shufps with 68 (binary 01 00 01 00) joins
    // the low halves into four lanes, and with 136 (10 00 10 00) it takes the low word of the four
    // 64-bit masks, so that they line up with the ints. A bool has no fraction, so ceil only turns
    // its mask into 1 or 0. A cast to the operand's own type needs no instructions.
    const TextCase cases[] = {
        {"k = ceil(x);", "\r\n// 'Ceil'",
         "\r\n// 'Ceil' Function\r\ncvttps2dq xmm0,x;\r\ncvtdq2ps xmm1,xmm0;\r\ncmpltps xmm1,x;\r\npand xmm1,_I_1;\r\n"
         "paddd xmm0,xmm1;\r\n"},
        {"k = floor(d);", "\r\n// 'Floor'",
         "\r\n// 'Floor' Function\r\ncvttpd2dq xmm0,d;\r\ncvttpd2dq xmm1,d[2];\r\nshufps xmm0,xmm1,68;\r\n"
         "cvtdq2pd xmm1,xmm0;\r\nmovhlps xmm2,xmm0;\r\ncvtdq2pd xmm2,xmm2;\r\ncmpgtpd xmm1,d;\r\ncmpgtpd xmm2,d[2];\r\n"
         "shufps xmm1,xmm2,136;\r\npand xmm1,_I_M1;\r\npaddd xmm0,xmm1;\r\n"},
        {"k = floor(i);", "\r\n// 'Floor'", "\r\n// 'Floor' Function -> optimized out"},
        {"k = ceil(p);", "\r\n// 'Ceil'",
         "\r\n// 'Ceil' Function\r\n// -> Cast operand to int \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,p,4;\r\n"
         "pand xmm0,_I_1;\r\n"},
        {"k = round(x);", "\r\n// 'RndInt'", "\r\n// 'RndInt' Function\r\ncvtps2dq xmm0,x;\r\n"},
        {"k = rndint(d);", "\r\n// 'RndInt'",
         "\r\n// 'RndInt' Function\r\ncvtpd2dq xmm0,d;\r\ncvtpd2dq xmm1,d[2];\r\nshufps xmm0,xmm1,68;\r\n"},
        {"k = trunc(x);", "\r\n// 'Trunc'",
         "\r\n// 'Trunc' Function\r\n// -> Cast operand to int \r\ncvttps2dq xmm0,x;\r\n"},
        {"k = int(i);", "\r\n// 'Int'", "\r\n// 'Int' Function -> optimized out"},
        {"y = float(i);", "\r\n// 'Float'",
         "\r\n// 'Float' Function\r\n// -> Cast operand to float \r\ncvtdq2ps xmm0,i;\r\n"},
        {"d = double(d);", "\r\n// 'Double'", "\r\n// 'Double' Function -> optimized out"},
        {"q = bool(x);", "\r\n// 'Bool'",
         "\r\n// 'Bool' Function\r\n// -> Cast operand to bool \r\nxorps xmm0,xmm0;\r\n"
         "cmpps xmm0,x,4;\r\n"},
        {"y = float(3);", "\r\n// 'Float'", "\r\n// 'Float' Function -> optimized out"},
    };
    ExpectSections(cases);
}

TEST(DspFunctions, AbsSignSqrtMinMaxCode)
{
    // psrad by 32 fills an int lane with its sign bit, as a count above 31 does, giving s = 0 or
    // -1. abs is then (v xor s) - s, so -5 becomes 4 + 1 = 5. Int min and max make such a mask
    // from i - j and blend: where the difference is negative, min takes i and max takes j. sign
    // ends with an or of 1, so zero counts as positive.
    const TextCase cases[] = {
        {"y = abs(x);", "\r\n// 'Abs'", "\r\n// 'Abs' Function\r\nmovaps xmm0,x;\r\nandps xmm0,_F_0X7FFFFFFF;\r\n"},
        {"y = abs(-3);", "\r\n// 'Abs'", "\r\n// 'Abs' Function -> optimized out"},
        {"k = abs(i + j);", "\r\n// 'Abs'",
         "\r\n// 'Abs' Function\r\nmovaps xmm1,xmm0;\r\npsrad xmm1,32;\r\npxor xmm0,xmm1;\r\npsubd xmm0,xmm1;\r\n"},
        {"d = abs(d);", "\r\n// 'Abs'",
         "\r\n// 'Abs' Function\r\nmovaps xmm0,d;\r\nmovaps xmm1,d[2];\r\nandpd xmm0,_D_0X7FFFFFFFFFFFFFFF;\r\n"
         "andpd xmm1,_D_0X7FFFFFFFFFFFFFFF[2];\r\n"},
        {"y = sign(x);", "\r\n// 'Sign'",
         "\r\n// 'Sign' Function\r\nmovaps xmm0,x;\r\nandps xmm0,_F_0X80000000;\r\norps xmm0,_F_1;\r\n"},
        {"k = sign(i);", "\r\n// 'Sign'",
         "\r\n// 'Sign' Function\r\nmovaps xmm0,i;\r\npsrad xmm0,31;\r\npor xmm0,_I_1;\r\n"},
        {"y = sqrt(x);", "\r\n// 'Sqrt'", "\r\n// 'Sqrt' Function\r\nsqrtps xmm0,x;\r\n"},
        {"y = sqrt(x + y);", "\r\n// 'Sqrt'", "\r\n// 'Sqrt' Function\r\nsqrtps xmm0,xmm0;\r\n"},
        {"y = sqrt(i);", "\r\n// 'Sqrt'",
         "\r\n// 'Sqrt' Function\r\n// -> Cast operand to float \r\ncvtdq2ps xmm0,i;\r\n"
         "\r\nsqrtps xmm0,xmm0;\r\n"},
        {"d = sqrt(d);", "\r\n// 'Sqrt'", "\r\n// 'Sqrt' Function\r\nsqrtpd xmm0,d;\r\nsqrtpd xmm1,d[2];\r\n"},
        {"y = max(x, y);", "\r\n// 'Max'", "\r\n// 'Max' Function\r\nmovaps xmm0,y;\r\nmaxps xmm0,x;\r\n"},
        {"y = min(x + y, y);", "\r\n// 'Min'", "\r\n// 'Min' Function\r\nminps xmm0,y;\r\n"},
        {"y = min(x, x + y);", "\r\n// 'Min'", "\r\n// 'Min' Function\r\nminps xmm0,x;\r\n"},
        {"d = max(d, 1);", "\r\n// 'Max'",
         "\r\n// 'Max' Function\r\nmovaps xmm0,_D_1;\r\nmovaps xmm1,_D_1[2];\r\nmaxpd xmm0,d;\r\nmaxpd xmm1,d[2];\r\n"},
        {"k = min(i, j);", "\r\n// 'Min'",
         "\r\n// 'Min' Function\r\nmovaps xmm0,i;\r\npsubd xmm0,j;\r\npsrad xmm0,32;\r\nmovaps xmm1,_I_M1;\r\n"
         "pxor xmm1,xmm0;\r\npand xmm0,i;\r\npand xmm1,j;\r\npor xmm0,xmm1;\r\n"},
        {"k = max(i, j);", "\r\n// 'Max'",
         "\r\n// 'Max' Function\r\nmovaps xmm0,i;\r\npsubd xmm0,j;\r\npsrad xmm0,32;\r\nmovaps xmm1,_I_M1;\r\n"
         "pxor xmm1,xmm0;\r\npand xmm0,j;\r\npand xmm1,i;\r\npor xmm0,xmm1;\r\n"},
        {"y = max(2, 3);", "\r\n// 'Max'", "\r\n// 'Max' Function -> optimized out"},
    };
    ExpectSections(cases);
}

TEST(DspFunctions, LanesThatTheFunctionsCompute)
{
    // The assignment to s{1} puts -0.0 into that lane alone: s * 1 is +0 in a register and the
    // negation flips its sign bit. sign and abs are checked on it below.
    DspRun run("float a = {-2.5, -2, 2.5, -1e10}, b = {2.5, -2.5, 2, 1e10}, c = {2.5, 3.5, -2.5, 0.4},"
               " t = {-2.7, 2.7, -0.5, 1e10}, s = {0, 0, 3, -2}, r = {9, -1, 0, 2.25}, n;"
               "double d = {-2.5, -2, 2.5, 3.7};"
               "int i = {0, -5, 7, -2147483648}, j = {2147483647, -1, 7, 3}, m = {9, 16, 0, 1},"
               " fa, ce, ro, tr, df, dc, si, ab, mi, ma;"
               "float ss, sf, sq, sm;"
               "s{1} = -(s * 1);"
               "fa = floor(a); ce = ceil(b); ro = round(c); tr = trunc(t); df = floor(d); dc = ceil(d);"
               "si = sign(i); ss = sign(s); ab = abs(i); sf = abs(s); mi = min(i, j); ma = max(i, j);"
               "sq = sqrt(r); sm = sqrt(m);");
    EXPECT_EQ(run.Ints("fa"), (Ints{-3, -2, 2, INT_MAX}));    // -1e10 truncates to INT_MIN, minus 1
    EXPECT_EQ(run.Ints("ce"), (Ints{3, -2, 2, INT_MIN + 1})); // 1e10 truncates to INT_MIN, plus 1
    EXPECT_EQ(run.Ints("ro"), (Ints{2, 4, -2, 0}));           // halves to even
    // trunc has no correction step, so the out-of-range 1e10 keeps the conversion's INT_MIN.
    EXPECT_EQ(run.Ints("tr"), (Ints{-2, 2, 0, INT_MIN}));
    EXPECT_EQ(run.Ints("df"), (Ints{-3, -2, 2, 3}));
    EXPECT_EQ(run.Ints("dc"), (Ints{-2, -2, 3, 4}));
    EXPECT_EQ(run.Ints("si"), (Ints{1, -1, 1, -1}));
    // +0.0 has the sign +1, -0.0 the sign -1.
    EXPECT_EQ(run.Floats("ss"), (Floats{1, -1, 1, -1}));
    // 2147483648 does not fit an int: INT_MIN xor -1 is INT_MAX, and adding 1 wraps to INT_MIN
    // again.
    EXPECT_EQ(run.Ints("ab"), (Ints{0, 5, 7, INT_MIN}));
    // Read as words to see that abs turns -0.0 into +0.0.
    EXPECT_EQ(run.Words("sf"), (Words{0, 0, Bits(3), Bits(2)}));
    // By the sign of the wrapped difference: -2147483648 - 3 is positive.
    EXPECT_EQ(run.Ints("mi"), (Ints{0, -5, 7, 3}));
    // The same wrapped difference in lane 3 makes max return INT_MIN, the operand that min did not
    // take.
    EXPECT_EQ(run.Ints("ma"), (Ints{INT_MAX, -1, 7, INT_MIN}));
    // A NaN fails an equality check, so the root of -1 cannot be part of an array comparison.
    const Floats roots = run.Floats("sq");
    EXPECT_EQ(roots[0], 3);
    EXPECT_TRUE(std::isnan(roots[1]));
    EXPECT_EQ(roots[2], 0);
    EXPECT_EQ(roots[3], 1.5f);
    EXPECT_EQ(run.Floats("sm"), (Floats{3, 4, 0, 1}));
}

// Folding rounds halves away from zero: round(2.5) is 3 and rndint(-2.5) is -3, whereas the lanes
// computed at run time go to even, 2 and -2 in the test above. min(0/0, 1) == 1 is 0, so a NaN
// first argument does not give way to the second.
TEST(DspFunctions, ConstantArgumentsFold)
{
    const struct {
        const char* expression;
        float value;
    } cases[] = {
        {"floor(-2.5)", -3}, {"ceil(2.5)", 3},        {"ceil(-2.5)", -2},  {"round(2.5)", 3}, {"rndint(-2.5)", -3},
        {"trunc(-2.7)", -2}, {"int(2.7)", 2},         {"float(7)", 7},     {"double(7)", 7},  {"abs(-3)", 3},
        {"sign(-3)", -1},    {"sign(0)", 1},          {"sqrt(2.25)", 1.5}, {"max(2, 3)", 3},  {"min(2, 3)", 2},
        {"max(3, 2)", 3},    {"min(0/0, 1) == 1", 0}, {"bool(0)", 0},
    };
    for (const auto& c : cases) {
        DspRun run(std::string("float y; y = ") + c.expression + ";");
        EXPECT_NE(run.Text().find(" -> optimized out"), std::string::npos) << run.Text();
        EXPECT_EQ(run.Floats("y")[0], c.value) << c.expression;
    }
    // A true constant: all bits set.
    DspRun run("float y; y = bool(0.5);");
    // Checked apart from the table because a set mask is a NaN as a float and could not equal an
    // expected value there.
    EXPECT_EQ(run.Words("y")[0], 0xFFFFFFFF);
}

} // namespace
