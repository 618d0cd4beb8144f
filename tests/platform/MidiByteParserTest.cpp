// The MIDI wire parser: what comes out of a byte stream, good and broken.
// Expected events are written as text: "D 903C64" a short message (packed,
// hexadecimal), "E 90" a broken one, "X F0 01 F7" a complete
// system-exclusive message and "X- F0 01" one that a status cut short.

#include "platform/MidiByteParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes down the parser's callbacks as text, in the order of arrival. A system-exclusive message
// grows in sysEx and enters events only at its end, so a real-time byte inside it is listed first:
// F0 01 F8 02 F7 gives "D F8" and then "X F0 01 02 F7".
class RecordingSink : public IMidiParserSink {
public:
    void OnShortMessage(DWORD packed) override { events.push_back(Text("D", packed)); }
    void OnBadShortMessage(DWORD packed) override { events.push_back(Text("E", packed)); }
    void OnSysExStart() override { sysEx = "X"; }
    void OnSysExByte(BYTE byte) override
    {
        // Room for exactly a space, two digits and the closing zero.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", byte);
        sysEx += hex;
    }
    void OnSysExEnd(bool complete) override
    {
        // substr(1) drops the leading X, so "X F0 01" becomes "X- F0 01".
        events.push_back(complete ? sysEx : "X-" + sysEx.substr(1));
        sysEx.clear();
    }

    std::vector<std::string> events;

private:
    static std::string Text(const char* kind, DWORD packed)
    {
        char hex[16];
        // No leading zeros are written, so 0x91, 64, 0 packs to 0x004091 and reads "D 4091".
        std::snprintf(hex, sizeof hex, " %X", packed);
        return kind + std::string(hex);
    }
    std::string sysEx;
};

struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    std::vector<std::string> events;
};

TEST(MidiByteParser, TurnsWireBytesIntoMessages)
{
    // The first byte on the wire is the lowest in the packed value: 0x90, 0x3C, 0x64 becomes
    // 0x643C90. Under running status a pair of data bytes reuses the last status, so 62, 90 after
    // 0x91 gives 0x5A3E91.
    const Case cases[] = {
        {"note on", {0x90, 0x3C, 0x64}, {"D 643C90"}},
        {"running status", {0x91, 60, 100, 62, 90, 64, 0}, {"D 643C91", "D 5A3E91", "D 4091"}},
        {"one data byte", {0xC3, 5, 7, 0xD0, 9}, {"D 5C3", "D 7C3", "D 9D0"}},
        {"real time inside a message", {0x90, 0xF8, 60, 0xFE, 100}, {"D F8", "D FE", "D 643C90"}},
        {"system common", {0xF2, 0x10, 0x20, 0xF1, 3, 0xF6}, {"D 2010F2", "D 3F1", "D F6"}},
        {"system common ends running status", {0x90, 60, 100, 0xF6, 61, 90}, {"D 643C90", "D F6", "E 3D", "E 5A"}},
        {"system exclusive", {0xF0, 0x7E, 0x01, 0xF7}, {"X F0 7E 01 F7"}},
        {"real time inside system exclusive", {0xF0, 0x01, 0xF8, 0x02, 0xF7}, {"D F8", "X F0 01 02 F7"}},
        {"system exclusive keeps no running status",
         {0x90, 60, 1, 0xF0, 5, 0xF7, 61, 2},
         {"D 13C90", "X F0 05 F7", "E 3D", "E 2"}},
        // The faults: each costs its own message only.
        {"a status without its data", {0x90, 0x80, 60, 0}, {"E 90", "D 3C80"}},
        {"a status with half its data", {0xB0, 7, 0x90, 60, 100}, {"E 7B0", "D 643C90"}},
        {"data without a status", {60, 100, 0x90, 60, 100}, {"E 3C", "E 64", "D 643C90"}},
        {"undefined system codes", {0xF4, 0xF5, 0x90, 1, 2}, {"E F4", "E F5", "D 20190"}},
        {"end of exclusive alone", {0xF7, 0x80, 1, 2}, {"E F7", "D 20180"}},
        {"system exclusive without its end",
         {0xF0, 0x41, 0x10, 0x90, 60, 100, 0xF0, 1, 0xF7},
         {"X- F0 41 10", "D 643C90", "X F0 01 F7"}},
        {"system exclusive cut by another", {0xF0, 1, 0xF0, 2, 0xF7}, {"X- F0 01", "X F0 02 F7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new parser for each case, so no running status carries over from the one before.
        RecordingSink sink;
        CMidiByteParser parser(sink);
        parser.Feed(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(sink.events, c.events);
    }
}

TEST(MidiByteParser, MessagesMaySpanFeedsAndResetForgetsWhatIsInProgress)
{
    RecordingSink sink;
    CMidiByteParser parser(sink);
    // The fourth byte, 61, starts a second note under the running status 0x90 and waits there
    // until the next Feed brings 90, which gives 0x5A3D90.
    for (BYTE byte : {0x90, 60, 100, 61})
        parser.Feed(byte);
    parser.Feed(90);
    parser.Feed(BYTE{0xF0});
    parser.Feed(0x01);
    parser.Reset(); // the system-exclusive message ends as cut, running status goes
    // 62 is 0x3E, now a data byte without a status.
    parser.Feed(62);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"D 643C90", "D 5A3D90", "X- F0 01", "E 3E"}));
}

TEST(MidiByteParser, DataByteCounts)
{
    struct Row {
        BYTE status;
        int count;
    };
    // -1 marks bytes that have no fixed count: data bytes, the two ends of system exclusive and
    // the undefined F4 and F5. 0 is different, since F6 and F8 are complete messages by
    // themselves.
    const Row rows[] = {{0x00, -1}, {0x7F, -1}, {0x80, 2},  {0x9F, 2}, {0xA0, 2}, {0xB5, 2}, {0xC0, 1},
                        {0xDF, 1},  {0xE0, 2},  {0xF0, -1}, {0xF1, 1}, {0xF2, 2}, {0xF3, 1}, {0xF4, -1},
                        {0xF5, -1}, {0xF6, 0},  {0xF7, -1}, {0xF8, 0}, {0xFF, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(MidiDataByteCount(row.status), row.count) << std::hex << int(row.status);
}

} // namespace
