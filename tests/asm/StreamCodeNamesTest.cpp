// The two name lists of stream code, in order, and what the assembler
// resolves each name to.

#include "asm/BuiltinConstants.h"
#include "asm/StreamCodeNames.h"
#include "asm/Var.h"
#include "asm/Wavetables.h"

#include <gtest/gtest.h>

#include <string>

TEST(StreamCodeNames, WaveShapeNamesNameTheTablesInOrder)
{
    const char* const expected[] = {"sine",     "dsine",     "cosine",   "dcosine",
                                    "sawtooth", "dsawtooth", "triangle", "dtriangle"};
    ASSERT_EQ(WaveShapeNames.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(WaveShapeNames[i], expected[i]);
        EXPECT_EQ(IndexOfStreamCodeName(WaveShapeNames, expected[i]), static_cast<int>(i));
        EXPECT_TRUE(IsWavetableName(expected[i])) << expected[i];
    }
    for (const char* other : {"Sine", "SINE", "sin", "sine ", "", "square"}) {
        EXPECT_EQ(IndexOfStreamCodeName(WaveShapeNames, other), -1) << '"' << other << '"';
        EXPECT_FALSE(IsWavetableName(other)) << '"' << other << '"';
    }
}

TEST(StreamCodeNames, PredefinedSymbolsAreOffsetsThenConstants)
{
    // Offsets in the data block and the constants' lane values (float bits,
    // or double bits: pi, e and the square root of 2 as Python's struct
    // packs them).
    const struct {
        const char* name;
        int offset;
        int kind;
        ULONGLONG bits;
    } expected[] = {
        {"_CHANNEL_GATE_OFFSET", 4112, -1, 0},
        {"_CHANNEL_TRIGGER_OFFSET", 4128, -1, 0},
        {"_SAMPLE_POS_OFFSET", 4144, -1, 0},
        {"_FRAME_POS_OFFSET", 4160, -1, 0},
        {"_CHANNEL_MASK_OFFSET", 4176, -1, 0},
        {"_CHANNEL_GLOBAL_ID_OFFSET", 4192, -1, 0},
        {"_IS_POLY_PROCESS", 4240, -1, 0},
        {"_PI", -1, CVar::KindFloat, 0x40490fdb},
        {"_DPI", -1, CVar::KindDouble, 0x400921fb54442d18},
        {"_E", -1, CVar::KindFloat, 0x402df854},
        {"_DE", -1, CVar::KindDouble, 0x4005bf0a8b145769},
        {"_SQRT2", -1, CVar::KindFloat, 0x3fb504f3},
        {"_DSQRT2", -1, CVar::KindDouble, 0x3ff6a09e667f3bcd},
    };
    ASSERT_EQ(DspPredefinedSymbols.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(DspPredefinedSymbols[i], e.name);
        EXPECT_EQ(GetChannelConstantOffset(e.name), e.offset) << e.name;
        const NumericConstant* constant = FindNumericConstant(e.name);
        if (e.kind < 0) {
            EXPECT_EQ(constant, nullptr) << e.name;
            continue;
        }
        ASSERT_NE(constant, nullptr) << e.name;
        EXPECT_EQ(constant->kind, e.kind) << e.name;
        EXPECT_EQ(constant->laneBits, e.bits) << e.name;
    }
    for (const char* other : {"_pi", "PI", "_CHANNEL_GATE", "sine", ""}) {
        EXPECT_EQ(GetChannelConstantOffset(other), -1) << other;
        EXPECT_EQ(FindNumericConstant(other), nullptr) << other;
    }
}
