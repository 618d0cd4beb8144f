// qmhost as a user runs it: info and render on our own test effect and on
// third-party plug-ins (Debian's dpf-plugins-vst), output files checked with
// sox, and the errors for bad command lines and files.
#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both paths are fixed, and nothing skips a test when a plug-in is absent: the tests that use them
// then fail on qmhost's exit status.
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
const std::string kKars = "/usr/lib/vst/Kars-vst.so";

using Result = ShellResult;

// GoogleTest builds a new fixture for each test, so each has its own folder, and names such as
// out.wav or note.mid can recur between tests without clashing.
class QmhostTool : public ::testing::Test {
protected:
    std::string Slurp(const std::string& path) { return ReadWholeFile(path); }

    Result Shell(const std::string& command) { return RunShell(command, folder); }

    // The arguments are pasted into a shell command unquoted, so the shell splits them at spaces;
    // a path passed here must contain none.
    Result Qmhost(const std::string& args) { return Shell(std::string(QMHOST) + " " + args); }

    // One value from "sox --i -<flag>".
    std::string SoxInfo(const std::string& file, char flag)
    {
        std::string text = Shell(std::string("sox --i -") + flag + " " + file).out;
        // Cuts at the first newline. Empty output gives an empty string, so a sox that failed
        // shows up as a mismatch in the caller's comparison.
        return text.substr(0, text.find('\n'));
    }

    // A line's number from "sox FILE -n [trim ...] stat".
    double SoxStat(const std::string& file, const std::string& what, const std::string& effects = "")
    {
        // The -n output discards the audio, and stat prints its table to stderr, not stdout.
        // Effects run in order, so a trim placed before stat limits what is measured.
        const std::string text = Shell("sox " + file + " -n " + effects + " stat").err;
        // The label must match sox's own spacing, as in "RMS     amplitude"; the number is read
        // after the first colon that follows it.
        const std::size_t at = text.find(what);
        EXPECT_NE(at, std::string::npos) << what << " in " << text;
        // NAN equals nothing and fails every ordering test, so a missing label also fails the
        // caller's own check instead of passing as 0.
        return at == std::string::npos ? NAN : std::atof(text.c_str() + text.find(':', at) + 1);
    }

    // The samples of one channel as sox decodes them.
    std::vector<float> SoxSamples(const std::string& file, int channel, int channels)
    {
        const std::string raw = folder / "samples.f32";
        // Headerless 32-bit floats in the machine's byte order, so the bytes can be copied
        // straight into a float below.
        EXPECT_EQ(Shell("sox " + file + " -t raw -e floating-point -b 32 " + raw).status, 0);
        const std::string bytes = Slurp(raw);
        std::vector<float> samples;
        // Starts at the channel's offset and steps one whole frame: channel 1 of 2 reads bytes 4,
        // 12, 20 and so on. The bound leaves out an incomplete sample at the end.
        for (std::size_t i = sizeof(float) * channel; i + sizeof(float) <= bytes.size();
             i += sizeof(float) * channels) {
            float s;
            std::memcpy(&s, bytes.data() + i, sizeof s);
            samples.push_back(s);
        }
        return samples;
    }

    // A note on channel 1 from tick `on` to tick `off` at 480 ticks per
    // quarter and the file's default 120 bpm, so 960 ticks per second.
    std::string NoteFile(const std::string& name, std::uint32_t on, std::uint32_t off, int velocity)
    {
        SmfTrack track;
        // Event times are distances from the event before: ticks 100 and 200 are written as 100
        // and 100. The subtraction is unsigned, so off must not be less than on.
        track.Event(on, {0x90, 60, static_cast<std::uint8_t>(velocity)}).Event(off - on, {0x80, 60, 0}).End();
        WriteBytes(folder / name, SmfFile(0, 480, {track}));
        return folder / name;
    }

    TempFolder folder;
};

TEST_F(QmhostTool, InfoOfOurTestEffect)
{
    const Result r = Qmhost(std::string("info ") + QM_TEST_GAIN);
    EXPECT_EQ(r.status, 0) << r.err;
    // Compares the whole output, so an added, missing or reordered line fails. The id is the four
    // ASCII codes in order: 'a' is 0x61, 'd' is 0x64.
    EXPECT_EQ(r.out, "name: Quillmere Test Gain\n"
                     "vendor: Ostrelworks\n"
                     "unique id: 'abcd' (0x61626364)\n"
                     "category: effect (1)\n"
                     "inputs: 2\n"
                     "outputs: 2\n"
                     "programs: <no programs>\n"
                     "parameters: 1\n"
                     "  0: Gain = 0.500 x (0.5)\n");
}

