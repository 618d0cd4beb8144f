// The voice bridges rendered: sum, maximum and minimum mixers plain and
// packed, the hop and selective mixers, two mixers on one voice source, the
// mono-to-poly bridge, mixers without a voice source or without input, and
// what a mixer's own variables and String output do.

#include "PolyTestFixture.h"

#include "model/ComponentFactory.h"
#include "model/RunMode.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "sound/streams/InstStreamMonoToPoly.h"

#include <cmath>
#include <limits>

namespace qmtest {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Copies the integer in ecx from lane 0 into all four lanes and converts it to float, so a result
// shows which sample number the routine saw.
constexpr const char* kTime = "movd xmm0,ecx;shufps xmm0,xmm0,0;cvtdq2ps xmm0,xmm0;movaps out0,xmm0;";
// n keeps its value between runs, so out0 is the number of runs including the present one: 1 after
// the first, 5 after the fifth. in0 is not read; the link to it only places the text in the voice
// routine.
constexpr const char* kRuns = "float n=0.0;float one=1.0;movaps xmm0,n;addps xmm0,one;movaps n,xmm0;movaps out0,xmm0;";
constexpr const char* kAdd = "movaps xmm0,in0;addps xmm0,in1;movaps out0,xmm0;";

// Counts the triggers that reach its input.
class CTriggerCounter : public CInst {
public:
    explicit CTriggerCounter(CInstCustom* parent) : CInst(967, nullptr, parent, 0, 0)
    {
        // A single String input, so that it can be linked to the String output of a mixer, which
        // is output 1.
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctString);
    }
    // Both arguments are ignored: each call counts, also a second one with the same trigger id.
    void L2R_TriggerId(int, short) override { ++triggers; }
    int triggers = 0;
};

class VoiceBridgesTest : public PolyTest {
protected:
    // Goes through the factory, unlike AddMixer, so one table of type ids can drive a test. The
    // root's contents own the component; the returned pointer is null when the id does not belong
    // to a mixer.
    CInstStreamPolyToMonoBase* AddMixerById(int typeId)
    {
        CInst* mixer = root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root.get(), 0, 0));
        return dynamic_cast<CInstStreamPolyToMonoBase*>(mixer);
    }
    // voices.channel into the mixer, the mixer into an output of its type.
    CInstStreamPolyToMonoBase* Section(int typeId, int outputType)
    {
        // The members are overwritten, so Last() and later calls speak of the newest section. A
        // test that needs an earlier voice source or output has to keep its own pointer.
        voices = AddVoices();
        CInstStreamPolyToMonoBase* mixer = AddMixerById(typeId);
        // The type must agree with output 0 of the mixer: ctMono for the plain form, ctMono4 for
        // the packed one.
        output = AddOutput({outputType});
        Connect(voices, 6, mixer, 0);
        Connect(mixer, 0, output, 0);
        mixer->Initialise();
        Compile(voices, output);
        return mixer;
    }
    // Needs at least one rendered sample, since back() on an empty vector is undefined.
    Lanes4 Last(int input = 0) { return output->samples[static_cast<std::size_t>(input)].back(); }
    // voices.channel through a count of the voice routine's runs into each mixer.
    void FeedRuns(std::initializer_list<CInst*> mixers)
    {
        // A voice source that the test has already added is kept, and a new one is made only when
        // there is none.
        if (!voices)
            voices = AddVoices();
        // One counter is shared by all the mixers given. If each of them ran the voices, the count
        // would grow by more than one per sample.
        CTextStream* runs = AddPolyText("poly runs", kRuns, 1);
        Connect(voices, 6, runs, 0);
        for (CInst* mixer : mixers)
            Connect(runs, 0, mixer, 0);
    }

    // Null at the start of each test, because the framework builds a new fixture object for it;
    // FeedRuns relies on that.
    CInstVoicesToPoly* voices = nullptr;
    CLaneOutput* output = nullptr;
};

