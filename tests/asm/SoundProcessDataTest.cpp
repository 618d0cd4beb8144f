#include "asm/DataBlockLayout.h"
#include "asm/SoundProcessData.h"

#include <gtest/gtest.h>

#include <cstdint>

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

TEST(SoundProcessData, BlockIsAlignedAndZeroed)
{
    for (int size : {1, 17, 4096, DataBlock::ComponentData + 48}) {
        CSoundProcessData data;
        ASSERT_TRUE(data.Allocate(size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.GetBuffer()) % 16, 0u);
        EXPECT_EQ(data.GetSize(), size);
        EXPECT_TRUE(AllBytesAre(data.GetBuffer(), size, 0));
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
        EXPECT_TRUE(AllBytesAre(data.GetBuffer(), DataBlock::IsPolyProcess, 0));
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
