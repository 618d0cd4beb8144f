// The renderer as an effect sees it: set-up calls, blocks, events at their
// offsets, time information, and the audio that goes in and comes out.
#include "ToolTestFiles.h"

#include "platform/vst/AudioEffectX.h"
#include "tools/qmhost/HostCallback.h"
#include "tools/qmhost/MidiFile.h"
#include "tools/qmhost/Renderer.h"
#include "tools/qmhost/WavFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests drive CRenderer with a recording effect, then check two results: these records, one
// for each process call, and the samples read back from the written WAV file. Run fills the
// members by position, so their order here must match its initialiser. The time info is held by
// value, so that a later block cannot alter an earlier record.
struct Block {
    VstInt32 frames;
    std::vector<std::pair<VstInt32, int>> events; // offset and note of each event before it
    VstTimeInfo time;
    VstInt32 processLevel;
    bool replacing;
};

// Passes its inputs through and writes down what the host does.
class RecordingEffect : public AudioEffectX {
public:
    // The callback is static and carries no host object, so the tests create their CHostCallback
    // before the effect. The replacing flag tells the host which of the two process calls to make.
    RecordingEffect(int inputs, int outputs, bool replacing) : AudioEffectX(CHostCallback::Callback(), 0, 0)
    {
        setNumInputs(inputs);
        setNumOutputs(outputs);
        canProcessReplacing(replacing);
    }
    // These four overrides only log, in call order, so that a test can compare the whole set-up
    // sequence at once. The rate is cut to an integer to give plain text such as "rate 48000".
    void setSampleRate(float rate) override { log.push_back("rate " + std::to_string(static_cast<int>(rate))); }
    void setBlockSize(VstInt32 n) override { log.push_back("block " + std::to_string(n)); }
    void resume() override { log.push_back("resume"); }
    void suspend() override { log.push_back("suspend"); }
    VstInt32 processEvents(VstEvents* events) override
    {
        for (VstInt32 i = 0; i < events->numEvents; ++i) {
            auto* e = reinterpret_cast<VstMidiEvent*>(events->events[i]);
            EXPECT_EQ(e->type, kVstMidiType);
            EXPECT_EQ(e->byteSize, 24);
            // Events gather here until the next process call takes them, so a block is credited
            // with what arrived since the block before it.
            pending.emplace_back(e->deltaFrames, e->midiData[1]);
        }
        return 1;
    }
    void processReplacing(float** in, float** out, VstInt32 frames) override { Run(in, out, frames, true); }
    void process(float** in, float** out, VstInt32 frames) override { Run(in, out, frames, false); }

    std::vector<std::string> log;
    std::vector<Block> blocks;
    std::vector<std::pair<VstInt32, int>> pending;

private:
    void Run(float** in, float** out, VstInt32 frames, bool replacing)
    {
        // Asked for inside the process call, so that the answer belongs to the block being
        // processed.
        const VstTimeInfo* time = getTimeInfo(kVstPpqPosValid | kVstTempoValid);
        blocks.push_back({frames, pending, *time, getCurrentProcessLevel(), replacing});
        // Cleared only after the record has copied the list; otherwise the next block would show
        // these events again.
        pending.clear();
        // Adds to the output in both modes, so an exact 1.0 or an exact copy of the input comes
        // out only if the buffers were zero before the call. Outputs without a matching input get
        // the constant 1.0.
        for (int ch = 0; ch < cEffect.numOutputs; ++ch)
            for (VstInt32 i = 0; i < frames; ++i)
                out[ch][i] += ch < cEffect.numInputs ? in[ch][i] : 1.0f;
    }
};

class QmhostRenderer : public ::testing::Test {
protected:
    // Renders frames samples of effect and reads the output back.
    std::vector<std::vector<float>> Render(RecordingEffect& effect, CHostCallback& host, std::int64_t frames,
                                           const std::vector<CMidiFileEvent>& midi, CWavFile* input = nullptr)
    {
        {
            // The inner scope ends the writer's life before the same file is opened for reading. A
            // second Render in one test reuses the name out.wav, which is fine because the samples
            // are returned in memory.
            CWavFile out =
                CWavFile::CreateForWriting(folder / "out.wav", effect.getAeffect()->numOutputs, host.SampleRate());
            CRenderer(*effect.getAeffect(), host).Render(frames, input, midi, out);
            out.Close();
        }
        CWavFile back = CWavFile::OpenForReading(folder / "out.wav");
        EXPECT_EQ(back.Frames(), frames);
        std::vector<std::vector<float>> channels(back.Channels(), std::vector<float>(frames));
        std::vector<float*> pointers;
        // The pointers stay valid because no channel is resized after this.
        for (auto& c : channels)
            pointers.push_back(c.data());
        back.Read(pointers.data(), static_cast<int>(frames));
        return channels;
    }

    TempFolder folder;
};

