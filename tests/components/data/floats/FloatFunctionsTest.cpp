// The float scalar functions, their caching rules, pitch to frequency and
// the random generator.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/floats/InstFloatFunctions.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <thread>

namespace {

using namespace qmtest;

class FloatFunctionTest : public AdaptiveFixture {
protected:
    // The name appears in the log when the source is pulled, which the test of the power function
    // uses to check the order of its inputs.
    CSource* FloatInto(CInst* c, int input, float value, const char* name = "")
    {
        CSource* source = Source(ctFloat, name);
        source->f = value;
        Link(source, 0, c, input);
        return source;
    }
};

TEST_F(FloatFunctionTest, FunctionsGiveTheirValuesAndEdgeCases)
{
    // Outside -1 to 1 the arc functions 413 and 414 answer 0 where the library gives NaN, and 414
    // also turns a NaN input into 0. The logarithm 240 gives 0 for zero and negative input, and
    // the reciprocal 306 gives FLT_MAX for 0 instead of infinity. The comparison is exact, so the
    // expected values are computed in double and narrowed once; single-precision functions could
    // differ in the last bit.
    const struct {
        short type;
        float x, expected;
    } cases[] = {
        {410, 0.5f, static_cast<float>(std::sin(0.5))},
        {411, 0.0f, 1.0f},
        {412, 1.0f, static_cast<float>(std::tan(1.0))},
        {39, 1.0f, static_cast<float>(std::tan(1.0))},
        {413, 1.5f, 0.0f},
        {413, -1.0f, static_cast<float>(-M_PI / 2)},
        {414, -1.5f, 0.0f},
        {414, NAN, 0.0f},
        {414, 0.0f, static_cast<float>(M_PI / 2)},
        {415, 1.0f, static_cast<float>(M_PI / 4)},
        {416, 1.0f, static_cast<float>(std::sinh(1.0))},
        {417, 1.0f, static_cast<float>(std::cosh(1.0))},
        {418, 0.5f, static_cast<float>(std::tanh(0.5))},
        {240, 1000.0f, 3.0f},
        {240, 0.0f, 0.0f},
        {240, -5.0f, 0.0f},
        {305, -2.5f, 2.5f},
        {306, 4.0f, 0.25f},
        {306, 0.0f, FLT_MAX},
    };
    for (const auto& c : cases) {
        CInst* f = Add(c.type);
        FloatInto(f, 0, c.x);
        EXPECT_EQ(f->R2L_GetFloat(Id(), 0), c.expected) << c.type << " of " << c.x;
    }
    EXPECT_EQ(Add(39)->GetTypeId(), 412) << "the legacy tangent is saved as the current one";

    // Negation never gives negative zero.
    CInst* inv = Add(305);
    FloatInto(inv, 0, 0.0f);
    // Minus zero compares equal to zero, so only the bit pattern can tell them apart; its sign bit
    // would make this 0x80000000.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(inv->R2L_GetFloat(Id(), 0)), 0u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(FLT_MAX), 0x7F7FFFFFu);
}

// Sine and log compute on a trigger wave and on a pull with another id; a
// pull with the last wave's id answers what the wave computed.
TEST_F(FloatFunctionTest, MathsAndLogRecomputeOnPullsWithANewId)
{
    for (short type : {410, 240}) {
        CInst* f = Add(type);
        CSource* x = FloatInto(f, 0, 100.0f);
        CSink* sink = Sink(f);
        const int wave = Id();
        f->L2R_TriggerId(wave, 0);
        f->L2R_TriggerId(wave, 0);
        ASSERT_EQ(sink->triggers.size(), 1u) << type;
        EXPECT_EQ(sink->triggers[0].first, wave);
        // The wave has computed from 100. The source now changes and its pull counter restarts, so
        // a pull with the wave's id must give the old value without asking the source. For type
        // 240 that is 2, and the pull with a new id then gives 1.
        x->f = 10.0f;
        x->pulls = 0;
        EXPECT_EQ(f->R2L_GetFloat(wave, 0), CInstFloatMaths::Evaluate(type, 100.0f)) << type;
        EXPECT_EQ(x->pulls, 0);
        EXPECT_EQ(f->R2L_GetFloat(Id(), 0), CInstFloatMaths::Evaluate(type, 10.0f)) << type;
    }
}

TEST_F(FloatFunctionTest, MathsUnlinkedGivesTheValueAtZero)
{
    CInst* cosine = Add(411);
    // The cosine of 0 is 1, so this tells a function computed at zero from a component that merely
    // answers 0 when unlinked.
    EXPECT_EQ(cosine->R2L_GetFloat(Id(), 0), 1.0f);
    CSource* x = Source(ctFloat);
    x->f = 3.0f;
    CLink* link = Link(x, 0, cosine, 0);
    EXPECT_EQ(cosine->R2L_GetFloat(Id(), 0), static_cast<float>(std::cos(3.0)));
    Unlink(link);
    // The input is told by hand that its link is gone. The component must then forget the 3 it
    // pulled and compute at zero again.
    cosine->GetInput(0)->OnLinksChanged();
    EXPECT_EQ(cosine->R2L_GetFloat(Id(), 0), 1.0f);
}

TEST_F(FloatFunctionTest, InverseOperatorsComputeAtEveryPullAndForwardOncePerWave)
{
    for (short type : {305, 306}) {
        CInst* f = Add(type);
        CSource* x = FloatInto(f, 0, 2.0f);
        CSink* sink = Sink(f);
        const int wave = Id();
        // These two read their input at each pull, even when the id repeats: the same wave gives
        // -2 and, after the source changes, -4. Sine and log keep the value of a wave instead.
        EXPECT_EQ(f->R2L_GetFloat(wave, 0), type == 305 ? -2.0f : 0.5f);
        x->f = 4.0f;
        EXPECT_EQ(f->R2L_GetFloat(wave, 0), type == 305 ? -4.0f : 0.25f);
        // The pulls above used this id already, but that must not use up the wave: the first
        // trigger is passed on, its repetition isn't, and the new id makes two.
        f->L2R_TriggerId(wave, 0);
        f->L2R_TriggerId(wave, 0);
        f->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(sink->triggers.size(), 2u) << type;
    }
}

TEST_F(FloatFunctionTest, PowRaisesInputOneToInputZeroAndRecomputesOnlyInMultiLinkWaves)
{
    CInst* pow = Add(99);
    CSource* exponent = FloatInto(pow, 0, 3.0f, "exponent");
    CSource* base = FloatInto(pow, 1, 2.0f, "base");
    // Drops whatever linking the sources may have logged, so that the order compared below comes
    // from the trigger alone.
    log.clear();
    pow->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"base", "exponent"}));
    EXPECT_EQ(pow->R2L_GetFloat(Id(), 0), 8.0f);
    base->f = 3.0f;
    EXPECT_EQ(pow->R2L_GetFloat(Id(), 0), 8.0f) << "a single-link pull answers the stored value";
    // The depth is raised by hand to imitate a wave running through several links. The pull then
    // recomputes with the new base, 3^3 = 27. It has to go back to 0 before the next part, which
    // checks that a trigger stores 3^2 = 9 for ordinary pulls.
    engine.multiLinkTriggerDepth = 1;
    EXPECT_EQ(pow->R2L_GetFloat(Id(), 0), 27.0f);
    engine.multiLinkTriggerDepth = 0;
    exponent->f = 2.0f;
    CSink* sink = Sink(pow);
    pow->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(pow->R2L_GetFloat(Id(), 0), 9.0f);
    EXPECT_EQ(sink->triggers.size(), 1u);
}

