// Stream code over memory blocks and float arrays, rendered in a mono
// process: wave readers clamp and round their positions into the block,
// the wave array reader stops at a place without a block, writers write
// only lane 0 of a mono process, the table reader interpolates inside the
// table the frequency picks for any table count, captures give the newest
// sample last, and a block destroyed under a linked routine is never read
// again.

#include "StatefulStreamFixture.h"

#include "model/MemBlock.h"
#include "sound/streams/InstStreamArrays.h"
#include "sound/streams/InstStreamWaves.h"

#include <cmath>

namespace qmtest {
namespace {

// A Mem or MemArray output answering the blocks the test gives it.
class CMemOutput : public CInst {
public:
    CMemOutput(CInstCustom* parent, int type) : CInst(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(type);
    }
    CMemBlock* R2L_GetMem(int, short) override
    {
        ++pulls;
        return block;
    }
    MemArray* R2L_GetMemArray(int, short) override
    {
        ++pulls;
        return &blocks;
    }

    CMemBlock* block = nullptr;
    MemArray blocks;
    int pulls = 0; // how often a reader asked
};

class CArrayOutput : public CInst {
public:
    explicit CArrayOutput(CInstCustom* parent) : CInst(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloatArray);
    }
    FloatArray* R2L_GetFloatArray(int, short) override { return &values; }
    FloatArray values;
};

// A block of floats: frame f of channel c holds 100 f + c (+ 1000 x tag).
OwnedMemBlock Wave(int frames, int channels, int tag = 0)
{
    OwnedMemBlock owned = OwnedMemBlock::Allocate(frames * channels * 4, channels);
    float* samples = owned.Get()->GetFloats();
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] = static_cast<float>(1000 * tag + 100 * f + c);
    return owned;
}

class MemoryStreamsTest : public StatefulStreamTest {
protected:
    // A reader of the block with the position lanes; records its outputs.
    CRecordingOutput* Reader(short typeId, CInst* mem, std::vector<Quad> positions, int outputs = 2)
    {
        reader = Make(typeId);
        Connect(mem, 0, reader, 0);
        Connect(Sequence(ctMono, std::move(positions)), 0, reader, 1);
        CRecordingOutput* out = Recorder(std::vector<int>(static_cast<std::size_t>(outputs), ctMono));
        for (int i = 0; i < outputs; ++i)
            Connect(reader, i, out, i);
        return out;
    }
    CInstStreamBase* reader = nullptr;
};

TEST_F(MemoryStreamsTest, WaveReaderRoundsAndClampsThePositionIntoTheBlock)
{
    // Positions -3, 1.5, 2.5 (ties to even: 2, 2) and beyond the end.
    const Quad positions = {-3.0, 1.5, 2.5, 1e9};
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        OwnedMemBlock wave = Wave(10, channels);
        CMemOutput* mem = Add<CMemOutput>(ctMem);
        mem->block = wave.Get();
        CRecordingOutput* out = Reader(CInstStreamWaveRead::kTypeId, mem, {positions});
        CompileMono(out);
        RenderMono(out, 1);
        const double right = channels == 2 ? 1.0 : 0.0;
        EXPECT_EQ(out->values[0].back(), (Quad{0.0, 200.0, 200.0, 900.0}));
        EXPECT_EQ(out->values[1].back(), (Quad{right, 200.0 + right, 200.0 + right, 900.0 + right}));
    }
}

TEST_F(MemoryStreamsTest, ADestroyedBlockIsNeverReadAgainAndWithoutABlockTheOutputsStay)
{
    OwnedMemBlock wave = Wave(8, 1);
    CMemOutput* mem = Add<CMemOutput>(ctMem);
    CRecordingOutput* out = Reader(CInstStreamWaveRead::kTypeId, mem, {All(3.0)});
    CompileMono(out);
    RenderMono(out, 1);
    EXPECT_EQ(out->values[0].back(), All(0.0)); // no block yet
    mem->block = wave.Get();
    reader->L2R_TriggerId(NextGeneration(), 0);
    RenderMono(out, 1);
    EXPECT_EQ(out->values[0].back(), All(300.0));
    // The producer lets the block go without a trigger; its bytes are
    // written over, as memory that is given out again would be.
    float* bytes = wave.Get()->GetFloats();
    wave.block.reset();
    mem->block = nullptr;
    std::fill(bytes, bytes + 8, -1.0f);
    RenderMono(out, 1);
    EXPECT_EQ(out->values[0].back(), All(300.0));
    EXPECT_EQ(static_cast<CInstStreamWaveRead*>(reader)->GetMemSource().GetBlocks(),
              (std::vector<CMemBlock*>{nullptr}));
}

