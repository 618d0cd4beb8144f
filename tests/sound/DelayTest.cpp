// The delays: the length from its Int input (clamped to 1 to 262,143, a
// delay of N + 1 samples), the line silenced when the length changes, the
// output produced before the input of the same sample so that both delays
// close feedback loops; and in a poly process one line per voice group, a
// voice starting in a playing group hearing nothing of its lane's past.

#include "StatefulStreamFixture.h"

#include "sound/streams/InstStreamDelay.h"

namespace qmtest {
namespace {

constexpr short kDelay = 77, kDelayDouble = 1141, kDelaySample = 30, kDelaySampleDouble = 1143, kAdd = 15;
// The routine's sample index as the four lanes of a float stream.
constexpr const char* kTime = "movd xmm0,ecx;shufps xmm0,xmm0,0;cvtdq2ps xmm0,xmm0;movaps out0,xmm0;";

class DelayTest : public StatefulStreamTest {
protected:
    // The sample index plus one (so that sample 0 is told from silence),
    // through a delay whose length input gives length; the output recorded.
    CRecordingOutput* Chain(short typeId, int length)
    {
        const bool wide = typeId == kDelayDouble;
        CTextStream* time =
            AddText("delay test time plus one",
                    "float one=1;movd xmm0,ecx;shufps xmm0,xmm0,0;cvtdq2ps xmm0,xmm0;addps xmm0,one;movaps out0,xmm0;",
                    {}, {ctMono});
        delay = static_cast<CInstStreamDelayBase*>(Make(typeId));
        lengthValue = Value(ctInt, static_cast<float>(length));
        if (wide) {
            CInstStreamBase* widen = Make(520); // stream to double
            Connect(time, 0, widen, 0);
            Connect(widen, 0, delay, 0);
        } else {
            Connect(time, 0, delay, 0);
        }
        Connect(lengthValue, 0, delay, 1);
        CRecordingOutput* out = Recorder({wide ? ctMonoDouble : ctMono});
        Connect(delay, 0, out, 0);
        CompileMono(out);
        return out;
    }
    // The output equals the input of n - (delay) samples before, 0 earlier.
    static int CountWrong(const std::vector<double>& y, int from, int samples, int delaySamples, int changedAt = -1)
    {
        int wrong = 0;
        for (int n = from; n < from + samples; ++n) {
            const int source = n - delaySamples;
            const bool silent = source < (changedAt < 0 ? 0 : changedAt);
            const double expected = silent ? 0.0 : source + 1.0;
            if (y[static_cast<std::size_t>(n)] != expected && ++wrong <= 3)
                ADD_FAILURE() << "sample " << n << ": " << y[static_cast<std::size_t>(n)] << " for " << expected;
        }
        return wrong;
    }

