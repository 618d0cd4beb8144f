// The audio output's routines: their exact bytes, the code order, the
// sample index and frame position per sample, relinking over the kept data,
// routines that do not fit the code size limit, and the values that do not
// change between samples, computed only when their inputs change.

#include "StreamTestFixture.h"
#include "../support/ScopedRunMode.h"

#include "asm/CrashRecord.h"
#include "model/ComponentFactory.h"
#include "model/RunMode.h"
#include "platform/MessageBox.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/PlaybackValues.h"
#include "tests/support/Valgrind.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <xmmintrin.h>

namespace qmtest {
namespace {

// An output with Mono inputs that records, per sample, lane 0 of input 0
// and of the frame position as the routine left them.
class CTestOutput : public CInst, public IAudioOutputProcessing {
public:
    CTestOutput(CInstCustom* parent, int inputs) : CInst(963, nullptr, parent, 0, 0)
    {
        for (int i = 0; i < inputs; ++i)
            AddInput(std::make_unique<CConnectorIn>(this, i, 0, 0))->SetType(ctMono);
    }
    using IAudioOutputProcessing::GetSoundProcess;
    CInst* GetComponent() override { return this; }
    void CopyOutputs(int position, int channels) override
    {
        const BYTE* block = GetSoundProcess()->GetData().GetBuffer();
        const int offset = GetInputCount() > 0 ? GetInput(0)->GetOffset(GetSoundProcessGeneration()) : 0;
        positions.push_back(position);
        values.push_back(*reinterpret_cast<const float*>(block + offset));
        frames.push_back(*reinterpret_cast<const float*>(block + DataBlock::FramePosition));
        songPositions.push_back(*GetPlaybackFloatAddress(kPlaybackPpqPosition));
        lastChannels = channels;
    }
    int GetSoundProcessGeneration() { return generation; }
    void SetSampleIndex(int index) { m_sampleIndex = index; }

