/*
 * Checks that the CPU meter sums busy and elapsed time over blocks and publishes busy / elapsed /
 * processors only once half a second has passed.
 */
#include "sound/devices/CpuMeter.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuMeterTest, ReportsTheShareOfAllProcessorsEveryHalfSecond)
{
    CCpuMeter meter(8);
    for (int block = 0; block < 5; ++block) {
        meter.AddBlock(0.1f, 0.1f);
        EXPECT_EQ(meter.GetLoad(), CCpuMeter::kNoLoad) << block;
    }
    meter.AddBlock(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(meter.GetLoad(), 0.125f);
    // The next measure starts from nothing and keeps the last result meanwhile.
    meter.AddBlock(0.3f, 0.3f);
    EXPECT_FLOAT_EQ(meter.GetLoad(), 0.125f);
    // Busy 0.3 + 0.0 over 0.6 elapsed on 8 processors: 0.3 / 0.6 / 8 = 0.0625.
    meter.AddBlock(0.0f, 0.3f);
    EXPECT_FLOAT_EQ(meter.GetLoad(), 0.0625f);
    meter.Reset();
    EXPECT_EQ(meter.GetLoad(), CCpuMeter::kNoLoad);
}

TEST(CpuMeterTest, SystemProcessorCountGivesAShareOfAtMostOne)
{
    CCpuMeter meter;
    meter.AddBlock(0.6f, 0.6f);
    EXPECT_GT(meter.GetLoad(), 0.0f);
    EXPECT_LE(meter.GetLoad(), 1.0f);
}

} // namespace
