// Sine, cosine and tangent from the wavetable, the exponent, the
// logarithms and the power: the code each writes, lane by lane for the
// lanes the target takes, folding, and the lanes the assembled code
// computes, against the C library's values.

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTestUtil.h"

namespace {

using dsptest::DspRun;
using dsptest::Section;
using dsptest::Translate;
using Floats = std::array<float, 4>;
using Ints = std::array<int, 4>;

// Distance in units of the last place between two finite floats.
long UlpsApart(float a, float b)
{
    // Maps a float's bits to a whole number that rises with the float's value. Negative floats
    // have the sign bit set and their bits run the other way, so they are mirrored: -0.0 has the
    // bits INT_MIN and gives 0, the same key as +0.0, and the negative float nearest to zero gives
    // -1. The keys are long long because two of opposite sign can be further apart than an int
    // holds.
    auto key = [](float f) {
        const auto bits = static_cast<long long>(std::bit_cast<int>(f));
        return bits < 0 ? static_cast<long long>(INT_MIN) - bits : bits;
    };
    return static_cast<long>(std::llabs(key(a) - key(b)));
}

// The lane number is passed twice, for the load and for the store, so a format needs two %d.
std::string Lanes(const char* format, int count = 4)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        CString line;
        line.Format(format, i, i);
        text += line.Str();
    }
    return text;
}

// Raises 2 to the power p, with 0.5 on top of two copies of p on the x87 stack. f2xm1 takes
// arguments from -1 to 1, so p is split into a whole n, the rounding of p - 0.5, and the rest. For
// p = 3.25, 2.75 rounds to n = 3 and leaves 0.25; f2xm1 and the added 1 give 2^0.25, fscale gives
// 2^3, and fmul joins them.
const std::string kPowerTail = "\tfsub;\r\n\tfrndint;\r\n\tfxch;\r\n\tfld st(1);\r\n\tfsub;\r\n\tf2xm1;\r\n\tfld1;\r\n"
                               "\tfadd;\r\n\tfxch;\r\n\tfld1;\r\n\tfscale;\r\n\tfstp st(1);\r\n\tfmul;\r\n";

// The argument counts in turns: times 65536, truncated and masked with 65535 it is an index into
// the sine table, so whole turns drop out and negative arguments wrap. For x = -0.25 the index is
// -16384 & 65535 = 49152, three quarters of a turn. The 64-bit branch loads the table's address
// into rax first and so saves that register around its four lanes.
TEST(DspTranscendental, SineOfAStreamTranslatesAsWorkedOut)
{
    EXPECT_EQ(Translate("streamin x; streamout y; y = sin1(x);"),
              "streamin x;\r\nstreamout y;\r\nfloat _f_tmp, _F_65536=65536;\r\nint _I_65535=65535;\r\n"
              "\r\n// 'Sin' Function\r\nmovaps xmm0,x;\r\nmulps xmm0,_F_65536;\r\ncvttps2dq xmm0,xmm0;\r\n"
              "pand xmm0,_I_65535;\r\nmovaps _f_tmp,xmm0;\r\npush ecx;\r\n\r\nx86_64;\r\n\tpush eax;\r\n"
                  + Lanes("\tmov ecx,_f_tmp[%d]; mov rax,sine; fld [ecx*4+rax];fstp _f_tmp[%d]; \r\n")
                  + "\tpop eax;\r\n\r\nx86_32;\r\n"
                  + Lanes("\tmov ecx,_f_tmp[%d]; fld [ecx*4+sine]; fstp _f_tmp[%d]; \r\n")
                  + "\r\nx86;\r\npop ecx;\r\nmovaps xmm0,_f_tmp;\r\n\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n");
}

