// An exported poly instrument as a host plays it: the plug-in's MIDI input
// feeds MIDI to voices, voices to poly, a sine oscillator built from the
// stream components (pitch to frequency, a phase that adds the frequency to
// its own last value and keeps the fraction, sine) gated by each voice's
// gate, and a poly-to-mono mixer into the plug-in's output. qmhost renders
// a MIDI file of a chord and a melody, with running status, a
// system-exclusive message and a tempo change in it; every note must start
// at the exact sample of its note on, sound at its pitch and be silent from
// the sample of its note off.

#include "MonoSamples.h"
#include "TestPlugins.h"

#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/midi/InstMidiToVoices.h"
#include "sound/streams/InstStreamPolyToMono.h"
#include "tools/qmhost/WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr short kStreamAdd = 15;
constexpr short kStreamSubtract = 295;
constexpr short kStreamFloor = 1122; // truncation: the phase is never negative
constexpr short kStreamSine = 42;
constexpr short kStreamSelect = 1139;
constexpr short kPitchToFrequency = 35;
constexpr int kRate = 48000;
constexpr int kBlock = 64;

// 480 ticks per quarter: at 500,000 us per quarter a tick is 50 samples at
// 48 kHz, after the tempo change to 250,000 us it is 25.
constexpr int kTicksPerQuarter = 480;
constexpr int kTempoChangeTick = 24;
int SampleOfTick(int tick)
{
    return tick <= kTempoChangeTick ? tick * 50 : kTempoChangeTick * 50 + (tick - kTempoChangeTick) * 25;
}

struct Note {
    int note, onTick, offTick;
};
const Note kChord[] = {{60, 2, 20}, {64, 2, 20}, {67, 2, 20}};
const Note kMelody[] = {{72, 25, 29}, {74, 31, 35}, {76, 37, 41}, {77, 43, 47}};
constexpr int kFrames = 2400;

// The oscillator's frequency for a note, in cycles per sample: the
// pitch-to-frequency component's 440 Hz at pitch 57, an octave per 12.
double CyclesPerSample(int note)
{
    return 440.0 * std::pow(2.0, (note - 57) / 12.0) / kRate;
}

class QmhostInstrument : public ::testing::Test {
protected:
    void WritePlugin(const std::string& plugin)
    {
        CSynth engine;
        CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
        module.SetLabel("Instrument");
        auto add = [&](short typeId, int x) {
            CInst* component = module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, x, 10));
            EXPECT_NE(component, nullptr) << typeId;
            return component;
        };
        auto* in = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2));
        auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 120));
        in->SetLabel("Midi");
        out->SetLabel("Out");
        in->SetOutputType(0, ctMidi);
        out->SetInputType(0, ctMono);
        CInst* voices = add(CInstMidiToVoices::kTypeId, 10);
        CInst* poly = add(CInstVoicesToPoly::kTypeId, 20);
        CInst* frequency = add(kPitchToFrequency, 30);
        CInst* sum = add(kStreamAdd, 40);
        CInst* whole = add(kStreamFloor, 50);
        CInst* phase = add(kStreamSubtract, 60);
        CInst* sine = add(kStreamSine, 70);
        CInst* gated = add(kStreamSelect, 80);
        CInst* mixer = add(CInstStreamPolyToMono::kTypeId, 100);
        module.CreateLink(in, voices, 0, 0);
        module.CreateLink(voices, poly, 0, 0);
        module.CreateLink(poly, frequency, 1, 0); // the note
        module.CreateLink(frequency, sum, 0, 0);
        module.CreateLink(phase, sum, 0, 1); // the phase of the sample before
        module.CreateLink(sum, whole, 0, 0);
        module.CreateLink(sum, phase, 0, 0);
        module.CreateLink(whole, phase, 0, 1);
        module.CreateLink(phase, sine, 0, 0);
        module.CreateLink(sine, gated, 0, 1);
        module.CreateLink(poly, gated, 3, 2); // the gate; 0 while it is off
        module.CreateLink(gated, mixer, 0, 0);
        module.CreateLink(mixer, out, 0, 0);

        CPluginHeader header = TestPluginHeader("qmin", "Quillmere Instrument");
        header.synth = true;
        WriteTestPlugin(QM_PLUGIN_LIBRARY, header, module, plugin);
    }

    // The song: a conductor track with the tempo change, and a track whose
    // note offs are note ons of velocity 0 in running status, with a
    // system-exclusive message at the tempo change.
    void WriteSong(const std::string& path)
    {
        SmfTrack conductor;
        conductor
            .Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})                // 500,000 us
            .Event(kTempoChangeTick, {0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}) // 250,000 us
            .End();
        struct Timed {
            int tick;
            std::vector<std::uint8_t> bytes;
        };
        std::vector<Timed> events;
        bool first = true;
        for (const Note& n : kChord) {
            events.push_back({n.onTick, first ? std::vector<std::uint8_t>{0x90, std::uint8_t(n.note), 100}
                                              : std::vector<std::uint8_t>{std::uint8_t(n.note), 100}});
            first = false;
        }
        for (const Note& n : kChord)
            events.push_back({n.offTick, {std::uint8_t(n.note), 0}});
        events.push_back({kTempoChangeTick, {0xF0, 0x04, 0x7E, 0x7F, 0x09, 0xF7}});
        for (const Note& n : kMelody) {
            events.push_back({n.onTick, {0x90, std::uint8_t(n.note), 90}}); // status again after the system message
            events.push_back({n.offTick, {std::uint8_t(n.note), 0}});
        }
        SmfTrack notes;
        int tick = 0;
        for (const Timed& e : events) {
            std::vector<std::uint8_t> bytes = e.bytes;
            notes.Event(static_cast<std::uint32_t>(e.tick - tick), {});
            notes.bytes.insert(notes.bytes.end(), bytes.begin(), bytes.end());
            tick = e.tick;
        }
        notes.End();
        WriteBytes(path, SmfFile(1, kTicksPerQuarter, {conductor, notes}));
    }

    TempFolder folder;
};

