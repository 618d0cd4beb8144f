/*
 * Checks the conversions between constant text and bit patterns, the register name lookups, and
 * the text form of memory operands. Expected floating-point values are held as integers with the
 * same bits, so NaN patterns and the sign of zero count in a comparison. Tables of inputs and
 * expected results cover the special cases, and a seeded random test feeds formatted constants
 * back into the parsers.
 */
#include "asm/ConstantText.h"
#include "asm/MemoryOperand.h"
#include "asm/RegisterNames.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

namespace {

// The argument's type picks the overload and with it the width: Bits(0.5f) is the 32-bit
// 0x3F000000, Bits(0.5) the 64-bit 0x3FE0000000000000.
DWORD Bits(float v)
{
    return std::bit_cast<DWORD>(v);
}

ULONGLONG Bits(double v)
{
    return std::bit_cast<ULONGLONG>(v);
}

TEST(ConstantText, ParsesIntegers)
{
    // An x as second character selects hexadecimal even after a 1, so "1x10" is 16. Hexadecimal
    // keeps the low 32 bits: "0x1FFFFFFFF" becomes 0xFFFFFFFF, which is -1. Decimal stops at the
    // upper limit instead.
    const std::pair<const char*, LONG> cases[] = {
        {"0x10", 16},
        {"1x10", 16},
        {"0x", 0},
        {"-5", -5},
        {"true", -1},
        {"false", 0},
        {"0xFFFFFFFF", -1},
        {"0x1FFFFFFFF", -1},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"0xzz", 0},
        {"2147483648", 2147483647},
    };
    for (auto [text, value] : cases)
        EXPECT_EQ(ParseIntConstant(text), value) << text;
}

TEST(ConstantText, ParsesFloatsAndDoubles)
{
    // Hexadecimal text is the bit pattern itself, so "0x3f800000" means 1.0, while "3" is
    // converted as a number and gives 0x40400000.
    const std::pair<const char*, DWORD> floats[] = {
        {"0x3f800000", 0x3F800000}, {"true", 0xFFFFFFFF}, {"false", 0},           {"0.5", Bits(0.5f)},
        {"-2.5e3", Bits(-2500.0f)}, {"3", Bits(3.0f)},    {" +1.5x", Bits(1.5f)}, {"junk", 0},
        {"0x7f800001", 0x7F800001}, // a signalling NaN pattern stays as it is
    };
    for (auto [text, bits] : floats)
        EXPECT_EQ(ParseFloatConstant(text), bits) << text;

    const std::pair<const char*, ULONGLONG> doubles[] = {
        {"0x3ff0000000000000", 0x3FF0000000000000},
        {"true", ~0ULL},
        {"false", 0},
        {"0.1", Bits(0.1)},
        {"1e-300", Bits(1e-300)},
        {"0x7ff0000000000001", 0x7FF0000000000001},
    };
    for (auto [text, bits] : doubles)
        EXPECT_EQ(ParseDoubleConstant(text), bits) << text;
}

TEST(ConstantText, FormatsFloats)
{
    // Negative zero, infinities and NaN are expected as raw bits. The finite values get as many
    // digits as reading back needs: "0.1" is enough for 0.1f, but 3.14159274f takes eight digits.
    const std::pair<DWORD, const char*> cases[] = {
        {Bits(0.5f), "0.5"},
        {Bits(3.0f), "3"},
        {Bits(1e-10f), "1e-10"},
        {Bits(0.0f), "0"},
        {0x80000000, "0x80000000"},
        {Bits(std::numeric_limits<float>::infinity()), "0x7f800000"},
        {0xFF800000, "0xff800000"},
        {0x7FC00001, "0x7fc00001"},
        {Bits(0.1f), "0.1"},
        {Bits(16777216.0f), "16777216"}, // "%g" gives 1.67772e+07, which reads back otherwise
        {Bits(3.14159274f), "3.1415927"},
        {Bits(-123456.7f), "-123456.7"},
        {0x00000001, "1.4013e-45"},
    };
    for (auto [bits, text] : cases)
        EXPECT_EQ(FormatFloatConstant(bits), text) << std::hex << bits;
    EXPECT_EQ(FormatIntConstant(-42), "-42");
}