TEST_F(MemoryStreamsTest, HopReaderReadsOnlyOnSamplesOfItsHop)
{
    OwnedMemBlock wave = Wave(16, 1);
    CMemOutput* mem = Add<CMemOutput>(ctMem);
    mem->block = wave.Get();
    std::vector<Quad> positions;
    for (int n = 0; n < 8; ++n)
        positions.push_back(All(n));
    CRecordingOutput* out = Reader(CInstStreamWaveReadHop::kTypeId, mem, positions);
    CDataSource* hop = Value(ctInt, 2.0f);
    Connect(hop, 0, reader, 2);
    CompileMono(out);
    EXPECT_EQ(static_cast<CInstStreamWaveReadHop*>(reader)->GetHopMask(), 3u);
    RenderMono(out, 8);
    EXPECT_EQ(out->Lane(0, 1), (std::vector<double>{0, 0, 0, 0, 400, 400, 400, 400}));
    // Hops above 12 are 12.
    hop->value = 40.0f;
    reader->L2R_TriggerId(NextGeneration(), 2);
    EXPECT_EQ(static_cast<CInstStreamWaveReadHop*>(reader)->GetHopMask(), 4095u);
}

TEST_F(MemoryStreamsTest, WaveArrayReaderPicksTheWaveOfEachLaneAndStopsAtAPlaceWithoutABlock)
{
    OwnedMemBlock mono = Wave(4, 1, 1), stereo = Wave(6, 2, 2);
    CMemOutput* mem = Add<CMemOutput>(ctMemArray);
    mem->blocks = {mono.Get(), stereo.Get(), nullptr};
    reader = Make(CInstStreamWaveArrayRead::kTypeId);
    CSequenceSource* waves = Sequence(ctMono, {Quad{0.0, 1.0, -5.0, 1.4}});
    Connect(mem, 0, reader, 0);
    Connect(waves, 0, reader, 1);
    Connect(Sequence(ctMono, {Quad{9.0, 9.0, 2.0, 4.0}}), 0, reader, 2);
    CRecordingOutput* out = Recorder({ctMono, ctMono});
    Connect(reader, 0, out, 0);
    Connect(reader, 1, out, 1);
    CompileMono(out);
    RenderMono(out, 1);
    // Wave 0 (4 frames) at 9 -> frame 3; wave 1 (6 frames) at 9 -> 5;
    // wave -5 -> 0 at 2; wave 1.4 -> 1 at 4.
    EXPECT_EQ(out->values[0].back(), (Quad{1300.0, 2500.0, 1200.0, 2400.0}));
    EXPECT_EQ(out->values[1].back(), (Quad{1300.0, 2501.0, 1200.0, 2401.0}));
    // Lane 3 on the place without a block: all four lanes keep their values.
    waves->Set({Quad{1.0, 0.0, 1.0, 2.0}});
    RenderMono(out, 1);
    EXPECT_EQ(out->values[0].back(), (Quad{1300.0, 2500.0, 1200.0, 2400.0}));
}

TEST_F(MemoryStreamsTest, WritersWriteLaneZeroOfAMonoProcessAndPassTheirValuesOn)
{
    for (short typeId : {CInstStreamWaveWriteMono::kTypeId, CInstStreamWaveWriteStereo::kTypeId}) {
        SCOPED_TRACE(typeId);
        const bool stereo = typeId == CInstStreamWaveWriteStereo::kTypeId;
        const int channels = stereo ? 2 : 1;
        OwnedMemBlock wave = Wave(4, channels);
        CMemOutput* mem = Add<CMemOutput>(ctMem);
        mem->block = wave.Get();
        CInstStreamBase* writer = Make(typeId);
        Connect(mem, 0, writer, 0);
        CSequenceSource* position = Sequence(ctMono, {Quad{-2.0, 1.0, 2.0, 3.0}});
        Connect(position, 0, writer, 1);
        Connect(Sequence(ctMono, {Quad{10.0, 20.0, 30.0, 40.0}}), 0, writer, 2);
        if (stereo)
            Connect(Sequence(ctMono, {Quad{-10.0, -20.0, -30.0, -40.0}}), 0, writer, 3);
        CRecordingOutput* out = Recorder(std::vector<int>(static_cast<std::size_t>(channels), ctMono));
        for (int c = 0; c < channels; ++c)
            Connect(writer, c, out, c);
        CompileMono(out);
        RenderMono(out, 1);
        EXPECT_EQ(out->values[0].back(), (Quad{10.0, 20.0, 30.0, 40.0}));
        const float* samples = wave.Get()->GetFloats();
        // Lane 0 at -2 writes frame 0; lanes 1 to 3 do not write.
        EXPECT_EQ(samples[0], 10.0f);
        EXPECT_EQ(samples[channels], 100.0f);
        if (stereo) {
            EXPECT_EQ(samples[1], -10.0f);
        }
        // Beyond the last frame nothing is written; up to it round(pos) is.
        position->Set({All(3.6)});
        RenderMono(out, 1);
        EXPECT_EQ(samples[3 * channels], 300.0f);
        position->Set({All(2.6)});
        RenderMono(out, 1);
        EXPECT_EQ(samples[3 * channels], 10.0f);
    }
}

