// Operand reads with channel suffixes, the built-in constant names,
// literals, casts between the four value types and the type matching of
// two operands: the translated text where it is given, and the lanes the
// assembled code computes.

#include <array>
#include <bit>
#include <climits>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "tests/dspcode/DspTestUtil.h"

namespace {

using dsptest::Bits;
using dsptest::DspRun;
using Words = std::array<DWORD, 4>;

// A true bool lane has all 32 bits set, as cmpps writes it. An andps or pand with 1 then turns
// such a lane into the number 1 and a false lane into 0.
constexpr DWORD kTrue = 0xFFFFFFFF;

// Lower half of the double's bit pattern. Doubles lie low word first in memory, so each double in
// a Words array is written as Low, then High: 2.5 is 0x4004000000000000, which gives 0 and
// 0x40040000.
DWORD Low(double value)
{
    return static_cast<DWORD>(std::bit_cast<ULONGLONG>(value));
}

DWORD High(double value)
{
    // The shift has to come before the cast, which keeps just the lower 32 bits.
    return static_cast<DWORD>(std::bit_cast<ULONGLONG>(value) >> 32);
}

// One source and what must come of it. A null text means that just the computed lanes are checked.
struct ReadCase {
    const char* source;
    const char* text; // the whole translation
    const char* result;
    // Four words hold all the lanes of a float, int or bool variable, but only lanes 0 and 1 of a
    // double, so the upper double lanes need a separate check through Doubles().
    Words words; // its first four 32-bit words
};

// Compares the translated text character for character, down to the space that follows the
// semicolon of a shufps or andps line, and then the lanes the code computes.
TEST(DspOperands, ReadsWithChannelSuffixes)
{
    // Fits the reads that already left their result in xmm0. A plain read is loaded by the store
    // itself, so in those rows the movaps from x stands below the assignment comment instead.
    const char* kAssignY = "\r\n// Assignment to 'y'\r\nmovaps y,xmm0;\r\n";
    const std::string floatRead = "\r\n// Deal with channel selection/broadcast of float/int operand 'x'\r\n";
    const std::string doubleRead = "\r\n// Deal with channel selection/broadcast of double operand 'd'\r\n";
    const std::string floatDecl = "float x= {1, 2, 3, 4}, y;\r\n";
    const std::string doubleDecl = "double d= {1.5, 2.5, 3.5, 4.5}, e;\r\n";
    // A double variable has four 64-bit lanes and takes two registers: xmm0 carries lanes 0 and 1,
    // xmm1 lanes 2 and 3, stored from element 2 on.
    const std::string assignE = "\r\n// Assignment to 'e'\r\nmovaps e,xmm0;\r\nmovaps e[2],xmm1;\r\n";
    // In the expected texts the shufps constant repeats the two-bit lane number four times: lane 2
    // is binary 10101010 = 170, lane 3 is 255. A mask name has one digit per lane, lane 0 first,
    // so {0,2} needs _m_1010, which is appended to the declaration. With both suffixes the
    // broadcast comes before the mask: x{0,1}(3) makes 4,4,4,4 and then 4,4,0,0.
    const struct {
        const char* source;
        std::string text;
        const char* result;
        Words words;
    } cases[] = {
        {"y = x;",
         floatDecl + "\r\n// Assignment to 'y'\r\nmovaps xmm0,x;\r\nmovaps y,xmm0;\r\n",
         "y",
         {Bits(1), Bits(2), Bits(3), Bits(4)}},
        {"y = x(2);",
         floatDecl + floatRead + "movaps xmm0,x;\r\nshufps xmm0,xmm0,170; \r\n" + kAssignY,
         "y",
         {Bits(3), Bits(3), Bits(3), Bits(3)}},
        {"y = x{0,2};",
         "float x= {1, 2, 3, 4}, y, _m_1010={0xffffffff,0,0xffffffff,0};\r\n" + floatRead
             + "movaps xmm0,x;\r\nandps xmm0,_m_1010; \r\n" + kAssignY,
         "y",
         {Bits(1), 0, Bits(3), 0}},
        // Listing all four lanes is no suffix.
        {"y = x{3,1,0,2};",
         floatDecl + "\r\n// Assignment to 'y'\r\nmovaps xmm0,x;\r\nmovaps y,xmm0;\r\n",
         "y",
         {Bits(1), Bits(2), Bits(3), Bits(4)}},
        {"y = x{0,1}(3);",
         "float x= {1, 2, 3, 4}, y, _m_1100={0xffffffff,0xffffffff,0,0};\r\n" + floatRead
             + "movaps xmm0,x;\r\nshufps xmm0,xmm0,255; \r\nandps xmm0,_m_1100; \r\n" + kAssignY,
         "y",
         {Bits(4), Bits(4), 0, 0}},
        {"e = d(1);",
         doubleDecl + doubleRead
             + "movlpd xmm0,d[1];\r\nmovhpd xmm0,d[1];\r\nmovlpd xmm1,d[1];\r\nmovhpd xmm1,d[1];\r\n" + assignE,
         "e",
         {Low(2.5), High(2.5), Low(2.5), High(2.5)}},
        {"e = d{0};",
         doubleDecl + doubleRead + "xorps xmm0,xmm0;\r\nmovlpd xmm0,d[0];\r\nxorps xmm1,xmm1;\r\n" + assignE,
         "e",
         {Low(1.5), High(1.5), 0, 0}},
        {"e = d{1,2}(3);",
         doubleDecl + doubleRead + "xorps xmm0,xmm0;\r\nmovhpd xmm0,d[3];\r\nxorps xmm1,xmm1;\r\nmovlpd xmm1,d[3];\r\n"
             + assignE,
         "e",
         {0, 0, Low(4.5), High(4.5)}},
    };
    for (const auto& c : cases) {
        // The sources hold just the assignment. Its target tells which declarations to put in
        // front: e is the double result, y the float one.
        const bool isDouble = c.result[0] == 'e';
        DspRun run((isDouble ? "double d = {1.5, 2.5, 3.5, 4.5}, e; " : "float x = {1, 2, 3, 4}, y; ")
                   + std::string(c.source));
        EXPECT_EQ(run.Text(), c.text) << c.source;
        EXPECT_EQ(run.Words(c.result), c.words) << c.source;
    }
    // The lanes 2 and 3 of the double read above.
    DspRun lanes("double d = {1.5, 2.5, 3.5, 4.5}, e; e = d{1,2}(3);");
    // Element 3, 4.5, goes to lanes 1 and 2 only: the high half of xmm0 and the low half of xmm1,
    // with the other halves cleared by xorps.
    EXPECT_EQ(lanes.Doubles("e"), (std::array<double, 4>{0, 4.5, 4.5, 0}));
}

// Two reads with the same lane list share one mask constant; a second declaration of the name
// would clash in the assembled code.
TEST(DspOperands, OneMaskServesEveryReadOfItsLanes)
{
    DspRun run("float x = {1, 2, 3, 4}, z = 10, y; y = x{0,2} + z{0,2};");
    const std::string& text = run.Text();
    // The first and the last occurrence coincide, so the mask is not declared twice.
    EXPECT_EQ(text.find("_m_1010="), text.rfind("_m_1010=")) << text;
    // z = 10 fills all four lanes, so lanes 0 and 2 give 1 + 10 and 3 + 10, while the masked lanes
    // add 0 + 0.
    EXPECT_EQ(run.Floats("y"), (std::array<float, 4>{11, 0, 13, 0}));
}

// A plain read of such a name yields the constant even though the source declares a variable with
// that name; the declaration stays in the text but is not read.
TEST(DspOperands, BuiltinConstantNamesReadAsConstants)
{
    const ReadCase cases[] = {
        // Pi, e and the square root of 2 as doubles, rounded where they are
        // stored.
        {"float PI, y; y = PI;",
         "float PI, y, _F_3P1415927=3.1415927;\r\n\r\n// Assignment to 'y'\r\nmovaps xmm0,_F_3P1415927;\r\nmovaps "
         "y,xmm0;\r\n",
         "y",
         {0x40490FDB, 0x40490FDB, 0x40490FDB, 0x40490FDB}},
        {"float SQRT2, y; y = SQRT2;", nullptr, "y", {0x3FB504F3, 0x3FB504F3, 0x3FB504F3, 0x3FB504F3}},
        {"double DE, y; y = DE;", nullptr, "y", {0x8B145769, 0x4005BF0A, 0x8B145769, 0x4005BF0A}},
        {"double DPI, y; y = DPI;", nullptr, "y", {0x54442D18, 0x400921FB, 0x54442D18, 0x400921FB}},
        // With a suffix, and in compatibility mode, the variable is read.
        {"float PI = 5, y; y = PI(0);", nullptr, "y", {Bits(5), Bits(5), Bits(5), Bits(5)}},
        {"# COMPATIBILITY_3_0_8\r\nfloat E = 5, y; y = E;",
         "# COMPATIBILITY_3_0_8\r\nfloat E= 5, y;\r\n\r\n// Assignment to 'y'\r\nmovaps xmm0,E;\r\nmovaps y,xmm0;\r\n",
         "y",
         {Bits(5), Bits(5), Bits(5), Bits(5)}},
    };
    for (const ReadCase& c : cases) {
        DspRun run(c.source);
        if (c.text) {
            EXPECT_EQ(run.Text(), c.text) << c.source;
        }
        EXPECT_EQ(run.Words(c.result), c.words) << c.source;
    }
    // In a double context the constant is declared with its full digits, unlike the float PI
    // above, which is cut to 3.1415927. In the generated name P replaces the decimal point.
    EXPECT_NE(dsptest::Translate("double DE, y; y = DE;").find(", _D_2P718281828459045=2.718281828459045;"),
              std::string::npos);
}

TEST(DspOperands, LiteralsHaveFloatPrecisionUnlessWrittenAsDoubles)
{
    // Hexadecimal literals are bit patterns, not numbers: eight digits give a float's pattern and
    // sixteen a double's. That is how a double gets the nearest value to 0.1, which the decimal
    // literal misses.
    const ReadCase cases[] = {
        // 0.1 rounded to float, then widened exactly.
        {"double y; y = 0.1;", nullptr, "y", {Low(0.10000000149011612), High(0.10000000149011612), 0, 0}},
        {"float y; y = 0x3f800000;", nullptr, "y", {Bits(1), Bits(1), Bits(1), Bits(1)}},
        {"double y; y = 0x3ff0000000000000;", nullptr, "y", {Low(1), High(1), Low(1), High(1)}},
        {"double y; y = 0x3FB999999999999A;", nullptr, "y", {Low(0.1), High(0.1), Low(0.1), High(0.1)}},
    };
    for (const ReadCase& c : cases) {
        DspRun run(c.source);
        // Only the first two words are compared, which is lane 0 of a double. The zeros that end
        // the first row are therefore no expectation about lane 1.
        EXPECT_EQ(run.Words(c.result)[0], c.words[0]) << c.source;
        EXPECT_EQ(run.Words(c.result)[1], c.words[1]) << c.source;
    }
    // The name and value of the constant show the rounding to float. A double constant is loaded
    // in two halves, from elements 0 and 2, just like a double variable.
    EXPECT_EQ(dsptest::Translate("double y; y = 0.1;"),
              "double y, _D_0P10000000149011612=0.10000000149011612;\r\n\r\n// Assignment to 'y'\r\n"
              "movaps xmm0,_D_0P10000000149011612;\r\nmovaps xmm1,_D_0P10000000149011612[2];\r\n"
              "movaps y,xmm0;\r\nmovaps y[2],xmm1;\r\n");
}

// One conversion per row: the cast that the store to the target's type
// writes, and the lanes it gives.
struct CastCase {
    const char* source;
    const char* cast; // the text from the cast's comment to the store's comment
    const char* result;
    Words words;
};

// Runs each case: its text from the marker up to the store, and its lanes.
void ExpectCasts(std::span<const CastCase> cases, const char* marker)
{
    for (const CastCase& c : cases) {
        DspRun run(c.source);
        // The expected text ends before the store, so a row need not repeat the assignment lines.
        EXPECT_EQ(dsptest::Section(run.Text(), marker), c.cast) << c.source;
        EXPECT_EQ(run.Words(c.result), c.words) << c.source;
    }
}

// Covers each ordered pair of different types. Widening to double needs two conversions, as each
// one reads two lanes; narrowing makes two half-filled registers, which shufps with 68 (binary
// 01000100) joins by their low halves.
TEST(DspOperands, CastsBetweenTheFourTypes)
{
    // The truncating conversions give this value for NaN and for numbers outside the int range, so
    // 3e9 and 1e10 both end up here.
    const int intMin = INT_MIN;
    // Predicate 4 of cmpps is "not equal", true for NaN as well. SSE2 has no such comparison for
    // integers, so int to bool tests for equality with zero and inverts the mask with pxor. In the
    // int to float row 2147483647 becomes 2147483648, because a float keeps 24 significant bits.
    const CastCase cases[] = {
        {"float f = {1.9, -1.9, 3e9, 0x7fc00000}; int k; k = f;",
         "\r\n// -> Cast operand to int \r\ncvttps2dq xmm0,f;\r\n",
         "k",
         {1, static_cast<DWORD>(-1), static_cast<DWORD>(intMin), static_cast<DWORD>(intMin)}},
        {"int i = {-1, 7, 2147483647, 0}; float y; y = i;",
         "\r\n// -> Cast operand to float \r\ncvtdq2ps xmm0,i;\r\n",
         "y",
         {Bits(-1), Bits(7), Bits(2147483648.0f), 0}},
        {"bool b = {true, false, true, false}; float y; y = b;",
         "\r\n// -> Cast operand to float \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,b,4;\r\nandps xmm0,_F_1;\r\n",
         "y",
         {Bits(1), 0, Bits(1), 0}},
        {"bool b = {true, false, true, false}; int k; k = b;",
         "\r\n// -> Cast operand to int \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,b,4;\r\npand xmm0,_I_1;\r\n",
         "k",
         {1, 0, 1, 0}},
        // Not equal to 0.0: -0.0 is false, NaN true.
        {"float f = {0, -0, 2, 0x7fc00000}; bool b; b = f;",
         "\r\n// -> Cast operand to bool \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,f,4;\r\n",
         "b",
         {0, 0, kTrue, kTrue}},
        // Int lanes compare as integers, so that INT_MIN (the pattern of
        // -0.0) and small values (denormal patterns) are true.
        {"int i = {0, 1, -1, -2147483648}; bool b; b = i;",
         "\r\n// -> Cast operand to bool \r\npxor xmm0,xmm0;\r\npcmpeqd xmm0,i;\r\npxor xmm0,_I_0XFFFFFFFF;\r\n",
         "b",
         {0, kTrue, kTrue, kTrue}},
        {"double d = {0.1, -2.5, 1e300, 3}; float y; y = d;",
         "\r\n// -> Cast operand to float \r\ncvtpd2ps xmm0,d;\r\ncvtpd2ps xmm1,d[2];\r\nshufps xmm0,xmm1,68;\r\n",
         "y",
         {0x3DCCCCCD, Bits(-2.5), 0x7F800000, Bits(3)}},
        {"double d = {2.9, -2.9, 1e10, -0.5}; int k; k = d;",
         "\r\n// -> Cast operand to int \r\ncvttpd2dq xmm0,d;\r\ncvttpd2dq xmm1,d[2];\r\nshufps xmm0,xmm1,68;\r\n",
         "k",
         {2, static_cast<DWORD>(-2), static_cast<DWORD>(intMin), 0}},
        {"float f = {0.1, -2.5, 3, 1e30}; double e; e = f;",
         "\r\n// -> Cast operand to double \r\ncvtps2pd xmm0,f;\r\ncvtps2pd xmm1,f[2];\r\n",
         "e",
         {Low(0.10000000149011612), High(0.10000000149011612), Low(-2.5), High(-2.5)}},
        {"int i = {-2147483648, -1, 0, 2147483647}; double e; e = i;",
         "\r\n// -> Cast operand to double \r\ncvtdq2pd xmm0,i;\r\ncvtdq2pd xmm1,i[2];\r\n",
         "e",
         {Low(-2147483648.0), High(-2147483648.0), Low(-1), High(-1)}},
        // Through float, with a comment for each step.
        {"bool b = {true, false, true, false}; double e; e = b;",
         "\r\n// -> Cast operand to float \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,b,4;\r\nandps xmm0,_F_1;\r\n"
         "\r\n// -> Cast operand to double \r\ncvtps2pd xmm1,xmm0;\r\nmovhlps xmm2,xmm0;\r\ncvtps2pd xmm2,xmm2;\r\n",
         "e",
         {Low(1), High(1), 0, 0}},
        {"double d = {0, 0.5, -3, 0x7ff8000000000000}; bool b; b = d;",
         "\r\n// -> Cast operand to float \r\ncvtpd2ps xmm0,d;\r\ncvtpd2ps xmm1,d[2];\r\nshufps xmm0,xmm1,68;\r\n"
         "\r\n// -> Cast operand to bool \r\nxorps xmm1,xmm1;\r\ncmpps xmm1,xmm0,4;\r\n",
         "b",
         {0, kTrue, kTrue, kTrue}},
    };
    // The marker begins at the first cast comment, so the rows that go through float show both
    // steps.
    ExpectCasts(cases, "\r\n// -> Cast");
    // The upper lanes of the widening casts.
    EXPECT_EQ(DspRun("float f = {0.1, -2.5, 3, 1e30}; double e; e = f;").Doubles("e"),
              (std::array<double, 4>{0.10000000149011612, -2.5, 3, 1.0000000150474662e+30}));
    // Every int fits a double exactly, so 2147483647 is kept here, whereas the cast to float
    // rounds it.
    EXPECT_EQ(DspRun("int i = {-2147483648, -1, 0, 2147483647}; double e; e = i;").Doubles("e"),
              (std::array<double, 4>{-2147483648.0, -1, 0, 2147483647.0}));
    // Lane 3 is true in this source, so a wrong move of the upper lanes by movhlps would show.
    EXPECT_EQ(DspRun("bool b = {true, false, false, true}; double e; e = b;").Doubles("e"),
              (std::array<double, 4>{1, 0, 0, 1}));
}

// Drives the translator's static functions directly, without a source text. The state is shared,
// hence the reset before and after.
TEST(DspOperands, CastOfARegisterToDoubleFreesIt)
{
    CDspTranslator::ResetState();
    // The three items take xmm0 to xmm2, so the operand to be cast sits in xmm2 and the next
    // registers handed out are xmm3 and xmm4.
    for (int i = 0; i < 3; ++i)
        CDspTranslator::PushItem(CDspTranslator::AllocateRegister(VT_FLOAT));
    // Index 0 is the top of the stack, the item pushed last. The final argument asks for a
    // conversion of the value, not a bitwise cast.
    CDspTranslator::AddCast(0, VT_DOUBLE, false);
    EXPECT_EQ(
        CDspTranslator::State().code.Text(),
        "\r\n// -> Cast operand to double \r\ncvtps2pd xmm3,xmm2;\r\nmovhlps xmm4,xmm2;\r\ncvtps2pd xmm4,xmm4;\r\n");
    // The name for lane 2 is the second register of the pair; lanes 0 and 1 are in xmm3.
    EXPECT_EQ(CDspTranslator::PeekItem(0).GetName(2), "xmm4");
    // The source register must return to the pool once both halves are converted, or each such
    // cast would use up one register.
    EXPECT_TRUE(CDspTranslator::State().freeRegisters[2]);
    CDspTranslator::ResetState();
}

// With the last argument of AddCast true, the item just changes its type and no code is written,
// except when the target is bool or double.
TEST(DspOperands, BitwiseCastsRelabelTheLanes)
{
    struct BitwiseCase {
        DspValueType from;
        DspValueType to;
        const char* code;
        DspValueType type; // of the result
    };
    // A cast to bool still compares with zero, even from bool, so that each lane comes out as all
    // ones or 0. Int to double uses cvtps2pd, where the converting cast would use cvtdq2pd.
    const BitwiseCase cases[] = {
        {VT_FLOAT, VT_INT, "", VT_INT},
        {VT_INT, VT_FLOAT, "", VT_FLOAT},
        {VT_BOOL, VT_FLOAT, "", VT_FLOAT},
        {VT_BOOL, VT_INT, "", VT_INT},
        {VT_FLOAT, VT_BOOL, "\r\n// -> Cast operand to bool \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,v,4;\r\n", VT_BOOL},
        {VT_BOOL, VT_BOOL, "\r\n// -> Cast operand to bool \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,v,4;\r\n", VT_BOOL},
        // An int taken as float is widened as float lanes.
        {VT_INT, VT_DOUBLE, "\r\n// -> Cast operand to double \r\ncvtps2pd xmm0,v;\r\ncvtps2pd xmm1,v[2];\r\n",
         VT_DOUBLE},
    };
    for (const BitwiseCase& c : cases) {
        CDspTranslator::ResetState();
        CDspTranslator::PushItem(CDspStackItem::Variable(c.from, "v"));
        CDspTranslator::AddCast(0, c.to, true);
        EXPECT_EQ(CDspTranslator::State().code.Text(), c.code) << c.from << " to " << c.to;
        EXPECT_EQ(CDspTranslator::PeekItem(0).GetType(), c.type) << c.from << " to " << c.to;
    }
    // Constants keep their type and value.
    CDspTranslator::ResetState();
    CDspTranslator::PushItem(CDspStackItem::Constant(VT_DOUBLE, 2.5));
    // Even a converting cast leaves the constant alone: 2.5 is not truncated to 2, and the type
    // stays double.
    CDspTranslator::AddCast(0, VT_INT, false);
    EXPECT_EQ(CDspTranslator::PeekItem(0).GetType(), VT_DOUBLE);
    EXPECT_EQ(CDspTranslator::PeekItem(0).GetValue(), 2.5);
    EXPECT_EQ(CDspTranslator::State().code.Text(), "");
    CDspTranslator::ResetState();
}

// Before an operator is applied, the operand of the lower type is cast to the other's type. The
// cast comment therefore stands between the operator's comment and its instruction.
TEST(DspOperands, OperandsMeetAtTheHigherType)
{
    // With p + q the top item q is cast first, into xmm0, then p into xmm1, and the sum stays in
    // xmm1. For i + p the converted p is already in a register, so i is added to it. The mask from
    // p & q counts as float, so the store to y writes the raw pattern kTrue and not 1.
    const CastCase cases[] = {
        {"int i = {1, 2, 3, 4}; float f = 0.5, y; y = i + f;",
         "\r\n// '+' Operator\r\n\r\n// -> Cast operand to float \r\ncvtdq2ps xmm0,i;\r\naddps xmm0,f;\r\n",
         "y",
         {Bits(1.5), Bits(2.5), Bits(3.5), Bits(4.5)}},
        // A constant takes its partner's type and writes nothing.
        {"float f = {1, 2, 3, 4}, y; y = f + 3;",
         "\r\n// '+' Operator\r\nmovaps xmm0,f;\r\naddps xmm0,_F_3;\r\n",
         "y",
         {Bits(4), Bits(5), Bits(6), Bits(7)}},
        // Two bools are added as floats; a bool meeting a constant becomes float first.
        {"bool p = {true, true, false, false}, q = {true, false, true, false}; float y; y = p + q;",
         "\r\n// '+' Operator\r\n\r\n// -> Cast operand to float \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,q,4;\r\n"
         "andps xmm0,_F_1;\r\n\r\n// -> Cast operand to float \r\nxorps xmm1,xmm1;\r\ncmpps xmm1,p,4;\r\n"
         "andps xmm1,_F_1;\r\naddps xmm1,xmm0;\r\n",
         "y",
         {Bits(2), Bits(1), Bits(1), 0}},
        {"bool p = {true, true, false, false}; float y; y = p * 3;",
         "\r\n// '*' Operator\r\n\r\n// -> Cast operand to float \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,p,4;\r\n"
         "andps xmm0,_F_1;\r\nmulps xmm0,_F_3;\r\n",
         "y",
         {Bits(3), Bits(3), 0, 0}},
        // An int meeting a bool: the bool becomes 1 or 0.
        {"int i = {10, 20, 30, 40}, k; bool p = {true, false, true, false}; k = i + p;",
         "\r\n// '+' Operator\r\n\r\n// -> Cast operand to int \r\nxorps xmm0,xmm0;\r\ncmpps xmm0,p,4;\r\n"
         "pand xmm0,_I_1;\r\npaddd xmm0,i;\r\n",
         "k",
         {11, 20, 31, 40}},
        // "&" of two bools combines the masks and leaves a float item.
        {"bool p = {true, true, false, false}, q = {true, false, true, false}; float y; y = p & q;",
         "\r\n// '&' Operator\r\nmovaps xmm0,p;\r\nandps xmm0,q;\r\n",
         "y",
         {kTrue, 0, 0, 0}},
    };
    // This marker starts at the operator's comment, so the casts of the operands are part of the
    // compared text.
    ExpectCasts(cases, "\r\n// '");
    // The float operand is widened to double: 0.5 * 1, 1 * 2, 2 * 4 and 3 * 8.
    EXPECT_EQ(DspRun("double d = {0.5, 1, 2, 3}, e; float f = {1, 2, 4, 8}; e = d * f;").Doubles("e"),
              (std::array<double, 4>{0.5, 2, 8, 24}));
}

} // namespace
