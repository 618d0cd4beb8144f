// The stream side of poly code, with stand-ins for the voices-to-poly
// component and its end points: the end-point walks flood the stream graph,
// the sound initialisation walk gathers variables, envelopes and value
// outputs once over both passes, and value outputs take poly offsets while
// the engine compiles poly code.

#include "StreamTestFixture.h"

#include "asm/SoundProcessData.h"
#include "model/PolyInitInfo.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/PolyStreamEndPoint.h"

#include <algorithm>
#include <set>

namespace qmtest {
namespace {

constexpr const char* kConst25 = "float k=2.5;movaps xmm0,k;movaps out0,xmm0;";
constexpr const char* kMul = "movaps xmm0,in0;mulps xmm0,in1;movaps out0,xmm0;";

// A data component whose Float output feeds stream code.
class CValueSource : public CInst {
public:
    explicit CValueSource(CInstCustom* parent) : CInst(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloat);
    }
    float R2L_GetFloat(int, short) override { return value; }
    CStreamValueSlot* Slot() { return GetOutput(0)->GetStreamValueSlot(); }

    float value = 0.5f;
};

// Stands in for the voices-to-poly component: a Poly output the walks start
// from and a Float output they must not follow.
class CVoicesStandIn : public CInst {
public:
    explicit CVoicesStandIn(CInstCustom* parent) : CInst(966, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctPoly);
        AddOutput(std::make_unique<CConnectorOut>(this, 1, 0, 0))->SetType(ctFloat);
    }
};

// A poly end point with inputs of the given types; it joins the set when
// the walk reaches one of its stream inputs and gathers from input 0.
class CEndPointStandIn : public CInst, public IPolyStreamEndPoint {
public:
    CEndPointStandIn(CInstCustom* parent, std::vector<int> inputs) : CInst(968, nullptr, parent, 0, 0)
    {
        for (int type : inputs)
            AddInput(std::make_unique<CConnectorIn>(this, GetInputCount(), 0, 0))->SetType(type);
    }
    void L2R_GetPolyStreamEndPoints(int, PolyStreamEndPointSet& set, short) override { set.insert(this); }

    bool IsSelfCompiling() override { return false; }
    void AttachVoices(CInstVoicesToPoly*) override {}
    void DetachVoices(CInstVoicesToPoly*) override {}
    bool IsActive() override { return true; }
    void AllocateOffsets(int generation, int& offset) override
    {
        for (int i = 0; i < GetInputCount(); ++i)
            GetInput(i)->AllocateOffsets(generation, offset);
    }
    void GatherInitInfo(int id, CPolyInitInfo* info) override
    {
        for (int i = 0; i < GetInputCount(); ++i)
            GetInput(i)->InitSound(id, info);
    }
    void Compile(int generation, int stage, BYTE* code, int& position) override
    {
        for (int i = 0; i < GetInputCount(); ++i)
            GetInput(i)->Compile(generation, stage, code, position);
    }
    void ReLink(int) override {}
    void OnCodeLinked(int) override {}
};

class PolyPathsTest : public StreamTest {
protected:
    // One gathering pass as the voices-to-poly component makes it: the
    // first pass resets the record and marks it poly.
    void Gather(IPolyStreamEndPoint& endPoint, int id, bool reset)
    {
        if (reset) {
            info.envelopes.clear();
            info.variables.clear();
            info.valueOutputs.clear();
            info.poly = true;
            info.firstPassId = id;
        }
        info.firstPass = reset;
        info.owner = voices;
        endPoint.GatherInitInfo(id, &info);
    }
    // The variables of code whose names name no input, as the record must list them.
    static std::set<CVar*> OwnVariables(CInstStreamBase& component)
    {
        std::set<CVar*> own;
        for (int v = 0; v < component.GetCode()->GetVariableCount(); ++v)
            if (!component.IsInputVariableName(component.GetCode()->GetVariable(v)->GetName()))
                own.insert(component.GetCode()->GetVariable(v));
        return own;
    }

