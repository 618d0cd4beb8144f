// Comparisons and the conditional: the masks each writes for every value
// type, the int comparisons lane by lane under the target's channels,
// folding, and the lanes the assembled code computes.

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTestUtil.h"

namespace {

using dsptest::Bits;
using dsptest::DspRun;
using dsptest::Section;
using dsptest::Translate;
using Words = std::array<DWORD, 4>;

// A lane whose comparison holds has its 32 bits set. As a float that pattern is a NaN, which is
// unequal even to itself, so masks are checked as words.
constexpr DWORD T = 0xFFFFFFFF;
// The 64-bit counterpart of T, compared as an integer for the same reason.
constexpr ULONGLONG kDoubleTrue = ~0ULL;

// Builds the text expected for one lane of i compared with j. The lane counts from 0 in the
// indexes but from 1 in the emitted comment: lane 2 reads i[2] under "SSE Channel 3". Other
// operands need their text spelled out.
std::string IntLane(int lane, const char* move)
{
    CString text;
    // ecx starts at 0 and takes the ones from edx when the comparison holds. cmov has no immediate
    // form, so the ones must sit in a register.
    text.Format("\r\n\t// SSE Channel %d\r\n\tmov eax,i[%d];\r\n\tmov ecx,0;\r\n\tcmp eax,j[%d];\r\n\t%s ecx,edx; "
                "\r\n\tmov __i_st1[%d],ecx;\r\n",
                lane + 1, lane, lane, move, lane);
    return text.Str();
}

// edx gets the mask once, ahead of the lanes that share it. The code overwrites the three pushed
// registers, and kIntTail pops them in reverse order.
const std::string kIntHead = "\r\n// Comparison\r\n\r\npush eax;\r\npush ecx;\r\npush edx;\r\nmov edx,0xffffffff;\r\n";
const std::string kIntTail = "\r\npop edx;\r\npop ecx;\r\npop eax;\r\n";

TEST(DspComparisons, TheHalfWaveRectifierTranslatesAsWorkedOut)
{
    DspRun run("streamin x; streamout y; y = x > 0 ? x : 0;", false);
    // The select is (mask and x) or (not mask and 0), the inversion being an xor with all ones.
    // For x = 2 the mask is all ones, so andps keeps 2, the other half is 0 and orps yields 2.
    EXPECT_EQ(run.Text(), "streamin x;\r\nstreamout y;\r\nfloat _F_0=0, _F_0XFFFFFFFF=0xffffffff;\r\n"
                          "\r\n// Comparison\r\nmovaps xmm0,x;\r\ncmpps xmm0,_F_0,6;\r\n"
                          "\r\n// Conditional\r\nmovaps xmm1,_F_0XFFFFFFFF;\r\nxorps xmm1,xmm0;\r\nandps xmm1,_F_0;\r\n"
                          "andps xmm0,x;\r\norps xmm0,xmm1;\r\n"
                          "\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    run.Set("x", std::array<float, 4>{-1, 2, 0, nan});
    ASSERT_TRUE(run.Run(0));
    // Predicate 6 (not less or equal) holds for a NaN, which passes.
    EXPECT_EQ(run.Words("y"), (Words{Bits(0), Bits(2), Bits(0), Bits(nan)}));
}

// The mask overwrites the register compared, so a variable on the left is loaded first, while a
// product already in xmm0 is compared where it lies. That turns x < (y * z) into product > x,
// predicate 6; == is symmetric and keeps 0. Doubles need two registers, the second for lanes 2 and
// 3 at d[2].
TEST(DspComparisons, FloatAndDoubleCompareInPlace)
{
    const std::string declarations = "float x, y, z, k; double d, e, f;";
    const struct {
        const char* source;
        const char* section;
    } cases[] = {
        {"k = x < y;", "\r\n// Comparison\r\nmovaps xmm0,x;\r\ncmpps xmm0,y,1;\r\n"},
        // A register on the right takes the mask, the predicate mirrored.
        {"k = x < (y * z);", "\r\n// Comparison\r\ncmpps xmm0,x,6;\r\n"},
        {"k = x >= (y * z);", "\r\n// Comparison\r\ncmpps xmm0,x,2;\r\n"},
        {"k = x == (y * z);", "\r\n// Comparison\r\ncmpps xmm0,x,0;\r\n"},
        {"k = (y * z) != x;", "\r\n// Comparison\r\ncmpps xmm0,x,4;\r\n"},
        {"f = d <= e;",
         "\r\n// Comparison\r\nmovapd xmm0,d;\r\nmovapd xmm1,d[2];\r\ncmppd xmm0,e,2;\r\ncmppd xmm1,e[2],2;\r\n"},
        {"k = 1 < 2;", "\r\n// Comparison -> optimized out"},
    };
    for (const auto& c : cases) {
        const std::string text = Translate(declarations + c.source);
        EXPECT_EQ(Section(text, "\r\n// Comparison"), c.section) << c.source;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
}

TEST(DspComparisons, IntComparisonsGoLaneByLaneForTheTargetsLanes)
{
    const std::string all = IntLane(0, "cmovg") + IntLane(1, "cmovg") + IntLane(2, "cmovg") + IntLane(3, "cmovg");
    EXPECT_EQ(Section(Translate("int i, j, k; k = i > j;"), "\r\n// Comparison"), kIntHead + all + kIntTail);
    // Channels count from 0, so k(2) needs only lane 2. A broadcast follows when the target has
    // channels, and the section is cut at its marker.
    EXPECT_EQ(Section(Translate("int i, j, k; k(2) = i > j;"), "\r\n// Comparison", "\r\n// Broadcast"),
              kIntHead + IntLane(2, "cmovg") + kIntTail);
    EXPECT_EQ(Section(Translate("int i, j, k; k{1,3} = i <= j;"), "\r\n// Comparison", "\r\n// Broadcast"),
              kIntHead + IntLane(1, "cmovle") + IntLane(3, "cmovle") + kIntTail);
    // Register operands go through the temporary and the scratch variable.
    EXPECT_EQ(Section(Translate("int i, j, k; k = (i + j) == (i - j);"), "\r\n// Comparison"),
              "\r\n// Comparison\r\nmovaps __i_st1,xmm0;\r\nmovaps _i_tmp,xmm1;\r\n"
              "\r\npush eax;\r\npush ecx;\r\npush edx;\r\nmov edx,0xffffffff;\r\n"
              "\r\n\t// SSE Channel 1\r\n\tmov eax,__i_st1[0];\r\n\tmov ecx,0;\r\n\tcmp eax,_i_tmp[0];\r\n"
              "\tcmove ecx,edx; \r\n\tmov __i_st1[0],ecx;\r\n"
              "\r\n\t// SSE Channel 2\r\n\tmov eax,__i_st1[1];\r\n\tmov ecx,0;\r\n\tcmp eax,_i_tmp[1];\r\n"
              "\tcmove ecx,edx; \r\n\tmov __i_st1[1],ecx;\r\n"
              "\r\n\t// SSE Channel 3\r\n\tmov eax,__i_st1[2];\r\n\tmov ecx,0;\r\n\tcmp eax,_i_tmp[2];\r\n"
              "\tcmove ecx,edx; \r\n\tmov __i_st1[2],ecx;\r\n"
              "\r\n\t// SSE Channel 4\r\n\tmov eax,__i_st1[3];\r\n\tmov ecx,0;\r\n\tcmp eax,_i_tmp[3];\r\n"
              "\tcmove ecx,edx; \r\n\tmov __i_st1[3],ecx;\r\n"
                  + kIntTail);
}

// Every operator on lanes with NaNs, and on ints: the masks as the
// compare predicates define them (">=" is "not less than", true for a NaN).
TEST(DspComparisons, MasksHoldWhereThePredicateHolds)
{
    // n becomes NaN through 0 / 0 and is copied into lane 2 of x and d alone. The ints have -3
    // there, which tells a signed compare from an unsigned one: -3 < 3 holds only when signed.
    const std::string declarations = "float x = {1, 2, 3, 4}, y = {2, 2, 2, 0}, n, k;"
                                     "int i = {1, 5, -3, 7}, j = {1, 2, 3, 4}, m;"
                                     "double d = {1, 2, 3, 4}, e = {2, 2, 2, 0}, f;"
                                     "n = 0 / 0; x{2} = n; d{2} = n;";
    // The floats column also serves the doubles, since d and e hold the same numbers as x and y.
    // For >= the lanes read 1 >= 2 false, 2 >= 2 true, NaN true, 4 >= 0 true.
    const struct {
        const char* op;
        Words floats; // x {1, 2, NaN, 4} against y {2, 2, 2, 0}
        Words ints;   // i {1, 5, -3, 7} against j {1, 2, 3, 4}
    } cases[] = {
        {"==", {0, T, 0, 0}, {T, 0, 0, 0}}, {"<", {T, 0, 0, 0}, {0, 0, T, 0}},  {"<=", {T, T, 0, 0}, {T, 0, T, 0}},
        {"!=", {T, 0, T, T}, {0, T, T, T}}, {">=", {0, T, T, T}, {T, T, 0, T}}, {">", {0, 0, T, T}, {0, T, 0, T}},
    };
    for (const auto& c : cases) {
        DspRun run(declarations + "k = x " + c.op + " y; m = i " + c.op + " j; f = d " + c.op + " e;");
        EXPECT_EQ(run.Words("k"), c.floats) << c.op;
        EXPECT_EQ(run.Words("m"), c.ints) << c.op;
        // The double masks are NaNs too, so they are compared by bit pattern, with the 32-bit
        // expectation widened to 64 bits.
        const std::array<double, 4> masks = run.Doubles("f");
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(std::bit_cast<ULONGLONG>(masks[lane]), c.floats[lane] ? kDoubleTrue : 0) << c.op << lane;
    }
}

// Constants are compared during translation, where (0/0) >= 1 gives 0. The packed predicate sets
// the mask for a NaN lane under >=, so replacing a constant by a variable can change the result.
TEST(DspComparisons, ConstantComparisonsFold)
{
    const struct {
        const char* expression;
        DWORD word;
    } cases[] = {
        {"1 < 2", T},
        {"2 < 1", 0},
        {"2 <= 2", T},
        {"3 == 3", T},
        {"3 != 3", 0},
        {"4 >= 5", 0},
        {"5 > 4", T},
        // A NaN makes all but "not equal" false.
        {"(0/0) == (0/0)", 0},
        {"(0/0) != (0/0)", T},
        {"(0/0) >= 1", 0},
    };
    for (const auto& c : cases) {
        DspRun run(std::string("float k; k = ") + c.expression + ";");
        EXPECT_NE(run.Text().find("\r\n// Comparison -> optimized out"), std::string::npos) << run.Text();
        EXPECT_EQ(run.Text().find("cmpps"), std::string::npos) << run.Text();
        EXPECT_EQ(run.Words("k")[0], c.word) << c.expression;
    }
}

// The result is (mask and first) or (not mask and second), in the instructions of the selected
// type. A register that already holds the condition or the first value is reused; with three
// variables the result ends in xmm1. A variable used as condition supplies its bits directly as
// the mask, without a test against zero, so it selects whole values only in lanes of all zeros or
// all ones.
TEST(DspComparisons, ConditionalSelectsWithTheMaskOfItsType)
{
    const std::string declarations = "float x, y, a, b, v; int i, j, k; double d, e, f;";
    const struct {
        const char* source;
        const char* section;
    } cases[] = {
        {"v = x < y ? a : b;",
         "\r\n// Conditional\r\nmovaps xmm1,_F_0XFFFFFFFF;\r\nxorps xmm1,xmm0;\r\nandps xmm1,b;\r\nandps xmm0,a;\r\n"
         "orps xmm0,xmm1;\r\n"},
        // The condition in a variable, the first value in a register.
        {"v = x ? a * b : b;",
         "\r\n// Conditional\r\nmovaps xmm1,_F_0XFFFFFFFF;\r\nxorps xmm1,x;\r\nandps xmm1,b;\r\nandps xmm0,x;\r\n"
         "orps xmm0,xmm1;\r\n"},
        {"v = x ? a : b;",
         "\r\n// Conditional\r\nmovaps xmm0,_F_0XFFFFFFFF;\r\nxorps xmm0,x;\r\nandps xmm0,b;\r\nmovaps xmm1,x;\r\n"
         "andps xmm1,a;\r\norps xmm1,xmm0;\r\n"},
        {"k = i ? j : k;",
         "\r\n// Conditional\r\nmovaps xmm0,_I_0XFFFFFFFF;\r\npxor xmm0,i;\r\npand xmm0,k;\r\nmovaps xmm1,i;\r\n"
         "pand xmm1,j;\r\npor xmm1,xmm0;\r\n"},
        {"f = d ? e : f;",
         "\r\n// Conditional\r\nmovapd xmm0,_D_0XFFFFFFFFFFFFFFFF;\r\nmovapd xmm1,_D_0XFFFFFFFFFFFFFFFF[2];\r\n"
         "xorpd xmm0,d;\r\nxorpd xmm1,d[2];\r\nandpd xmm0,f;\r\nandpd xmm1,f[2];\r\nmovapd xmm2,d;\r\n"
         "movapd xmm3,d[2];\r\nandpd xmm2,e;\r\nandpd xmm3,e[2];\r\norpd xmm2,xmm0;\r\norpd xmm3,xmm1;\r\n"},
        {"v = 1 ? 2 : 3;", "\r\n// Conditional -> optimized out"},
    };
    for (const auto& c : cases) {
        const std::string text = Translate(declarations + c.source);
        EXPECT_EQ(Section(text, "\r\n// Conditional"), c.section) << c.source;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
}

TEST(DspComparisons, ConditionalLanes)
{
    DspRun run("float x = {1, 2, 3, 4}, y = 2, v, c; double p = {1.1, 2.2, 3.3, 4.4}, q = -7.7, r;"
               "v = x < y ? 10 : 20;"
               // A constant condition picks a whole value.
               "c = 1 < 2 ? x : y;"
               // A float mask selecting doubles keeps every bit of the double chosen.
               "r = x > y ? p : q;");
    EXPECT_EQ(run.Floats("v"), (std::array<float, 4>{10, 20, 20, 20}));
    EXPECT_EQ(run.Floats("c"), (std::array<float, 4>{1, 2, 3, 4}));
    // An exact match needs the full 64 bits: 3.3 passed through a float would come back as about
    // 3.29999995.
    EXPECT_EQ(run.Doubles("r"), (std::array<double, 4>{-7.7, -7.7, 3.3, 4.4}));
}

} // namespace