    CInstStreamDelayBase* delay = nullptr;
    CDataSource* lengthValue = nullptr;
};

TEST_F(DelayTest, TheLengthIsClampedAndTheOutputIsTheInputOfNPlusOneSamplesBefore)
{
    struct Case {
        int length;
        int delaySamples;
    };
    for (short typeId : {kDelay, kDelayDouble})
        for (const Case c : {Case{40, 41}, Case{0, 2}, Case{-7, 2}, Case{1, 2}, Case{5, 6}}) {
            SCOPED_TRACE(typeId);
            SCOPED_TRACE(c.length);
            CRecordingOutput* out = Chain(typeId, c.length);
            EXPECT_EQ(delay->GetDelayLength(), c.delaySamples - 1);
            RenderMono(out, 100);
            EXPECT_EQ(CountWrong(out->Lane(0, 2), 0, 100, c.delaySamples), 0);
        }
}

TEST_F(DelayTest, TheLongestDelayIs262144Samples)
{
    for (int length : {262143, 262144, 1000000}) {
        SCOPED_TRACE(length);
        CRecordingOutput* out = Chain(kDelay, length);
        EXPECT_EQ(delay->GetDelayLength(), 262143);
        RenderMono(out, 262144 + 10);
        const std::vector<double> y = out->Lane(0, 0);
        EXPECT_EQ(CountWrong(y, 262140, 14, 262144), 0);
        EXPECT_TRUE(std::all_of(y.begin(), y.begin() + 262144, [](double v) { return v == 0; }));
    }
}

TEST_F(DelayTest, ANewLengthSilencesTheLineAndTheSameLengthAgainDoesNot)
{
    CRecordingOutput* out = Chain(kDelay, 10);
    RenderMono(out, 50);
    // The same length again: the line plays on.
    delay->L2R_TriggerId(NextGeneration(), 1);
    RenderMono(out, 50);
    // 20 from sample 100: 21 samples of silence, then the input of 21 before.
    lengthValue->value = 20;
    delay->L2R_TriggerId(NextGeneration(), 1);
    EXPECT_EQ(delay->GetDelayLength(), 20);
    RenderMono(out, 100);
    const std::vector<double> y = out->Lane(0, 1);
    EXPECT_EQ(CountWrong(y, 0, 100, 11), 0);
    EXPECT_EQ(CountWrong(y, 100, 100, 21, 100), 0);
    // Shorter: 3 from sample 200; the frames ahead were written at the old
    // length and are cleared.
    lengthValue->value = 3;
    delay->L2R_TriggerId(NextGeneration(), 1);
    RenderMono(out, 20);
    EXPECT_EQ(CountWrong(out->Lane(0, 1), 200, 20, 4, 200), 0);
}

TEST_F(DelayTest, BothDelaysCloseAFeedbackLoop)
{
    // y = x + y delayed: an impulse comes back every N + 1 samples.
    struct Case {
        short typeId;
        int period;
    };
    for (const Case c : {Case{kDelay, 4}, Case{kDelaySample, 1}, Case{kDelaySampleDouble, 1}, Case{kDelayDouble, 4}}) {
        SCOPED_TRACE(c.typeId);
        const bool wide = c.typeId == kDelayDouble || c.typeId == kDelaySampleDouble;
        const int type = wide ? ctMonoDouble : ctMono;
        std::vector<Quad> impulse(64, All(0));
        impulse[0] = All(1);
        CInstStreamBase* loopDelay = Make(c.typeId);
        CInstStreamBase* sum = Make(wide ? 522 : kAdd);
        Connect(Sequence(type, impulse), 0, sum, 0);
        Connect(loopDelay, 0, sum, 1);
        Connect(sum, 0, loopDelay, 0);
        if (c.typeId == kDelay || c.typeId == kDelayDouble)
            Connect(Value(ctInt, 3.0f), 0, loopDelay, 1);
        CRecordingOutput* out = Recorder({type});
        Connect(sum, 0, out, 0);
        CompileMono(out);
        RenderMono(out, 24);
        const std::vector<double> y = out->Lane(0, 0);
        for (int n = 0; n < 24; ++n)
            EXPECT_EQ(y[static_cast<std::size_t>(n)], (n % c.period == 0) ? 1.0 : 0.0) << n;
    }
}

TEST_F(DelayTest, EveryVoiceGroupHasItsOwnLineAndANewVoiceHearsNothingOfItsLanesPast)
{
    // Poly input: 1000 x the voice channel (lane + 4 x group) plus the
    // samples since the group's latest voice start, plus one.
    CInstVoicesToPoly* voices = AddVoices();
    CTextStream* input = AddPolyText(
        "delay test poly input",
        "float thousand=1000;float one=1;movd xmm0,ecx;shufps xmm0,xmm0,0;cvtdq2ps xmm0,xmm0;addps xmm0,one;"
        "movaps xmm1,in0;mulps xmm1,thousand;addps xmm0,xmm1;movaps out0,xmm0;",
        1);
    Connect(voices, 6, input, 0);
    auto* line = static_cast<CInstStreamDelayBase*>(Make(kDelay));
    Connect(input, 0, line, 0);
    Connect(Value(ctInt, 9.0f), 0, line, 1);
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
    Connect(line, 0, mixer, 0);
    CLaneOutput* output = AddOutput({ctMono});
    Connect(mixer, 0, output, 0);
    for (int c = 0; c < root->GetContents().GetComponentCount(); ++c)
        root->GetContents().GetComponent(c)->Initialise();
    Compile(voices, output);
    ASSERT_EQ(line->GetDelayLength(), 9);

    // Five voices at once: group 0 full, group 1 with one voice.
    for (int v = 1; v <= 5; ++v)
        NoteOn(voices, v, 60);
    ASSERT_EQ(voices->GetProcessList().GetActiveCount(), 2);
    ASSERT_NE(line->GetLine(1), nullptr) << "made as group 1 started";
    const int at = line->GetOutOffsets()[0];
    auto heard = [&](int group, int channel) { return LaneOf(voices, group, at, channel); };
    for (int t = 0; t < 30; ++t) {
        Render(voices, output, 1, 1);
        for (int group = 0; group < 2; ++group)
            for (int channel = 0; channel < (group == 0 ? 4 : 1); ++channel) {
                const float expected = t < 10 ? 0.0f : 1000.0f * (channel + 4 * group) + (t - 10) + 1;
                ASSERT_EQ(heard(group, channel), expected) << "group " << group << " channel " << channel << " t " << t;
            }
    }

    // A sixth voice in lane 1 of group 1, where the line holds what the
    // idle lane wrote: it hears silence for ten samples. The group's time
    // base starts again with it.
    NoteOn(voices, 6, 62);
    for (int t = 0; t < 15; ++t) {
        Render(voices, output, 1, 1);
        const float expected = t < 10 ? 0.0f : 1000.0f * 5 + (t - 10) + 1;
        ASSERT_EQ(heard(1, 1), expected) << t;
    }
}

TEST_F(DelayTest, AGoingDelayStopsTheRoutinesThatReadItsLines)
{
    CRecordingOutput* out = Chain(kDelay, 10);
    RenderMono(out, 4);
    const int before = engine.invalidations;
    root->GetContents().RemoveComponent(delay).reset();
    EXPECT_EQ(engine.invalidations, before + 1);

    // One that was never linked stops nothing.
    Make(kDelay);
    auto* unlinked = static_cast<CInstStreamDelayBase*>(
        root->GetContents().GetComponent(root->GetContents().GetComponentCount() - 1));
    root->GetContents().RemoveComponent(unlinked).reset();
    EXPECT_EQ(engine.invalidations, before + 1);
}

} // namespace
} // namespace qmtest
