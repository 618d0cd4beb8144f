// CMidiMessage: the fields each constructor makes and the status byte and
// packed form it gives back.

#include "model/MidiMessage.h"

#include <gtest/gtest.h>

namespace {

struct Fields {
    int status, channel, data1, data2;
};

void ExpectFields(const CMidiMessage& m, Fields f)
{
    EXPECT_EQ(m.m_status, f.status);
    EXPECT_EQ(m.m_channel, f.channel);
    EXPECT_EQ(m.m_data1, f.data1);
    EXPECT_EQ(m.m_data2, f.data2);
}

TEST(MidiMessage, ConstructorsKeepEachFieldInItsRange)
{
    struct Case {
        const char* what;
        CMidiMessage message;
        Fields fields;
    };
    // Channels count from 1, so the low nibble 3 of 0x93 gives 4 and the 8 of 0xF8 gives 9. A
    // channel argument wraps within 1 to 16, and data is masked with 0x7F: 200 becomes 72. The
    // packed form has the status in its lowest byte, so 0x643C99 splits into 0x99, 0x3C (60) and
    // 0x64 (100).
    const Case cases[] = {
        {"status byte", CMidiMessage(0x93, 60, 100), {0x90, 4, 60, 100}},
        {"clock", CMidiMessage(0xF8, 0, 0), {0xF0, 9, 0, 0}},
        {"channel 0 is 16", CMidiMessage(0x90, 0, 1, 2), {0x90, 16, 1, 2}},
        {"channel 17 is 1", CMidiMessage(0x90, 17, 1, 2), {0x90, 1, 1, 2}},
        {"channel nibble of the status is dropped", CMidiMessage(0x9F, 2, 1, 2), {0x90, 2, 1, 2}},
        {"data keeps 7 bits", CMidiMessage(0xB0, 1, 200, 255), {0xB0, 1, 72, 127}},
        {"packed", CMidiMessage::FromShortMessage(0x643C99), {0x90, 10, 60, 100}},
        {"packed keeps 7 bits per data byte", CMidiMessage::FromShortMessage(0xFFFFC8B5), {0xB0, 6, 72, 127}},
        {"system exclusive", CMidiMessage(std::vector<BYTE>{0xF0, 0x01, 0xF7}), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.what);
        ExpectFields(c.message, c.fields);
    }
}

TEST(MidiMessage, StatusByteAndPackedForm)
{
    EXPECT_EQ(CMidiMessage(0x90, 10, 60, 100).GetShortMessage(), 0x643C99u);
    // The clock is held as status 0xF0 and channel 9; putting 9 - 1 back into the low nibble
    // restores 0xF8.
    EXPECT_EQ(CMidiMessage(0xF8, 0, 0).GetStatusByte(), 0xF8);
    EXPECT_EQ(CMidiMessage::FromShortMessage(0xF8).GetStatusByte(), 0xF8);
    EXPECT_EQ(CMidiMessage(std::vector<BYTE>{0xF0, 0xF7}).GetStatusByte(), 0);
    // Channel 16 becomes nibble F, and 64 is 0x40 in the third byte.
    EXPECT_EQ(CMidiMessage(0xE0, 16, 0, 64).GetShortMessage(), 0x4000EFu);
}

TEST(MidiMessage, CopiesOwnTheirSystemExclusiveBytes)
{
    CMidiMessage original(std::vector<BYTE>{0xF0, 0x41, 0xF7});
    CMidiMessage copy;
    copy = original;
    original.m_sysEx[1] = 0x42;
    EXPECT_EQ(copy.m_sysEx, (std::vector<BYTE>{0xF0, 0x41, 0xF7}));
    // Assigning a short message over a system exclusive one has to drop the old bytes as well.
    copy = CMidiMessage(0x80, 1, 60, 0);
    EXPECT_FALSE(copy.HasSysEx());
}

} // namespace