    CVoicesStandIn* voices = Add<CVoicesStandIn>();
    CPolyInitInfo info;
};

TEST_F(PolyPathsTest, EndPointWalkFloodsTheStreamGraphBothWaysButNotDataLinks)
{
    // voices -> mul.in0, k -> mul.in1 and k -> second; mul -> first (twice).
    CTextStream* mul = AddText("mul", kMul, {ctStream, ctStream}, {ctStream});
    CTextStream* k = AddText("k25", kConst25, {}, {ctStream});
    auto* first = Add<CEndPointStandIn>(std::vector<int>{ctStream, ctStream});
    auto* second = Add<CEndPointStandIn>(std::vector<int>{ctStream});
    auto* dataOnly = Add<CEndPointStandIn>(std::vector<int>{ctFloat});
    Connect(voices, 0, mul, 0);
    Connect(k, 0, mul, 1);
    Connect(k, 0, second, 0);
    Connect(mul, 0, first, 0);
    Connect(mul, 0, first, 1);
    Connect(voices, 1, dataOnly, 0);

    PolyStreamEndPointSet set;
    for (int c = 0; c < voices->GetOutputCount(); ++c)
        voices->GetOutput(c)->GetPolyStreamEndPoints(77, set);
    EXPECT_EQ(set, (PolyStreamEndPointSet{first, second})) << "second is found upstream of mul, then downstream of k";

    // Each link passes a walk once: the same walk again finds nothing new.
    PolyStreamEndPointSet again;
    voices->GetOutput(0)->GetPolyStreamEndPoints(77, again);
    EXPECT_TRUE(again.empty());
}

TEST_F(PolyPathsTest, InitSoundListsVariablesEnvelopesAndValueOutputsOnceOverBothPasses)
{
    auto* value = Add<CValueSource>();
    CTextStream* k = AddText("k25", kConst25, {}, {ctStream});
    CTextStream* mul = AddText("mul", kMul, {ctStream, ctStream}, {ctStream});
    auto* envelope = Add<CInstStreamEnvelope>(CInstStreamEnvelope::kTypeId, &synth, 0, 0);
    auto* endPoint = Add<CEndPointStandIn>(std::vector<int>{ctStream, ctStream});
    Connect(value, 0, mul, 0);
    Connect(k, 0, mul, 1);
    Connect(mul, 0, endPoint, 0);
    Connect(envelope, 0, endPoint, 1);

    Gather(*endPoint, 10, true);
    Gather(*endPoint, 11, false);
    EXPECT_EQ(info.valueOutputs, std::vector<CConnectorOut*>{value->GetOutput(0)});
    EXPECT_EQ(value->Slot()->polyComponent, voices);
    EXPECT_EQ(info.envelopes, std::vector<CInstStreamEnvelope*>{envelope});
    std::set<CVar*> expected = OwnVariables(*mul);
    expected.merge(OwnVariables(*k));
    expected.merge(OwnVariables(*envelope));
    EXPECT_EQ(std::set<CVar*>(info.variables.begin(), info.variables.end()), expected);
    EXPECT_EQ(info.variables.size(), expected.size()) << "each variable once";
    EXPECT_NE(std::find(info.variables.begin(), info.variables.end(), envelope->GetCode()->FindVariable("stage")),
              info.variables.end());

    // A new compile gathers afresh; a record not marked poly takes no
    // envelope and so none of its variables.
    Gather(*endPoint, 12, true);
    EXPECT_EQ(info.valueOutputs, std::vector<CConnectorOut*>{value->GetOutput(0)});
    info.envelopes.clear();
    info.variables.clear();
    info.poly = false;
    endPoint->GatherInitInfo(13, &info);
    EXPECT_TRUE(info.envelopes.empty());
    EXPECT_EQ(std::count(info.variables.begin(), info.variables.end(), envelope->GetCode()->FindVariable("stage")), 0);
    EXPECT_EQ(std::set<CVar*>(info.variables.begin(), info.variables.end()).size(),
              OwnVariables(*mul).size() + OwnVariables(*k).size());
}

