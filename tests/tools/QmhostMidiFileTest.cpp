// Reading Standard MIDI Files: channel messages of all tracks in time order,
// timed by the file's tempo map; everything else left out.
#include "ToolTestFiles.h"

#include "tools/qmhost/HostError.h"
#include "tools/qmhost/MidiFile.h"

#include <gtest/gtest.h>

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
        {folder.path.string(), "cannot read " + folder.path.string() + ": no such file"},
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

} // namespace
