// Reading Standard MIDI Files: channel messages of all tracks in time order,
// timed by the file's tempo map; everything else left out.
#include "ToolTestFiles.h"
#include "tests/support/Valgrind.h"

#include "tools/qmhost/HostError.h"
#include "tools/qmhost/MidiFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(QmhostMidiFile, MergesTracksAndFollowsTheTempoMap)
{
    TempFolder folder;
    SmfTrack conductor;
    conductor
        .Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})   // 500,000 us per quarter
        .Event(960, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) // then 1,000,000 us
        .End();
    SmfTrack notes;
    notes.Event(0, {0x90, 60, 100})
        .Event(240, {64, 90})                     // running status
        .Event(0, {0xF0, 0x03, 0x7E, 0x01, 0xF7}) // system exclusive
        .Event(0, {0xFF, 0x01, 0x02, 'h', 'i'})   // text
        .Event(720, {0xC1, 5})                    // two-byte message
        .Event(480, {0x80, 60, 0})
        .End();
    WriteBytes(folder / "song.mid", SmfFile(1, 480, {conductor, notes}));

    const std::vector<CMidiFileEvent> events = CMidiFile::Read(folder / "song.mid");
    struct Expected {
        double seconds;
        unsigned char bytes[3];
    };
    const Expected expected[] = {
        {0.0, {0x90, 60, 100}},
        {0.25, {0x90, 64, 90}},
        {1.0, {0xC1, 5, 0}},  // tick 960, where the tempo halves
        {2.0, {0x80, 60, 0}}, // 480 ticks later at one second per quarter
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_DOUBLE_EQ(events[i].seconds, expected[i].seconds) << i;
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(events[i].bytes[b], expected[i].bytes[b]) << i << ":" << b;
    }
}

