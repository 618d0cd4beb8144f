// The sampler example (qmexample --kind sampler) exported with qmexport
// --synth and played by qmhost from a MIDI file: an SFZ of sox-made tones
// with two velocity layers on one key range and a looped sample on
// another. numpy measures every note of the render: its pitch, its level
// (which says which layer played), when it starts, that the loop keeps a
// short sample sounding while its key is held, that a sample without a
// loop ends with its last frame, and that a key no region holds is silent.

#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kRate = 48000;

// The tones are made at 44.1 kHz and played at 48 kHz: a note plays its
// sample's frames at 2^((note - centre) / 12) x 44100 / 48000 a sample,
// and sounds at the tone's frequency x 2^((note - centre) / 12).
const char* const kTones = "sox -n -r 44100 -c 1 -b 16 soft.wav synth 1.0 sine 220 vol 0.25 && "
                           "sox -n -r 44100 -c 1 -b 16 loud.wav synth 1.0 sine 220 vol 0.75 && "
                           "sox -n -r 44100 -c 1 -b 16 loop.wav synth 0.1 sine 441 vol 0.5";

// A "smpl" chunk with one loop over frames 1000 to 1999 (ten periods of
// 441 Hz), appended to loop.wav, the RIFF size grown to match.
const char* const kAddLoop = "import struct, sys\n"
                             "d = open(sys.argv[1], 'rb').read()\n"
                             "body = struct.pack('<9I', 0, 0, 22676, 69, 0, 0, 0, 1, 0)"
                             " + struct.pack('<6I', 0, 0, 1000, 1999, 0, 0)\n"
                             "d += b'smpl' + struct.pack('<I', len(body)) + body\n"
                             "open(sys.argv[1], 'wb').write(d[:4] + struct.pack('<I', len(d) - 8) + d[8:])\n";

// Keys 48 to 59 centred on 57: velocities up to 63 the soft tone, from 64
// the loud one; keys 60 to 72 centred on 69: the looped tone. The second
// group sets the velocity range again, as a later group inherits what the
// first one set.
const char* const kInstrument = "// two layers and a loop\r\n"
                                "<group> lokey=48 hikey=59 pitch_keycenter=57\r\n"
                                "<region> sample=soft.wav hivel=63\r\n"
                                "<region> sample=loud.wav lovel=64\r\n"
                                "<group> lokey=60 hikey=72 lovel=0 hivel=127 pitch_keycenter=69\r\n"
                                "<region> sample=loop.wav\r\n";

struct Note {
    int key, velocity;
    double start, end;      // seconds
    double frequency;       // Hz; 0 for silence
    double level;           // the tone's peak
    double silentFrom = -1; // a sample without a loop ends: silent from here
};

// 120 beats a minute, 480 ticks a quarter: 960 ticks a second.
const Note kSong[] = {
    {57, 40, 0.0, 0.5, 220.0, 0.25},
    {57, 100, 0.6, 1.1, 220.0, 0.75},
    {52, 64, 1.2, 1.7, 220.0 * std::pow(2.0, -5.0 / 12), 0.75},
    {59, 63, 1.8, 2.3, 220.0 * std::pow(2.0, 2.0 / 12), 0.25},
    // 4410 frames at 1.189 x 44100 / 48000 a sample last 84 ms without
    // the loop.
    {72, 100, 2.4, 3.4, 441.0 * std::pow(2.0, 3.0 / 12), 0.5},
    {80, 100, 3.5, 3.8, 0.0, 0.0},
    // 44100 frames at 44100 / 48000 a sample last 1 s.
    {57, 40, 3.9, 5.4, 220.0, 0.25, 4.9},
};

// Runs the command in the folder.
ShellResult RunIn(const TempFolder& folder, const std::string& command)
{
    return RunShell("cd " + folder / "." + " && " + command, folder);
}