TEST_F(PolyPathsTest, RecordWithoutAFirstPassStillListsAValueOutputNoPassHasSeen)
{
    auto* value = Add<CValueSource>();
    auto* endPoint = Add<CEndPointStandIn>(std::vector<int>{ctStream});
    Connect(value, 0, endPoint, 0);
    ASSERT_EQ(info.firstPassId, -1);
    endPoint->GatherInitInfo(40, &info);
    EXPECT_EQ(info.valueOutputs, std::vector<CConnectorOut*>{value->GetOutput(0)});
    endPoint->GatherInitInfo(40, &info);
    EXPECT_EQ(info.valueOutputs.size(), 1u) << "the same pass lists it once";
}

TEST_F(PolyPathsTest, ValueOutputsTakePolyOffsetsWhilePolyCodeCompilesAndFeedItsBlocks)
{
    auto* value = Add<CValueSource>();
    CTextStream* k = AddText("k25", kConst25, {}, {ctStream});
    CTextStream* mul = AddText("mul", kMul, {ctStream, ctStream}, {ctStream});
    auto* endPoint = Add<CEndPointStandIn>(std::vector<int>{ctStream});
    Connect(value, 0, mul, 0);
    Connect(k, 0, mul, 1);
    Connect(mul, 0, endPoint, 0);

    engine.compilingPoly = true;
    int offset = DataBlock::ComponentData;
    endPoint->AllocateOffsets(20, offset);
    const int polyOffset = value->Slot()->polyOffset;
    EXPECT_EQ(polyOffset, DataBlock::ComponentData + 16) << "after mul's output";
    EXPECT_EQ(mul->GetCode()->FindVariable("in0")->GetDataOffset(), static_cast<DWORD>(polyOffset));
    Gather(*endPoint, 21, true);
    Gather(*endPoint, 22, false);

    // A voice block as the poly side makes it: variables initialised, then
    // every value output's value at its poly offset; then the voice code runs.
    Link(mul, 20, 1);
    CSoundProcessData voice(true);
    ASSERT_TRUE(voice.Allocate(offset));
    for (CVar* variable : info.variables)
        variable->InitData(21, voice);
    for (CConnectorOut* output : info.valueOutputs)
        output->WriteStreamValue(voice.GetBuffer(), true);
    ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, voice.GetBuffer()));
    const float* out = reinterpret_cast<const float*>(voice.GetBuffer() + mul->GetOutOffsets()[0]);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(out[lane], 1.25f);

    // A new value reaches the voices through their component.
    value->value = 2.0f;
    value->GetOutput(0)->Trigger(23);
    ASSERT_EQ(engine.voiceValues.size(), 1u);
    EXPECT_EQ(engine.voiceValues[0].voicesToPoly, voices);
    EXPECT_EQ(engine.voiceValues[0].offset, polyOffset);
    EXPECT_EQ(engine.voiceValues[0].value, 2.0f);

    // The mono compile moves the mono offset only and answers it.
    engine.compilingPoly = false;
    offset = 14000;
    mul->R2L_AllocateOffsets(24, offset, 0);
    EXPECT_EQ(value->Slot()->monoOffset, 14016);
    EXPECT_EQ(value->Slot()->polyOffset, polyOffset);
    EXPECT_EQ(mul->GetInput(0)->GetOffset(24), 14016);
}

TEST_F(PolyPathsTest, ValueOutputNeverInPolyCodeWritesNoVoices)
{
    auto* value = Add<CValueSource>();
    CTextStream* mul = AddText("mul", kMul, {ctStream, ctStream}, {ctStream});
    Connect(value, 0, mul, 0);
    RunOnce(mul);
    value->value = 3.0f;
    value->GetOutput(0)->Trigger(30);
    EXPECT_TRUE(engine.voiceValues.empty());
    EXPECT_EQ(Lanes(mul->GetInput(0)->GetOffset(500))[3], 3.0f) << "the mono slot is rewritten";
}

} // namespace
} // namespace qmtest