TEST(QmhostMidiFile, UnreadableFilesAreErrors)
{
    TempFolder folder;
    WriteBytes(folder / "text.mid", {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'});
    WriteBytes(folder / "empty.mid", {});
    struct Case {
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {folder / "missing.mid", "cannot read " + folder / "missing.mid" + ": no such file"},
        {folder / "text.mid", "cannot read " + folder / "text.mid" + ": not a Standard MIDI File"},
        {folder / "empty.mid", "cannot read " + folder / "empty.mid" + ": not a Standard MIDI File"},
        {folder.path.string(), "cannot read " + folder.path.string() + ": it is a folder"},
    };
    for (const Case& c : cases) {
        try {
            CMidiFile::Read(c.file);
            ADD_FAILURE() << "read " << c.file;
        } catch (const CHostError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// A file cut short is refused before libsmf reads it: libsmf would copy
// the cut chunk by the length it gives, past the end of the file's bytes.
TEST(QmhostMidiFile, FilesCutShortAreErrors)
{
    TempFolder folder;
    const std::vector<std::uint8_t> whole =
        SmfFile(1, 480, {SmfTrack().Event(0, {0x90, 60, 100}).Event(480, {0x80, 60, 0}).End(), SmfTrack().End()});
    // Header 14 bytes, track 1 at 14 (8 + 13 bytes), track 2 at 35 (8 + 4).
    ASSERT_EQ(whole.size(), 47u);
    struct Case {
        std::size_t length;
        std::string problem;
    };
    const Case cases[] = {
        {46, "cut short: chunk 3 (at byte 35) says 4 bytes follow, the file has 3"},
        {39, "cut short: the file ends inside the header of chunk 3"},
        {30, "cut short: chunk 2 (at byte 14) says 13 bytes follow, the file has 8"},
        {20, "cut short: the file ends inside the header of chunk 2"},
        {10, "cut short: chunk 1 (at byte 0) says 6 bytes follow, the file has 2"},
        {35, "cut short: the header announces 2 tracks, the file holds 1"},
    };
    WriteBytes(folder / "whole.mid", whole);
    EXPECT_EQ(CMidiFile::Read(folder / "whole.mid").size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string path = folder / ("cut" + std::to_string(c.length) + ".mid");
        WriteBytes(path, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(c.length)));
        try {
            CMidiFile::Read(path);
            ADD_FAILURE() << "read";
        } catch (const CHostError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot read " + path + ": " + c.problem);
        }
    }
}

TEST(QmhostMidiFile, ChunksOtherThanTracksAreErrors)
{
    TempFolder folder;
    std::vector<std::uint8_t> bytes = SmfFile(0, 480, {SmfTrack().End()});
    bytes.insert(bytes.begin() + 14, {'X', 'Y', 'Z', 'W', 0, 0, 0, 1, 7});
    WriteBytes(folder / "other.mid", bytes);
    try {
        CMidiFile::Read(folder / "other.mid");
        ADD_FAILURE() << "read";
    } catch (const CHostError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot read " + folder / "other.mid"
                                             + ": chunk 2 (at byte 14) is not a track, which qmhost cannot read");
    }
}

// Events that libsmf would read past its track for, or abort on, are
// refused with the event's byte in the file (the track's events begin at 22).
TEST(QmhostMidiFile, TracksWithEventsTheFormatDoesNotAllowAreErrors)
{
    TempFolder folder;
    struct Case {
        const char* what;
        SmfTrack track;
        std::string problem;
    };
    const Case cases[] = {
        {"running status after system exclusive",
         SmfTrack().Event(0, {0x90, 60, 100}).Event(0, {0xF0, 0x01, 0xF7}).Event(0, {60, 0}),
         "a data byte without a status byte before it (at byte 31)"},
        {"running status after a meta event", SmfTrack().Event(0, {0xFF, 0x01, 0x00}).Event(0, {60, 0}),
         "a data byte without a status byte before it (at byte 27)"},
        {"a note cut by the track's end", SmfTrack().Event(0, {0x90, 60}), "a channel message cut short (at byte 23)"},
        {"a status byte inside a note", SmfTrack().Event(0, {0x90, 60, 0x80, 60, 0}),
         "a channel message cut short (at byte 23)"},
        {"a text longer than its track", SmfTrack().Event(0, {0xFF, 0x01, 0x10, 'a'}),
         "an event longer than what is left of the track (at byte 23)"},
        {"a time of five bytes", SmfTrack().Event(0, {0x90, 60, 0, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 0}),
         "an event's time longer than 4 bytes or past the track's end (at byte 30)"},
        {"a system message", SmfTrack().Event(0, {0xF8}), "status byte 248, which a file cannot hold (at byte 23)"},
        {"no end of the track", SmfTrack().Event(0, {0x90, 60, 100}), "no End of Track event (at byte 26)"},
        {"an empty track", SmfTrack(), "no End of Track event (at byte 22)"},
        {"an escape event", SmfTrack().Event(0, {0xF7, 0x01, 0xF8}).End(),
         "an escape event (status 247), which qmhost cannot read (at byte 23)"},
        {"a time without its event", SmfTrack().Event(0, {0x90, 60, 100}).Event(0, {}),
         "a time without its event at the track's end (at byte 27)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder / "bad.mid";
        WriteBytes(path, SmfFile(0, 480, {c.track}));
        try {
            CMidiFile::Read(path);
            ADD_FAILURE() << "read";
        } catch (const CHostError& e) {
            EXPECT_EQ(std::string(e.what()), "cannot read " + path + ": damaged track in chunk 2: " + c.problem);
        }
    }
}

// The events of a file as bytes, read under the name "song.mid".
std::vector<CMidiFileEvent> ParseBytes(const std::vector<std::uint8_t>& bytes)
{
    return CMidiFile::Parse(bytes.data(), bytes.size(), "song.mid");
}

// Each event's time and its first two bytes: the status and the note.
struct TimedNote {
    double seconds;
    int status, note;
    bool operator==(const TimedNote&) const = default;
};
std::vector<TimedNote> Notes(const std::vector<CMidiFileEvent>& events)
{
    std::vector<TimedNote> notes;
    for (const CMidiFileEvent& e : events)
        notes.push_back({e.seconds, e.bytes[0], e.bytes[1]});
    return notes;
}

void PrintTo(const TimedNote& n, std::ostream* os)
{
    *os << n.seconds << " s " << n.status << "/" << n.note;
}

// Tracks that start late, and events at the same tick in several tracks:
// time order, and of the same tick the earlier track's first. At 480 ticks
// per quarter and 120 quarters a minute a tick is 1/960 second.
TEST(QmhostMidiFile, TracksMergeInTimeOrderWhenTheyStartLate)
{
    const std::vector<std::uint8_t> file =
        SmfFile(1, 480,
                {SmfTrack().Event(0, {0x90, 1, 100}).Event(240, {0x90, 2, 100}).Event(480, {0x90, 3, 100}).End(),
                 SmfTrack().Event(480, {0x91, 4, 100}).End(),                              // starts at tick 480
                 SmfTrack().Event(240, {0x92, 5, 100}).Event(960, {0x92, 6, 100}).End()}); // 240 and 1200
    const std::vector<TimedNote> expected{
        {0.0, 0x90, 1}, {0.25, 0x90, 2}, {0.25, 0x92, 5}, {0.5, 0x91, 4}, {0.75, 0x90, 3}, {1.25, 0x92, 6},
    };
    EXPECT_EQ(Notes(ParseBytes(file)), expected);
}

// A tempo change in any track times the events of every track after it,
// those of tracks before it included.
TEST(QmhostMidiFile, TempoChangesInALaterTrackTimeEveryTrack)
{
    const std::vector<std::uint8_t> file =
        SmfFile(1, 480,
                {SmfTrack().Event(0, {0x90, 1, 100}).Event(960, {0x90, 2, 100}).Event(960, {0x90, 3, 100}).End(),
                 SmfTrack()
                     .Event(480, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40})
                     .Event(960, {0xFF, 0x58, 0x04, 3, 2, 24, 8})
                     .End()});
    // Ticks 0 and 480 at half a second a quarter, then a second a quarter.
    const std::vector<TimedNote> expected{{0.0, 0x90, 1}, {0.5 + 1.0, 0x90, 2}, {0.5 + 3.0, 0x90, 3}};
    EXPECT_EQ(Notes(ParseBytes(file)), expected);
}

// Meta and system exclusive events of 128 bytes and more have lengths of
// two bytes; the notes after them are read whole.
TEST(QmhostMidiFile, LongMetaAndSystemExclusiveEventsAreSkippedWhole)
{
    SmfTrack track;
    track.Event(0, {0x90, 1, 100});
    track.bytes.insert(track.bytes.end(), {0x00, 0xFF, 0x01, 0x81, 0x48}); // a text of 200 bytes
    track.bytes.insert(track.bytes.end(), 200, 'x');
    track.bytes.insert(track.bytes.end(), {0x00, 0xF0, 0x82, 0x2C}); // system exclusive of 300 bytes
    track.bytes.insert(track.bytes.end(), 299, 0x11);
    track.bytes.push_back(0xF7);
    track.Event(480, {0x90, 2, 100}).Event(480, {0x80, 2, 0}).End();
    const std::vector<TimedNote> expected{{0.0, 0x90, 1}, {0.5, 0x90, 2}, {1.0, 0x80, 2}};
    EXPECT_EQ(Notes(ParseBytes(SmfFile(0, 480, {track}))), expected);
}

// A tempo event takes its first three bytes as microseconds per quarter
// note; one with fewer, or with a tempo of 0, changes nothing.
TEST(QmhostMidiFile, TempoEventsWithoutATempoChangeNothing)
{
    const struct {
        const char* what;
        SmfTrack track;
        double seconds; // of the note at tick 480
    } cases[] = {
        {"three bytes", SmfTrack().Event(0, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}), 1.0},
        {"four bytes", SmfTrack().Event(0, {0xFF, 0x51, 0x04, 0x0F, 0x42, 0x40, 0x7F}), 1.0},
        {"two bytes", SmfTrack().Event(0, {0xFF, 0x51, 0x02, 0x0F, 0x42}), 0.5},
        {"none", SmfTrack().Event(0, {0xFF, 0x51, 0x00}), 0.5},
        {"tempo 0", SmfTrack().Event(0, {0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}), 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmfTrack track = c.track;
        track.Event(480, {0x90, 1, 100}).End();
        const std::vector<TimedNote> expected{{c.seconds, 0x90, 1}};
        EXPECT_EQ(Notes(ParseBytes(SmfFile(0, 480, {track}))), expected);
    }
}

// An event's time counts from the start of the map's segment it lies in:
// the last tempo change or time signature before it, whose own time is a
// double. Seconds per tick are the tempo over (ticks per quarter * 10^6)
// in extended precision (64-bit mantissa), the sum rounded to double once.
// The expected times were computed by that rule with numpy's 80-bit long
// double; a plain double computation gives 17 and 3001 one unit more in the
// last place, a map without the time signature gives 1102 one unit less.
TEST(QmhostMidiFile, TimesCountFromTheLastTempoChangeOrTimeSignatureInExtendedPrecision)
{
    SmfTrack conductor;
    conductor
        .Event(0, {0xFF, 0x51, 0x03, 0x06, 0x8A, 0x1B})    // 428,571 us per quarter
        .Event(1001, {0xFF, 0x58, 0x04, 3, 2, 24, 8})      // 3/4 at tick 1001
        .Event(2000, {0xFF, 0x51, 0x03, 0x0B, 0x71, 0xB0}) // 750,000 us at tick 3001
        .End();
    SmfTrack notes;
    notes.Event(17, {0x90, 1, 100})
        .Event(1102 - 17, {0x90, 2, 100})
        .Event(3001 - 1102, {0x90, 3, 100})
        .Event(9, {0x90, 4, 100})
        .End();
    const std::vector<TimedNote> expected{
        {0x1.f15ef558dd10ep-7, 0x90, 1}, // tick 17
        {0x1.f7c55b53e3acfp-1, 0x90, 2}, // tick 1102
        {0x1.56f89910dd9ddp+1, 0x90, 3}, // tick 3001
        {0x1.58c565ddaa6aap+1, 0x90, 4}, // tick 3010
    };
    const std::vector<TimedNote> got = Notes(ParseBytes(SmfFile(1, 480, {conductor, notes})));
    if (!RunningOnValgrind()) {
        EXPECT_EQ(got, expected);
        return;
    }
    // Valgrind runs x87 code in double precision: the plain double results,
    // each at most one unit in the last place away.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double seconds = expected[i].seconds;
        EXPECT_LE(std::abs(got[i].seconds - seconds), std::nextafter(seconds, 4.0) - seconds) << "note " << i;
        EXPECT_EQ(got[i].status, expected[i].status);
        EXPECT_EQ(got[i].note, expected[i].note);
    }
}

} // namespace