TEST_F(VoiceBridgesTest, TheFactoryMakesEachBridgeWithThePinsOfItsSymbol)
{
    struct Case {
        int typeId;
        std::vector<int> inputs;
        std::vector<int> outputs;
    };
    const Case cases[] = {
        {CInstStreamPolyToMono::kTypeId, {ctPoly}, {ctMono, ctString}},
        {CInstStreamPolyToMono::kPackedTypeId, {ctPoly}, {ctMono4, ctString}},
        {CInstStreamPolyToMonoHop::kTypeId, {ctPoly, ctInt}, {ctMono, ctString}},
        {CInstStreamPolyToMonoHop::kPackedTypeId, {ctPoly, ctInt}, {ctMono4, ctString}},
        {CInstStreamPolyToMonoMax::kTypeId, {ctPoly}, {ctMono, ctString}},
        {CInstStreamPolyToMonoMax::kPackedTypeId, {ctPoly}, {ctMono4, ctString}},
        {CInstStreamPolyToMonoMin::kTypeId, {ctPoly}, {ctMono, ctString}},
        {CInstStreamPolyToMonoMin::kPackedTypeId, {ctPoly}, {ctMono4, ctString}},
        {CInstStreamPolyToMonoSelective::kTypeId, {ctPoly, ctMono}, {ctMono4, ctString}},
        {CInstStreamMonoToPoly::kTypeId, {ctMono}, {ctPoly}},
        {CInstVoicesToPoly::kTypeId,
         {ctVoices},
         {ctPoly, ctPoly, ctPoly, ctPolyBoolean, ctPoly, ctPoly, ctPoly, ctPoly}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        // The root is named as parent, but the component is not added to its contents. The
        // unique_ptr destroys it at the end of each pass.
        std::unique_ptr<CInst> component = CreateComponentById(c.typeId, &synth, root.get(), 0, 0);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeId(), c.typeId);
        std::vector<int> inputs, outputs;
        // Types are gathered in index order, so comparing the vectors checks number, order and
        // type of the pins at once. The other tests link by these indexes, for instance voices
        // output 6.
        for (int i = 0; i < component->GetInputCount(); ++i)
            inputs.push_back(component->GetInput(i)->GetType());
        for (int i = 0; i < component->GetOutputCount(); ++i)
            outputs.push_back(component->GetOutput(i)->GetType());
        EXPECT_EQ(inputs, c.inputs);
        EXPECT_EQ(outputs, c.outputs);
        ASSERT_NE(component->GetSymbol(), nullptr);
        // Compared for equality, so a symbol with any further flag set fails as well.
        EXPECT_EQ(component->GetSymbol()->GetFlags(), DWORD(CPrimitiveSymbol::tfToolbox));
        // Only the mixers and the mono-to-poly bridge pass one of the two casts; for the voice
        // source the pins and the symbol are all that is checked.
        if (auto* mixer = dynamic_cast<CInstStreamPolyToMonoBase*>(component.get())) {
            ASSERT_NE(mixer->GetCode(), nullptr);
            EXPECT_FALSE(mixer->GetCode()->IsCompileFailed());
        }
        if (auto* bridge = dynamic_cast<CInstStreamMonoToPoly*>(component.get())) {
            ASSERT_TRUE(bridge->GetMonoCode() && bridge->GetPolyCode());
            EXPECT_FALSE(bridge->GetMonoCode()->IsCompileFailed() || bridge->GetPolyCode()->IsCompileFailed());
        }
    }
}

