// The stateful components in voice groups: every group counts its own
// samples (the counter's count is per voice, not per component), and a
// voice that starts on a lane of a playing group starts that lane's filter
// state, oscillator phase, impulse and glide afresh while the other lanes
// play on.

#include "StatefulStreamFixture.h"

#include "sound/streams/InstStreamCounter.h"

namespace qmtest {
namespace {

constexpr short kAdd = 15, kBiquad = 40, kCoefs = 41, kSaw = 27, kImpulse = 36, kGlide = 533;

class StatefulPolyTest : public StatefulStreamTest {
protected:
    // A component whose output 0 a mixer of its own collects, added to the
    // voices' tag (0) so that the voice source reaches the mixer.
    void Collect(CInst* component)
    {
        CInstStreamBase* tied = Make(kAdd);
        Connect(component, 0, tied, 0);
        Connect(voices, 5, tied, 1);
        auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
        Connect(tied, 0, mixer, 0);
        mixers.push_back(mixer);
    }
    void Build()
    {
        output = AddOutput(std::vector<int>(mixers.size(), ctMono));
        for (std::size_t i = 0; i < mixers.size(); ++i)
            Connect(mixers[i], 0, output, static_cast<int>(i));
        for (int c = 0; c < root->GetContents().GetComponentCount(); ++c)
            root->GetContents().GetComponent(c)->Initialise();
        Compile(voices, output);
    }
    float Out(CInstStreamBase* component, int group, int channel)
    {
        return LaneOf(voices, group, component->GetOutOffsets()[0], channel);
    }

    CInstVoicesToPoly* voices = AddVoices();
    std::vector<CInst*> mixers;
    CLaneOutput* output = nullptr;
};

TEST_F(StatefulPolyTest, EachVoiceGroupCountsItsOwnSamplesAndAResetStartsThemAll)
{
    CInstStreamBase* counter = Make(CInstStreamCounter::kTypeId);
    Collect(counter);
    Build();
    for (int v = 1; v <= 12; ++v)
        NoteOn(voices, v, 60);
    ASSERT_EQ(voices->GetProcessList().GetActiveCount(), 3);
    for (int t = 0; t < 6; ++t) {
        Render(voices, output, 1, 1);
        for (int group = 0; group < 3; ++group)
            for (int channel = 0; channel < 4; ++channel)
                ASSERT_EQ(Out(counter, group, channel), static_cast<float>(t))
                    << "group " << group << " channel " << channel << " t " << t;
    }
    // A voice of a fourth group counts from its start.
    NoteOn(voices, 13, 60);
    Render(voices, output, 2, 1);
    EXPECT_EQ(Out(counter, 3, 0), 1.0f);
    EXPECT_EQ(Out(counter, 0, 0), 7.0f);

    counter->L2R_TriggerId(NextGeneration(), 0);
    Render(voices, output, 1, 1);
    for (int group = 0; group < 4; ++group)
        EXPECT_EQ(Out(counter, group, 0), 0.0f) << group;
}

TEST_F(StatefulPolyTest, AVoiceStartingOnALaneOfAPlayingGroupStartsThatLanesStateAfresh)
{
    // voices.freq into a saw; voices.velocity into a glide (time 4096); a
    // constant 1 through a low-pass; an impulse.
    CInstStreamBase* saw = Make(kSaw);
    Connect(voices, 0, saw, 0);
    CInstStreamBase* glide = Make(kGlide);
    Connect(voices, 2, glide, 0);
    Connect(Sequence(ctPoly, {All(4096)}), 0, glide, 1);
    CInstStreamBase* coefs = Make(kCoefs);
    Connect(Sequence(ctPoly, {All(0.25)}), 0, coefs, 0);
    Connect(Sequence(ctPoly, {All(0.70710678)}), 0, coefs, 1);
    CInstStreamBase* filter = Make(kBiquad);
    Connect(Sequence(ctPoly, {All(1)}), 0, filter, 0);
    for (int k = 0; k < 5; ++k)
        Connect(coefs, k, filter, k + 1);
    CInstStreamBase* impulse = Make(kImpulse);
    for (CInst* component : {static_cast<CInst*>(saw), static_cast<CInst*>(glide), static_cast<CInst*>(filter),
                             static_cast<CInst*>(impulse)})
        Collect(component);
    Build();

    // Voice 1 on lane 0 for 50 samples, then voice 2 (the same note for the
    // saw, another velocity for the glide's target) on lane 1.
    NoteOn(voices, 1, 60);
    std::vector<std::array<float, 4>> first; // saw, glide, filter, impulse of lane 0 from its start
    for (int t = 0; t < 50; ++t) {
        Render(voices, output, 1, 1);
        first.push_back({Out(saw, 0, 0), Out(glide, 0, 0), Out(filter, 0, 0), Out(impulse, 0, 0)});
    }
    EXPECT_EQ(first[0][1], 100.0f / 127) << "the glide takes its first target at once";
    EXPECT_EQ(first[0][3], 1.0f);
    EXPECT_EQ(first[1][3], 0.0f);
    const float lane0Saw = Out(saw, 0, 0), lane0Filter = Out(filter, 0, 0);

    NoteOn(voices, 2, 60, 50.0f);
    for (int t = 0; t < 20; ++t) {
        Render(voices, output, 1, 1);
        const std::size_t k = static_cast<std::size_t>(t);
        EXPECT_EQ(Out(saw, 0, 1), first[k][0]) << t;
        EXPECT_EQ(Out(filter, 0, 1), first[k][2]) << t;
        EXPECT_EQ(Out(impulse, 0, 1), first[k][3]) << t;
        EXPECT_EQ(Out(glide, 0, 1), 50.0f / 127) << t;
        EXPECT_EQ(Out(impulse, 0, 0), 0.0f) << "lane 0's impulse is not given again";
    }
    EXPECT_NE(Out(saw, 0, 0), lane0Saw) << "lane 0 plays on";
    EXPECT_NEAR(Out(filter, 0, 0), lane0Filter, 1e-3) << "lane 0's filter settles on";
}

} // namespace
} // namespace qmtest