TEST_F(FloatFunctionTest, PitchToFrequencyIsRelativeToTheSampleRate)
{
    // Pitch 57 is 440 Hz, and twelve steps double or halve it, so 69 gives 880 Hz and 45 gives 220
    // Hz. The result is the frequency divided by the sample rate: 440/44100 is about 0.009977.
    EXPECT_FLOAT_EQ(CInstFloatPitchToFreq::PitchToFrequency(57.0f, 44100.0f), 440.0f / 44100.0f);
    EXPECT_FLOAT_EQ(CInstFloatPitchToFreq::PitchToFrequency(69.0f, 44100.0f), 880.0f / 44100.0f);
    EXPECT_FLOAT_EQ(CInstFloatPitchToFreq::PitchToFrequency(45.0f, 48000.0f), 220.0f / 48000.0f);

    auto* p = Add<CInstFloatPitchToFreq>(283);
    CSource* pitch = FloatInto(p, 0, 69.0f);
    EXPECT_FLOAT_EQ(p->R2L_GetFloat(Id(), 0), 880.0f / 44100.0f) << "44.1 kHz without an engine";
    pitch->f = 57.0f;
    EXPECT_NEAR(p->R2L_GetFloat(Id(), 0), 0.009977f, 1e-6f);
    CSink* sink = Sink(p);
    const int wave = Id();
    p->L2R_TriggerId(wave, 0);
    p->L2R_TriggerId(wave, 0);
    EXPECT_EQ(sink->triggers.size(), 2u) << "every trigger is passed on";
    // The output depends on the sample rate as well as on the pitch, so receivers must be
    // triggered even though no input changed.
    p->OnSampleRateChanged();
    EXPECT_EQ(sink->triggers.size(), 3u);
}

