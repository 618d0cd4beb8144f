// The synth example as a user ships it: examples/synth.qms (qmexample
// --kind synth) exported with qmexport --synth and played by qmhost from
// MIDI files. What a host sees of it, the pitch of every note of the
// example song, parameters automated audibly, and MIDI that a careless
// sequencer sends: no hang, no voice left sounding, no click. Then played
// by a validator host of its own (hosts/ValidatorHost.cpp) while it
// automates the parameters: the output stays within 2.0 of full scale
// through sudden and random cutoff changes, a volume step is heard as the
// de-zipper's ramp, and a volume automated in steps adds no zipper noise.

#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kSchematic = std::string(QM_SOURCE_DIR) + "/examples/synth.qms";
const std::string kSong = std::string(QM_SOURCE_DIR) + "/examples/synth.mid";
const std::string kScripts = std::string(QM_SOURCE_DIR) + "/tools/synth/";
constexpr int kRate = 48000;

class SynthExample : public ::testing::Test {
protected:
    ShellResult Shell(const std::string& command)
    {
        return RunShell("HOME=" + folder / "home" + " XDG_CONFIG_HOME=" + folder / "config" + " " + command, folder);
    }
    std::string Export()
    {
        const std::string plugin = folder / "synth.so";
        const ShellResult r = Shell(std::string(QMEXPORT) + " --synth " + kSchematic + " " + plugin);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return plugin;
    }
    // Renders song through the plug-in at 48 kHz into a stereo file.
    std::string Render(const std::string& plugin, const std::string& song, double seconds,
                       const std::string& extra = "")
    {
        const std::string out = folder / "out.wav";
        const ShellResult r =
            Shell(std::string(QMHOST) + " render " + plugin + " --midi " + song + " --out " + out + " --rate "
                  + std::to_string(kRate) + " --seconds " + std::to_string(seconds) + " " + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        return out;
    }
    // Runs a Python text with numpy and scipy on the arguments.
    ShellResult Python(const std::string& text, const std::string& args)
    {
        const std::string script = folder / "check.py";
        std::ofstream(script) << "import sys\nimport numpy as np\nfrom scipy.io import wavfile\n" << text;
        return Shell("/usr/bin/python3 " + script + " " + args);
    }

    // The validator host's run of the plug-in for the seconds with the
    // automation arguments: its peak, the left channel in out (raw floats).
    double Validate(const std::string& plugin, double seconds, const std::string& automation, const std::string& out)
    {
        const ShellResult r = Shell(std::string(QM_VALIDATOR_HOST) + " " + plugin + " " + std::to_string(seconds) + " "
                                    + out + " " + automation);
        EXPECT_EQ(r.status, 0) << r.err;
        double peak = -1;
        std::istringstream(r.out.substr(r.out.find(' ') + 1)) >> peak;
        EXPECT_EQ(r.out.rfind("peak ", 0), 0u) << r.out;
        return peak;
    }

    TempFolder folder;
};

TEST_F(SynthExample, CommittedExamplesAreWhatTheToolsWrite)
{
    const struct {
        std::string command;
        std::string written, committed;
    } cases[] = {
        {std::string(QMEXAMPLE) + " --kind synth " + folder / "synth.qms", folder / "synth.qms", kSchematic},
        {"/usr/bin/python3 " + kScripts + "write_song.py " + folder / "synth.mid", folder / "synth.mid", kSong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const ShellResult r = Shell(c.command);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string written = ReadWholeFile(c.written);
        EXPECT_FALSE(written.empty());
        EXPECT_TRUE(written == ReadWholeFile(c.committed)) << "write it again with: " << c.command;
    }
}

// The displays are the programs' values in their units: program 1 "Warm"
// has cutoff 0.55, 20 Hz x 1000^0.55 = 893.4 Hz; resonance 0.2; attack
// 0.02 s; release 0.3 s; volume 0.5.
TEST_F(SynthExample, InfoShowsAnInstrumentWithItsParametersAndPrograms)
{
    const std::string plugin = Export();
    const ShellResult r = Shell(std::string(QMHOST) + " info " + plugin);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "name: Quillmere Synth");
    EXPECT_NE(r.out.find("category: instrument (2)\ninputs: 0\noutputs: 2\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("programs: 3\n"
                         "  0: Warm\n"
                         "  1: Bright\n"
                         "  2: Pad\n"
                         "parameters: 5\n"
                         "  0: Cutoff = 893 Hz (0.550000012)\n"
                         "  1: Reso = 20 % (0.200000003)\n"
                         "  2: Attack = 20 ms (0.0199999996)\n"
                         "  3: Release = 300 ms (0.300000012)\n"
                         "  4: Volume = 50 % (0.5)\n"),
              std::string::npos)
        << r.out;
    const ShellResult pad = Shell(std::string(QMHOST) + " info " + plugin + " --program 2");
    ASSERT_EQ(pad.status, 0) << pad.err;
    // 20 Hz x 1000^0.45 = 447.7 Hz.
    EXPECT_NE(pad.out.find("  0: Cutoff = 448 Hz (0.449999988)\n"), std::string::npos) << pad.out;
    EXPECT_NE(pad.out.find("  3: Release = 900 ms (0.899999976)\n"), std::string::npos) << pad.out;
}

// tools/synth/pitches.py reads the notes from the song and measures each in
// the render; it fails when one is off by more than 1% of 440 Hz x
// 2^((note - 69) / 12).
TEST_F(SynthExample, EveryNoteOfTheSongSoundsAtItsPitch)
{
    const std::string out = Render(Export(), kSong, 7.5);
    const ShellResult r = Shell("/usr/bin/python3 " + kScripts + "pitches.py " + kSong + " " + out);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    std::istringstream lines(r.out);
    int notes = 0;
    for (std::string line; std::getline(lines, line); ++notes) {
        std::istringstream fields(line);
        int note = 0;
        double start = 0, expected = 0, measured = 0;
        fields >> note >> start >> expected >> measured;
        EXPECT_NEAR(measured, 440.0 * std::pow(2.0, (note - 69) / 12.0), expected * 0.01) << line;
    }
    EXPECT_EQ(notes, 9) << r.out;
}

// One note held for two seconds; a parameter changes at 1 s. numpy
// compares the stretches 0.3 to 0.9 s and 1.3 to 1.9 s of the left
// channel.
TEST_F(SynthExample, AutomatedParametersChangeTheSound)
{
    SmfTrack track;
    track.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}).Event(0, {0x90, 60, 100}).Event(1920, {0x80, 60, 0}).End();
    const std::string song = folder / "note.mid";
    WriteBytes(song, SmfFile(0, 480, {track}));
    const std::string plugin = Export();
    const std::string measure = "rate, y = wavfile.read(sys.argv[1])\n"
                                "x = y[:, 0].astype(np.float64)\n"
                                "def stretch(a, b):\n"
                                "    s = x[int(a * rate):int(b * rate)]\n"
                                "    m = np.abs(np.fft.rfft(s * np.hanning(len(s)))) ** 2\n"
                                "    f = np.fft.rfftfreq(len(s), 1.0 / rate)\n"
                                "    return np.sqrt(np.mean(s ** 2)), np.sum(m[f > 2000]) / np.sum(m)\n"
                                "(r1, h1), (r2, h2) = stretch(0.3, 0.9), stretch(1.3, 1.9)\n"
                                "print(r2 / r1, h1, h2)\n";
    // A saw of 261.6 Hz keeps sum(1/n^2, n >= 8) / (pi^2 / 6) = 8% of its
    // energy above 2 kHz; a cutoff of 20 x 1000^0.9 = 10 kHz keeps nearly
    // all of it. 20 x 1000^0.3 = 159 Hz takes 12 dB an octave off: 2 kHz
    // lies 3.7 octaves above it, 44 dB down.
    const struct {
        const char* what;
        std::string sets;
        double levelRatio;       // of the second stretch to the first
        double highBefore;       // the least share of the energy above 2 kHz before
        double highAfterAtLeast; // and after
        double highAfterAtMost;
    } cases[] = {
        // Volume from 0.5 to 0.25: half the level, the same spectrum.
        {"volume halved", "--set 0=0.9 --set 4=0.5 --set 4=0.25@48000", 0.5, 0.03, 0.03, 1.0},
        {"cutoff lowered", "--set 0=0.9 --set 0=0.3@48000", 0, 0.03, 0, 1e-3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = Render(plugin, song, 2.0, c.sets);
        const ShellResult r = Python(measure, out);
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream fields(r.out);
        double ratio = 0, before = 0, after = 1;
        fields >> ratio >> before >> after;
        ASSERT_FALSE(fields.fail()) << r.out;
        if (c.levelRatio > 0) {
            EXPECT_NEAR(ratio, c.levelRatio, 0.01 * c.levelRatio) << r.out;
        } else {
            // The lowered cutoff takes the harmonics away, and with them
            // some of the level.
            EXPECT_LT(ratio, 1.0) << r.out;
        }
        EXPECT_GT(before, c.highBefore) << r.out;
        EXPECT_GE(after, c.highAfterAtLeast) << r.out;
        EXPECT_LT(after, c.highAfterAtMost) << r.out;
    }
}

