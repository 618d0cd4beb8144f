// A poly synth exported as a plug-in and rendered by qmhost: voices ->
// band-limited saw -> biquad low-pass (cutoff four times the note's
// frequency, the velocity as Q) -> an amplitude envelope (the glide moving
// to the velocity while the gate is on) -> poly-to-mono mixer -> output.
// A MIDI file starts notes 60, 61 and 62 one block after the other, through
// MIDI to voices; numpy finds their fundamentals in the rendered spectrum, the
// low-pass keeps the saw's upper harmonics down, and the output falls
// silent once the voices have been collected.

#include "MonoSamples.h"
#include "TestPlugins.h"
#include "plugins/TestValueSource.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/midi/InstMidiToVoices.h"
#include "sound/streams/InstStreamPolyToMono.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr short kStreamMultiply = 20;
constexpr short kOscSaw = 27;
constexpr short kBiquad = 40;
constexpr short kBiquadCoefs = 41;
constexpr short kGlide = 533;
constexpr short kSelect = 1139;
constexpr int kVoices = 3;
constexpr int kBlock = 8192;
constexpr int kRate = 48000;
// Voices start in blocks 0, 1 and 2, are released at the start of block
// 5 and collected after it.
constexpr int kBlocks = 7;
// 375 ticks per quarter at 500,000 us per quarter: a tick is 64 samples at
// 48 kHz, a block 128 ticks.
constexpr int kTicksPerQuarter = 375;
constexpr int kTicksPerBlock = kBlock / 64;
constexpr int kReleaseBlock = 5;

void WriteNotes(const std::string& path)
{
    SmfTrack track;
    track.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    for (int k = 0; k < kVoices; ++k)
        track.Event(k == 0 ? 0 : kTicksPerBlock, {0x90, static_cast<std::uint8_t>(60 + k), 100});
    for (int k = 0; k < kVoices; ++k)
        track.Event(k == 0 ? (kReleaseBlock - kVoices + 1) * kTicksPerBlock : 0,
                    {0x80, static_cast<std::uint8_t>(60 + k), 0});
    track.End();
    WriteBytes(path, SmfFile(0, kTicksPerQuarter, {track}));
}

void WriteSynthPlugin(const std::string& plugin)
{
    CSynth engine;
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    module.SetLabel("Poly Synth");
    auto add = [&](short typeId, int x, int y) {
        CInst* component = module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, x, y));
        EXPECT_NE(component, nullptr) << typeId;
        return component;
    };
    auto* in = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2, 10));
    auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 100, 10));
    in->SetLabel("Midi");
    out->SetLabel("Out");
    in->SetOutputType(0, ctMidi);
    out->SetInputType(0, ctMono);
    CInst* notes = add(CInstMidiToVoices::kTypeId, 6, 10);
    CInst* glideTime = add(CTestValueSource::kTypeId, 2, 40);
    CInst* voices = add(CInstVoicesToPoly::kTypeId, 12, 10);
    CInst* saw = add(kOscSaw, 25, 10);
    CInst* coefs = add(kBiquadCoefs, 25, 30);
    CInst* filter = add(kBiquad, 40, 10);
    CInst* target = add(kSelect, 25, 50);
    CInst* glide = add(kGlide, 40, 50);
    CInst* amplitude = add(kStreamMultiply, 55, 10);
    CInst* mixer = add(CInstStreamPolyToMono::kTypeId, 70, 10);
    module.CreateLink(in, notes, 0, 0);
    module.CreateLink(notes, voices, 0, 0);
    module.CreateLink(voices, saw, 0, 0);
    // Four links into one input add up: the cutoff is four times the
    // note's frequency.
    for (int k = 0; k < 4; ++k)
        module.CreateLink(voices, coefs, 0, 0);
    module.CreateLink(voices, coefs, 2, 1);
    module.CreateLink(saw, filter, 0, 0);
    for (int k = 0; k < 5; ++k)
        module.CreateLink(coefs, filter, k, k + 1);
    // The velocity while the gate is on, else 0, reached over 16 samples.
    module.CreateLink(voices, target, 2, 1);
    module.CreateLink(voices, target, 3, 2);
    module.CreateLink(target, glide, 0, 0);
    module.CreateLink(glideTime, glide, 0, 1);
    module.CreateLink(filter, amplitude, 0, 0);
    module.CreateLink(glide, amplitude, 0, 1);
    module.CreateLink(amplitude, mixer, 0, 0);
    module.CreateLink(mixer, out, 0, 0);

    WriteTestPlugin(QM_TEST_VOICES_RUNTIME, TestPluginHeader("qmps", "Quillmere Poly Synth"), module, plugin);
}