TEST(ConstantText, FormatsDoubles)
{
    const std::pair<ULONGLONG, const char*> cases[] = {
        {Bits(0.5), "0.5"},
        {Bits(100.0), "100"},
        {0x8000000000000000, "0x8000000000000000"},
        {Bits(-std::numeric_limits<double>::infinity()), "0xfff0000000000000"},
        {Bits(0.1), "0.1"},
        {Bits(3.141592653589793), "3.141592653589793"},
        {Bits(1.0 / 3.0), "0.3333333333333333"},
    };
    for (auto [bits, text] : cases)
        EXPECT_EQ(FormatDoubleConstant(bits), text) << std::hex << bits;
}

TEST(ConstantText, EveryFormattedValueReadsBackToItsBits)
{
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(20261215);
    for (int i = 0; i < 20000; ++i) {
        // Random bits, not random numbers: about one pattern in 256 has all exponent bits set and
        // is an infinity or a NaN.
        const DWORD f = random();
        EXPECT_EQ(ParseFloatConstant(FormatFloatConstant(f)), f) << std::hex << f;
        // The cast must come before the shift, because the generator's result type may be only 32
        // bits wide.
        const ULONGLONG d = (static_cast<ULONGLONG>(random()) << 32) | random();
        EXPECT_EQ(ParseDoubleConstant(FormatDoubleConstant(d)), d) << std::hex << d;
    }
}

TEST(RegisterNames, NamesByNumberAndKind)
{
    struct Case {
        int number, kind;
        const char* name;
    };
    // The last three rows are out of range, by number or by kind, and expect an empty name.
    const Case cases[] = {
        {0, 0, "al"},   {7, 0, "bh"},    {1, 1, "ecx"}, {4, 1, "esp"}, {5, 2, "rbp"},
        {6, 3, "xmm6"}, {2, 4, "st(2)"}, {8, 1, ""},    {-1, 3, ""},   {0, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetRegisterName(c.number, c.kind), c.name) << c.number << "/" << c.kind;
}

TEST(RegisterNames, NumbersByName)
{
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(GetRegisterNumber(GetRegisterName(n, RegisterKind32)), n);
        EXPECT_EQ(GetRegisterNumber(GetRegisterName(n, RegisterKind64)), n);
        EXPECT_EQ(GetRegisterNumber(GetRegisterName(n, RegisterKindSse)), n);
    }
    EXPECT_EQ(GetRegisterNumber("cl"), 1);
    EXPECT_EQ(GetRegisterNumber("al"), 0);
}

TEST(MemoryOperand, TextForms)
{
    struct Case {
        const char* variable;
        BYTE base, index;
        char scale;
        LONG displacement;
        const char* symbol;
        const char* text;
    };
    // Register number 0 is eax, so an absent base or index needs this marker and cannot be left at
    // zero.
    const BYTE none = AsmMemoryOperand::kNoRegister;
    const Case cases[] = {
        {"", 5, none, '1', 4144, "", "[ebp+4144]"},
        {"", none, 6, '4', 0, "", "[esi*4]"},
        {"tmp", none, none, '1', 16, "", "tmp[16byte]"},
        {"io", none, none, '1', 0, "", "io"},
        {"", 0, 1, '8', -4, "sine", "[eax+ecx*8+-4+sine]"},
        {"v", 3, 1, '1', 0, "", "v[ebx+ecx]"},
        {"", none, none, '1', 0, "", ""},
    };
    for (const Case& c : cases) {
        AsmMemoryOperand operand;
        operand.variable = c.variable;
        operand.base = c.base;
        operand.index = c.index;
        operand.scale = c.scale;
        operand.displacement = c.displacement;
        operand.symbol = c.symbol;
        EXPECT_EQ(FormatMemoryOperand(operand), c.text);
    }
}

TEST(MemoryOperand, ResetsWithAndWithoutTheVariable)
{
    AsmMemoryOperand operand;
    operand.variable = "x";
    operand.base = 5;
    operand.scale = '2';
    operand.displacement = 8;
    operand.symbol = "s";
    operand.ResetKeepingVariable();
    EXPECT_EQ(FormatMemoryOperand(operand), "x");
    // Checked by itself because the text "x" does not show the scale, which is a digit character
    // and not a number.
    EXPECT_EQ(operand.scale, '1');
    operand.Reset();
    EXPECT_EQ(operand.variable, "");
    EXPECT_FALSE(operand.HasAddressPart());
}

} // namespace