TEST_F(QmhostRenderer, EventsReachTheBlockThatHoldsTheirSample)
{
    CHostTransport transport;
    transport.tempo = 150.0;
    CHostCallback host(48000.0, 256, transport);
    RecordingEffect effect(2, 2, true);
    // Turns a sample position into seconds, as the MIDI event holds it; the renderer has to get
    // back to the exact sample.
    auto at = [](double sample, int note) {
        return CMidiFileEvent{sample / 48000.0, {0x90, static_cast<unsigned char>(note), 100}};
    };
    // Samples 10 and 100 in the first block, 300 in the second, 512 and 513
    // at the start of the third; 700 lies beyond the rendering.
    Render(effect, host, 600, {at(10, 1), at(100, 2), at(300, 3), at(512, 4), at(513, 5), at(700, 6)});

    EXPECT_EQ(effect.log, (std::vector<std::string>{"rate 48000", "block 256", "resume", "suspend"}));
    ASSERT_EQ(effect.blocks.size(), 3u);
    using Events = std::vector<std::pair<VstInt32, int>>;
    // Offsets count from the start of the block: 300 - 256 = 44, 512 - 512 = 0 and 513 - 512 = 1.
    // Note 6 must not appear, as sample 700 is past the 600 rendered.
    const Events expected[] = {{{10, 1}, {100, 2}}, {{44, 3}}, {{0, 4}, {1, 5}}};
    // 600 = 256 + 256 + 88, so the last block is short rather than padded.
    const VstInt32 frames[] = {256, 256, 88};
    for (std::size_t b = 0; b < 3; ++b) {
        const Block& block = effect.blocks[b];
        SCOPED_TRACE(b);
        EXPECT_EQ(block.frames, frames[b]);
        EXPECT_EQ(block.events, expected[b]);
        EXPECT_TRUE(block.replacing);
        EXPECT_EQ(block.processLevel, kVstProcessLevelOffline);
        EXPECT_EQ(block.time.samplePos, 256.0 * b);
        // 150 beats a minute are 2.5 a second; block 2 starts at 512 / 48000 s, which is about
        // 0.0267 quarter notes.
        EXPECT_DOUBLE_EQ(block.time.ppqPos, 256.0 * b / 48000.0 * 2.5);
        EXPECT_EQ(block.time.tempo, 150.0);
        EXPECT_EQ(block.time.flags & kVstTransportPlaying, kVstTransportPlaying);
        // The changed flag marks the start of playing, so only the first block may carry it.
        EXPECT_EQ(block.time.flags & kVstTransportChanged, b == 0 ? kVstTransportChanged : 0);
    }
    // The offline level must last only as long as the rendering.
    EXPECT_EQ(host.ProcessLevel(), kVstProcessLevelUser);
}

TEST_F(QmhostRenderer, InputChannelsComeFromTheFileAndTheRestIsSilent)
{
    // A three-channel input for a two-input effect, then a mono one.
    {
        CWavFile in = CWavFile::CreateForWriting(folder / "in3.wav", 3, 44100.0);
        std::vector<float> a(100, 0.25f), b(100, -0.5f), c(100, 0.75f);
        const float* channels[] = {a.data(), b.data(), c.data()};
        in.Write(channels, 100);
        in.Close();
        CWavFile mono = CWavFile::CreateForWriting(folder / "in1.wav", 1, 44100.0);
        // The file has one channel, so only the first pointer, the 0.25 samples, is used.
        mono.Write(channels, 100);
        mono.Close();
    }
    // Both renderings share this host. With blocks of 64, the 100 input frames end inside the
    // second block (64 to 127), so the rest of that block must be silent as well as the third.
    CHostCallback host(44100.0, 64, CHostTransport{});
    {
        RecordingEffect effect(2, 3, true); // the third output writes 1.0
        CWavFile in = CWavFile::OpenForReading(folder / "in3.wav");
        auto out = Render(effect, host, 150, {}, &in);
        ASSERT_EQ(out.size(), 3u);
        // The first and last samples of the file and both sides of the block boundary at 64.
        for (int i : {0, 63, 64, 99}) {
            EXPECT_EQ(out[0][i], 0.25f) << i;
            EXPECT_EQ(out[1][i], -0.5f) << i;
            EXPECT_EQ(out[2][i], 1.0f) << i;
        }
        // Past the end of the file the input is silent.
        EXPECT_EQ(out[0][100], 0.0f);
        EXPECT_EQ(out[1][149], 0.0f);
    }
    {
        RecordingEffect effect(2, 2, true);
        CWavFile in = CWavFile::OpenForReading(folder / "in1.wav");
        auto out = Render(effect, host, 100, {}, &in);
        EXPECT_EQ(out[0][50], 0.25f);
        // The effect has a second input, so it passes on the silence it was given there instead of
        // writing 1.0.
        EXPECT_EQ(out[1][50], 0.0f);
    }
}

TEST_F(QmhostRenderer, AccumulatingEffectGetsClearedOutputs)
{
    CHostCallback host(44100.0, 32, CHostTransport{});
    RecordingEffect effect(0, 1, false); // adds 1.0 to its only output
    auto out = Render(effect, host, 100, {});
    // 100 = 3 * 32 + 4, hence four blocks.
    ASSERT_EQ(effect.blocks.size(), 4u);
    EXPECT_FALSE(effect.blocks[0].replacing);
    // Without clearing between blocks the sum would grow, and sample 32 could read 2.0.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(out[0][i], 1.0f) << i;
}

TEST_F(QmhostRenderer, StoppedTransportKeepsThePosition)
{
    CHostTransport transport;
    transport.playing = false;
    CHostCallback host(44100.0, 100, transport);
    RecordingEffect effect(0, 1, true);
    Render(effect, host, 300, {});
    // A stopped transport still renders all 300 frames; only the reported position stands still.
    ASSERT_EQ(effect.blocks.size(), 3u);
    for (const Block& block : effect.blocks) {
        EXPECT_EQ(block.time.samplePos, 0.0);
        EXPECT_EQ(block.time.flags & kVstTransportPlaying, 0);
    }
}

} // namespace
