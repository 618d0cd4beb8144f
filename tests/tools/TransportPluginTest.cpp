// The host's transport and MIDI as streams in exported plug-ins rendered by
// qmhost: one plug-in per stream, its stream on the output. qmhost reports
// tempo 120 in 3/4 at 48 kHz with the song starting one second in, moves
// the song, stops and starts again; the expected values are the host's
// time information worked out here sample by sample. The MIDI plug-ins
// hear pitch bend and a controller from a MIDI file and change their value
// at the message's sample.

#include "MonoSamples.h"
#include "TestPlugins.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr int kBlocks = 12;

// A plug-in whose output is output 0 of a component of the type; with midi,
// the plug-in's MIDI reaches input 0 of the component.
void WriteStreamPlugin(short typeId, bool midi, const std::string& plugin, int output = 0)
{
    CSynth engine;
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    module.SetLabel("Transport");
    auto add = [&](short id, int x) {
        CInst* component = module.GetContents().AddComponent(module.CreateComponent(id, &engine, x, 10));
        EXPECT_NE(component, nullptr) << id;
        return component;
    };
    CInst* stream = add(typeId, 20);
    auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 90));
    out->SetLabel("Out");
    out->SetInputType(0, ctMono);
    if (midi) {
        auto* in = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2));
        in->SetLabel("Midi");
        in->SetOutputType(0, ctMidi);
        module.CreateLink(in, stream, 0, 0);
    }
    module.CreateLink(stream, out, output, 0);
    WriteTestPlugin(QM_TEST_VOICES_RUNTIME, TestPluginHeader("qmtr", "Quillmere Transport"), module, plugin);
}

// The host's song position (samples) and playing state at each block start:
// one second in, to sample 480,000 before block 4, stopped before block 8,
// playing again before block 10.
struct HostBlock {
    double song;
    bool playing;
};

std::vector<HostBlock> HostBlocks()
{
    std::vector<HostBlock> blocks;
    double song = kRate;
    bool playing = true;
    for (int b = 0; b < kBlocks; ++b) {
        if (b > 0 && playing)
            song += kBlock;
        if (b == 4)
            song = 480000.0;
        if (b == 8)
            playing = false;
        if (b == 10)
            playing = true;
        blocks.push_back({song, playing});
    }
    return blocks;
}

const char* const kTransportOptions = " --rate 48000 --block 256 --tempo 120 --signature 3/4 --start 48000"
                                      " --locate 1024=480000 --stop-at 2048 --play-at 2560";

class TransportPlugin : public ::testing::Test {
protected:
    std::vector<float> Render(short typeId, const std::string& options, bool midi = false, int output = 0)
    {
        const std::string plugin = folder / "transport.so", out = folder / "out.wav";
        WriteStreamPlugin(typeId, midi, plugin, output);
        const ShellResult r = RunShell(std::string(QMHOST) + " render " + plugin + " --out " + out + options
                                           + " --seconds " + std::to_string(double(kBlocks * kBlock) / kRate),
                                       folder);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? MonoSamples(out) : std::vector<float>{};
    }
    // Compares every sample with expected(block, sample in block).
    void Check(const std::vector<float>& output, const std::function<double(const HostBlock&, int)>& expected,
               double tolerance)
    {
        ASSERT_EQ(output.size(), static_cast<std::size_t>(kBlocks * kBlock));
        const std::vector<HostBlock> blocks = HostBlocks();
        int wrong = 0;
        for (int i = 0; i < kBlocks * kBlock; ++i) {
            const double value = expected(blocks[static_cast<std::size_t>(i / kBlock)], i % kBlock);
            if (std::fabs(output[static_cast<std::size_t>(i)] - value) > tolerance && ++wrong <= 3)
                ADD_FAILURE() << "sample " << i << ": " << output[static_cast<std::size_t>(i)] << ", not " << value;
        }
    }

    TempFolder folder;
};