// Each song holds note 48 from 0 to 1 s (480 ticks a quarter at 120 beats
// a minute: a tick is 1/960 s) and sends its trouble while it sounds. After
// the last event and program Warm's release of 0.3 s every voice must have
// ended: from 1.5 s on the output is exactly 0. Around every event the
// largest step between samples must stay within the steps the signal takes
// just before and after it (a saw's own falling edges), else it clicked.
TEST_F(SynthExample, CarelessMidiRendersWithoutStuckVoicesOrClicks)
{
    struct Event {
        std::uint32_t tick;
        std::vector<std::uint8_t> bytes;
    };
    const struct {
        const char* what;
        std::vector<Event> events;
    } cases[] = {
        {"more notes than voices",
         [] {
             std::vector<Event> e;
             for (std::uint8_t n = 60; n < 72; ++n)
                 e.push_back({240, {0x90, n, 90}});
             for (std::uint8_t n = 60; n < 72; ++n)
                 e.push_back({720, {0x80, n, 0}});
             return e;
         }()},
        {"zero-length notes",
         {{240, {0x90, 60, 100}},
          {240, {0x80, 60, 0}},
          {240, {0x90, 64, 100}},
          {240, {0x90, 64, 0}},
          {480, {0x90, 67, 100}},
          {480, {0x80, 67, 0}}}},
        {"note-off before its note-on",
         {{240, {0x80, 62, 0}}, {300, {0x90, 62, 100}}, {720, {0x80, 62, 0}}, {720, {0x80, 63, 0}}}},
        {"all notes off mid-note", {{240, {0x90, 60, 100}}, {240, {0x90, 64, 100}}, {480, {0xB0, 123, 0}}}},
    };
    const std::string plugin = Export();
    const std::string check = "rate, y = wavfile.read(sys.argv[1])\n"
                              "x = y[:, 0].astype(np.float64)\n"
                              "d = np.abs(np.diff(x))\n"
                              "ms = rate // 1000\n"
                              "worst = 0.0\n"
                              "for t in sorted(set(float(a) for a in sys.argv[2:])):\n"
                              "    i = int(t * rate)\n"
                              "    near = d[max(i - 2 * ms, 0):i + 2 * ms].max()\n"
                              "    around = max(d[max(i - 30 * ms, 0):max(i - 5 * ms, 1)].max(),\n"
                              "                 d[i + 5 * ms:i + 30 * ms].max())\n"
                              "    worst = max(worst, near / max(around, 1e-9))\n"
                              "print(np.abs(x[int(1.5 * rate):]).max(), worst, np.abs(x).max())\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmfTrack track;
        track.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}).Event(0, {0x90, 48, 100});
        std::uint32_t now = 0;
        std::string times;
        for (const Event& e : c.events) {
            track.Event(e.tick - now, {e.bytes[0], e.bytes[1], e.bytes[2]});
            now = e.tick;
            times += " " + std::to_string(e.tick / 960.0);
        }
        track.Event(960 - now, {0x80, 48, 0}).End();
        times += " 1.0";
        const std::string song = folder / "careless.mid";
        WriteBytes(song, SmfFile(0, 480, {track}));
        const std::string out = Render(plugin, song, 2.0);
        const ShellResult r = Python(check, out + times);
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream fields(r.out);
        double tail = 1, click = 10, peak = 0;
        fields >> tail >> click >> peak;
        ASSERT_FALSE(fields.fail()) << r.out;
        EXPECT_EQ(tail, 0.0) << r.out;
        EXPECT_LE(click, 1.5) << r.out;
        EXPECT_GT(peak, 0.05) << r.out;
    }
}

