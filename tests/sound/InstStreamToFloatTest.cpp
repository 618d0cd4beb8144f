// Stream to Float: an end point whose code the main routine includes, and
// a trigger that sends the sampled value only when it changed.

#include "StreamTestFixture.h"

#include "sound/AudioOutputProcessing.h"
#include "sound/streams/InstStreamToFloat.h"

namespace qmtest {
namespace {

// The test feeds a constant 2.5 stream into the converter, runs the routine compiled for a stub
// output that has no connection to it, and records each float that its triggers pass downstream.
class CBareOutput : public CInst, public IAudioOutputProcessing {
public:
    explicit CBareOutput(CInstCustom* parent) : CInst(968, nullptr, parent, 0, 0) {}
    CInst* GetComponent() override { return this; }
    void CopyOutputs(int, int) override {}
};

class CTriggerCounter : public CInst {
public:
    explicit CTriggerCounter(CInstCustom* parent) : CInst(969, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctFloat);
    }
    // Pulls the value back through the input under the trigger's own id, so the list grows by one
    // entry per trigger that arrives.
    void L2R_TriggerId(int id, short) override { received.push_back(GetInput(0)->GetFloat(id)); }
    std::vector<float> received;
};

using InstStreamToFloatTest = StreamTest;

TEST_F(InstStreamToFloatTest, SampledByTheMainRoutineAndSentOnlyWhenChanged)
{
    CTextStream* k = AddText("k25", "float k=2.5;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream});
    auto* toFloat = Add<CInstStreamToFloat>(CInstStreamToFloat::kTypeId, &synth, 0, 0);
    auto* counter = Add<CTriggerCounter>();
    Connect(k, 0, toFloat, 0);
    Connect(toFloat, 0, counter, 0);
    ASSERT_EQ(engine.endPoints.size(), 1u);

    // No stream code has run yet, so the value sent is still 0.
    toFloat->L2R_TriggerId(1, 1);
    EXPECT_EQ(counter->received, std::vector<float>{0.0f}) << "the first trigger always sends";

    // This output has no inputs, so the converter's code can reach its routine only through the
    // engine's end point list.
    auto* output = Add<CBareOutput>();
    output->Compile();
    output->Process(0, 1, 0);
    EXPECT_EQ(toFloat->GetSampledValue(), 2.5f);
    // Trigger 2 finds 2.5 where 0 was last sent and passes it on; trigger 3 finds 2.5 again and
    // sends nothing, leaving two entries.
    toFloat->L2R_TriggerId(2, 1);
    toFloat->L2R_TriggerId(3, 1);
    EXPECT_EQ(counter->received, (std::vector<float>{0.0f, 2.5f}));

    toFloat->OnRemoved();
    EXPECT_TRUE(engine.endPoints.empty());
}

} // namespace
} // namespace qmtest
