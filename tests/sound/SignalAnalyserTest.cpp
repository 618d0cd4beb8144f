// The signal analyser: a small poly chain linked into routines of its own
// and run on a private block of one voice, the values at its input per
// sample, the cycle counts, the listing, the sample count's floor of one,
// the poly type it gives its input and routines over its limits.

#include "PolyTestFixture.h"

#include "platform/MessageBox.h"
#include "sound/InstSignalAnalyser.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qmtest {
namespace {

// Stage 0 sets step to 1; every sample adds step to out0.
constexpr const char* kCounter = "float step=0;float one=1.0;stage0;movaps xmm0,one;movaps step,xmm0;"
                                 "stage2;movaps xmm0,out0;addps xmm0,step;movaps out0,xmm0;";
constexpr const char* kConst25 = "float k=2.5;movaps xmm0,k;movaps out0,xmm0;";
constexpr const char* kMul = "movaps xmm0,in0;mulps xmm0,in1;movaps out0,xmm0;";
// ecx holds the sample number as the routine runs; shufps copies the converted value from lane 0
// to all four lanes, so whichever lane is read shows it.
constexpr const char* kIndex = "cvtsi2ss xmm0,ecx;shufps xmm0,xmm0,0;movaps out0,xmm0;";

// The tests feed a stream to input 0 of the analyser, then trigger it and read the results. Input
// 1 takes the sample count and input 2 the trigger; output 0 gives the values, 1 the listing and 2
// the cycles.
class SignalAnalyserTest : public PolyTest {
protected:
    SignalAnalyserTest()
    {
        analyser = Add<CInstSignalAnalyser>(CInstSignalAnalyser::kTypeId, &synth, 0, 0);
        count = Add<CDataSource>(ctInt, 5.0f);
        Connect(count, 0, analyser, 1);
    }
    void Trigger() { analyser->L2R_TriggerId(NextGeneration(), 2); }
    // Dereferences the answer without a check, which holds for outputs 0 and 2; output 1 has no
    // float array and answers null.
    FloatArray Values() { return *analyser->R2L_GetFloatArray(NextGeneration(), 0); }
    FloatArray Cycles() { return *analyser->R2L_GetFloatArray(NextGeneration(), 2); }
    std::string Listing() { return analyser->R2L_GetString(NextGeneration(), 1).GetString(); }