// The validator's trials, every parameter at 0.5 (a resonance of Q 3, an
// attack and a release of half a second) and chords changing every half
// second: the cutoff from 0 to 1 in one step and back, mid-chord, and 3 s
// of random cutoffs every 256 samples (5.3 ms) and every 32. Every sample
// must stay within 2.0: full scale is 1, and a filter whose coefficients
// jump answers with bursts far beyond it (hundreds, unsmoothed).
TEST_F(SynthExample, TheValidatorsCutoffStepsAndRandomAutomationStayWithinFullScale)
{
    const std::string plugin = Export();
    const struct {
        const char* what;
        std::string automation;
    } cases[] = {
        // clang-format off
        {"cutoff from 0 to 1", "--set 0=0@0 --set 0=1@60000"},
        {"cutoff from 1 to 0", "--set 0=1@0 --set 0=0@60000"},
        {"random cutoff, seed 1", "--random 0 1 256"},
        {"random cutoff, seed 2", "--random 0 2 256"},
        {"random cutoff, seed 3", "--random 0 3 256"},
        {"random cutoff every 32 samples", "--random 0 4 32"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double peak = Validate(plugin, 3.0, c.automation, folder / "validated.raw");
        EXPECT_LE(peak, 2.0);
        EXPECT_GT(peak, 0.05) << "the chords sound";
    }
}

// A host's step of the volume from 0.5 to 0.25 at sample 48128 (a block
// boundary, and a multiple of the de-zipper's 128-sample planning period)
// is a straight ramp over 40 ms, 1920 samples at 48 kHz: the gain at
// sample n >= 48128 is 0.5 - 0.25 x min(n - 48127, 1920) / 1920. The
// voices are the same in a run whose volume stays 0.5, so the gain is that
// run's output over this one's, times 0.5, wherever the output is not near
// silence.
TEST_F(SynthExample, AHostsVolumeStepIsHeardAsARampOverTheSmoothingTime)
{
    const std::string plugin = Export();
    const std::string steady = folder / "steady.raw", stepped = folder / "stepped.raw";
    Validate(plugin, 1.5, "", steady);
    Validate(plugin, 1.5, "--set 4=0.25@48128", stepped);
    const ShellResult r = Python("a = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)\n"
                                 "b = np.fromfile(sys.argv[2], dtype=np.float32).astype(np.float64)\n"
                                 "n = np.arange(len(a))\n"
                                 "k = np.clip(n - 48127, 0, 1920)\n"
                                 "expected = 0.5 - 0.25 * k / 1920\n"
                                 "heard = np.abs(a) > 1e-3\n"
                                 "gain = b[heard] / a[heard] * 0.5\n"
                                 "error = np.abs(gain - expected[heard])\n"
                                 "ramp = heard & (n >= 48128) & (n < 48128 + 1920)\n"
                                 "print(error.max(), int(ramp.sum()), n[heard][error.argmax()])\n",
                                 steady + " " + stepped);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream fields(r.out);
    double error = 1;
    int rampSamples = 0;
    fields >> error >> rampSamples;
    ASSERT_FALSE(fields.fail()) << r.out;
    EXPECT_LT(error, 1e-4) << "the largest error, and where: " << r.out;
    EXPECT_GT(rampSamples, 1000) << "the ramp is heard: " << r.out;
}

// The volume automated as a host sends a knob's drag: 40 steps of 0.01
// from 0.5 down, one every 512 samples from 1.0 s, over a low cutoff
// (20 Hz x 1000^0.2 = 80 Hz, so the chords have next to nothing above
// 4 kHz). Each unsmoothed step would multiply the signal by a step, whose
// spectrum falls only as 1/f: broadband zipper noise. numpy compares the
// energy above 4 kHz in 1.0 to 1.45 s with that of a run whose volume
// stays 0.5: smoothed, the automated run is the quieter one.
TEST_F(SynthExample, AVolumeAutomatedInStepsAddsNoZipperNoise)
{
    const std::string plugin = Export();
    std::string staircase = "--set 0=0.2@0";
    for (int step = 1; step <= 40; ++step)
        staircase += " --set 4=" + std::to_string(0.5 - 0.01 * step) + "@" + std::to_string(48000 + 512 * (step - 1));
    const std::string steady = folder / "steady.raw", stepped = folder / "stepped.raw";
    Validate(plugin, 1.5, "--set 0=0.2@0", steady);
    Validate(plugin, 1.5, staircase, stepped);
    const ShellResult r = Python("def high(path):\n"
                                 "    x = np.fromfile(path, dtype=np.float32).astype(np.float64)[48000:69600]\n"
                                 "    m = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2\n"
                                 "    f = np.fft.rfftfreq(len(x), 1.0 / 48000)\n"
                                 "    return np.sum(m[f > 4000]), np.sum(m)\n"
                                 "(h1, t1), (h2, t2) = high(sys.argv[1]), high(sys.argv[2])\n"
                                 "print(h2 / h1, h1 / t1, t2 / t1)\n",
                                 steady + " " + stepped);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream fields(r.out);
    double ratio = 1e9, steadyShare = 1, level = 0;
    fields >> ratio >> steadyShare >> level;
    ASSERT_FALSE(fields.fail()) << r.out;
    EXPECT_LT(steadyShare, 1e-6) << "the chords are dark: " << r.out;
    EXPECT_LT(level, 1.0) << "the automated run is quieter: " << r.out;
    EXPECT_LT(ratio, 1.0) << r.out;
}

} // namespace