TEST_F(TransportPlugin, SongPositionMovesByTheQuarterNotesOfEachSampleAndJumpsWhereTheHostRelocates)
{
    // 120 quarter notes a minute at 48 kHz: 1/24000 of a quarter note a sample.
    const auto ppq = [](const HostBlock& b, int k) { return b.song / 24000.0 + (b.playing ? k / 24000.0 : 0.0); };
    for (short typeId : {467, 1153}) {
        SCOPED_TRACE(typeId);
        Check(Render(typeId, kTransportOptions), ppq, 4e-6);
    }
}

TEST_F(TransportPlugin, TempoSignatureBarStartAndPlayingFollowTheHost)
{
    struct Case {
        short typeId;
        int output;
        std::function<double(const HostBlock&, int)> expected;
    };
    const Case cases[] = {
        {470, 0, [](const HostBlock&, int) { return 120.0; }},
        {1156, 0, [](const HostBlock&, int) { return 120.0; }},
        {469, 0, [](const HostBlock&, int) { return 3.0; }},
        {469, 1, [](const HostBlock&, int) { return 4.0; }},
        {1155, 1, [](const HostBlock&, int) { return 4.0; }},
        // Three quarter notes a bar.
        {468, 0, [](const HostBlock& b, int) { return std::floor(b.song / 24000.0 / 3.0) * 3.0; }},
        {1154, 0, [](const HostBlock& b, int) { return std::floor(b.song / 24000.0 / 3.0) * 3.0; }},
        // The host information components' values, linked to the output as Float constants.
        {474, 0, [](const HostBlock&, int) { return 120.0; }},
        {495, 0, [](const HostBlock&, int) { return 3.0; }},
        {495, 1, [](const HostBlock&, int) { return 4.0; }},
        // qmhost renders offline.
        {473, 0, [](const HostBlock&, int) { return 1.0; }},
        // The boolean reaches the Mono output as 1 or 0.
        {1142, 0, [](const HostBlock& b, int) { return b.playing ? 1.0 : 0.0; }},
        // The frame position: the host's sample position, one up per sample while it plays.
        {180, 0, [](const HostBlock& b, int k) { return b.song + (b.playing ? k : 0); }},
        {1152, 0, [](const HostBlock& b, int k) { return b.song + (b.playing ? k : 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.typeId) + " output " + std::to_string(c.output));
        Check(Render(c.typeId, kTransportOptions, false, c.output), c.expected, 1e-6);
    }
}

TEST_F(TransportPlugin, MidiValuesChangeAtTheSampleOfTheirMessage)
{
    // 375 ticks a quarter at 500,000 us a quarter: a tick is 64 samples.
    const std::string song = folder / "bend.mid";
    SmfTrack track;
    track.Event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    track.Event(3, {0xE4, 0, 0});     // sample 192: -1
    track.Event(2, {0xB0, 0, 127});   // sample 320: controller 0 full
    track.Event(0, {0xE0, 127, 127}); // sample 320: 0.9998779296875
    track.Event(9, {0xE0, 0, 64});    // sample 896: 0
    track.Event(0, {0xBF, 0, 0});     // sample 896: controller 0 to 0 on channel 16
    track.End();
    WriteBytes(song, SmfFile(0, 375, {track}));
    const std::string options = " --rate 48000 --block 256 --midi " + song;
    std::vector<float> bend = Render(1188, options, true);
    ASSERT_EQ(bend.size(), static_cast<std::size_t>(kBlocks * kBlock));
    std::vector<float> cc = Render(1186, options, true);
    ASSERT_EQ(cc.size(), bend.size());
    for (int i = 0; i < kBlocks * kBlock; ++i) {
        const float expectedBend = i < 192 ? 0.0f : i < 320 ? -1.0f : i < 896 ? 0.9998779296875f : 0.0f;
        ASSERT_EQ(bend[static_cast<std::size_t>(i)], expectedBend) << i;
        // The unlinked inputs: controller 0 from 0 to 1, initially 0.
        ASSERT_EQ(cc[static_cast<std::size_t>(i)], i >= 320 && i < 896 ? 1.0f : 0.0f) << i;
    }
}

} // namespace