TEST_F(FloatFunctionTest, RandomSeededWithOneDrawsTheGeneratorsSequence)
{
    // The generator's sequence from seed 1, computed here as the recurrence
    // states it: s = s * 214013 + 2531011 (mod 2^32), value (s >> 16) & 0x7FFF.
    std::uint32_t s = 1;
    std::vector<int> expected;
    // The unsigned 32-bit type does the reduction by 2^32 through its overflow. From seed 1 the
    // first state is 214013 + 2531011 = 2745024, and shifted right by 16 bits that is 41.
    for (int i = 0; i < 5; ++i) {
        s = s * 214013u + 2531011u;
        expected.push_back(static_cast<int>((s >> 16) & 0x7FFF));
    }
    // Literal numbers check the recurrence itself first, so a slip in it can't pass as a fault of
    // the component.
    ASSERT_EQ((std::vector<int>{expected[0], expected[1], expected[2]}), (std::vector<int>{41, 18467, 6334}));

    CInst* rand = Add(483);
    CSource* seed = Source(ctInt);
    // The value has to be in place before the link is made, because linking already reads it as
    // the seed.
    seed->i = 1;
    Link(seed, 0, rand, 1); // linking seeds
    CSink* sink = Sink(rand);
    std::vector<int> drawn;
    for (int i = 0; i < 5; ++i) {
        rand->L2R_TriggerId(Id(), 0);
        drawn.push_back(rand->R2L_GetInt(Id(), 0));
    }
    EXPECT_EQ(drawn, expected);
    ASSERT_EQ(sink->triggers.size(), 5u);

    // The trigger coming back with the renewed id (a loop) draws nothing.
    rand->L2R_TriggerId(sink->triggers.back().first, 0);
    EXPECT_EQ(rand->R2L_GetInt(Id(), 0), expected[4]);
    EXPECT_EQ(sink->triggers.size(), 5u);

    // The value survives saving and loading.
    const std::vector<BYTE> bytes = SaveDataOf(*rand);
    // The value has at most 15 bits, so it fits the two low bytes, which come first, and the other
    // two are zero.
    EXPECT_EQ(bytes, (std::vector<BYTE>{BYTE(expected[4] & 0xFF), BYTE(expected[4] >> 8), 0, 0}));
    EXPECT_EQ(LoadInto(483, bytes, 120)->R2L_GetInt(Id(), 0), expected[4]);

    // Each thread has its own generator.
    int other = -1;
    // The main thread has drawn five numbers by now, yet seeding in the new thread must start at
    // 41 again. The join comes before the read, so the thread has finished writing the variable.
    std::thread([&] {
        CInstFloatRand::Seed(1);
        other = CInstFloatRand::Draw();
    }).join();
    EXPECT_EQ(other, 41);
}

} // namespace
