// The Ruby transposer example as a host plays it: qmexample --kind
// rubytranspose exported by qmexport and played by qmhost from a MIDI file.
// What the plug-in sends back is compared with the file as a small Python
// reader of its own reads it: every note on and note off comes back seven
// semitones higher (a note that would leave the MIDI range keeps its
// pitch), on its channel with its velocity, at the sample where the file
// has it; other messages come back as they went in.
//
// The test process itself runs no Ruby: the tools do, each in a process of
// its own, and the Python check runs after them.

#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

constexpr int kRate = 48000;

// Reads the MIDI file (format 0 or 1, ticks per quarter, tempo changes,
// running status) and the events qmhost wrote, and prints every difference.
constexpr const char* kCheck = R"PY(
import struct, sys

def vlq(data, at):
    value = 0
    while True:
        byte = data[at]
        at += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, at

def read_midi(path):
    data = open(path, 'rb').read()
    assert data[:4] == b'MThd'
    _, _, tracks, division = struct.unpack('>IHHH', data[4:14])
    at, events = 14, []
    for _ in range(tracks):
        assert data[at:at + 4] == b'MTrk'
        length = struct.unpack('>I', data[at + 4:at + 8])[0]
        at += 8
        end, tick, status = at + length, 0, 0
        while at < end:
            delta, at = vlq(data, at)
            tick += delta
            if data[at] & 0x80:
                status = data[at]
                at += 1
            if status == 0xFF:
                kind = data[at]
                length, at = vlq(data, at + 1)
                events.append((tick, 'meta', kind, data[at:at + length]))
                at += length
            elif status in (0xF0, 0xF7):
                length, at = vlq(data, at)
                at += length
            else:
                size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
                events.append((tick, 'midi', bytes([status]) + data[at:at + size] + b'\0' * (2 - size)))
                at += size
    events.sort(key=lambda e: e[0])
    # Seconds from ticks through the tempo map (500000 us a quarter at first).
    tempo, last_tick, seconds, timed = 500000, 0, 0.0, []
    for e in events:
        seconds += (e[0] - last_tick) * tempo / 1e6 / division
        last_tick = e[0]
        if e[1] == 'meta' and e[2] == 0x51:
            tempo = int.from_bytes(e[3], 'big')
        elif e[1] == 'midi':
            timed.append((round(seconds * RATE), list(e[2])))
    return timed

RATE = int(sys.argv[3])
sent = [list(map(int, line.split())) for line in open(sys.argv[2])]
sent = [(s[0], s[1:]) for s in sent]
expected = []
for sample, (status, d1, d2) in read_midi(sys.argv[1]):
    if status & 0xF0 in (0x80, 0x90) and d1 + 7 <= 127:
        d1 += 7
    expected.append((sample, [status, d1, d2]))
notes = sum(1 for _, b in expected if b[0] & 0xF0 in (0x80, 0x90))
print('%d events, %d of them notes' % (len(expected), notes))
if sent != expected:
    for i in range(max(len(sent), len(expected))):
        a = sent[i] if i < len(sent) else None
        b = expected[i] if i < len(expected) else None
        if a != b:
            print('event %d: sent %s, expected %s' % (i, a, b))
    sys.exit(1)
)PY";

class RubyTransposeExample : public ::testing::Test {
protected:
    ShellResult Shell(const std::string& command)
    {
        return RunShell("HOME=" + folder / "home" + " XDG_CONFIG_HOME=" + folder / "config" + " " + command, folder);
    }

    TempFolder folder;
};

TEST_F(RubyTransposeExample, EveryNoteComesBackTransposedAtItsSample)
{
    const std::string schematic = folder / "transpose.qms", plugin = folder / "transpose.so";
    ShellResult r = Shell(std::string(QMEXAMPLE) + " --kind rubytranspose " + schematic);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Shell(std::string(QMEXPORT) + " " + schematic + " " + plugin);
    ASSERT_EQ(r.status, 0) << r.err;

    // 480 ticks a quarter at 120 bpm: a tick is 1/960 s, 50 samples at
    // 48 kHz, so that every event lies on a whole sample, most of them
    // inside a block of 64. Two channels, running status, chords (several
    // notes at one sample), a note at the top of the range that cannot go
    // up, a controller that passes unchanged, and a tempo change halfway.
    SmfTrack track;
    track.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})
        .Event(1, {0x90, 60, 100})
        .Event(0, {64, 90})
        .Event(0, {67, 80})
        .Event(7, {0x80, 60, 0})
        .Event(0, {64, 0})
        .Event(0, {67, 0})
        .Event(3, {0x93, 48, 127})
        .Event(13, {0xB0, 7, 99})
        .Event(5, {0x83, 48, 64})
        .Event(11, {0x90, 125, 1})
        .Event(2, {0x80, 125, 1})
        .Event(100, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}) // 60 bpm: a tick is 100 samples
        .Event(3, {0x90, 0, 50})
        .Event(9, {0x80, 0, 50})
        .Event(37, {0x91, 72, 60})
        .Event(40, {0x81, 72, 60})
        .End();
    const std::string song = folder / "song.mid";
    WriteBytes(song, SmfFile(0, 480, {track}));

    const std::string sent = folder / "sent.txt";
    r = Shell(std::string(QMHOST) + " render " + plugin + " --midi " + song + " --midi-out " + sent + " --out "
              + folder / "out.wav" + " --rate " + std::to_string(kRate) + " --block 64 --seconds 1.5");
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string script = folder / "check.py";
    std::ofstream(script) << kCheck;
    r = Shell("/usr/bin/python3 " + script + " " + song + " " + sent + " " + std::to_string(kRate));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "15 events, 14 of them notes\n") << r.err;
}

} // namespace