    int generation = 0;
    std::vector<int> positions;
    std::vector<float> values;
    std::vector<float> frames;
    std::vector<float> songPositions; // as generated code reads them
    int lastChannels = -1;
};

class AudioOutputProcessingTest : public StreamTest {
protected:
    CTestOutput* AddOutput(int inputs = 1)
    {
        CTestOutput* output = Add<CTestOutput>(inputs);
        output->generation = engine.generation;
        return output;
    }
    static std::vector<BYTE> Bytes(const BYTE* code, DWORD size) { return std::vector<BYTE>(code, code + size); }
};

TEST_F(AudioOutputProcessingTest, OutputWithoutInputsLinksPrologueAndEpilogueOnly)
{
    struct Case {
        int runMode;
        std::vector<BYTE> routine;
    };
    const Case cases[] = {
        {2, {0x55, 0x8B, 0xEA, 0x5D, 0xC3}}, {0, {0x55, 0x8B, 0xEA, 0x90, 0x5D, 0xC3}}, // the editor adds the probe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runMode);
        ScopedRunMode mode(c.runMode);
        CTestOutput* output = AddOutput(0);
        output->Compile();
        ASSERT_TRUE(output->IsCompiled());
        EXPECT_EQ(Bytes(output->GetRoutine(), output->GetRoutineSize()), c.routine);
        EXPECT_EQ(Bytes(output->GetInitRoutine(), output->GetInitRoutineSize()), c.routine);
        EXPECT_EQ(output->GetSoundProcess()->GetData().GetSize(), 12608);
        EXPECT_EQ(*reinterpret_cast<const DWORD*>(output->GetSoundProcess()->GetData().GetBuffer() + 4188), 0xFFFFFFFFu)
            << "all channels enabled";
    }
}

TEST_F(AudioOutputProcessingTest, StagesAreLinkedTwoThenOneThenThreeAndInitCodeRunsOnce)
{
    ScopedRunMode mode(2);
    // Stage 1 (buffer 2) doubles, stage 2 (buffer 1) adds one, stage 3 (buffer 3)
    // squares: ((v x 2) + 1)^2 in that order only. Stage 0 sets v = 3.
    CTextStream* s = AddText("stages",
                             "float v=0;float one=1.0;stage0;movaps xmm0,one;addps xmm0,one;addps xmm0,one;"
                             "movaps v,xmm0;stage1;movaps xmm0,v;addps xmm0,xmm0;movaps out0,xmm0;"
                             "stage2;movaps xmm0,out0;addps xmm0,one;movaps out0,xmm0;"
                             "stage3;movaps xmm0,out0;mulps xmm0,xmm0;movaps out0,xmm0;",
                             {}, {ctStream});
    CTestOutput* output = AddOutput();
    Connect(s, 0, output, 0);
    output->Compile();
    output->Process(0, 2, 1);
    EXPECT_EQ(output->values, (std::vector<float>{49.0f, 49.0f}));
    EXPECT_EQ(output->positions, (std::vector<int>{0, 1}));
    EXPECT_EQ(output->lastChannels, 1);
}

TEST_F(AudioOutputProcessingTest, SampleIndexRunsOnAcrossBlocksAndWrapsAfterTheBlock)
{
    CTextStream* s = AddText("index", "cvtsi2ss xmm0,ecx;shufps xmm0,xmm0,0;movaps out0,xmm0;", {}, {ctStream});
    CTestOutput* output = AddOutput();
    Connect(s, 0, output, 0);
    output->Compile();
    output->Process(0, 512, 1);
    output->Process(0, 512, 1);
    ASSERT_EQ(output->values.size(), 1024u);
    EXPECT_EQ(output->values[0], 0.0f);
    EXPECT_EQ(output->values[511], 511.0f);
    EXPECT_EQ(output->values[512], 512.0f);
    EXPECT_EQ(output->values[1023], 1023.0f);

    output->SetSampleIndex(999999998);
    output->values.clear();
    output->Process(0, 4, 1);
    EXPECT_EQ(output->values, (std::vector<float>{999999998.0f, 999999999.0f, 1000000000.0f, 1000000001.0f}));
    EXPECT_EQ(output->GetSampleIndex(), 2);
}

TEST_F(AudioOutputProcessingTest, FramePositionAndSongPositionAdvanceOnlyWhileTheHostPlays)
{
    // A quarter of a quarter note per sample; each sample sees the
    // positions of its own start.
    SetTransportPpqPosition(8.0);
    engine.quarterNotesPerSample = 0.25;
    CTestOutput* output = AddOutput(0);
    output->Compile();
    engine.framePosition = 100;
    output->Process(5, 3, 0);
    EXPECT_EQ(output->frames, (std::vector<float>{100.0f, 100.0f, 100.0f}));
    EXPECT_EQ(output->songPositions, (std::vector<float>{8.0f, 8.0f, 8.0f}));
    EXPECT_EQ(output->positions, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(engine.framePosition, 100);

    engine.playing = true;
    output->frames.clear();
    output->songPositions.clear();
    output->Process(0, 3, 0);
    EXPECT_EQ(output->frames, (std::vector<float>{100.0f, 101.0f, 102.0f}));
    EXPECT_EQ(output->songPositions, (std::vector<float>{8.0f, 8.25f, 8.5f}));
    EXPECT_EQ(engine.framePosition, 103);
    EXPECT_EQ(GetPlaybackValue(kPlaybackPpqPosition), 8.75);
    SetTransportPpqPosition(0.0);
}

// A routine that faults in the middle of a block: the crash is recorded,
// the routine is not called for the rest of the block, and every sample is
// still copied out with its positions; the thread's floating-point
// controls are as before.
TEST_F(AudioOutputProcessingTest, ACrashInsideABlockStopsTheRoutineAndTheBlockGoesOn)
{
    ClearGeneratedCodeCrashRecord();
    CTextStream* s = AddText("faulty", "mov eax,0;mov eax,[eax];movaps out0,xmm0;", {}, {ctStream});
    CTestOutput* output = AddOutput();
    Connect(s, 0, output, 0);
    output->Compile();
    ASSERT_TRUE(output->IsCompiled());
    engine.playing = true;
    engine.framePosition = 10;
    const unsigned mxcsr = _mm_getcsr();
    {
        ScopedDeliberateFaults faults;
        output->Process(0, 4, 1);
    }
    EXPECT_TRUE(IsGeneratedCodeCrashRecorded());
    EXPECT_EQ(output->positions, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(output->frames, (std::vector<float>{10.0f, 11.0f, 12.0f, 13.0f}));
    EXPECT_EQ(output->GetSampleIndex(), 4);
    EXPECT_EQ(_mm_getcsr(), mxcsr);
    const GeneratedCodeCrashRecord record = GetGeneratedCodeCrashRecord();
    EXPECT_EQ(record.codeStart, static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(output->GetRoutine())));
    EXPECT_EQ(record.codeSize, output->GetRoutineSize());
    ClearGeneratedCodeCrashRecord();
}

// The block's samples share one guarded call: a fault at the third sample
// (index 2) keeps the two before it, and the rest of the block is copied
// out, the output still holding what sample 1 left, with its positions.
TEST_F(AudioOutputProcessingTest, AFaultLaterInTheBlockKeepsTheSamplesBeforeIt)
{
    ClearGeneratedCodeCrashRecord();
    CTextStream* s = AddText("late",
                             "cmp ecx,2;jne store;mov eax,0;mov eax,[eax];store:cvtsi2ss xmm0,ecx;"
                             "shufps xmm0,xmm0,0;movaps out0,xmm0;",
                             {}, {ctStream});
    CTestOutput* output = AddOutput();
    Connect(s, 0, output, 0);
    output->Compile();
    ASSERT_TRUE(output->IsCompiled());
    engine.playing = true;
    engine.framePosition = 20;
    {
        ScopedDeliberateFaults faults;
        output->Process(5, 5, 1);
    }
    EXPECT_TRUE(IsGeneratedCodeCrashRecorded());
    EXPECT_EQ(output->values, (std::vector<float>{0.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(output->positions, (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(output->frames, (std::vector<float>{20.0f, 21.0f, 22.0f, 23.0f, 24.0f}));
    EXPECT_EQ(output->GetSampleIndex(), 5);
    EXPECT_EQ(engine.framePosition, 25);
    ClearGeneratedCodeCrashRecord();
    SetTransportPpqPosition(0.0);
}

// An output that plans its copies: lane 0 of input i into buffers[i], as
// the plug-in output does, so that Process copies without CopyOutputs.
class CPlannedOutput : public CTestOutput {
public:
    CPlannedOutput(CInstCustom* parent, int inputs) : CTestOutput(parent, inputs) {}
    void Plan(std::vector<std::vector<float>>& buffers, bool replaceSamples)
    {
        replace = replaceSamples;
        copies.clear();
        const BYTE* block = GetSoundProcess()->GetData().GetBuffer();
        for (int i = 0; i < GetInputCount(); ++i)
            copies.push_back({i, reinterpret_cast<const float*>(block + GetInput(i)->GetOffset(generation)),
                              buffers[static_cast<std::size_t>(i)].data()});
    }
    const std::vector<OutputCopy>* GetOutputCopies(bool& replaceSamples) override
    {
        replaceSamples = replace;
        return &copies;
    }
    std::vector<OutputCopy> copies;
    bool replace = true;
};

// Input i of the output gets (sample index + 1) * (i + 1) each sample; a
// planned copy replaces or adds it to what its buffer held (i + 0.5), for
// the channels of the block only, at the block's positions.
TEST_F(AudioOutputProcessingTest, PlannedCopiesReplaceOrAddEachSampleForTheBlocksChannels)
{
    struct Case {
        int inputs;
        int channels;
        bool replace;
    };
    for (const Case c : {Case{1, 1, true}, Case{1, 1, false}, Case{2, 2, true}, Case{2, 1, false}, Case{3, 3, false},
                         Case{2, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, " << c.channels << " channels, "
                                        << (c.replace ? "replace" : "add"));
        CPlannedOutput* output = Add<CPlannedOutput>(c.inputs);
        output->generation = engine.generation;
        for (int i = 0; i < c.inputs; ++i) {
            const std::string text = "float k=" + std::to_string(i + 1)
                                     + ".0;mov eax,ecx;inc eax;cvtsi2ss xmm0,eax;"
                                       "shufps xmm0,xmm0,0;mulps xmm0,k;movaps out0,xmm0;";
            const std::string key = "planned" + std::to_string(i);
            Connect(AddText(key.c_str(), text.c_str(), {}, {ctStream}), 0, output, i);
        }
        output->Compile();
        ASSERT_TRUE(output->IsCompiled());
        constexpr int kStart = 3, kCount = 4, kLength = 9;
        std::vector<std::vector<float>> buffers;
        for (int i = 0; i < c.inputs; ++i)
            buffers.emplace_back(kLength, static_cast<float>(i) + 0.5f);
        output->Plan(buffers, c.replace);
        output->SetSampleIndex(10);
        output->Process(kStart, kCount, c.channels);
        for (int i = 0; i < c.inputs; ++i) {
            std::vector<float> expected(kLength, static_cast<float>(i) + 0.5f);
            if (i < c.channels)
                for (int n = 0; n < kCount; ++n)
                    expected[kStart + n] = (c.replace ? 0.0f : expected[kStart + n]) + (11.0f + n) * (i + 1);
            EXPECT_EQ(buffers[static_cast<std::size_t>(i)], expected) << "channel " << i;
        }
        EXPECT_TRUE(output->positions.empty()) << "CopyOutputs was called";
        root->GetContents().Clear();
        ++engine.generation;
    }
}

// While the host plays, each sample of a planned block sees its own frame
// (the routine copies lane 0 of the frame position out) and the song
// position moves on by the quarter notes of each sample; stopped, neither
// moves. A fault at the third sample keeps the first two and the rest of
// the block goes on without the routine, its frames still counted.
TEST_F(AudioOutputProcessingTest, PlannedBlocksCarryThePositionsAndGoOnAfterAFault)
{
    ClearGeneratedCodeCrashRecord();
    CTextStream* s = AddText("frames",
                             "cmp ecx,2;jne store;mov eax,0;mov eax,[eax];store:movaps xmm0,[rbp+4160];"
                             "movaps out0,xmm0;",
                             {}, {ctStream});
    CPlannedOutput* output = Add<CPlannedOutput>(1);
    output->generation = engine.generation;
    Connect(s, 0, output, 0);
    output->Compile();
    ASSERT_TRUE(output->IsCompiled());
    std::vector<std::vector<float>> buffers{std::vector<float>(4, -1.0f)};
    output->Plan(buffers, true);
    SetTransportPpqPosition(2.0);
    engine.quarterNotesPerSample = 0.5;
    engine.framePosition = 40;
    output->Process(0, 2, 1);
    EXPECT_EQ(buffers[0], (std::vector<float>{40.0f, 40.0f, -1.0f, -1.0f}));
    EXPECT_EQ(GetPlaybackValue(kPlaybackPpqPosition), 2.0);
    EXPECT_EQ(engine.framePosition, 40);

    engine.playing = true;
    NotifyPlaybackListeners();
    output->SetSampleIndex(0);
    {
        ScopedDeliberateFaults faults;
        output->Process(0, 4, 1);
    }
    EXPECT_TRUE(IsGeneratedCodeCrashRecorded());
    EXPECT_EQ(buffers[0], (std::vector<float>{40.0f, 41.0f, 41.0f, 41.0f}));
    EXPECT_EQ(GetPlaybackValue(kPlaybackPpqPosition), 4.0);
    EXPECT_EQ(*GetPlaybackFloatAddress(kPlaybackPpqPosition), 4.0f);
    EXPECT_TRUE(IsPlaybackValueChanged(kPlaybackPpqPosition));
    EXPECT_EQ(engine.framePosition, 44);
    ClearGeneratedCodeCrashRecord();
    SetTransportPpqPosition(0.0);
    NotifyPlaybackListeners();
}

// Routines start 4 bytes past a 16-byte boundary (the guarded call's
// stack), so after the prologue's push the stage code runs on an aligned
// stack, whichever path calls it: one guarded call, a block of samples
// copied by the output, a block of planned copies.
TEST_F(AudioOutputProcessingTest, StageCodeRunsOnAnAlignedStackOnEveryPath)
{
    const char* const kStackLowBits = "mov eax,esp;and eax,15;inc eax;cvtsi2ss xmm0,eax;shufps xmm0,xmm0,0;"
                                      "movaps out0,xmm0;";
    CTestOutput* copied = AddOutput();
    Connect(AddText("stackbits", kStackLowBits, {}, {ctStream}), 0, copied, 0);
    copied->Compile();
    ASSERT_TRUE(copied->IsCompiled());
    copied->Process(0, 2, 1);
    EXPECT_EQ(copied->values, (std::vector<float>{1.0f, 1.0f}));

    CPlannedOutput* planned = Add<CPlannedOutput>(1);
    planned->generation = engine.generation;
    Connect(AddText("stackbits2", kStackLowBits, {}, {ctStream}), 0, planned, 0);
    planned->Compile();
    ASSERT_TRUE(planned->IsCompiled());
    std::vector<std::vector<float>> buffers{std::vector<float>(2, 0.0f)};
    planned->Plan(buffers, true);
    planned->Process(0, 2, 1);
    EXPECT_EQ(buffers[0], (std::vector<float>{1.0f, 1.0f}));

    BYTE* block = planned->GetSoundProcess()->GetData().GetBuffer();
    const int offset = planned->GetInput(0)->GetOffset(engine.generation);
    std::memset(block + offset, 0, 16);
    EXPECT_TRUE(RunGeneratedCodeGuarded(planned->GetRoutine(), planned->GetRoutineSize(), 0, block));
    EXPECT_EQ(*reinterpret_cast<const float*>(block + offset), 1.0f);
}

TEST_F(AudioOutputProcessingTest, RelinkKeepsTheDataAndRunsTheInitCodeAgain)
{
    // A counter: stage 0 resets "step" to 1, every sample adds step to out0.
    CTextStream* s = AddText("count",
                             "float step=0;float one=1.0;stage0;movaps xmm0,one;movaps step,xmm0;"
                             "stage2;movaps xmm0,out0;addps xmm0,step;movaps out0,xmm0;",
                             {}, {ctStream});
    CTestOutput* output = AddOutput();
    Connect(s, 0, output, 0);
    output->Compile();
    output->Process(0, 3, 1);
    output->BuildCode(engine.generation + 1);
    output->RunInitCode();
    output->Process(0, 2, 1);
    EXPECT_EQ(output->values, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));
}

TEST_F(AudioOutputProcessingTest, RoutineOverTheCodeSizeLimitIsReportedAndStaysSilent)
{
    std::vector<std::string> shown;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK;
    });
    CTextStream* s = AddText("k25", "float k=2.5;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream});
    CTestOutput* output = AddOutput();
    Connect(s, 0, output, 0);
    engine.codeSizeLimit = 8;
    output->Compile();
    EXPECT_FALSE(output->IsCompiled());
    EXPECT_EQ(shown, std::vector<std::string>{IAudioOutputProcessing::kRoutineTooLarge});
    output->Process(0, 4, 1);
    EXPECT_TRUE(output->values.empty());

    engine.codeSizeLimit = 500000;
    output->BuildCode(engine.generation + 1);
    EXPECT_TRUE(output->IsCompiled());
}

TEST_F(AudioOutputProcessingTest, WithoutTheRoutineSnippetsNothingIsLinkedOrRun)
{
    // A template source that has no code at all.
    struct NoTemplates : IStreamCodeTemplates {
        const CAsmCode* FindCodeTemplate(const CString&) override { return nullptr; }
        const CAsmCode* CompileCodeTemplate(const CString&, const CString&) override { return nullptr; }
        const CAsmCode* GetLinkCode(int) override { return nullptr; }
        const CAsmCode* GetBuiltinSnippet(int) override { return nullptr; }
    } none;
    CTestOutput* output = AddOutput(0);
    SetStreamCodeTemplates(&none);
    output->Compile();
    SetStreamCodeTemplates(&templates);
    EXPECT_FALSE(output->IsCompiled());
    output->Process(0, 4, 0);
    EXPECT_TRUE(output->frames.empty());
}

// A Float data output whose value the test sets.
class CFloatSource : public CInst {
public:
    explicit CFloatSource(CInstCustom* parent) : CInst(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloat);
    }
    float R2L_GetFloat(int /*id*/, short /*index*/) override { return value; }
    void Set(float v)
    {
        value = v;
        GetOutput(0)->UpdateStreamValue(NewTriggerId());
    }
    float value = 0.0f;
};

bool Contains(const BYTE* code, DWORD size, const std::array<BYTE, 2>& bytes)
{
    return std::search(code, code + size, bytes.begin(), bytes.end()) != code + size;
}

class ConstantStreamTest : public AudioOutputProcessingTest {
protected:
    CInst* AddOperator(short typeId)
    {
        return root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root.get(), 0, 0));
    }
    // The sample index as a stream: changes every sample.
    CTextStream* AddIndex()
    {
        return AddText("index", "cvtsi2ss xmm0,ecx;shufps xmm0,xmm0,0;movaps out0,xmm0;", {}, {ctStream});
    }
    // The opcode bytes of the operators' instructions on XMM registers.
    static constexpr std::array<BYTE, 2> kAddps = {0x0F, 0x58};
    static constexpr std::array<BYTE, 2> kMulps = {0x0F, 0x59};
    static constexpr std::array<BYTE, 2> kDivps = {0x0F, 0x5E};
    static constexpr std::array<BYTE, 2> kMaxps = {0x0F, 0x5F};
};

TEST_F(ConstantStreamTest, OperatorsOfConstantsRunOnceAndTheSampleRoutineKeepsTheRest)
{
    // index x (v / (v + v)), the sum that of two links into one input.
    CFloatSource* v = Add<CFloatSource>();
    v->value = 1.0f;
    CInst* half = AddOperator(294);
    CInst* times = AddOperator(20);
    CTextStream* index = AddIndex();
    CTestOutput* output = AddOutput();
    Connect(v, 0, half, 0);
    Connect(v, 0, half, 1);
    Connect(v, 0, half, 1);
    Connect(index, 0, times, 0);
    Connect(half, 0, times, 1);
    Connect(times, 0, output, 0);
    output->Compile();
    ASSERT_TRUE(output->IsCompiled());

    const CLinkedRoutine& constant = output->GetConstantRoutine();
    ASSERT_TRUE(constant.IsRunnable());
    EXPECT_TRUE(Contains(constant.GetCode(), constant.GetCapacity(), kDivps));
    EXPECT_TRUE(Contains(constant.GetCode(), constant.GetCapacity(), kAddps));
    EXPECT_FALSE(Contains(output->GetRoutine(), output->GetRoutineSize(), kDivps));
    EXPECT_FALSE(Contains(output->GetRoutine(), output->GetRoutineSize(), kAddps)) << "nor the merge of the two links";
    EXPECT_TRUE(Contains(output->GetRoutine(), output->GetRoutineSize(), kMulps));

    output->Process(0, 4, 1);
    EXPECT_EQ(output->values, (std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f}));
}

TEST_F(ConstantStreamTest, ADataValueChangeTakesEffectFromTheNextBlock)
{
    // index + (v + v), v a Float data output.
    CFloatSource* v = Add<CFloatSource>();
    v->value = 1.0f;
    CInst* twice = AddOperator(15);
    CInst* sum = AddOperator(15);
    CTextStream* index = AddIndex();
    CTestOutput* output = AddOutput();
    Connect(v, 0, twice, 0);
    Connect(v, 0, twice, 1);
    Connect(index, 0, sum, 0);
    Connect(twice, 0, sum, 1);
    Connect(sum, 0, output, 0);
    output->Compile();
    ASSERT_TRUE(output->GetConstantRoutine().IsRunnable());

    output->Process(0, 2, 1);
    v->Set(10.0f);
    output->Process(0, 2, 1);
    output->Process(0, 1, 1);
    v->Set(-3.0f);
    output->RelinkOnce(engine.generation + 1, false); // a relink computes it again too
    output->Process(0, 1, 1);
    // All sound off initialises the data again, the constants' outputs too.
    output->BindProcess(engine.generation + 2);
    output->RunInitCode();
    output->Process(0, 1, 1);
    EXPECT_EQ(output->values, (std::vector<float>{2.0f, 3.0f, 22.0f, 23.0f, 24.0f, -1.0f, 0.0f}));
}

TEST_F(ConstantStreamTest, CodeWithStateAndLoopsStayInTheSampleRoutine)
{
    // An accumulator of a constant input, max(v, 0) with the 0 from an
    // unlinked input, counts per sample; adders that feed each other never
    // count as constant.
    CFloatSource* v = Add<CFloatSource>();
    v->value = 1.0f;
    CInst* one = AddOperator(85);
    CTextStream* count = AddText("accumulate", "float v=0;movaps xmm0,v;addps xmm0,in0;movaps v,xmm0;movaps out0,xmm0;",
                                 {ctStream}, {ctStream});
    CInst* loopA = AddOperator(15);
    CInst* loopB = AddOperator(15);
    CInst* sum = AddOperator(15);
    CTestOutput* output = AddOutput();
    Connect(v, 0, one, 0);
    Connect(one, 0, count, 0);
    Connect(loopA, 0, loopB, 0);
    Connect(loopB, 0, loopA, 0);
    Connect(count, 0, sum, 0);
    Connect(loopB, 0, sum, 1);
    Connect(sum, 0, output, 0);
    output->Compile();
    ASSERT_TRUE(output->IsCompiled());

    const CLinkedRoutine& constant = output->GetConstantRoutine();
    ASSERT_TRUE(constant.IsRunnable()) << "the maximum alone";
    EXPECT_TRUE(Contains(constant.GetCode(), constant.GetCapacity(), kMaxps));
    EXPECT_FALSE(Contains(constant.GetCode(), constant.GetCapacity(), kAddps));
    output->Process(0, 3, 1);
    EXPECT_EQ(output->values, (std::vector<float>{1.0f, 2.0f, 3.0f}));
}

TEST_F(ConstantStreamTest, WithoutConstantValuesThereIsNoSecondRoutine)
{
    CInst* times = AddOperator(20);
    CTextStream* index = AddIndex();
    CTestOutput* output = AddOutput();
    Connect(index, 0, times, 0);
    Connect(index, 0, times, 1);
    Connect(times, 0, output, 0);
    output->Compile();
    EXPECT_FALSE(output->GetConstantRoutine().IsRunnable());
    output->Process(0, 3, 1);
    EXPECT_EQ(output->values, (std::vector<float>{0.0f, 1.0f, 4.0f}));
}

TEST_F(AudioOutputProcessingTest, WithoutAnEngineNothingHappens)
{
    CTestOutput loose(nullptr, 1);
    loose.Compile();
    loose.Process(0, 16, 1);
    EXPECT_EQ(loose.GetSoundProcess(), nullptr);
    EXPECT_FALSE(loose.IsCompiled());
    EXPECT_TRUE(loose.values.empty());
}

} // namespace
} // namespace qmtest
