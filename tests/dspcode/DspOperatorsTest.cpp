// The binary operators: the code each writes for every value type, the
// lane-by-lane integer multiply, divide, remainder and variable shifts,
// folding of constant operands, and the lanes the assembled code computes.

#include <array>
#include <climits>
#include <limits>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTestUtil.h"

namespace {

using dsptest::Bits;
using dsptest::DspRun;
using dsptest::Section;

// Tests the translator's binary operators on two levels: the text it writes and the lanes the
// assembled code leaves. The text tests append a statement to the shared declarations, cut out the
// operator's section and compare it character by character, then assemble the whole text. The
// folding test instead looks for the stored constant and for the absence of operator code. The
// lane tests run the statement once through DspRun and read the result variable back. The expected
// lanes follow from the initial values in the declarations, so the two must change together.
struct TextCase {
    const char* source;
    // The closing quote belongs to the marker: "'>>'" cannot match the comment of "'>>>'". The
    // search takes the first occurrence in the text.
    const char* comment;
    // Starts with the marker again and keeps the line end of the last instruction, since the cut
    // falls just before the "\r\n// Assignment" that follows.
    const char* section;
};

// The signs are mixed so that rounding direction shows: -7 / 2 must give -3 and 100 / -3 must give
// -33. No lane of j is zero, as idiv would fault on it. The last lanes of d and e overflow when
// multiplied. A single value such as c = 2 fills all four lanes.
const std::string kDeclarations = "float a = {1.5, -2, 1e-3, 3}, b = {0.25, 4, 3, -7}, c = 2, y;"
                                  "double d = {0.1, 2, -3, 1e300}, e = {3, 0.5, 2, 1e10}, z;"
                                  "int i = {7, -7, 100, -1}, j = {2, 2, -3, 1}, k;"
                                  "bool p = {true, true, false, false};";

// Each statement after the declarations translates to text that assembles
// and holds the operator's section.
void ExpectSections(std::span<const TextCase> cases)
{
    for (const TextCase& c : cases) {
        const std::string text = dsptest::Translate(kDeclarations + c.source);
        // A missing marker gives an empty section, which fails here against the expected text.
        EXPECT_EQ(Section(text, c.comment), c.section) << c.source;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
}

TEST(DspOperators, SseOperatorsPlaceTheirResultWhereItCostsLeast)
{
    // subps and divps compute destination minus or divided by source, so the left operand must be
    // in the destination. With b * c already in xmm0, a is loaded into xmm1 and the result ends
    // there, while an addition can simply add a to xmm0. A double variable has four 64-bit lanes
    // and needs two registers, the second half being addressed as d[2].
    const TextCase cases[] = {
        {"y = a + b;", "\r\n// '+'", "\r\n// '+' Operator\r\nmovaps xmm0,a;\r\naddps xmm0,b;\r\n"},
        // The right operand in a register takes a commutative result...
        {"y = a + b * c;", "\r\n// '+'", "\r\n// '+' Operator\r\naddps xmm0,a;\r\n"},
        // ...but not a difference or a quotient.
        {"y = a - b * c;", "\r\n// '-'", "\r\n// '-' Operator\r\nmovaps xmm1,a;\r\nsubps xmm1,xmm0;\r\n"},
        {"y = a / (b + c);", "\r\n// '/'", "\r\n// '/' Operator\r\nmovaps xmm1,a;\r\ndivps xmm1,xmm0;\r\n"},
        {"z = d * e;", "\r\n// '*'",
         "\r\n// '*' Operator\r\nmovaps xmm0,d;\r\nmovaps xmm1,d[2];\r\nmulpd xmm0,e;\r\nmulpd xmm1,e[2];\r\n"},
        {"k = i + j;", "\r\n// '+'", "\r\n// '+' Operator\r\nmovaps xmm0,i;\r\npaddd xmm0,j;\r\n"},
        {"k = i - j;", "\r\n// '-'", "\r\n// '-' Operator\r\nmovaps xmm0,i;\r\npsubd xmm0,j;\r\n"},
        {"k = i & j;", "\r\n// '&'", "\r\n// '&' Operator\r\nmovaps xmm0,i;\r\npand xmm0,j;\r\n"},
        {"k = i | j;", "\r\n// '|'", "\r\n// '|' Operator\r\nmovaps xmm0,i;\r\npor xmm0,j;\r\n"},
        {"k = i ~ j;", "\r\n// '~'", "\r\n// '~' Operator\r\nmovaps xmm0,i;\r\npxor xmm0,j;\r\n"},
        {"z = d ~ e;", "\r\n// '~'",
         "\r\n// '~' Operator\r\nmovaps xmm0,d;\r\nmovaps xmm1,d[2];\r\nxorpd xmm0,e;\r\nxorpd xmm1,e[2];\r\n"},
        // "&" and "|" match bitwise: an int meets a float without a conversion.
        {"y = a & i;", "\r\n// '&'", "\r\n// '&' Operator\r\nmovaps xmm0,a;\r\nandps xmm0,i;\r\n"},
        {"y = a ~ i;", "\r\n// '~'",
         "\r\n// '~' Operator\r\n\r\n// -> Cast operand to float \r\ncvtdq2ps xmm0,i;\r\nxorps xmm0,a;\r\n"},
    };
    ExpectSections(cases);
}

TEST(DspOperators, IntegerMultiplyAndDivideGoLaneByLane)
{
    // General registers reach single lanes only through memory, so operands held in registers are
    // stored first: the left one in __i_st1, the right one in _i_tmp. idiv divides edx:eax, hence
    // the cdq before it, and leaves the quotient in eax and the remainder in edx. In the last case
    // divisor and result share __i_st1, which works because each lane's divisor is read before its
    // slot is overwritten.
    const TextCase cases[] = {
        {"k = (i + j) * (i - j);", "\r\n// '*'",
         "\r\n// '*' Operator\r\nmovaps __i_st1,xmm0;\r\nmovaps _i_tmp,xmm1;\r\npush eax;\r\n"
         "mov eax,__i_st1[0]; imul eax,_i_tmp[0]; mov __i_st1[0],eax; \r\n"
         "mov eax,__i_st1[1]; imul eax,_i_tmp[1]; mov __i_st1[1],eax; \r\n"
         "mov eax,__i_st1[2]; imul eax,_i_tmp[2]; mov __i_st1[2],eax; \r\n"
         "mov eax,__i_st1[3]; imul eax,_i_tmp[3]; mov __i_st1[3],eax; \r\npop eax;\r\n"},
        {"k = i / j;", "\r\n// '/'",
         "\r\n// '/' Operator\r\npush eax;\r\npush edx;\r\n"
         "mov eax,i[0]; cdq; idiv j[0]; mov __i_st1[0],eax; \r\n"
         "mov eax,i[1]; cdq; idiv j[1]; mov __i_st1[1],eax; \r\n"
         "mov eax,i[2]; cdq; idiv j[2]; mov __i_st1[2],eax; \r\n"
         "mov eax,i[3]; cdq; idiv j[3]; mov __i_st1[3],eax; \r\npop edx;\r\npop eax;\r\n"},
        // The right operand in a register goes to the temporary itself.
        {"k = i % (j + j);", "\r\n// '%'",
         "\r\n// '%' Operator\r\nmovaps __i_st1,xmm0;\r\npush eax;\r\npush edx;\r\n"
         "mov eax,i[0]; cdq; idiv __i_st1[0]; mov __i_st1[0],edx; \r\n"
         "mov eax,i[1]; cdq; idiv __i_st1[1]; mov __i_st1[1],edx; \r\n"
         "mov eax,i[2]; cdq; idiv __i_st1[2]; mov __i_st1[2],edx; \r\n"
         "mov eax,i[3]; cdq; idiv __i_st1[3]; mov __i_st1[3],edx; \r\npop edx;\r\npop eax;\r\n"},
    };
    ExpectSections(cases);
    // A result that waits on the stack keeps its temporary.
    const std::string text = dsptest::Translate(kDeclarations + "k = i * j + i / j;");
    // The product waits in __i_st1 while the division runs, so the quotient must go to __i_st2; in
    // a shared temporary it would overwrite the product before paddd reads it.
    EXPECT_NE(text.find("mov __i_st2[3],eax; \r\npop edx;\r\npop eax;\r\n\r\n// '+' Operator\r\nmovaps xmm0,__i_st1;"
                        "\r\npaddd xmm0,__i_st2;\r\n"),
              std::string::npos)
        << text;
}

TEST(DspOperators, RemainderOfFloatsAndDoubles)
{
    // The remainder is left - trunc(left / right) * right, the truncation being a round trip
    // through int. For 5.5 % 2 that is 2.75, 2, 4 and finally 1.5. The left operand stays in xmm0
    // for the last subtraction while a copy is divided, and one already in xmm0 needs no load from
    // memory.
    const TextCase cases[] = {
        {"y = a % b;", "\r\n// '%'",
         "\r\n// '%' Operator\r\nmovaps xmm1,a;\r\nmovaps xmm0,xmm1;\r\ndivps xmm1,b;\r\ncvttps2dq xmm1,xmm1;\r\n"
         "cvtdq2ps xmm1,xmm1;\r\nmulps xmm1,b;\r\nsubps xmm0,xmm1;\r\n"},
        {"y = (a + c) % b;", "\r\n// '%'",
         "\r\n// '%' Operator\r\nmovaps xmm1,xmm0;\r\ndivps xmm1,b;\r\ncvttps2dq xmm1,xmm1;\r\ncvtdq2ps xmm1,xmm1;\r\n"
         "mulps xmm1,b;\r\nsubps xmm0,xmm1;\r\n"},
        {"z = d % e;", "\r\n// '%'",
         "\r\n// '%' Operator\r\nmovapd xmm2,d;\r\nmovapd xmm3,d[2];\r\nmovapd xmm0,xmm2;\r\nmovapd xmm1,xmm3;\r\n"
         "divpd xmm2,e;\r\ndivpd xmm3,e[2];\r\ncvttpd2dq xmm2,xmm2;\r\ncvttpd2dq xmm3,xmm3;\r\n"
         "cvtdq2pd xmm2,xmm2;\r\ncvtdq2pd xmm3,xmm3;\r\nmulpd xmm2,e;\r\nmulpd xmm3,e[2];\r\n"
         "subpd xmm0,xmm2;\r\nsubpd xmm1,xmm3;\r\n"},
    };
    ExpectSections(cases);
}

TEST(DspOperators, ShiftsByConstantAndByLane)
{
    // A packed shift has one count for all lanes, so a variable count goes through cl lane by
    // lane. The constant count is cut to a byte: 257 becomes 1 and -1 becomes 255, but 33 stays 33
    // and shifts every bit out. In the last case the counts occupy xmm0, so the constant to be
    // shifted is loaded into xmm1.
    const TextCase cases[] = {
        {"k = i << 3;", "\r\n// '<<'", "\r\n// '<<' Operator\r\n\r\nmovaps xmm0,i;\r\npslld xmm0,3;\r\n"},
        // The packed shifts take the low 8 bits of a constant count.
        {"k = i >> 257;", "\r\n// '>>'", "\r\n// '>>' Operator\r\n\r\nmovaps xmm0,i;\r\npsrld xmm0,1;\r\n"},
        {"k = i >>> -1;", "\r\n// '>>>'", "\r\n// '>>>' Operator\r\n\r\nmovaps xmm0,i;\r\npsrad xmm0,255;\r\n"},
        {"k = (i + j) << 33;", "\r\n// '<<'", "\r\n// '<<' Operator\r\n\r\npslld xmm0,33;\r\n"},
        // Operands are made int first.
        {"k = a << 1;", "\r\n// '<<'",
         "\r\n// '<<' Operator\r\n\r\n// -> Cast operand to int \r\ncvttps2dq xmm0,a;\r\n\r\npslld xmm0,1;\r\n"},
        {"k = i << j;", "\r\n// '<<'",
         "\r\n// '<<' Operator\r\n\r\nmovaps xmm0,i;\r\nmovaps __i_st1,xmm0;\r\npush ecx;\r\n"
         "mov cl,j[0]; shl __i_st1[0],cl;\r\nmov cl,j[1]; shl __i_st1[1],cl;\r\n"
         "mov cl,j[2]; shl __i_st1[2],cl;\r\nmov cl,j[3]; shl __i_st1[3],cl;\r\npop ecx;\r\n"},
        {"k = 1 >>> (i + j);", "\r\n// '>>>'",
         "\r\n// '>>>' Operator\r\n\r\nmovaps xmm1,_I_1;\r\nmovaps __i_st1,xmm1;\r\nmovaps _i_tmp,xmm0;\r\n"
         "push ecx;\r\nmov cl,_i_tmp[0]; sar __i_st1[0],cl;\r\nmov cl,_i_tmp[1]; sar __i_st1[1],cl;\r\n"
         "mov cl,_i_tmp[2]; sar __i_st1[2],cl;\r\nmov cl,_i_tmp[3]; sar __i_st1[3],cl;\r\npop ecx;\r\n"},
    };
    ExpectSections(cases);
}

TEST(DspOperators, ConstantOperandsFold)
{
    struct FoldCase {
        const char* source;
        const char* constant; // the declaration statement of the stored constant
    };
    // Constants divide as doubles, so 7 / 2 is 3.5 and becomes 3 only when stored in an int,
    // unlike i / j on int variables. -8 >> 1 shifts in a zero (0xFFFFFFF8 to 0x7FFFFFFC), while
    // >>> keeps the sign. 3 & 5 gives 2 because the patterns 0x4008... and 0x4014... share only
    // 0x4000.... The power operator groups from the left, (2 ^ 3) ^ 2 = 64, and the minus sign
    // binds tighter than it.
    const FoldCase cases[] = {
        {"y = 7 / 2;", "float _F_3P5=3.5;"},
        // The folded value stays a double until it is used.
        {"y = 7 / 2 * 2;", "float _F_7=7;"},
        {"k = 7 / 2;", "int _I_3=3;"},
        {"k = -8 >> 1;", "int _I_2147483644=2147483644;"},
        {"k = -8 >>> 1;", "int _I_M4=-4;"},
        // Counts fold modulo 32.
        {"k = 1 << 33;", "int _I_2=2;"},
        {"y = -7 % 2;", "float _F_M1=-1;"},
        {"y = 7 % -2;", "float _F_1=1;"},
        {"y = 1 / 3;", "float _F_0P33333334=0.33333334;"},
        {"z = 1 / 3;", "double _D_0P3333333333333333=0.3333333333333333;"},
        // "&", "|" and "~" combine the 64-bit patterns of the doubles: 1.0
        // and 3.0 have the exclusive or of a NaN.
        {"y = 1 ~ 3;", "float _F_0X7FC00000=0x7fc00000;"},
        {"y = 3 & 5;", "float _F_2=2;"},
        // Precedence, seen through the folded results.
        {"y = 8 - 2 - 1;", "float _F_5=5;"},
        {"y = 2 ^ 3 ^ 2;", "float _F_64=64;"},
        {"y = -2 ^ 2;", "float _F_4=4;"},
        {"y = 1 << 2 + 1;", "float _F_8=8;"},
        {"y = 2 * 3 ^ 2;", "float _F_18=18;"},
    };
    for (const FoldCase& c : cases) {
        const std::string text = dsptest::Translate("float y; double z; int k; bool q; " + std::string(c.source));
        // The constant must fill a whole line. It does so here, where a bool is declared last;
        // after a lone float declaration it joins that statement, as the full text below shows.
        EXPECT_NE(text.find(std::string("\r\n") + c.constant + "\r\n"), std::string::npos) << c.source << "\n" << text;
        // A folded operator still leaves a comment, but that one goes on with "-> optimized out";
        // a line ending right after "Operator" heads emitted code.
        EXPECT_EQ(text.find(" Operator\r\n"), std::string::npos) << text;
        EXPECT_TRUE(dsptest::Assembles(text)) << text;
    }
    EXPECT_EQ(dsptest::Translate("float y; y = 7 / 2;"),
              "float y, _F_3P5=3.5;\r\n\r\n// '/' Operator -> optimized out\r\n// Assignment to 'y'\r\n"
              "movaps xmm0,_F_3P5;\r\nmovaps y,xmm0;\r\n");
}

TEST(DspOperators, LanesComputeWhatTheOperatorsMean)
{
    struct FloatCase {
        const char* statement;
        // Compared as bit patterns, so a result that is off by one unit in the last place fails.
        std::array<DWORD, 4> y; // float32 results from numpy
    };
    const FloatCase floats[] = {
        {"y = a + b;", {0x3FE00000, 0x40000000, 0x40401062, 0xC0800000}},
        {"y = a * b;", {0x3EC00000, 0xC1000000, 0x3B449BA6, 0xC1A80000}},
        {"y = a / b;", {0x40C00000, 0xBF000000, 0x39AEC33F, 0xBEDB6DB7}},
        {"y = a - b * c;", {Bits(1), Bits(-10), Bits(1e-3f - 6), Bits(17)}},
        {"y = c * 2 + 1;", {Bits(5), Bits(5), Bits(5), Bits(5)}},
    };
    for (const FloatCase& c : floats) {
        DspRun run(kDeclarations + c.statement);
        EXPECT_EQ(run.Words("y"), c.y) << c.statement;
    }

    // The remainder has the sign of the left operand.
    EXPECT_EQ(DspRun("float x = {-7, 7, 5.5, -5.5}, m = {2, -2, 2, 2}, y; y = x % m;").Floats("y"),
              (std::array<float, 4>{-1, 1, 1.5f, -1.5f}));
    EXPECT_EQ(DspRun("double x = {-7, 7, 5.5, -5.5}, m = {2, -2, 2, 2}, y; y = x % m;").Doubles("y"),
              (std::array<double, 4>{-1, 1, 1.5, -1.5}));
    // In the last lane 1e300 * 1e10 exceeds the range of a double and gives infinity, which adding
    // 1e300 leaves unchanged.
    EXPECT_EQ(
        DspRun(kDeclarations + "z = d * e + d;").Doubles("z"),
        (std::array<double, 4>{0.1 * 3 + 0.1, 2 * 0.5 + 2, -3 * 2 + -3, std::numeric_limits<double>::infinity()}));

    struct IntCase {
        const char* statement;
        std::array<int, 4> k;
    };
    // The "~" case also fixes precedence: it binds tighter than the minus. For 7 and 2 that is 9 -
    // (2 ~ 7) = 9 - 5 = 4, whereas working from left to right would give 7 ~ 7 = 0. The shift by
    // 33 clears every lane, although the folded 1 << 33 gives 2.
    const IntCase ints[] = {
        {"k = i * j;", {14, -14, -300, -1}},
        {"k = i / j;", {3, -3, -33, -1}},
        {"k = i % j;", {1, -1, 1, 0}},
        {"k = (i + j) * (i - j);", {45, 45, 9991, 0}},
        {"k = i + j - (i & j) ~ (i | j);", {4, 0, 200, 2}},
        {"k = i << 3;", {56, -56, 800, -8}},
        {"k = i >> 1;", {3, 2147483644, 50, INT_MAX}},
        {"k = i >>> 1;", {3, -4, 50, -1}},
        {"k = (i + j) << 33;", {0, 0, 0, 0}},
    };
    for (const IntCase& c : ints) {
        DspRun run(kDeclarations + c.statement);
        EXPECT_EQ(run.Ints("k"), c.k) << c.statement;
    }
    // The low 32 bits of each product.
    EXPECT_EQ(DspRun("int i = {65536, 65537, -65536, 3}, k; k = i * i;").Ints("k"),
              (std::array<int, 4>{0, 131073, 0, 9}));
    // Each lane by its own count, of which x86 uses the low 5 bits.
    EXPECT_EQ(DspRun("int i = 1, n = {0, 1, 31, 32}, k; k = i << n;").Ints("k"),
              (std::array<int, 4>{1, 2, INT_MIN, 1}));
    // The variable count takes the scalar shift, which must shift in zeros just as the packed and
    // the folded forms of -8 >> 1 do.
    EXPECT_EQ(DspRun("int i = -8, n = 1, k; k = i >> n;").Ints("k")[0], 2147483644);
    EXPECT_EQ(DspRun("int n = {1, 2, 3, 4}, k; k = -64 >>> n;").Ints("k"), (std::array<int, 4>{-32, -16, -8, -4}));
}

TEST(DspOperators, CompoundAssignmentsCombineWithTheOldValue)
{
    // Nothing comes back for "<<=", not even the declaration of k, while the four compound forms
    // below produce code.
    EXPECT_EQ(dsptest::Translate("int k; k <<= 1;"), "");
    // Each statement works on what the one before stored: y goes from 1 to 2 and then to 4, and
    // the second lane of k from 20 to 6 (modulo 7) and then to 7 (6 ~ 1).
    DspRun compound("float y = {1, 2, 3, 4}; int k = {10, 20, 30, 40}; y += 1; y *= y; k %= 7; k ~= 1;");
    EXPECT_NE(compound.Text().find("\r\n// '+' Operator\r\nmovaps xmm0,y;\r\naddps xmm0,_F_1;\r\n"), std::string::npos)
        << compound.Text();
    EXPECT_EQ(compound.Floats("y"), (std::array<float, 4>{4, 9, 16, 25}));
    EXPECT_EQ(compound.Ints("k"), (std::array<int, 4>{2, 7, 3, 4}));
}

} // namespace
