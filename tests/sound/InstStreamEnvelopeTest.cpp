// The envelope: its record's offsets, and the stage it moves on per sample.

#include "StreamTestFixture.h"

#include "sound/InstStreamEnvelope.h"

#include <algorithm>

namespace qmtest {
namespace {

class CBooleanSource : public CInstStreamBase {
public:
    explicit CBooleanSource(CInstCustom* parent) : CInstStreamBase(967, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctStreamBoolean);
    }
};

using InstStreamEnvelopeTest = StreamTest;

TEST_F(InstStreamEnvelopeTest, StageMovesFromAttackToRunningAndToFinishedWhileTheInputIsTrue)
{
    auto* envelope = Add<CInstStreamEnvelope>(CInstStreamEnvelope::kTypeId, &synth, 0, 0);
    auto* done = Add<CBooleanSource>();
    Connect(done, 0, envelope, 0);
    ASSERT_NE(envelope->GetEnvelopeRecord(), nullptr);
    EXPECT_EQ(envelope->GetEnvelopeRecord()->stageOffset, -1);

    RunOnce(envelope);
    const EnvelopeRecord& record = *envelope->GetEnvelopeRecord();
    // out0 12608, out1 12624, the source's output 12640, then the variables.
    EXPECT_EQ(record.stageOffset, 12656);
    EXPECT_EQ(record.fastReleaseOffset, 12656 + 5 * 16);
    EXPECT_EQ(Lanes(12608)[0], 1.0f) << "the stage as it was";
    EXPECT_EQ(Lanes(record.stageOffset)[0], 3.0f);

    ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, process->GetData().GetBuffer()));
    EXPECT_EQ(Lanes(record.stageOffset)[2], 3.0f);

    const DWORD lanes[4] = {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu};
    std::memcpy(process->GetData().GetBuffer() + 12640, lanes, 16);
    ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, process->GetData().GetBuffer()));
    const float* stage = Lanes(record.stageOffset);
    EXPECT_EQ((std::vector<float>{stage[0], stage[1], stage[2], stage[3]}), (std::vector<float>{3, 5, 3, 5}));
}

// Made while a schematic loads, an envelope is initialised once the load
// has linked everything, which is when it reads its wait flag; otherwise a
// loaded synth's voices would end at their release.
TEST_F(InstStreamEnvelopeTest, AnEnvelopeLoadedFromAFileIsInitialisedAfterTheLoad)
{
    synth.SetLoading(true);
    auto* envelope = Add<CInstStreamEnvelope>(CInstStreamEnvelope::kTypeId, &synth, 0, 0);
    synth.SetLoading(false);
    const std::vector<CInst*>& queue = synth.GetInitQueue();
    EXPECT_EQ(std::count(queue.begin(), queue.end(), envelope), 1);
}

} // namespace
} // namespace qmtest