// The first sample at or after from that is not 0, or -1.
int FirstSound(const std::vector<float>& samples, int from)
{
    for (int i = from; i < static_cast<int>(samples.size()); ++i)
        if (samples[static_cast<std::size_t>(i)] != 0.0f)
            return i;
    return -1;
}

TEST_F(QmhostInstrument, EveryNoteSoundsFromItsNoteOnToItsNoteOffAtItsPitch)
{
    const std::string plugin = folder / "instrument.so", song = folder / "song.mid", out = folder / "out.wav";
    WritePlugin(plugin);
    WriteSong(song);
    const ShellResult r = RunShell(std::string(QMHOST) + " render " + plugin + " --midi " + song + " --out " + out
                                       + " --block " + std::to_string(kBlock) + " --rate " + std::to_string(kRate)
                                       + " --seconds " + std::to_string(double(kFrames) / kRate),
                                   folder);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> output = MonoSamples(out);
    ASSERT_EQ(output.size(), static_cast<std::size_t>(kFrames));

    // The chord: silence, then the three notes from the sample of their
    // note on (inside a block, not at its start) to the sample of their
    // note off.
    const int chordOn = SampleOfTick(kChord[0].onTick), chordOff = SampleOfTick(kChord[0].offTick);
    ASSERT_NE(chordOn % kBlock, 0);
    EXPECT_EQ(FirstSound(output, 0), chordOn);
    EXPECT_EQ(FirstSound(output, chordOff), SampleOfTick(kMelody[0].onTick));
    int wrong = 0;
    for (int i = chordOn; i < chordOff; ++i) {
        double expected = 0.0;
        for (const Note& n : kChord) {
            // The phase starts from 0 and grows by the note's frequency
            // before each sample.
            const double phase = std::fmod((i - chordOn + 1) * CyclesPerSample(n.note), 1.0);
            expected += std::sin(2.0 * M_PI * phase);
        }
        if (std::fabs(output[static_cast<std::size_t>(i)] - expected) > 0.01 && ++wrong <= 3)
            ADD_FAILURE() << "chord sample " << i << ": " << output[static_cast<std::size_t>(i)] << ", not "
                          << expected;
    }

    // The melody, after the tempo change: each note alone, from its note on
    // to its note off, then silence until the next.
    for (std::size_t k = 0; k < std::size(kMelody); ++k) {
        const Note& n = kMelody[k];
        const int on = SampleOfTick(n.onTick), off = SampleOfTick(n.offTick);
        SCOPED_TRACE("note " + std::to_string(n.note) + " at " + std::to_string(on));
        EXPECT_EQ(FirstSound(output, SampleOfTick(n.onTick - 1)), on);
        const int next = k + 1 < std::size(kMelody) ? SampleOfTick(kMelody[k + 1].onTick) : kFrames;
        EXPECT_EQ(FirstSound(output, off), next == kFrames ? -1 : next);
        for (int i = on; i < off; ++i) {
            const double phase = std::fmod((i - on + 1) * CyclesPerSample(n.note), 1.0);
            const double expected = std::sin(2.0 * M_PI * phase);
            if (std::fabs(output[static_cast<std::size_t>(i)] - expected) > 0.01 && ++wrong <= 3)
                ADD_FAILURE() << "sample " << i << ": " << output[static_cast<std::size_t>(i)] << ", not " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

} // namespace