TEST_F(QmhostTool, InfoOfThirdPartyPlugins)
{
    struct Case {
        std::string plugin;
        std::vector<std::string> lines;
    };
    // Only the listed lines are looked for, and their order is not checked. The newline added in
    // the search ends the match, so "inputs: 2" does not accept "inputs: 20".
    const Case cases[] = {
        {kEq,
         {"name: 3 Band EQ", "vendor: DISTRHO", "unique id: 'D3EQ' (0x44334551)", "category: effect (1)", "inputs: 2",
          "outputs: 2", "programs: 1", "  0: Default", "parameters: 6", "  0: Low = 0.000000 dB (0.5)",
          "  5: Mid-High Freq = 2000.000000 Hz (0.0526315793)"}},
        {kKars,
         {"name: Kars", "unique id: 'DKrs' (0x444b7273)", "category: instrument (2)", "inputs: 0", "outputs: 1",
          "parameters: 3"}},
    };
    for (const Case& c : cases) {
        const Result r = Qmhost("info " + c.plugin);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const std::string& line : c.lines)
            EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << " in\n" << r.out;
    }
}

TEST_F(QmhostTool, RendersOurTestEffectWithMidiAtItsSamples)
{
    // Ticks 100 and 200 are samples 5,000 and 10,000 at 48 kHz, inside
    // blocks of 256.
    const std::string midi = NoteFile("note.mid", 100, 200, 127);
    const std::string out = folder / "out.wav";
    const Result r = Qmhost(std::string("render ") + QM_TEST_GAIN + " --midi " + midi + " --out " + out
                            + " --rate 48000 --block 256 --seconds 0.25");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SoxInfo(out, 'c'), "2");
    EXPECT_EQ(SoxInfo(out, 'r'), "48000");
    // 0.25 s at 48000 Hz is 12000 frames: 46 blocks of 256 and 224 frames more, so the last block
    // must not be written whole.
    EXPECT_EQ(SoxInfo(out, 's'), "12000");
    EXPECT_EQ(SoxInfo(out, 'e'), "Floating Point PCM");
    EXPECT_EQ(SoxInfo(out, 'b'), "32");
    for (int channel : {0, 1}) {
        const std::vector<float> s = SoxSamples(out, channel, 2);
        ASSERT_EQ(s.size(), 12000u);
        EXPECT_EQ(s[0], 0.0f);
        // Sample 5000 lies 136 samples into the block that starts at 4864. A note applied at the
        // block's start would already sound here; one held over to the next block would miss
        // sample 5000.
        EXPECT_EQ(s[4999], 0.0f);
        EXPECT_EQ(s[5000], 1.0f);
        EXPECT_EQ(s[9999], 1.0f);
        EXPECT_EQ(s[10000], 0.0f);
        EXPECT_EQ(s[11999], 0.0f);
    }
}

TEST_F(QmhostTool, RendersAudioThroughOurTestEffectAndAThirdPartyOne)
{
    const std::string in = folder / "in.wav";
    ASSERT_EQ(Shell("sox -n -r 44100 -c 2 -b 16 " + in + " synth 0.5 sine 440 vol 0.5").status, 0);
    const double inRms = SoxStat(in, "RMS     amplitude");
    struct Case {
        std::string plugin;
        double gain;
    };
    // Our effect halves; the EQ's bands start at 0 dB.
    const Case cases[] = {{QM_TEST_GAIN, 0.5}, {kEq, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        const std::string out = folder / "out.wav";
        // 22050 frames are 220 blocks of 100 and a half block, so the length check below also
        // covers a partly filled last block.
        const Result r = Qmhost("render " + c.plugin + " --in " + in + " --out " + out + " --block 100");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SoxInfo(out, 'c'), "2");
        EXPECT_EQ(SoxInfo(out, 'r'), "44100");
        EXPECT_EQ(SoxInfo(out, 's'), "22050"); // the length of the input
        // The tolerance is 1% of the input's level, not of the expected output, so it is equally
        // wide for both plug-ins.
        EXPECT_NEAR(SoxStat(out, "RMS     amplitude"), c.gain * inRms, 0.01 * inRms);
    }
}

TEST_F(QmhostTool, ThirdPartyInstrumentPlaysTheNoteWhenItIsDue)
{
    // Kars plucks at the note-on, one second in (tick 960), and is silent before.
    const std::string midi = NoteFile("note.mid", 960, 1440, 100);
    const std::string out = folder / "kars.wav";
    const Result r = Qmhost("render " + kKars + " --midi " + midi + " --out " + out
                            + " --seconds 2 --block 333 --tempo 90 --transport stopped");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SoxInfo(out, 'c'), "1");
    EXPECT_EQ(SoxInfo(out, 's'), "88200");
    // An "s" after a trim value means samples, and the second value is a length. This covers 0 to
    // 44099, and the next check the 22050 samples from the note-on to the note-off at tick 1440.
    // Sample 44100 falls inside a block of 333.
    EXPECT_EQ(SoxStat(out, "Maximum amplitude", "trim 0s 44100s"), 0.0);
    EXPECT_GT(SoxStat(out, "RMS     amplitude", "trim 44100s 22050s"), 0.01);
}