TEST(SamplerExample, EveryNotePlaysItsRegionAtItsPitchAndTime)
{
    TempFolder folder;
    ASSERT_EQ(RunIn(folder, kTones).status, 0);
    std::ofstream(folder / "add_loop.py") << kAddLoop;
    ASSERT_EQ(RunIn(folder, "/usr/bin/python3 add_loop.py loop.wav").status, 0);
    std::ofstream(folder / "inst.sfz", std::ios::binary) << kInstrument;

    const std::string schematic = folder / "sampler.qms", plugin = folder / "sampler.so", song = folder / "song.mid",
                      out = folder / "out.wav";
    for (const std::string& command :
         {std::string(QMEXAMPLE) + " --kind sampler --sfz " + folder / "inst.sfz" + " " + schematic,
          std::string(QMEXPORT) + " --synth " + schematic + " " + plugin}) {
        const ShellResult r = RunIn(folder, command);
        ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
    }

    SmfTrack track;
    track.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    std::uint32_t now = 0;
    for (const Note& n : kSong) {
        const auto on = static_cast<std::uint32_t>(std::lround(n.start * 960)),
                   off = static_cast<std::uint32_t>(std::lround(n.end * 960));
        track.Event(on - now, {0x90, static_cast<std::uint8_t>(n.key), static_cast<std::uint8_t>(n.velocity)});
        track.Event(off - on, {0x80, static_cast<std::uint8_t>(n.key), 0});
        now = off;
    }
    track.End();
    WriteBytes(song, SmfFile(0, 480, {track}));
    const ShellResult render = RunIn(folder, std::string(QMHOST) + " render " + plugin + " --midi " + song + " --out "
                                                 + out + " --rate " + std::to_string(kRate) + " --seconds 5.6");
    ASSERT_EQ(render.status, 0) << render.err;

    // Per note: the frequency of the spectrum's peak (interpolated between
    // bins), the peak level (RMS x sqrt 2) from 50 ms after the start to
    // 50 ms before the end, the time of the first sample above 0.01 from
    // 20 ms before the start, the largest sample from 20 ms after the end
    // to the next note, and the largest sample from 10 ms after the silent
    // point on.
    std::ofstream(folder / "measure.py")
        << "import sys\nimport numpy as np\nfrom scipy.io import wavfile\n"
           "rate, y = wavfile.read(sys.argv[1])\n"
           "x = y[:, 0].astype(np.float64)\n"
           "r = y[:, 1].astype(np.float64)\n"
           "print(int(np.array_equal(x, r)))\n"
           "notes = [tuple(float(v) for v in a.split(',')) for a in sys.argv[2:]]\n"
           "for i, (start, end, silent) in enumerate(notes):\n"
           "    s = x[int((start + 0.05) * rate):int((end - 0.05) * rate)]\n"
           "    if silent > 0: s = x[int((start + 0.05) * rate):int((silent - 0.05) * rate)]\n"
           "    m = np.abs(np.fft.rfft(s * np.hanning(len(s))))\n"
           "    k = int(np.argmax(m[1:-1])) + 1\n"
           "    a, b, c = np.log(m[k - 1] + 1e-30), np.log(m[k] + 1e-30), np.log(m[k + 1] + 1e-30)\n"
           "    f = (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / len(s)\n"
           "    f = f if np.isfinite(f) else 0.0\n"
           "    level = np.sqrt(np.mean(s ** 2)) * np.sqrt(2)\n"
           "    from_ = max(int((start - 0.02) * rate), 0)\n"
           "    loud = np.nonzero(np.abs(x[from_:]) > 0.01)[0]\n"
           "    onset = (from_ + loud[0]) / rate if len(loud) else -1\n"
           "    after = notes[i + 1][0] if i + 1 < len(notes) else len(x) / rate\n"
           "    tail = np.abs(x[int((end + 0.02) * rate):int(after * rate)]).max()\n"
           "    ended = np.abs(x[int((silent + 0.01) * rate):int(end * rate)]).max() if silent > 0 else 0\n"
           "    print(f, level, onset, tail, ended)\n";
    std::string args;
    for (const Note& n : kSong)
        args += " " + std::to_string(n.start) + "," + std::to_string(n.end) + "," + std::to_string(n.silentFrom);
    const ShellResult r = RunIn(folder, "/usr/bin/python3 measure.py " + out + args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    int sameOnBoth = 0;
    lines >> sameOnBoth;
    EXPECT_EQ(sameOnBoth, 1) << "Left and Right differ";
    for (const Note& n : kSong) {
        SCOPED_TRACE("key " + std::to_string(n.key) + " velocity " + std::to_string(n.velocity) + " at "
                     + std::to_string(n.start));
        double frequency = 0, level = 0, onset = 0, tail = 1, ended = 1;
        lines >> frequency >> level >> onset >> tail >> ended;
        ASSERT_FALSE(lines.fail()) << r.out;
        EXPECT_LT(tail, 1e-3) << "still sounding after the key's release";
        if (n.frequency == 0) {
            EXPECT_LT(level, 1e-3) << "a key no region holds";
            continue;
        }
        EXPECT_NEAR(frequency, n.frequency, n.frequency * 0.003);
        EXPECT_NEAR(level, n.level, n.level * 0.02);
        EXPECT_NEAR(onset, n.start, 0.002);
        EXPECT_LT(ended, 1e-3) << "the sample's end";
    }
}

// An instrument that cannot be read leaves a silent plug-in that loads all
// the same and says why: an include of a device, a sample whose name is too
// long for the file system.
TEST(SamplerExample, AnInstrumentThatCannotBeReadSaysWhy)
{
    TempFolder folder;
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"a device included", "#include \"/dev/zero\"\n<region> sample=a.wav\n", "\"/dev/zero\" is not a regular file"},
        {"a name too long", "<region> sample=" + std::string(5000, 'x') + ".wav\n", "cannot open the sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder / "bad.sfz", std::ios::binary) << c.text;
        const std::string schematic = folder / "bad.qms", plugin = folder / "bad.so";
        for (const std::string& command :
             {std::string(QMEXAMPLE) + " --kind sampler --sfz " + folder / "bad.sfz" + " " + schematic,
              std::string(QMEXPORT) + " --synth " + schematic + " " + plugin}) {
            const ShellResult r = RunIn(folder, command);
            ASSERT_EQ(r.status, 0) << command << "\n" << r.err;
        }
        const ShellResult render = RunIn(folder, "QM_DEBUG_OUTPUT=1 " + std::string(QMHOST) + " render " + plugin
                                                     + " --out " + folder / "out.wav --seconds 0.1");
        EXPECT_EQ(render.status, 0) << render.err;
        EXPECT_NE(render.err.find(c.reason), std::string::npos) << render.err.substr(0, 2000);
    }
}

} // namespace