TEST(PolySynthPlugin, RendersTheNotesThroughTheOscillatorFilterAndEnvelope)
{
    TempFolder folder;
    const std::string plugin = folder / "synth.so", song = folder / "notes.mid", out = folder / "out.wav";
    WriteSynthPlugin(plugin);
    WriteNotes(song);
    if (HasFailure())
        return;
    const ShellResult r = RunShell(std::string(QMHOST) + " render " + plugin + " --midi " + song + " --out " + out
                                       + " --block " + std::to_string(kBlock) + " --rate " + std::to_string(kRate)
                                       + " --seconds " + std::to_string(double(kBlocks * kBlock) / kRate),
                                   folder);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> output = MonoSamples(out);
    ASSERT_EQ(output.size(), static_cast<std::size_t>(kBlocks * kBlock));

    // Voice k sounds from block k; before that nothing sounds but the
    // voices already started, and after the collection nothing at all.
    int nonZeroAfter = 0;
    for (int i = 6 * kBlock; i < kBlocks * kBlock; ++i)
        nonZeroAfter += output[static_cast<std::size_t>(i)] != 0.0f;
    EXPECT_EQ(nonZeroAfter, 0);

    // numpy, with a Hann window over a stretch of blocks: the frequencies
    // of the strongest peaks from 100 to 400 Hz (peaks are local maxima of
    // the magnitude), and the share of the energy above 5 kHz.
    const std::string script = folder / "spectrum.py";
    std::ofstream(script) << "import sys\n"
                             "import numpy as np\n"
                             "from scipy.io import wavfile\n"
                             "rate, y = wavfile.read(sys.argv[1])\n"
                             "def analyse(start, end, count):\n"
                             "    x = y[start:end].astype(np.float64)\n"
                             "    m = np.abs(np.fft.rfft(x * np.hanning(len(x))))\n"
                             "    f = np.fft.rfftfreq(len(x), 1.0 / rate)\n"
                             "    band = [i for i in range(1, len(m) - 1)\n"
                             "            if 100 <= f[i] <= 400 and m[i] > m[i - 1] and m[i] >= m[i + 1]]\n"
                             "    band.sort(key=lambda i: -m[i])\n"
                             "    peaks = sorted(float(f[i]) for i in band[:count])\n"
                             "    high = float(np.sum(m[f > 5000] ** 2) / np.sum(m ** 2))\n"
                             "    print(' '.join('%.3f' % p for p in peaks), '%.3e' % high)\n"
                             "analyse(2048, 8192, 1)\n"
                             "analyse(2 * 8192 + 2048, 5 * 8192, 3)\n";
    const ShellResult a = RunShell("/usr/bin/python3 " + script + " " + out, folder);
    ASSERT_EQ(a.status, 0) << a.err;
    std::istringstream lines(a.out);
    struct Stretch {
        const char* what;
        std::vector<double> notes;
        double binHz; // the spectrum's resolution
    };
    const Stretch stretches[] = {
        {"block 0: note 60", {261.626}, static_cast<double>(kRate) / (kBlock - 2048)},
        {"blocks 2 to 4: notes 60, 61, 62",
         {261.626, 277.183, 293.665},
         static_cast<double>(kRate) / (3 * kBlock - 2048)},
    };
    for (const Stretch& s : stretches) {
        SCOPED_TRACE(s.what);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << a.out;
        std::istringstream fields(line);
        for (double note : s.notes) {
            double peak = 0;
            fields >> peak;
            // A peak bin lies within one bin of the frequency.
            EXPECT_NEAR(peak, note, s.binHz) << line;
        }
        // An unfiltered band-limited saw of these notes keeps about 2.5% of
        // its energy above 5 kHz; the low-pass at about 1.1 kHz, falling
        // by 12 dB an octave, leaves less than 0.1%.
        double high = 1;
        fields >> high;
        EXPECT_LT(high, 1e-3) << line;
        EXPECT_FALSE(fields.fail()) << line;
    }
}

} // namespace