    CInstSignalAnalyser* analyser;
    CDataSource* count;
};

TEST_F(SignalAnalyserTest, APolyChainReportsItsValueAndCyclesAtEverySample)
{
    CTextStream* counter = AddPolyText("counter", kCounter, 0);
    CTextStream* k = AddPolyText("k25", kConst25, 0);
    CTextStream* mul = AddPolyText("mul", kMul, 2);
    Connect(counter, 0, mul, 0);
    Connect(k, 0, mul, 1);
    Connect(mul, 0, analyser, 0);
    EXPECT_EQ(Listing(), "") << "nothing compiled yet";
    Trigger();
    // The counter adds its step before it writes, so the first sample is 1 * 2.5 and the fifth 5 *
    // 2.5 = 12.5.
    EXPECT_EQ(Values(), (FloatArray{2.5f, 5.0f, 7.5f, 10.0f, 12.5f}));
    const FloatArray cycles = Cycles();
    ASSERT_EQ(cycles.size(), 5u);
    for (float c : cycles)
        EXPECT_TRUE(std::isfinite(c) && c >= 0.0f) << c;
    EXPECT_TRUE(analyser->IsCompiled());

    // A second run starts afresh: the init routine sets the counter again.
    count->value = 2.0f;
    Trigger();
    // Had out0 kept its 5 from the first run, this one would begin at 6 * 2.5 = 15. The array also
    // shrinks to the new count.
    EXPECT_EQ(Values(), (FloatArray{2.5f, 5.0f}));
}

TEST_F(SignalAnalyserTest, TheRoutineSeesTheRunsSampleNumberAndCountsBelowTwoRunOneSample)
{
    Connect(AddPolyText("index", kIndex, 0), 0, analyser, 0);
    // A count of 4 gives sample numbers 0 to 3; 1, 0 and -3 each end as a single sample, numbered
    // 0.
    const struct {
        float count;
        FloatArray values;
    } cases[] = {{4.0f, {0.0f, 1.0f, 2.0f, 3.0f}}, {1.0f, {0.0f}}, {0.0f, {0.0f}}, {-3.0f, {0.0f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        count->value = c.count;
        Trigger();
        EXPECT_EQ(Values(), c.values);
        EXPECT_EQ(Cycles().size(), c.values.size());
        // GetSampleCount answers the count after the floor, so an input of -3 reads back as 1.
        EXPECT_EQ(analyser->GetSampleCount(), static_cast<int>(c.values.size()));
    }
}

TEST_F(SignalAnalyserTest, TheListingShowsBothRoutinesUntilTheLinksGo)
{
    Connect(AddPolyText("index", kIndex, 0), 0, analyser, 0);
    Trigger();
    const std::string listing = Listing();
    ASSERT_EQ(listing.rfind("***** Init ***** \r\n", 0), 0u) << listing;
    const std::size_t sampleRate = listing.find("\r\n***** Sample Rate ***** \r\n");
    ASSERT_NE(sampleRate, std::string::npos);
    // The prologue of the fake snippets, then the template's instructions.
    EXPECT_NE(listing.find("push ebp;", sampleRate), std::string::npos) << listing;
    EXPECT_NE(listing.find("cvtsi2ss xmm0,ecx;", sampleRate), std::string::npos) << listing;
    // The first match in the whole text is also the first after the heading, so none lies before
    // it. The check above makes sure that they are not both npos.
    EXPECT_EQ(listing.find("cvtsi2ss"), listing.find("cvtsi2ss", sampleRate)) << "not in the init routine";
    analyser->DetachLinks();
    EXPECT_FALSE(analyser->IsCompiled());
    EXPECT_EQ(Listing(), "");
}

TEST_F(SignalAnalyserTest, ItsInputMakesTheChainPolyAndVoiceSourcesLeaveItOut)
{
    // Notes the types its stream output is asked to take.
    struct Source : CInst {
        explicit Source(CInstCustom* parent) : CInst(966, nullptr, parent, 0, 0)
        {
            AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctStream);
        }
        void R2L_SetInOutType(int, int type, short) override { asked.push_back(type); }
        std::vector<int> asked;
    };
    auto* source = Add<Source>();
    Connect(source, 0, analyser, 0);
    analyser->Initialise();
    EXPECT_EQ(analyser->GetInput(0)->GetType(), ctPoly);
    ASSERT_FALSE(source->asked.empty());
    EXPECT_EQ(std::count(source->asked.begin(), source->asked.end(), ctPoly), static_cast<long>(source->asked.size()));
    const std::size_t before = source->asked.size();
    // Both calls carry generation 77, and the second is dropped as already seen, so the source is
    // asked once more, not twice.
    analyser->L2R_UpdateStreamType(77, 0);
    analyser->L2R_UpdateStreamType(77, 0);
    EXPECT_EQ(source->asked.size(), before + 1) << "once per generation";
    PolyStreamEndPointSet set;
    analyser->L2R_GetPolyStreamEndPoints(NextGeneration(), set, 0);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_TRUE((*set.begin())->IsSelfCompiling());
    set.clear();
    // Asked with 1 in place of 0, the analyser adds no end point; the set is cleared first so that
    // the earlier entry does not count here.
    analyser->L2R_GetPolyStreamEndPoints(NextGeneration(), set, 1);
    EXPECT_TRUE(set.empty());
}

// Over 90,000 bytes the routine is reported; over the buffer's 120,000 it
// is not run at all, and nothing is written past the buffer.
TEST_F(SignalAnalyserTest, RoutinesOverTheLimitAreReportedAndOnesThatDoNotFitNeverRun)
{
    std::vector<std::string> shown;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        shown.push_back(request.text);
        return IDOK;
    });
    std::string large = "movaps xmm0,xmm0;"; // three bytes each
    std::string text;
    // 31,000 times 3 bytes is 93,000: over the reporting limit, under the size of the buffer.
    for (int i = 0; i < 31000; ++i)
        text += large;
    // kIndex comes last, so its sample numbers only appear if the run gets through all the filler.
    CTextStream* big = AddPolyText("big", (text + kIndex).c_str(), 0);
    CLink* link = Connect(big, 0, analyser, 0);
    count->value = 3.0f;
    Trigger();
    EXPECT_EQ(shown, std::vector<std::string>{CInstSignalAnalyser::kTooLargeText});
    EXPECT_EQ(Values(), (FloatArray{0.0f, 1.0f, 2.0f})) << "it fits the buffer and runs";

    link->Delete();
    std::string huge;
    // 41,000 times 3 bytes is 123,000, more than the buffer holds.
    for (int i = 0; i < 41000; ++i)
        huge += large;
    Connect(AddPolyText("huge", (huge + kIndex).c_str(), 0), 0, analyser, 0);
    shown.clear();
    // Two samples now against three before: a run would leave two values, so the three old ones
    // show that none took place.
    count->value = 2.0f;
    Trigger();
    EXPECT_EQ(shown, std::vector<std::string>{CInstSignalAnalyser::kTooLargeText});
    EXPECT_EQ(Values(), (FloatArray{0.0f, 1.0f, 2.0f})) << "not run: the last values stay";
}

TEST_F(SignalAnalyserTest, WithoutAnEngineTheTriggerDoesNothing)
{
    CInstSignalAnalyser alone(CInstSignalAnalyser::kTypeId, nullptr, nullptr, 0, 0);
    alone.L2R_TriggerId(1, 2);
    EXPECT_FALSE(alone.IsCompiled());
    // Output 0 still answers an array, an empty one, while output 1, the listing, has no float
    // array and answers null.
    EXPECT_TRUE(alone.R2L_GetFloatArray(2, 0)->empty());
    EXPECT_EQ(alone.R2L_GetFloatArray(2, 1), nullptr);
}

} // namespace
} // namespace qmtest