TEST_F(MemoryStreamsTest, TableReaderInterpolatesInsideTheTableItsFrequencyPicks)
{
    // Table t, sample k holds 10 t + k. x = (phase + offset) x 2W, i =
    // round(x), f = x - i + 0.5: lower + (upper - lower) f.
    struct Case {
        int w;
        double frequency, offset;
        std::vector<double> expected; // two samples: the phase moves by frequency / 2
    };
    const Case cases[] = {
        // W = 4: 1 / 0.4 = 2.5 -> table 2 (the reciprocal is approximate:
        // frequencies whose 1 / f - 0.5 lies near a half pick either table);
        // x = 2, then 3.6 after a phase of 0.2.
        {4, 0.4, 0.25, {22.5, 24.1}},
        // W = 3: 1 / 0.01 -> table 2, which starts at sample 12, not at
        // 2 << 2 = 8; x = 5.7, then 5.73: sample 6 wraps to 0 of the table.
        {3, 0.01, 0.95, {20.2, 20.23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        OwnedMemBlock tables = OwnedMemBlock::Allocate(8 * c.w * c.w, 1);
        for (int t = 0; t < c.w; ++t)
            for (int k = 0; k < 2 * c.w; ++k)
                tables.Get()->GetFloats()[t * 2 * c.w + k] = static_cast<float>(10 * t + k);
        CMemOutput* mem = Add<CMemOutput>(ctMem);
        mem->block = tables.Get();
        auto* table = static_cast<CInstStreamTableRead*>(Make(CInstStreamTableRead::kTypeId));
        Connect(mem, 0, table, 0);
        Connect(Sequence(ctMono, {All(c.frequency)}), 0, table, 1);
        Connect(Sequence(ctMono, {All(c.offset)}), 0, table, 2);
        CRecordingOutput* out = Recorder({ctMono});
        Connect(table, 0, out, 0);
        CompileMono(out);
        table->L2R_TriggerId(NextGeneration(), 0);
        EXPECT_EQ(table->GetTableCount(), c.w);
        RenderMono(out, 2);
        const std::vector<double> lane = out->Lane(0, 2);
        ASSERT_EQ(lane.size(), 2u);
        for (std::size_t n = 0; n < 2; ++n)
            EXPECT_NEAR(lane[n], c.expected[n], 1e-4) << n;
    }
}

TEST_F(MemoryStreamsTest, CaptureGivesTheLastSamplesOldestFirstForLengthsClampedToTheBuffer)
{
    auto* capture = static_cast<CInstStreamToFloatArray*>(Make(553));
    ASSERT_EQ(capture->GetChannelCount(), 2);
    std::vector<Quad> left, right;
    for (int n = 0; n < 16; ++n) {
        left.push_back(All(n));
        right.push_back(All(-n));
    }
    Connect(Sequence(ctMono, left), 0, capture, 0);
    Connect(Sequence(ctMono, right), 0, capture, 1);
    CDataSource* length = Value(ctInt, 4.0f);
    Connect(length, 0, capture, 2);
    // The capture is an end point: the output's routine runs it.
    CRecordingOutput* out = Recorder({});
    CompileMono(out);
    EXPECT_EQ(capture->GetLength(), 4);
    RenderMono(out, 10);
    capture->L2R_TriggerId(NextGeneration(), 3);
    EXPECT_EQ(*capture->R2L_GetFloatArray(0, 0), (FloatArray{6, 7, 8, 9}));
    EXPECT_EQ(*capture->R2L_GetFloatArray(0, 1), (FloatArray{-6, -7, -8, -9}));
    for (const auto& [requested, kept] : {std::pair{0, 1}, std::pair{50000, 44100}, std::pair{4, 4}}) {
        length->value = static_cast<float>(requested);
        capture->L2R_TriggerId(NextGeneration(), 2);
        EXPECT_EQ(capture->GetLength(), kept);
        EXPECT_EQ(capture->R2L_GetFloatArray(0, 1)->size(), static_cast<std::size_t>(kept));
    }
}

TEST_F(MemoryStreamsTest, ArrayReaderReadsTheFirst2048ElementsAtRoundedMaskedIndexes)
{
    CArrayOutput* array = Add<CArrayOutput>();
    for (int i = 0; i < 3000; ++i)
        array->values.push_back(static_cast<float>(i));
    auto* read = static_cast<CInstStreamFloatArrayRead*>(Make(CInstStreamFloatArrayRead::kTypeId));
    Connect(array, 0, read, 0);
    Connect(Sequence(ctMono, {Quad{-1.0, 2048.4, 5.5, 6.5}}), 0, read, 1);
    CRecordingOutput* out = Recorder({ctMono});
    Connect(read, 0, out, 0);
    CompileMono(out);
    RenderMono(out, 1);
    EXPECT_EQ(out->values[0].back(), (Quad{2047.0, 0.0, 6.0, 6.0}));
    // An empty array changes nothing; a short one only its elements.
    array->values.clear();
    read->L2R_TriggerId(NextGeneration(), 0);
    EXPECT_EQ(read->GetElement(6), 6.0f);
    array->values = {-1.0f, -2.0f};
    read->L2R_TriggerId(NextGeneration(), 0);
    EXPECT_EQ(read->GetElement(1), -2.0f);
    EXPECT_EQ(read->GetElement(6), 6.0f);
}

} // namespace
} // namespace qmtest