TEST_F(VoiceBridgesTest, EachMixerOverTheVoicesOfTwoGroups)
{
    // Six voices: group 0 holds channels 0 to 3, group 1 channels 4 and 5.
    struct Case {
        int typeId;
        int outputType;
        Lanes4 silent; // no voice group at all
        Lanes4 sixVoices;
    };
    // Each voice delivers its channel number. The plain sum is 0+1+2+3+4+5 = 15, copied to all
    // lanes; the packed sum adds lane by lane, 0+4, 1+5, 2 and 3. With no group the result is the
    // neutral value of the operation: 0 for a sum, minus infinity for a maximum, plus infinity for
    // a minimum. Lanes 2 and 3 of group 1 have no voice and must not count as 0, or the packed
    // minimum there would be 0 instead of 2 and 3.
    const Case cases[] = {
        {CInstStreamPolyToMono::kTypeId, ctMono, {0, 0, 0, 0}, {15, 15, 15, 15}},
        {CInstStreamPolyToMono::kPackedTypeId, ctMono4, {0, 0, 0, 0}, {4, 6, 2, 3}},
        {CInstStreamPolyToMonoMax::kTypeId, ctMono, {-kInf, -kInf, -kInf, -kInf}, {5, 5, 5, 5}},
        {CInstStreamPolyToMonoMax::kPackedTypeId, ctMono4, {-kInf, -kInf, -kInf, -kInf}, {4, 5, 2, 3}},
        {CInstStreamPolyToMonoMin::kTypeId, ctMono, {kInf, kInf, kInf, kInf}, {0, 0, 0, 0}},
        {CInstStreamPolyToMonoMin::kPackedTypeId, ctMono4, {kInf, kInf, kInf, kInf}, {0, 1, 2, 3}},
        {CInstStreamPolyToMonoHop::kTypeId, ctMono, {0, 0, 0, 0}, {15, 15, 15, 15}},
        {CInstStreamPolyToMonoHop::kPackedTypeId, ctMono4, {0, 0, 0, 0}, {4, 6, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        // A fresh root per case keeps the mixers of the cases before out of the section, which is
        // then built and compiled anew.
        root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
        Section(c.typeId, c.outputType);
        // The first sample is rendered before any note, so the mixer passes over an empty table;
        // the same compiled code then has to handle two groups without a recompile.
        Render(voices, output, 1);
        EXPECT_EQ(Last(), c.silent);
        for (int v = 1; v <= 6; ++v)
            NoteOn(voices, v, 60);
        Render(voices, output, 1);
        EXPECT_EQ(Last(), c.sixVoices);
    }
}

TEST_F(VoiceBridgesTest, FourVoicesComputeInTheirOwnLanes)
{
    // One instruction stream, four voices: note x velocity / 127 per lane.
    voices = AddVoices();
    auto* product = AddPolyText("poly product", "movaps xmm0,in0;mulps xmm0,in1;movaps out0,xmm0;", 2);
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
    output = AddOutput();
    // Outputs 1 and 2 of the voice source carry the note and the velocity scaled to 0..1.
    Connect(voices, 1, product, 0);
    Connect(voices, 2, product, 1);
    Connect(product, 0, mixer, 0);
    Connect(mixer, 0, output, 0);
    Compile(voices, output);
    const int notes[4] = {60, 67, 72, 79};
    const int velocities[4] = {127, 100, 64, 1};
    for (int v = 0; v < 4; ++v)
        NoteOn(voices, v + 1, notes[v], static_cast<float>(velocities[v]));
    Render(voices, output, 1);
    // The expected value divides first and multiplies afterwards, as the voice source and the text
    // do. For lane 1 that is 67 * (100 / 127), about 52.76; multiplying first could round
    // differently and break the exact comparison.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(Last()[lane], static_cast<float>(notes[lane]) * (static_cast<float>(velocities[lane]) / 127.0f))
            << lane;
}

TEST_F(VoiceBridgesTest, InsideTheVoiceRoutineEcxCountsFromTheLatestStart)
{
    voices = AddVoices();
    auto* time = AddPolyText("poly time", kTime, 1);
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
    output = AddOutput();
    Connect(voices, 6, time, 0);
    Connect(time, 0, mixer, 0);
    Connect(mixer, 0, output, 0);
    Compile(voices, output);
    // A hundred samples pass without a voice, so a count taken from the start of rendering would
    // show 100 or more below instead of starting at 0.
    Render(voices, output, 100);
    NoteOn(voices, 1, 60); // at sample 100
    Render(voices, output, 3, 1);
    // The three samples after the start count 0, 1, 2. The text writes 2 into all four lanes, but
    // lanes 1 to 3 have no voice and stay 0 in the mix.
    EXPECT_EQ(Last(), (Lanes4{2, 0, 0, 0}));
    NoteOn(voices, 2, 60); // at sample 103: the whole group counts from here
    Render(voices, output, 2, 1);
    // Samples 103 and 104 count 0 and 1 in both lanes. Had voice 1 kept its own start at sample
    // 100, lane 0 would show 4.
    EXPECT_EQ(Last(), (Lanes4{1, 1, 0, 0}));
}

TEST_F(VoiceBridgesTest, HopMasks)
{
    // The mask is the hop rounded up to a power of two, less one: 5 becomes 8 and gives 7, while 3
    // and 4 both give 3. Zero and negative hops give 0, which means every sample, and 4096 is the
    // largest hop, so 5000 still gives 4095.
    const std::pair<int, DWORD> masks[] = {{-5, 0}, {0, 0}, {1, 1},       {2, 1},      {3, 3},
                                           {4, 3},  {5, 7}, {4096, 4095}, {5000, 4095}};
    for (const auto& [hop, mask] : masks)
        EXPECT_EQ(CInstStreamPolyToMonoHop::HopMask(hop), mask) << hop;
}

TEST_F(VoiceBridgesTest, TheHopMixerCollectsEveryFourthSampleAndRunsTheVoicesEverySample)
{
    auto* mixer = AddMixer<CInstStreamPolyToMonoHop>(CInstStreamPolyToMonoHop::kTypeId);
    auto* hop = Add<CDataSource>(ctInt, 3.0f);
    FeedRuns({mixer});
    output = AddOutput({ctMono});
    Connect(hop, 0, mixer, 1);
    Connect(mixer, 0, output, 0);
    // Comes after the link from the hop source, because the mask is expected to reflect its value
    // 3 at once, before anything is compiled.
    mixer->Initialise();
    EXPECT_EQ(mixer->GetHopMask(), 3u);
    Compile(voices, output);
    NoteOn(voices, 1, 60);
    Render(voices, output, 10, 1);
    // Sample i shows the runs up to the last i' <= i with i' & 3 == 0.
    std::vector<float> lane0;
    for (const Lanes4& s : output->samples[0])
        lane0.push_back(s[0]);
    // The counter stands at i + 1 after sample i, so collecting at samples 0, 4 and 8 gives 1, 5
    // and 9, each held until the next collection. If the voices ran only when collected, the steps
    // would read 1, 2, 3.
    EXPECT_EQ(lane0, (std::vector<float>{1, 1, 1, 1, 5, 5, 5, 5, 9, 9}));

    hop->value = 1.0f;
    // Changing the value is not enough; the trigger makes the mixer read it again. The new
    // generation marks this as a change not yet handled.
    hop->GetOutput(0)->Trigger(NextGeneration());
    EXPECT_EQ(mixer->GetHopMask(), 1u);
}

TEST_F(VoiceBridgesTest, TheSelectiveMixerGivesOneGroupOrNothing)
{
    voices = AddVoices();
    auto* mixer = AddMixer<CInstStreamPolyToMonoSelective>(CInstStreamPolyToMonoSelective::kTypeId);
    auto* select = Add<CDataSource>(ctFloat, 0.0f);
    output = AddOutput();
    Connect(voices, 6, mixer, 0);
    Connect(select, 0, mixer, 1);
    Connect(mixer, 0, output, 0);
    // Both inputs are linked by now, so the mixer starts with the selector's value 0.
    mixer->Initialise();
    Compile(voices, output);
    for (int v = 1; v <= 6; ++v)
        NoteOn(voices, v, 60);
    // The index is rounded to the nearest integer, ties to even.
    const std::pair<float, Lanes4> cases[] = {
        {0.0f, {0, 1, 2, 3}}, {1.0f, {4, 5, 0, 0}},  {0.5f, {0, 1, 2, 3}}, {1.4f, {4, 5, 0, 0}},
        {1.5f, {0, 0, 0, 0}}, {-1.0f, {0, 0, 0, 0}}, {2.0f, {0, 0, 0, 0}},
    };
    // The section is compiled once, above; only the selector changes here, so the index has to
    // reach code that is already running. 1.5 rounds to 2 and finds no group, since six voices
    // fill just groups 0 and 1.
    for (const auto& [index, lanes] : cases) {
        select->value = index;
        select->GetOutput(0)->Trigger(NextGeneration());
        Render(voices, output, 1);
        EXPECT_EQ(Last(), lanes) << index;
    }
}

TEST_F(VoiceBridgesTest, TwoMixersOnOneSourceRunTheVoicesOncePerSample)
{
    auto* first = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
    auto* second = AddMixer<CInstStreamPolyToMonoMax>(CInstStreamPolyToMonoMax::kTypeId);
    FeedRuns({first, second});
    output = AddOutput({ctMono, ctMono});
    Connect(first, 0, output, 0);
    Connect(second, 0, output, 1);
    // The sum mixer sits on input 0 of the output and is compiled before the maximum, which makes
    // it the one that runs the voices.
    Compile(voices, output);
    NoteOn(voices, 1, 60);
    Render(voices, output, 5);
    // With a single voice, sum and maximum are the same, so both must show the five runs of five
    // samples. A second run per sample would push the count past 5.
    EXPECT_EQ(Last(0)[0], 5.0f);
    EXPECT_EQ(Last(1)[0], 5.0f);
    EXPECT_NE(first->GetCodeCell(), nullptr) << "the first compiled runs the voices";
    // No code cell means that this mixer calls no voice routine; it only collects what the first
    // one has computed.
    EXPECT_EQ(second->GetCodeCell(), nullptr);
    EXPECT_EQ(voices->GetEndPoints().size(), 2u);
}

TEST_F(VoiceBridgesTest, EveryGroupOfThreeRunsOncePerSampleAndIsCollectedOnce)
{
    // Nine voices: groups 0 and 1 full, group 2 only in lane 0. Each group
    // counts its own runs, so after five samples a lane holds five for every
    // group active in it: a group skipped, run twice or collected twice
    // shows in the sum.
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
    FeedRuns({mixer});
    output = AddOutput();
    Connect(mixer, 0, output, 0);
    Compile(voices, output);
    for (int v = 1; v <= 9; ++v)
        NoteOn(voices, v, 60);
    Render(voices, output, 5);
    // Nine voices at four to a group take three groups, the last of them with one voice.
    EXPECT_EQ(mixer->GetTableInUse()->count, 3u);
    // Lane 0 adds 5 + 5 + 5 from three groups; the other lanes have voices in two groups only and
    // add 5 + 5.
    EXPECT_EQ(Last(), (Lanes4{15, 10, 10, 10}));
}

TEST_F(VoiceBridgesTest, MonoToPolyReachesTheVoicesOneSampleLate)
{
    voices = AddVoices();
    auto* index = AddText("mono index plus ten",
                          "float ten=10.0;movd xmm0,ecx;shufps xmm0,xmm0,0;cvtdq2ps xmm0,xmm0;"
                          "addps xmm0,ten;movaps out0,xmm0;",
                          {}, {ctMono});
    auto* bridge = Add<CInstStreamMonoToPoly>(CInstStreamMonoToPoly::kTypeId, &synth, 0, 0);
    auto* add = AddPolyText("poly add", kAdd, 2);
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
    output = AddOutput();
    Connect(index, 0, bridge, 0);
    Connect(voices, 6, add, 0);
    Connect(bridge, 0, add, 1);
    Connect(add, 0, mixer, 0);
    Connect(mixer, 0, output, 0);
    // The bridge's output leads only into the voice routine, so nothing in the main routine asks
    // for its mono side. It registers as an end point of its own; the mixer and the output do not
    // appear in this list.
    EXPECT_EQ(engine.endPoints, std::vector<IStreamEndPoint*>{bridge});
    // The main routine then holds both the mixer, which runs the voices, and the mono side, which
    // fills the bridge's cell for the next sample.
    Compile(voices, output);
    for (int v = 1; v <= 2; ++v)
        NoteOn(voices, v, 60);
    Render(voices, output, 4, 1);
    // Before the mono side has run the cell is 0, then lane 0 of the sample before.
    const std::vector<Lanes4> expected = {{0, 1, 0, 0}, {10, 11, 0, 0}, {11, 12, 0, 0}, {12, 13, 0, 0}};
    // The text gives sample i the value 10 + i and the voices add their channel. Sample 1
    // therefore shows 10 + 0 and 10 + 1, built from the mono value of sample 0.
    EXPECT_EQ(output->samples[0], expected);

    // Its mono side lives in the main routine: a relink goes there.
    bridge->L2R_ReLink(77, 0);
    EXPECT_EQ(engine.mainRelinks, std::vector<int>{77});
}

TEST_F(VoiceBridgesTest, AMixerWithoutAVoiceSource)
{
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
    EXPECT_EQ(mixer->R2L_GetString(1, 1), "No compiled yet");
    // The table pointer is valid even with nothing linked: the mixer then points at an empty
    // table, so a reader of the count finds 0 and needs no null check.
    ASSERT_NE(mixer->GetTableInUse(), nullptr);
    EXPECT_EQ(mixer->GetTableInUse()->count, 0u);
    EXPECT_EQ(mixer->GetCodeCell(), nullptr);

    // Unlinked, it adds no code to the main routine.
    ScopedRunMode mode(2);
    output = AddOutput({ctMono});
    Connect(mixer, 0, output, 0);
    // Compiled directly, since there is no voice source to compile first.
    output->Compile();
    EXPECT_EQ(output->GetRoutineSize(), 5u) << "prologue and epilogue alone";
    output->Process(0, 1, 1);
    // The output still reads a valid value for its linked input, and that value is 0.
    EXPECT_EQ(Last(), (Lanes4{0, 0, 0, 0}));
}

TEST_F(VoiceBridgesTest, OwnVariablesGetOffsetsPortNamesDoNot)
{
    auto* sum = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
    auto* maximum = AddMixer<CInstStreamPolyToMonoMax>(CInstStreamPolyToMonoMax::kTypeId);
    int offset = DataBlock::ComponentData;
    sum->R2L_AllocateOffsets(50, offset, 0);
    // Each variable of a component takes 16 bytes, one float for each of the four lanes. The
    // offset is passed by reference, so the maximum mixer continues where the sum mixer stopped.
    EXPECT_EQ(offset, DataBlock::ComponentData + 16) << "outMono alone";
    maximum->R2L_AllocateOffsets(50, offset, 0);
    EXPECT_EQ(offset, DataBlock::ComponentData + 48) << "outMono and reset";
    // The maximum's outMono takes the 16 bytes after the sum's, and reset follows at 32, which
    // leaves the next free offset at 48.
    EXPECT_EQ(maximum->R2L_GetOffset(50, 0), DataBlock::ComponentData + 16);
    EXPECT_EQ(maximum->GetCode()->FindVariable("reset")->GetDataOffset(), DWORD(DataBlock::ComponentData + 32));
    // A port name stands for data that another component owns, so it gets no space here and its
    // offset remains 0.
    EXPECT_EQ(maximum->GetCode()->FindVariable("inPoly")->GetDataOffset(), 0u);
    // Generation 50 has already been served for this mixer, so the repeated call must leave the
    // offset alone. Allocating twice would move outMono after code had been built with its
    // address.
    sum->R2L_AllocateOffsets(50, offset, 0);
    EXPECT_EQ(offset, DataBlock::ComponentData + 48) << "once per generation";
}

TEST_F(VoiceBridgesTest, ANewVoiceRoutineTriggersTheListingOutputAndRebindsTheTables)
{
    auto* mixer = Section(CInstStreamPolyToMono::kTypeId, ctMono);
    auto* counter = Add<CTriggerCounter>();
    // Linked after Section has compiled, so the single trigger expected below belongs to the new
    // compile alone.
    Connect(mixer, 1, counter, 0);
    EXPECT_EQ(mixer->GetVoiceSource(), voices);
    // Compares addresses: the mixer reads the voice source's own block table, not a copy, and so
    // sees voices come and go without being told.
    EXPECT_EQ(mixer->GetTableInUse(), &voices->GetProcessList().GetBlockTable());
    // Find returning 0 means that the listing begins with this text.
    EXPECT_TRUE(mixer->R2L_GetString(1, 1).Find("Data Size=12608") == 0) << mixer->R2L_GetString(1, 1).GetString();
    voices->CompileSoundProcess(NextGeneration());
    EXPECT_EQ(counter->triggers, 1);
}

TEST_F(VoiceBridgesTest, ComponentsLeavingTheSectionLeaveNothingBehind)
{
    auto* mixer = Section(CInstStreamPolyToMono::kTypeId, ctMono);
    auto* other = AddMixerById(CInstStreamPolyToMono::kPackedTypeId);
    auto* otherOutput = AddOutput();
    Connect(voices, 6, other, 0);
    Connect(other, 0, otherOutput, 0);
    Compile(voices, output);
    engine.generation = NextGeneration();
    otherOutput->Compile();
    ASSERT_EQ(voices->GetEndPoints().size(), 2u);

    // A mixer that goes is forgotten by its source, and the main routine,
    // which reads its code cell, stops.
    const int invalidations = engine.invalidations;
    // Removal hands ownership to the test; the reset below destroys the mixer, and the end points
    // are counted only after that.
    std::unique_ptr<CInst> taken = root->GetContents().RemoveComponent(other);
    taken.reset();
    EXPECT_EQ(voices->GetEndPoints().size(), 1u);
    // Only an increase is required, because removing the component may invalidate the routine more
    // than once.
    EXPECT_GT(engine.invalidations, invalidations);

    // A voice source that goes leaves its mixers on their own empty table.
    NoteOn(voices, 1, 60);
    // The voice started just above is still sounding, so leaving also has to finish it; its id 1
    // is expected in the source's list of finished voices.
    voices->DetachRemoveAndUnregister();
    EXPECT_EQ(mixer->GetVoiceSource(), nullptr);
    // The mixer outlives its source and must let go of the table and the code that belonged to it,
    // or the next block would read memory of a component that has left.
    EXPECT_EQ(mixer->GetTableInUse()->count, 0u);
    EXPECT_EQ(mixer->GetCodeCell(), nullptr);
    EXPECT_EQ(source.finished, std::vector<DWORD>{1});
    EXPECT_TRUE(engine.voicesToPoly.empty());
}

TEST_F(VoiceBridgesTest, ARelinkKeepsTheVoicesAndTheMixerRunsTheNewRoutine)
{
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
    FeedRuns({mixer});
    output = AddOutput({ctMono});
    Connect(mixer, 0, output, 0);
    Compile(voices, output);
    NoteOn(voices, 1, 60);
    Render(voices, output, 3);
    const BYTE* cell = mixer->GetCodeCell();
    ASSERT_NE(cell, nullptr);
    // Only the voice routine is rebuilt; the output's main routine is not compiled again. It reads
    // the address from the mixer's code cell, so updating the cell is enough to reach the new
    // code.
    voices->RelinkSoundProcess(NextGeneration());
    EXPECT_EQ(mixer->GetCodeCell(), voices->GetRunnableVoiceRoutine());
    EXPECT_EQ(voices->GetProcessList().GetActiveCount(), 1);
    Render(voices, output, 2);
    // Three runs before the relink and two after it. Had the voice's variables been cleared, the
    // count would be 2.
    EXPECT_EQ(Last()[0], 5.0f) << "the voice went on counting";
}

TEST_F(VoiceBridgesTest, AVoiceRoutineAboveTheLimitIsNotRun)
{
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
    FeedRuns({mixer});
    output = AddOutput({ctMono});
    Connect(mixer, 0, output, 0);
    // Set only for the voice routine's compile, so that it is refused; the limit goes up again
    // before the output is compiled.
    engine.codeSizeLimit = 24;
    voices->CompileSoundProcess(NextGeneration());
    EXPECT_EQ(voices->TakeLinkError(), CInstVoicesToPoly::kVoiceRoutineTooLarge);
    // Taking the error also clears it, so the second call returns an empty text.
    EXPECT_EQ(voices->TakeLinkError(), "") << "reported once";
    EXPECT_TRUE(voices->GetVoiceRoutine().IsEmpty());
    // 0xC3 is the x86 near return: the refused routine is replaced by one that returns at once, so
    // a call to its address would do nothing.
    EXPECT_EQ(voices->GetVoiceRoutine().GetCode()[0], 0xC3);
    engine.codeSizeLimit = 500000;
    engine.generation = NextGeneration();
    output->Compile();
    // With no runnable routine the cell stays null, and the main routine has to pass over the
    // voice call.
    EXPECT_EQ(mixer->GetCodeCell(), nullptr);
    NoteOn(voices, 1, 60);
    Render(voices, output, 1);
    EXPECT_EQ(Last()[0], 0.0f) << "the voice is there, its code is not";
}

} // namespace
} // namespace qmtest