TEST(DspTranscendental, CodeOfEachFunction)
{
    const std::string declarations = "float x, y, a, b; double d, e; int i, j, k;";
    // The marker tells where in the translation the comparison starts. An argument that is a
    // variable is loaded from its own lanes, but a computed one, such as x + a, sits in an SSE
    // register and has to be stored in memory first, since x87 loads cannot read xmm registers.
    const struct {
        const char* source;
        const char* marker;
        std::string section;
    } cases[] = {
        {"y = ln(x);", "\r\n// 'Ln'",
         "\r\n// 'Ln' Function\r\n" + Lanes("fldln2; fld x[%d]; fyl2x; fstp _f_tmp[%d];\r\n")
             + "movaps xmm0,_f_tmp;\r\n"},
        {"y = log10(x + a);", "\r\n// 'Log10'",
         "\r\n// 'Log10' Function\r\nmovaps _f_tmp,xmm0;\r\n"
             + Lanes("fldlg2; fld _f_tmp[%d]; fyl2x; fstp _f_tmp[%d];\r\n") + "movaps xmm0,_f_tmp;\r\n"},
        {"y = log2(8);", "\r\n// 'Log2'", "\r\n// 'Log2' Function -> optimized out"},
        {"y = cos1(x);", "x86_32",
         "x86_32;\r\n" + Lanes("\tmov ecx,_f_tmp[%d]; \tfld [ecx*4+sine]; \tfstp _f_tmp[%d];\r\n")
             + "\r\nx86;\r\npop ecx;\r\nmovaps xmm0,_f_tmp;\r\n"},
        {"y = a * b + exp(a * b);", "\r\n// 'Exp'",
         "\r\n// 'Exp' Function\r\nmovaps _f_tmp2,xmm1;\r\nmovaps xmm1,_F_2P71828183;\r\nmovaps _f_tmp,xmm1;\r\n\r\n"
         "\t// SSE Channel 1\r\n\tfld _f_tmp2[0];\r\n\tfld _f_tmp[0];\r\n\tfyl2x;\r\n\tfld st(0);\r\n\tfld "
         "_F_0P5[0];\r\n"
             + kPowerTail + "\tfstp _f_tmp3[0];\r\n\r\n"},
        {"y = pow(a, b);", "\r\n// '^'",
         "\r\n// '^' Operator\r\n\r\n\t// SSE Channel 1\r\n\tfld1;\r\n\tfld b[0];\r\n\tfld a[0];\r\n"},
        {"e = (d + e) ^ (d * e);", "\r\n// '^'",
         "\r\n// '^' Operator\r\nmovaps __d_st1,xmm0;\r\nmovaps __d_st1[2],xmm1;\r\nmovaps _d_tmp,xmm2;\r\n"
         "movaps _d_tmp[2],xmm3;\r\n\r\n\t// SSE Channel 1\r\n\tfld1;\r\n\tdfld _d_tmp[0];\r\n\tdfld __d_st1[0];\r\n"},
    };
    for (const auto& c : cases) {
        const std::string text = Translate(declarations + c.source);
        // Compares as many characters as the expected section has, so a case may give just the
        // opening of a long block, as the two powers do with the first lane.
        EXPECT_EQ(Section(text, c.marker).substr(0, c.section.size()), c.section) << c.source;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
    // The call and the operator write the same; log2 of a constant still
    // declares the scratch variable.
    EXPECT_EQ(Translate(declarations + "y = pow(a, b);"), Translate(declarations + "y = a ^ b;"));
    // log2(8) is folded to 3, which appears as the constant _F_3 next to the unused-looking but
    // declared _f_tmp.
    EXPECT_NE(Translate("float y; y = log2(8);").find("float y, _f_tmp, _F_3=3;\r\n"), std::string::npos);
}

TEST(DspTranscendental, LaneCodeOnlyForTheTargetsLanes)
{
    // The target y(1) needs lane 1 alone, so one x87 line is expected instead of four; the other
    // lanes of _f_tmp are not computed.
    EXPECT_EQ(Section(Translate("float x, y; y(1) = ln(x);"), "\r\n// 'Ln'", "\r\n// Broadcast"),
              "\r\n// 'Ln' Function\r\nfldln2; fld x[1]; fyl2x; fstp _f_tmp[1];\r\nmovaps xmm0,_f_tmp;\r\n");
    const std::string sine = Translate("float x, y; y{0,3} = sin1(x);");
    EXPECT_EQ(Section(sine, "x86_32", "\r\nx86;"),
              "x86_32;\r\n\tmov ecx,_f_tmp[0]; fld [ecx*4+sine]; fstp _f_tmp[0]; \r\n"
              "\tmov ecx,_f_tmp[3]; fld [ecx*4+sine]; fstp _f_tmp[3]; \r\n");
    // Lanes count from 0 in the source but from 1 in the written remarks: k(2) gives "SSE Channel
    // 3".
    const std::string power = Translate("int i, j, k; k(2) = i ^ j;");
    EXPECT_NE(power.find("\t// SSE Channel 3\r\n"), std::string::npos) << power;
    EXPECT_EQ(power.find("\t// SSE Channel 1\r\n"), std::string::npos) << power;
}

// The sine overwrites the register that holds its argument, so the argument is copied to xmm1
// beforehand and the cosine works on that copy. The quotient xmm0 / xmm1 is then the tangent.
TEST(DspTranscendental, TangentIsSineOverCosineOfACopy)
{
    const std::string text = Translate("float a, b, y; y = tan1(a + b);");
    const std::string tangent = dsptest::From(text, "\r\n// 'Tan'");
    const std::string head = "\r\n// 'Tan' Function {\r\nmovaps xmm1,xmm0;\r\n\r\n// 'Sin' Function\r\nmulps xmm0,";
    EXPECT_EQ(tangent.substr(0, head.size()), head);
    EXPECT_NE(tangent.find("\r\n// 'Cos' Function\r\nmulps xmm1,_F_65536;"), std::string::npos) << tangent;
    EXPECT_NE(tangent.find("\r\n// '/' Operator\r\ndivps xmm0,xmm1;\r\n// } 'Tan' Function\r\n"), std::string::npos)
        << tangent;
    // A constant argument is folded, so the closing remark of the block must not appear.
    EXPECT_EQ(Translate("float y; y = tan1(0.125);").find("// }"), std::string::npos);
}

// Integer powers are written as loops with labels, and a label defined twice would not assemble.
// Two operators with four lanes each must therefore give eight different names.
TEST(DspTranscendental, IntPowerLanesHaveLabelsOfTheirOwn)
{
    const std::string text = Translate("int i, j, k; k = i ^ j + i ^ j;");
    std::set<std::string> labels;
    for (std::size_t at = text.find("_pow"); at != std::string::npos; at = text.find("_pow", at + 1)) {
        const std::size_t end = text.find("_begin:", at);
        // Counts a definition, not a jump to one: "_begin:", 7 characters long, has to end its
        // line and to follow "_pow" closely. From a jump the search runs on to some later
        // definition, and the distance limit drops that match.
        if (end != std::string::npos && text.compare(end + 7, 2, "\r\n") == 0 && end - at < 12)
            labels.insert(text.substr(at, end - at));
    }
    EXPECT_EQ(labels.size(), 8u) << text;
    EXPECT_TRUE(dsptest::Assembles(text));
}

TEST(DspTranscendental, LanesOfSineAndCosine)
{
    // The lanes of h cover the ways an index comes about: 0.125 gives 8192 exactly, 0.1 gives
    // 6553.6 and is cut to 6553, and -0.375 gives -24576, which wraps to 40960. 40000.25 * 65536
    // is beyond the int range, where cvttps2dq returns 0x80000000, and its low 16 bits are 0.
    DspRun run("float x = {0.25, -0.25, 1.25, 0}, h = {0.125, 40000.25, 0.1, -0.375}, s, c, g, t, f;"
               "s = sin1(x); c = cos1(x); g = sin1(h); t = tan1(h); f = sin1(40000.25);");
    EXPECT_EQ(run.Floats("s"), (Floats{1, -1, 1, 0}));
    EXPECT_EQ(run.Floats("c")[3], 1);
    const Floats g = run.Floats("g");
    // Entry 8192 of the table; a huge argument reads entry 0; otherwise the
    // entry of the truncated index.
    EXPECT_LE(UlpsApart(g[0], static_cast<float>(std::sin(2 * M_PI * 8192 / 65536))), 1);
    EXPECT_EQ(g[1], 0);
    EXPECT_LE(UlpsApart(g[2], static_cast<float>(std::sin(2 * M_PI * 6553 / 65536))), 1);
    EXPECT_LE(UlpsApart(g[3], static_cast<float>(std::sin(2 * M_PI * (65536 - 24576) / 65536))), 1);
    // An eighth of a turn has the tangent 1. The bound is 2 because sine, cosine and their
    // quotient are each rounded.
    EXPECT_LE(UlpsApart(run.Floats("t")[0], 1.0f), 2);
    // The constant folds in double precision: a quarter turn.
    EXPECT_EQ(run.Floats("f")[0], 1);
}

TEST(DspTranscendental, LanesOfTheExponentAndTheLogarithms)
{
    DspRun run("float x = {0, 1, -2, 3.5}, p = {1, 0, -1, 1000}, e, l, m, n;"
               "e = exp(x); l = ln(p); m = log10(p); n = log2(p);");
    const Floats e = run.Floats("e");
    // The exponent is a power with the rounded e as its base, so the relative error of that base
    // grows with the size of x. That is why the bound is wider than the 1 used for the logarithms.
    for (int lane = 0; lane < 4; ++lane) {
        const float x[] = {0, 1, -2, 3.5};
        // e itself is a float constant, so results follow expf to a few ulps.
        EXPECT_LE(UlpsApart(e[lane], std::exp(x[lane])), 4) << lane << ": " << e[lane];
    }
    EXPECT_EQ(e[0], 1);
    const Floats l = run.Floats("l");
    EXPECT_EQ(l[0], 0);
    EXPECT_EQ(l[1], -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(l[2]));
    EXPECT_LE(UlpsApart(l[3], std::log(1000.0f)), 1);
    EXPECT_LE(UlpsApart(run.Floats("m")[3], 3.0f), 1);
    EXPECT_LE(UlpsApart(run.Floats("n")[3], std::log2(1000.0f)), 1);
}

TEST(DspTranscendental, LanesOfThePower)
{
    DspRun run("float a = {2, 9, 10, 0.25}, b = {3, 0.5, -2, 2}, y;"
               "int i = {3, 2, 0, -2}, j = {4, 0, 0, 3}, k, m = {2, 1, -1, -1}, n = {-1, -3, -3, -2}, q;"
               "y = a ^ b; k = i ^ j; q = m ^ n;");
    const Floats y = run.Floats("y");
    const float expected[] = {8, 3, 0.01f, 0.0625f};
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_LE(UlpsApart(y[lane], expected[lane]), 1) << lane << ": " << y[lane];
    // Any base to the power 0 is 1, 0 ^ 0 included, and -2 ^ 3 keeps its sign.
    EXPECT_EQ(run.Ints("k"), (Ints{81, 1, 1, -8}));
    // A negative exponent ends: a whole number only for the bases 1 and -1.
    EXPECT_EQ(run.Ints("q"), (Ints{0, 1, -1, 1}));
    // Integer products keep their low 32 bits: 2 ^ 31 becomes INT_MIN and 2 ^ 32 becomes 0.
    DspRun wrapped("int i = 2, j = {31, 32, 30, 1}, k; k = i ^ j;");
    EXPECT_EQ(wrapped.Ints("k"), (Ints{INT_MIN, 0, 1 << 30, 2}));
    // Bases of 0 and below answer as C's pow does (and as the folded
    // constants do): a negative base takes whole exponents, with the sign of
    // their parity, and gives not a number for any other.
    const struct {
        std::array<float, 4> base, exponent;
    } powers[] = {
        {{-2, 0, 2, 4}, {2, 2, 2, 2}},
        {{-2, -2, -0.5f, -3}, {3, -3, 2, 0.5f}},
        {{0, 0, 0, -1}, {0, -1, 0.5f, 1e9f}},
        {{-8, -1.5f, 0, -7}, {1.0f / 3, 4, NAN, 0}},
    };
    for (const auto& p : powers) {
        // The text has no initialisers; the lanes are set from outside before Run, so that one
        // text serves every row and the operands cannot be folded.
        DspRun lanes("float a, b, y; double d, e, x; y = a ^ b; x = d ^ e;", false);
        lanes.Set("a", p.base);
        lanes.Set("b", p.exponent);
        lanes.Set<double>("d", {p.base[0], p.base[1], p.base[2], p.base[3]});
        lanes.Set<double>("e", {p.exponent[0], p.exponent[1], p.exponent[2], p.exponent[3]});
        ASSERT_TRUE(lanes.Run(0));
        const Floats y = lanes.Floats("y");
        const std::array<double, 4> x = lanes.Doubles("x");
        for (int lane = 0; lane < 4; ++lane) {
            SCOPED_TRACE(testing::Message() << p.base[lane] << " ^ " << p.exponent[lane]);
            const float want = std::pow(p.base[lane], p.exponent[lane]);
            // Not a number equals nothing, itself included, so it needs a test of its own.
            // Infinities and zeros must match exactly, as a distance in ulps is meant for finite
            // values.
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(y[lane])) << y[lane];
            } else if (std::isinf(want) || want == 0) {
                EXPECT_EQ(y[lane], want);
            } else {
                EXPECT_LE(UlpsApart(y[lane], want), 1) << y[lane];
            }
            // The floats are widened before the power is taken, because the double lanes were set
            // from the same floats: the exponent is 1.0f / 3 as rounded to float, not the double
            // nearest to a third.
            const double wantDouble = std::pow(double(p.base[lane]), double(p.exponent[lane]));
            if (std::isnan(wantDouble))
                EXPECT_TRUE(std::isnan(x[lane])) << x[lane];
            else if (std::isinf(wantDouble) || wantDouble == 0)
                EXPECT_EQ(x[lane], wantDouble);
            else
                EXPECT_NEAR(x[lane], wantDouble, std::abs(wantDouble) * 1e-15) << x[lane];
        }
    }
    // The folded constant agrees with the run-time lanes.
    DspRun folded("float y; y = -2 ^ 3;");
    EXPECT_EQ(folded.Floats("y")[0], -8);
}

} // namespace