TEST_F(QmhostTool, BadInputGivesAClearErrorAndNonZeroExit)
{
    const std::string gain = QM_TEST_GAIN;
    WriteBytes(folder / "text.so", {'n', 'o', ' ', 'e', 'l', 'f'});
    WriteBytes(folder / "text.wav", {'n', 'o', ' ', 'w', 'a', 'v'});
    WriteBytes(folder / "text.mid", {'n', 'o', ' ', 'm', 'i', 'd'});
    std::vector<std::uint8_t> cut = SmfFile(0, 480, {SmfTrack().Event(0, {0x90, 60, 100}).End()});
    // The header chunk takes 14 bytes, so the track chunk starts at byte 14. Its data is 8 bytes,
    // four for the note and four for the end of track; dropping two leaves the 6 named in the
    // expected message.
    cut.resize(cut.size() - 2);
    WriteBytes(folder / "cut.mid", cut);
    ASSERT_EQ(Shell("sox -n -r 44100 -c 1 " + folder / "in.wav" + " synth 0.1 sine 440").status, 0);
    // The / binds tighter than +, so the path is joined first and then appended to the text.
    const std::string out = " --out " + folder / "out.wav";
    struct Case {
        std::string args;
        int status;
        std::string message; // the first line on stderr
    };
    // Status 2 is for a wrong command line and 1 for a file that cannot be used. Messages that end
    // in ": " stop before the detailed reason, as only the beginning is compared.
    const Case cases[] = {
        {"", 2, "qmhost: no command given"},
        {"info", 2, "qmhost: info needs the plug-in's file"},
        {"render " + gain + out + " --block 0", 2, "qmhost: --block wants a whole number from 1 to 65536, not \"0\""},
        {"render " + gain + out, 2, "qmhost: render needs --seconds when there is no --in"},
        {"info " + folder / "missing.so", 1, "qmhost: cannot load " + folder / "missing.so" + ": no such file"},
        {"info " + folder / "text.so", 1, "qmhost: cannot load " + folder / "text.so" + ": "},
        {std::string("info ") + QM_TEST_NOT_A_PLUGIN, 1,
         std::string("qmhost: ") + QM_TEST_NOT_A_PLUGIN
             + " is not a VST 2 plug-in: it exports neither VSTPluginMain nor main"},
        {"render " + gain + " --in " + folder / "missing.wav" + out, 1,
         "qmhost: cannot read " + folder / "missing.wav" + ": "},
        {"render " + gain + " --in " + folder / "text.wav" + out, 1,
         "qmhost: cannot read " + folder / "text.wav" + ": "},
        {"render " + gain + " --midi " + folder / "text.mid" + " --seconds 1" + out, 1,
         "qmhost: cannot read " + folder / "text.mid" + ": not a Standard MIDI File"},
        {"render " + gain + " --midi " + folder / "cut.mid" + " --seconds 1" + out, 1,
         "qmhost: cannot read " + folder / "cut.mid"
             + ": cut short: chunk 2 (at byte 14) says 8 bytes follow, the file has 6"},
        {"render " + gain + " --in " + folder / "in.wav" + " --rate 48000" + out, 1,
         "qmhost: " + folder / "in.wav" + " is at 44100 Hz, not the 48000 Hz asked for (qmhost does not resample)"},
        {"render " + gain + " --seconds 1 --out " + folder / "none/out.wav", 1,
         "qmhost: cannot write " + folder / "none/out.wav" + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Qmhost(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // libsmf may speak first; our line is the last one of its kind.
        const std::size_t at = r.err.find("qmhost: ");
        // Has to stop the test here: substr with npos would throw.
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_TRUE(r.err.substr(at).starts_with(c.message)) << r.err;
        const bool showsUsage = r.err.find("usage: qmhost info PLUGIN") != std::string::npos;
        EXPECT_EQ(showsUsage, c.status == 2);
    }
    // Every render case that names a writable output uses this path, so a single failed run that
    // left a file behind is caught here.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
}

TEST_F(QmhostTool, HelpAndPluginFromTheWorkingFolder)
{
    const Result help = Qmhost("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: qmhost info PLUGIN [PRESETS]\n")) << help.out;

    // A bare file name is the file in the working folder, not a library
    // looked up in the system's library path.
    std::filesystem::copy_file(QM_TEST_GAIN, folder / "gain.so");
    // QMHOST must be a path that still works after the cd, which is what makes the bare name refer
    // to the copy.
    const Result r = Shell("cd " + folder.path.string() + " && " + QMHOST + " info gain.so");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("name: Quillmere Test Gain\n")) << r.out;
    EXPECT_NE(Shell(std::string(QMHOST) + " info libm.so.6").status, 0);
}

} // namespace
