// A poly schematic as a host hears it: a MIDI file starts one note per
// block, MIDI to voices and voices-to-poly play them through poly code that
// mixes each voice's note, its channel times a value and the host input
// (carried into the voices by mono-to-poly), and a poly-to-mono mixer sums
// them into the plug-in's output. The plug-in is rendered by qmhost and
// every sample is compared with the same sums done here, for 1, 4, 5 and
// 16 voices.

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
#include "sound/streams/InstStreamMonoToPoly.h"
#include "sound/streams/InstStreamPolyToMono.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr short kStreamAdd = 15;
constexpr short kStreamMultiply = 20;
constexpr int kBlock = 64;
constexpr int kRate = 48000;
// At 500,000 us per quarter and 375 ticks per quarter, a tick is one block.
constexpr int kTicksPerQuarter = 375;

class QmhostVoices : public ::testing::Test {
protected:
    // The plug-in schematic of the section, its notes from the MIDI pin.
    void WritePlugin(const std::string& plugin)
    {
        CSynth engine;
        CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
        module.SetLabel("Voices");
        auto add = [&](short typeId, int x) {
            CInst* component = module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, x, 10));
            EXPECT_NE(component, nullptr) << typeId;
            return component;
        };
        auto* in = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2));
        auto* midi = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2));
        auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 90));
        in->SetLabel("In");
        midi->SetLabel("Midi");
        out->SetLabel("Out");
        in->SetOutputType(0, ctMono);
        midi->SetOutputType(0, ctMidi);
        out->SetInputType(0, ctMono);
        CInst* source = add(CInstMidiToVoices::kTypeId, 5);
        CInst* value = add(CTestValueSource::kTypeId, 5);
        CInst* poly = add(CInstVoicesToPoly::kTypeId, 15);
        CInst* bridge = add(CInstStreamMonoToPoly::kTypeId, 15);
        CInst* scaled = add(kStreamMultiply, 30);
        CInst* withNote = add(kStreamAdd, 40);
        CInst* withInput = add(kStreamAdd, 50);
        CInst* mixer = add(CInstStreamPolyToMono::kTypeId, 70);
        // voice: note + channel x 16 + the input one sample before
        module.CreateLink(midi, source, 0, 0);
        module.CreateLink(source, poly, 0, 0);
        module.CreateLink(poly, scaled, 6, 0);
        module.CreateLink(value, scaled, 0, 1);
        module.CreateLink(poly, withNote, 1, 0);
        module.CreateLink(scaled, withNote, 0, 1);
        module.CreateLink(in, bridge, 0, 0);
        module.CreateLink(withNote, withInput, 0, 0);
        module.CreateLink(bridge, withInput, 0, 1);
        module.CreateLink(withInput, mixer, 0, 0);
        module.CreateLink(mixer, out, 0, 0);

        CPluginHeader header = TestPluginHeader("qmpv", "Quillmere Poly Voices");
        WriteTestPlugin(QM_TEST_VOICES_RUNTIME, header, module, plugin);
    }

    // Voice k (note 60 + k) starts at block k; all are released at block
    // voices + 2.
    void WriteNotes(int voices, const std::string& path)
    {
        SmfTrack track;
        track.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); // 500,000 us
        for (int k = 0; k < voices; ++k)
            track.Event(k == 0 ? 0 : 1, {0x90, static_cast<std::uint8_t>(60 + k), 100});
        for (int k = 0; k < voices; ++k)
            track.Event(k == 0 ? 3 : 0, {0x80, static_cast<std::uint8_t>(60 + k), 0});
        track.End();
        WriteBytes(path, SmfFile(0, kTicksPerQuarter, {track}));
    }

    // The input: a ramp of 1/256 steps, so that every sum is exact.
    static float Input(int i) { return static_cast<float>(i % 256) / 256.0f; }
    void WriteInput(const std::string& path, int frames)
    {
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i)
            samples[static_cast<std::size_t>(i)] = Input(i);
        WriteMonoSamples(path, samples, kRate);
    }

    TempFolder folder;
};

TEST_F(QmhostVoices, EveryVoiceIsHeardFromItsBlockUntilItIsCollected)
{
    for (int voices : {1, 4, 5, 16}) {
        SCOPED_TRACE(std::to_string(voices) + " voices");
        const std::string plugin = folder / "voices.so", in = folder / "in.wav", out = folder / "out.wav",
                          notes = folder / "notes.mid";
        WritePlugin(plugin);
        WriteNotes(voices, notes);
        const int blocks = voices + 6;
        WriteInput(in, blocks * kBlock);
        const ShellResult r =
            RunShell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --midi " + notes + " --out " + out
                         + " --block " + std::to_string(kBlock) + " --rate " + std::to_string(kRate),
                     folder);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<float> output = MonoSamples(out);
        ASSERT_EQ(output.size(), static_cast<std::size_t>(blocks * kBlock));

        // Voice k sounds from block k; all are released at the start of
        // block n + 2 and collected after it.
        int wrong = 0;
        for (int i = 0; i < blocks * kBlock; ++i) {
            const int block = i / kBlock;
            const int sounding = block < voices ? block + 1 : block <= voices + 2 ? voices : 0;
            const float before = i == 0 ? 0.0f : Input(i - 1);
            float expected = 0.0f;
            for (int k = 0; k < sounding; ++k)
                expected += static_cast<float>(60 + k) + static_cast<float>(k) * CTestValueSource::kValue + before;
            if (output[static_cast<std::size_t>(i)] != expected && ++wrong <= 3)
                ADD_FAILURE() << "sample " << i << ": " << output[static_cast<std::size_t>(i)] << ", not " << expected;
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