namespace qmtest {
namespace {

class PolyWaveWriterTest : public StatefulStreamTest {
protected:
    // Each voice writes its note at the frame of its note.
    CLaneOutput* WireWriter(CMemOutput* mem)
    {
        CInstStreamBase* writer = Make(CInstStreamWaveWriteMono::kTypeId);
        Connect(mem, 0, writer, 0);
        Connect(voices, 1, writer, 1);
        Connect(voices, 1, writer, 2);
        // The writer's output, with the voices' tag, to a mixer, so the
        // voice groups run it.
        CInstStreamBase* tied = Make(15);
        Connect(writer, 0, tied, 0);
        Connect(voices, 5, tied, 1);
        auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
        Connect(tied, 0, mixer, 0);
        CLaneOutput* output = AddOutput({ctMono});
        Connect(mixer, 0, output, 0);
        for (int c = 0; c < root->GetContents().GetComponentCount(); ++c)
            root->GetContents().GetComponent(c)->Initialise();
        Compile(voices, output);
        return output;
    }

    CInstVoicesToPoly* voices = AddVoices();
};

TEST_F(PolyWaveWriterTest, WritesTheLanesOfSoundingVoicesOnly)
{
    // A frame no voice writes keeps its 1000 + 100 f.
    OwnedMemBlock wave = Wave(128, 1, 1);
    CMemOutput* mem = Add<CMemOutput>(ctMem);
    mem->block = wave.Get();
    CLaneOutput* output = WireWriter(mem);
    for (int v = 1; v <= 3; ++v)
        NoteOn(voices, v, 59 + v);
    ASSERT_EQ(voices->GetProcessList().GetActiveCount(), 1);
    Render(voices, output, 1, 1);
    const float* frames = wave.Get()->GetFloats();
    EXPECT_EQ(frames[60], 60.0f);
    EXPECT_EQ(frames[61], 61.0f);
    EXPECT_EQ(frames[62], 62.0f);
    // The silent fourth lane writes nothing anywhere.
    for (int f = 0; f < 128; ++f) {
        if (f < 60 || f > 62) {
            EXPECT_EQ(frames[f], 1000.0f + 100.0f * f) << f;
        }
    }
}

// Voices start on the audio thread: they write the block that the compile
// or the block's announcement took into their lanes, and never ask the
// model for it (a first voice group and a second one, lane 0 of each).
TEST_F(PolyWaveWriterTest, StartingVoicesNeverPullTheBlockThroughTheModel)
{
    OwnedMemBlock wave = Wave(128, 1, 1);
    CMemOutput* mem = Add<CMemOutput>(ctMem);
    mem->block = wave.Get();
    CLaneOutput* output = WireWriter(mem);
    mem->pulls = 0;
    for (int v = 1; v <= 5; ++v)
        NoteOn(voices, v, 59 + v);
    ASSERT_EQ(voices->GetProcessList().GetActiveCount(), 2);
    EXPECT_EQ(mem->pulls, 0);
    Render(voices, output, 1, 1);
    const float* frames = wave.Get()->GetFloats();
    for (int f = 60; f <= 64; ++f)
        EXPECT_EQ(frames[f], static_cast<float>(f)) << f;
}

} // namespace
} // namespace qmtest
