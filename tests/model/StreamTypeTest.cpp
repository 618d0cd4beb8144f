#include "ModelFixture.h"

namespace qmtest {
namespace {

class StreamTypeTest : public ModelTest {
protected:
    CInst* AddStreamProbe() { return AddComponent(kStreamProbeType); }

    static std::vector<int> Types(CInst* c)
    {
        return {c->GetInput(0)->GetType(),  c->GetInput(1)->GetType(),  c->GetInput(2)->GetType(),
                c->GetOutput(0)->GetType(), c->GetOutput(1)->GetType(), c->GetOutput(2)->GetType()};
    }
};

TEST_F(StreamTypeTest, GenericPinsAdoptTheIncomingKind)
{
    struct AdoptCase {
        int incoming;
        int stream, streamBoolean, streamDouble;
    };
    const AdoptCase cases[] = {
        {ctPoly, ctPoly, ctPolyBoolean, ctPolyDouble},
        {ctPolyDouble, ctPoly, ctPolyBoolean, ctPolyDouble},
        {ctMono, ctMono, ctMonoBoolean, ctMonoDouble},
        {ctMonoInt, ctMono, ctMonoBoolean, ctMonoDouble},
        {ctMono4, ctMono4, ctMonoBoolean, ctMono4Double},
        {ctMono4Double, ctMono4, ctMonoBoolean, ctMono4Double},
        {ctStream, ctStream, ctStreamBoolean, ctStreamDouble},
        {ctFloat, ctStream, ctStreamBoolean, ctStreamDouble}, // not a stream: no change
    };
    for (const AdoptCase& c : cases) {
        CInst* probe = AddStreamProbe();
        probe->R2L_SetInOutType(probe->NewTriggerId(), c.incoming, 0);
        const std::vector<int> expected{c.stream, c.streamBoolean, c.streamDouble,
                                        c.stream, c.streamBoolean, c.streamDouble};
        EXPECT_EQ(Types(probe), expected) << "incoming " << c.incoming;
        EXPECT_EQ(probe->GetInput(3)->GetType(), ctMono); // declared Mono stays
    }
}

TEST_F(StreamTypeTest, AdoptionTravelsUpstreamOncePerWave)
{
    CInst* upstream = AddStreamProbe();
    CInst* probe = AddStreamProbe();
    Connect(upstream, 0, probe, 0);
    Connect(upstream, 1, probe, 3); // feeds the Mono input

    // A wave from the Mono input asks upstream to adopt Mono.
    const int id = probe->NewTriggerId();
    probe->L2R_UpdateStreamType(id, 3);
    EXPECT_EQ(Types(upstream),
              (std::vector<int>{ctMono, ctMonoBoolean, ctMonoDouble, ctMono, ctMonoBoolean, ctMonoDouble}));

    // The same id again does nothing.
    for (int j = 0; j < 3; ++j)
        upstream->SetOutputType(static_cast<short>(j), ctStream);
    probe->L2R_UpdateStreamType(id, 3);
    EXPECT_EQ(upstream->GetOutput(1)->GetType(), ctStream);

    // A poly request at the probe reaches the upstream component through the link.
    probe->R2L_SetInOutType(probe->NewTriggerId(), ctPoly, 0);
    EXPECT_EQ(upstream->GetInput(1)->GetType(), ctPolyBoolean);
}

TEST_F(StreamTypeTest, LastLinkRemovedReturnsOutputsToTheirGenericTypes)
{
    CInst* probe = AddStreamProbe();
    CInst* downstream = AddStreamProbe();
    CLink* link = Connect(probe, 0, downstream, 0);
    probe->R2L_SetInOutType(probe->NewTriggerId(), ctMono, 0);
    ASSERT_EQ(probe->GetOutput(0)->GetType(), ctMono);

    link->Detach(true);
    EXPECT_EQ(Types(probe),
              (std::vector<int>{ctStream, ctStreamBoolean, ctStreamDouble, ctStream, ctStreamBoolean, ctStreamDouble}));
    EXPECT_EQ(probe->GetOutput(0)->GetPreviousType(), ctMono);
    link->Delete();
}

TEST_F(StreamTypeTest, MonoInputsQueueForInitialisationWhileLoading)
{
    engine.SetLoading(true);
    CInst* streamProbe = AddStreamProbe();
    AddProbe(); // Int inputs only
    engine.SetLoading(false);
    AddStreamProbe();
    EXPECT_EQ(engine.initQueue, std::vector<CInst*>{streamProbe});
}

} // namespace
} // namespace qmtest
