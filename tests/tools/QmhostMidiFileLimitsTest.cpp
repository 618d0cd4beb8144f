// Standard MIDI Files at the edges of what the format holds: times past
// 2^31 ticks, the most tracks a header announces, a million events in one
// track; and the limits beyond which qmhost refuses a file. The files are
// generated here; every expected time is ticks * 0.5 s at one tick per
// quarter note and the default 500,000 us per quarter, exact in a double.

#include "ToolTestFiles.h"

#include "tools/qmhost/HostError.h"
#include "tools/qmhost/MidiFile.h"
#include "tools/qmhost/Renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kOneTickPerQuarter = 1;
constexpr double kSecondsPerTick = 0.5;
constexpr std::uint32_t kLongestDelta = 0x0FFFFFFF; // four bytes of seven bits

std::vector<CMidiFileEvent> ParseBytes(const std::vector<std::uint8_t>& bytes)
{
    return CMidiFile::Parse(bytes.data(), bytes.size(), "song.mid");
}

std::string ErrorOf(const std::vector<std::uint8_t>& bytes)
{
    try {
        ParseBytes(bytes);
    } catch (const CHostError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

// Delta times of 2^28 - 1 ticks add up past 2^31 and 2^32 ticks; at the
// slowest tempo and one tick per quarter 3,000 of them reach past the
// samples a 64-bit count holds at the highest rate, which the renderer
// takes as its last sample.
TEST(QmhostMidiFileLimits, TimesAddUpPast32BitsOfTicks)
{
    SmfTrack track;
    track.Event(0, {0x90, 60, 100});
    for (int i = 0; i < 20; ++i)
        track.Event(kLongestDelta, {0x90, static_cast<std::uint8_t>(i), 100});
    const std::vector<CMidiFileEvent> events = ParseBytes(SmfFile(0, kOneTickPerQuarter, {track.End()}));
    ASSERT_EQ(events.size(), 21u);
    for (std::size_t k = 0; k < events.size(); ++k)
        EXPECT_EQ(events[k].seconds, static_cast<double>(k * std::uint64_t{kLongestDelta}) * kSecondsPerTick) << k;
    EXPECT_GT(events.back().seconds / kSecondsPerTick, 0x1p32);

    SmfTrack slow;
    slow.Event(0, {0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF}); // 16,777,215 us per quarter
    for (int i = 0; i < 3000; ++i)
        slow.Event(kLongestDelta, {0x90, 60, 100});
    const std::vector<CMidiFileEvent> far = ParseBytes(SmfFile(0, kOneTickPerQuarter, {slow.End()}));
    ASSERT_EQ(far.size(), 3000u);
    const double last = 3000.0 * kLongestDelta * 16.777215;
    EXPECT_DOUBLE_EQ(far.back().seconds, last);
    EXPECT_EQ(CRenderer::SampleOf(far.back().seconds, 768000.0), std::numeric_limits<std::int64_t>::max());
}

// 100,000 track chunks behind a header that announces 65,535, the most it
// can: the announced tracks are read, in time order, and the rest are
// checked but not read. Track i holds one note at tick i * 7919 mod 65,535
// (7919 is prime to 65,535, so every tick from 0 to 65,534 holds one note)
// on channel i mod 16 with note number i mod 128.
TEST(QmhostMidiFileLimits, TheMostTracksAHeaderAnnouncesMergeInTimeOrder)
{
    constexpr int kAnnounced = 65535, kChunks = 100000;
    std::vector<SmfTrack> tracks(kChunks);
    std::vector<int> trackAtTick(kAnnounced);
    for (int i = 0; i < kChunks; ++i) {
        const int tick = static_cast<int>(std::int64_t{i} * 7919 % kAnnounced);
        tracks[i]
            .Event(static_cast<std::uint32_t>(tick),
                   {static_cast<std::uint8_t>(0x90 | i % 16), static_cast<std::uint8_t>(i % 128), 100})
            .End();
        if (i < kAnnounced)
            trackAtTick[tick] = i;
    }
    std::vector<std::uint8_t> file = SmfFile(1, kOneTickPerQuarter, tracks);
    file[10] = 0xFF; // the track count
    file[11] = 0xFF;

    const std::vector<CMidiFileEvent> events = ParseBytes(file);
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kAnnounced));
    for (int tick = 0; tick < kAnnounced; ++tick) {
        const int i = trackAtTick[tick];
        const CMidiFileEvent& e = events[tick];
        ASSERT_EQ(e.seconds, tick * kSecondsPerTick) << tick;
        ASSERT_EQ(e.bytes[0], 0x90 | i % 16) << tick;
        ASSERT_EQ(e.bytes[1], i % 128) << tick;
    }
}

// A million notes in one track, one tick apart, in running status after
// the first.
TEST(QmhostMidiFileLimits, AMillionEventsInOneTrack)
{
    constexpr int kEvents = 1000000;
    SmfTrack track;
    track.Event(0, {0x90, 1, 1});
    for (int k = 1; k < kEvents; ++k)
        track.Event(1, {static_cast<std::uint8_t>(k % 128), static_cast<std::uint8_t>(k % 127 + 1)});
    const std::vector<CMidiFileEvent> events = ParseBytes(SmfFile(0, kOneTickPerQuarter, {track.End()}));
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kEvents));
    for (int k = 0; k < kEvents; ++k) {
        const CMidiFileEvent& e = events[k];
        ASSERT_EQ(e.seconds, k * kSecondsPerTick) << k;
        ASSERT_EQ(e.bytes[0], 0x90) << k;
        ASSERT_EQ(e.bytes[1], k == 0 ? 1 : k % 128) << k;
        ASSERT_EQ(e.bytes[2], k == 0 ? 1 : k % 127 + 1) << k;
    }
}

TEST(QmhostMidiFileLimits, LargerFilesAndMoreMessagesAreErrors)
{
    // One message more than the limit: program changes of two bytes each
    // in running status. Only the tracks the header announces count.
    SmfTrack many;
    many.Event(0, {0xC0, 5});
    for (std::size_t k = 1; k <= CMidiFile::kMaxMessages; ++k)
        many.bytes.insert(many.bytes.end(), {0, 5});
    many.End();
    EXPECT_EQ(ErrorOf(SmfFile(1, 480, {SmfTrack().End(), many})),
              "cannot read song.mid: its tracks hold 10000001 channel messages, more than the 10000000 qmhost reads");
    std::vector<std::uint8_t> unannounced = SmfFile(1, 480, {SmfTrack().End(), many});
    unannounced[11] = 1; // the header announces the first track only
    EXPECT_EQ(ErrorOf(unannounced), "no error");

    // A file one byte larger than the limit, sparse, is refused unread.
    TempFolder folder;
    const std::string path = folder / "large.mid";
    WriteBytes(path, SmfFile(0, 480, {SmfTrack().End()}));
    std::filesystem::resize_file(path, CMidiFile::kMaxFileBytes + 1);
    try {
        CMidiFile::Read(path);
        ADD_FAILURE() << "read";
    } catch (const CHostError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot read " + path + ": 268435457 bytes, more than the 268435456 qmhost reads");
    }
}
