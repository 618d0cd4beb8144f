#include "asm/DataBlockLayout.h"
#include "asm/SoundProcessData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

bool AllBytesAre(const BYTE* bytes, int count, BYTE value)
{
    for (int i = 0; i < count; ++i)
        if (bytes[i] != value)
            return false;
    return true;
}

TEST(SoundProcessData, SizesBelowOneLeaveTheBlockEmpty)
{
    for (int size : {0, -1, -5000}) {
        CSoundProcessData data;
        ASSERT_TRUE(data.Allocate(64));
        EXPECT_FALSE(data.Allocate(size)) << size;
        EXPECT_EQ(data.GetBuffer(), nullptr);
        EXPECT_EQ(data.GetSize(), 0);
    }
}

// Zero everywhere but the ones, which a block gets once it holds both of them.
TEST(SoundProcessData, BlockIsAlignedAndZeroedButForTheOnes)
{
    const int kOnesEnd = DataBlock::OneDoubles + 16;
    for (int size : {1, 17, 4096, kOnesEnd - 1, kOnesEnd, DataBlock::ComponentData + 48}) {
        CSoundProcessData data;
        ASSERT_TRUE(data.Allocate(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.GetBuffer()) % 16, 0u);
        EXPECT_EQ(data.GetSize(), size);
        const BYTE* block = data.GetBuffer();
        if (size < kOnesEnd) {
            EXPECT_TRUE(AllBytesAre(block, size, 0)) << size;
            continue;
        }
        EXPECT_TRUE(AllBytesAre(block, DataBlock::OneFloats, 0)) << size;
        EXPECT_TRUE(AllBytesAre(block + kOnesEnd, size - kOnesEnd, 0)) << size;
    }
}

// 1.0 in IEEE 754: 0x3F800000 as a float, 0x3FF0000000000000 as a double.
TEST(SoundProcessData, OnesAreFourFloatsAndTwoDoubles)
{
    for (bool poly : {false, true}) {
        CSoundProcessData data(poly);
        ASSERT_TRUE(data.Allocate(DataBlock::ComponentData));
        const BYTE* floats = data.GetBuffer() + DataBlock::OneFloats;
        const BYTE* doubles = data.GetBuffer() + DataBlock::OneDoubles;
        for (int lane = 0; lane < 4; ++lane) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, floats + 4 * lane, 4);
            EXPECT_EQ(bits, 0x3F800000u) << lane;
        }
        for (int lane = 0; lane < 2; ++lane) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, doubles + 8 * lane, 8);
            EXPECT_EQ(bits, 0x3FF0000000000000ull) << lane;
        }
    }
}

TEST(SoundProcessData, IsPolyLanesOnlyInPolyBlocksThatHoldThem)
{
    struct Case {
        bool poly;
        int size;
        bool lanesSet;
    };
    const Case cases[] = {
        {true, 4255, false},
        {true, 4256, true},
        {true, DataBlock::ComponentData, true},
        {false, DataBlock::ComponentData, false},
    };
    for (const Case& c : cases) {
        CSoundProcessData data(c.poly);
        ASSERT_TRUE(data.Allocate(c.size));
        const BYTE* lanes = data.GetBuffer() + DataBlock::IsPolyProcess;
        const int inBlock = c.size - DataBlock::IsPolyProcess < 16 ? c.size - DataBlock::IsPolyProcess : 16;
        EXPECT_TRUE(AllBytesAre(lanes, inBlock, c.lanesSet ? 0xFF : 0)) << c.size;
        EXPECT_TRUE(AllBytesAre(data.GetBuffer(), DataBlock::OneFloats, 0));
    }
}

TEST(SoundProcessData, ContainsChecksTheWholeRange)
{
    CSoundProcessData data;
    ASSERT_TRUE(data.Allocate(100));
    EXPECT_TRUE(data.Contains(0, 100));
    EXPECT_TRUE(data.Contains(96, 4));
    EXPECT_FALSE(data.Contains(97, 4));
    EXPECT_FALSE(data.Contains(0xFFFFFFF0u, 0x20));
    CSoundProcessData empty;
    EXPECT_FALSE(empty.Contains(0, 0));
}

} // namespace
