// The transforms over real and imaginary arrays against numpy, and the
// biquad responses against scipy.signal.freqz.

#include "../../../support/PythonScript.h"
#include "../adaptive/AdaptiveFixture.h"
#include "components/data/spectra/InstBiquadResponse.h"
#include "components/data/spectra/InstFloatArrayTransforms.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace qmtest;

// Feeds components from constant sources and pulls their result arrays. In these tests type 1195
// is the forward transform and 1196 the inverse, 1197 turns real and imaginary parts into
// magnitudes and phases and 1198 turns them back; 356 and 357 are the magnitude and phase
// responses of a biquad.
class SpectraTest : public AdaptiveFixture {
protected:
    CSource* ArrayInto(CInst* c, int input, std::optional<FloatArray> values)
    {
        CSource* source = Source(ctFloatArray);
        source->floats = std::move(values);
        Link(source, 0, c, input);
        return source;
    }
    CSource* FloatInto(CInst* c, int input, float value)
    {
        CSource* source = Source(ctFloat);
        source->f = value;
        Link(source, 0, c, input);
        return source;
    }
    // A transform of the arrays, triggered once.
    CInst* Transformed(short type, std::optional<FloatArray> first, std::optional<FloatArray> second)
    {
        CInst* t = Add(type);
        if (first)
            ArrayInto(t, 0, first);
        if (second)
            ArrayInto(t, 1, second);
        // Input 2 starts the computation, so the arrays must be linked before it. A nullopt array
        // leaves its input unlinked.
        t->L2R_TriggerId(Id(), 2);
        return t;
    }
    // Returns a copy, so a result kept by a test doesn't change when the component computes again.
    // The pull is dereferenced unchecked, so the output must have an array to give.
    FloatArray Out(CInst* c, short output) { return *c->R2L_GetFloatArray(Id(), output); }
};

void ExpectNear(const FloatArray& actual, const FloatArray& expected, float tolerance, const char* what)
{
    // ASSERT leaves only this helper, not the calling test; it keeps the loop from reading past
    // the shorter array.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " at " << i;
}

TEST_F(SpectraTest, FftOfAConstantAndItsInverse)
{
    CInst* fft = Add(1195);
    ArrayInto(fft, 0, FloatArray{1, 1, 1, 1});
    CSink* real = Sink(fft, 0);
    CSink* imaginary = Sink(fft, 1);
    fft->L2R_TriggerId(Id(), 2);
    // The forward transform carries the factor 1/n: four ones sum to 4, and 4 / 4 = 1 lands in bin
    // 0. The inverse below therefore applies no factor and returns the ones unchanged.
    ExpectNear(Out(fft, 0), {1, 0, 0, 0}, 1e-7f, "real");
    ExpectNear(Out(fft, 1), {0, 0, 0, 0}, 1e-7f, "imaginary");
    ASSERT_EQ(real->triggers.size(), 1u);
    ASSERT_EQ(imaginary->triggers.size(), 1u);
    EXPECT_NE(real->triggers[0].first, imaginary->triggers[0].first) << "two fresh ids";

    CInst* ifft = Transformed(1196, Out(fft, 0), Out(fft, 1));
    ExpectNear(Out(ifft, 0), {1, 1, 1, 1}, 1e-7f, "inverse");

    // Both inputs empty: nothing changes, nothing fires.
    CInst* empty = Add(1195);
    CSink* silent = Sink(empty);
    ArrayInto(empty, 0, FloatArray{});
    empty->L2R_TriggerId(Id(), 2);
    EXPECT_TRUE(silent->triggers.empty());
    EXPECT_TRUE(Out(empty, 0).empty());
}

TEST_F(SpectraTest, ShorterInputsArePaddedAndLengthsCutToAPowerOfTwo)
{
    const FloatArray re{1, 2, 3, 4, 5, 6, 7, 8}, im{1, 1, 1};
    CInst* fft = Transformed(1195, re, im);
    FloatArray padded = im;
    padded.resize(8, 0.0f);
    CInst* reference = Transformed(1195, re, padded);
    // Exact equality is fair here, as both runs do the same arithmetic on the same eight pairs.
    EXPECT_EQ(Out(fft, 0), Out(reference, 0));
    EXPECT_EQ(Out(fft, 1), Out(reference, 1));

    // Six elements: the transform covers four, and so do the results.
    CInst* six = Transformed(1195, FloatArray{1, 1, 1, 1, 9, 9}, std::nullopt);
    // Bin 0 is the mean of the first four ones; the two nines would have raised it had they been
    // used.
    ExpectNear(Out(six, 0), {1, 0, 0, 0}, 1e-7f, "six");
    EXPECT_EQ(Out(six, 1).size(), 4u);
}

TEST_F(SpectraTest, FftAndIfftAgreeWithNumpyOnRandomPowerOfTwoInputs)
{
    // A fixed seed makes each run use the same inputs.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<double> input;
    std::vector<FloatArray> ours;
    for (int n : {1, 2, 16, 256, 2048}) {
        for (short type : {1195, 1196}) {
            FloatArray re(n), im(n);
            // Each case is written as n, the type, then n pairs of real and imaginary parts. The
            // script steps through the flat list by 2 + 2n values, so the two must change
            // together.
            input.push_back(n);
            input.push_back(type);
            for (int k = 0; k < n; ++k) {
                re[k] = value(random);
                im[k] = value(random);
                input.push_back(re[k]);
                input.push_back(im[k]);
            }
            CInst* t = Transformed(type, re, im);
            ours.push_back(Out(t, 0));
            ours.push_back(Out(t, 1));
        }
    }
    // numpy puts the factor 1/n on the inverse, the components on the forward transform. The
    // script thus divides fft by n and multiplies ifft by n before comparing.
    const std::vector<double> theirs = RunPython(R"(
import sys, numpy as np
v = np.loadtxt(sys.argv[1]); p = 0
while p < len(v):
    n = int(v[p]); t = int(v[p + 1]); x = v[p + 2:p + 2 + 2 * n]; p += 2 + 2 * n
    z = x[0::2] + 1j * x[1::2]
    y = np.fft.fft(z) / n if t == 1195 else np.fft.ifft(z) * n
    print(*map(repr, y.real)); print(*map(repr, y.imag))
)",
                                                 input);
    std::size_t at = 0;
    for (const FloatArray& part : ours) {
        ASSERT_LE(at + part.size(), theirs.size());
        // The tolerance scales with the largest value of the array, because rounding errors in a
        // small bin come from sums over terms of the full size.
        double largest = 0.0;
        for (std::size_t k = 0; k < part.size(); ++k)
            largest = std::max(largest, std::fabs(theirs[at + k]));
        for (std::size_t k = 0; k < part.size(); ++k)
            ASSERT_NEAR(part[k], theirs[at + k], 1e-5 * largest) << "length " << part.size() << " at " << k;
        at += part.size();
    }
    // Catches output from the script that no result was compared with.
    EXPECT_EQ(at, theirs.size());
}

TEST_F(SpectraTest, MagnitudeAndPhaseConversions)
{
    // The points are i and -1: both have magnitude 1, with phases pi / 2 and pi.
    CInst* to = Transformed(1197, FloatArray{0, -1}, FloatArray{1, 0});
    ExpectNear(Out(to, 0), {1, 1}, 0.0f, "magnitudes");
    ExpectNear(Out(to, 1), {std::numbers::pi_v<float> / 2, std::numbers::pi_v<float>}, 0.0f, "phases");
    EXPECT_EQ(Out(to, 5), Out(to, 1)) << "outputs past 0 answer the second array";

    // A missing phase array counts as zeros, so magnitude 2 gives 2 + 0i with or without it.
    for (std::optional<FloatArray> phase : {std::optional<FloatArray>(FloatArray{0}), std::optional<FloatArray>()}) {
        CInst* from = Transformed(1198, FloatArray{2}, phase);
        ExpectNear(Out(from, 0), {2}, 0.0f, "real");
        ExpectNear(Out(from, 1), {0}, 0.0f, "imaginary");
    }

    // Empty inputs give empty results that still fire.
    CInst* empty = Add(1197);
    CSink* first = Sink(empty, 0);
    CSink* second = Sink(empty, 1);
    empty->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(first->triggers.size(), 1u);
    EXPECT_EQ(second->triggers.size(), 1u);

    // There and back.
    CInst* back = Transformed(1198, Out(Transformed(1197, FloatArray{3, -2}, FloatArray{-4, 0.5f}), 0),
                              Out(Transformed(1197, FloatArray{3, -2}, FloatArray{-4, 0.5f}), 1));
    ExpectNear(Out(back, 0), {3, -2}, 1e-6f, "real back");
    ExpectNear(Out(back, 1), {-4, 0.5f}, 1e-6f, "imaginary back");
}

TEST_F(SpectraTest, TransformResultsAreSavedAndLoaded)
{
    CInst* fft = Transformed(1195, FloatArray{1, 1}, std::nullopt);
    const std::vector<BYTE> bytes = SaveDataOf(*fft);
    EXPECT_EQ(bytes, (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The loaded copy has no links and gets no trigger, so both arrays can only come from the
    // saved data.
    CInst* loaded = LoadInto(1195, bytes, 120);
    EXPECT_EQ(Out(loaded, 0), (FloatArray{1, 0}));
    EXPECT_EQ(Out(loaded, 1), (FloatArray{0, 0}));
}

// Numerator b and denominator a of the filter. a0 need not be 1: the random sets below vary it, so
// the responses have to take it into account.
struct Biquad {
    float b0, b1, b2, a0, a1, a2;
};

class BiquadTest : public SpectraTest {
protected:
    // Wires a response component but doesn't trigger it; the first pull computes. Inputs 0 to 5
    // take the coefficients, 6 and 7 the frequency range, 8 the point count and 9 the sample rate.
    // Type 357 has no decibel input, so its input 10 is the spacing flag and the decibels argument
    // is ignored.
    CInst* Response(short type, const Biquad& q, float start, float end, int count, float rate, bool decibels,
                    bool logarithmic)
    {
        CInst* r = Add(type);
        const float coefficients[] = {q.b0, q.b1, q.b2, q.a0, q.a1, q.a2, start, end};
        for (int i = 0; i < 8; ++i)
            FloatInto(r, i, coefficients[i]);
        CSource* points = Source(ctInt);
        points->i = count;
        Link(points, 0, r, 8);
        FloatInto(r, 9, rate);
        CSource* flag = Source(ctBoolean);
        flag->b = type == 356 ? decibels : logarithmic;
        Link(flag, 0, r, 10);
        if (type == 356) {
            CSource* spacing = Source(ctBoolean);
            spacing->b = logarithmic;
            Link(spacing, 0, r, 11);
        }
        return r;
    }
};

TEST_F(BiquadTest, ResponsesOfGainsAndDelays)
{
    const Biquad unity{1, 0, 0, 1, 0, 0};
    FloatArray result = Out(Response(356, unity, 0, 400, 4, 44100, false, false), 0);
    ExpectNear(result, {1, 1, 1, 1}, 0.0f, "unity");
    ExpectNear(Out(Response(356, unity, 0, 400, 4, 44100, true, false), 0), {0, 0, 0, 0}, 0.0f, "unity dB");
    // A zero or negative count gives an empty array.
    for (int count : {0, -5})
        EXPECT_TRUE(Out(Response(356, unity, 0, 400, count, 44100, false, false), 0).empty()) << count;

    // Points at 0, 100, 200, 300 Hz: a one-sample delay's phase lag is w there.
    FloatArray delay = Out(Response(357, Biquad{0, 1, 0, 1, 0, 0}, 0, 400, 4, 400, false, false), 0);
    // The step is 400 / 4 = 100 Hz, and the end itself is not a point. At 100 Hz w = 2 pi * 100 /
    // 400 = pi / 2; at 300 Hz the lag 3 pi / 2 wraps to -pi / 2.
    ExpectNear(delay, {0, std::numbers::pi_v<float> / 2, std::numbers::pi_v<float>, -std::numbers::pi_v<float> / 2},
               1e-6f, "delay");
    ExpectNear(Out(Response(357, Biquad{2, 0, 0, 1, 0, 0}, 0, 400, 4, 44100, false, false), 0), {0, 0, 0, 0}, 0.0f,
               "gain");

    // The two-point average: 0.5 + 0.5 cos w, 1 at 0 Hz and 0 at half the rate.
    FloatArray average = Out(Response(356, Biquad{0.5f, 0.5f, 0, 1, 0, 0}, 0, 200, 2, 200, false, false), 0);
    // The points are 0 and 100 Hz; at 100 Hz w is pi, so 0.5 + 0.5 * -1 = 0.
    ExpectNear(average, {1, 0}, 1e-7f, "average");
}

// Random stable and unstable coefficient sets, linear and logarithmic, in
// both responses against freqz at the same frequencies: the squared
// magnitude is |h|^2 and the phase the lag -angle(h).
TEST_F(BiquadTest, ResponsesAgreeWithScipyFreqz)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coefficient(-1.0f, 1.0f);
    std::vector<double> input;
    std::vector<std::pair<FloatArray, FloatArray>> ours;
    for (int set = 0; set < 12; ++set) {
        // a0 stays between 0.5 and 1.5, so it can't reach zero. Braced initialisers are evaluated
        // left to right, which fixes the order of the random draws.
        const Biquad q{coefficient(random), coefficient(random),
                       coefficient(random), 1.0f + 0.5f * coefficient(random),
                       coefficient(random), 0.5f * coefficient(random)};
        const bool logarithmic = set % 2 == 1;
        // Logarithmic spacing can't start at 0 Hz, as 0 has no logarithm.
        const float start = logarithmic ? 20.0f : 0.0f, end = 20000.0f, rate = 48000.0f;
        const int count = 64;
        ours.emplace_back(Out(Response(356, q, start, end, count, rate, false, logarithmic), 0),
                          Out(Response(357, q, start, end, count, rate, false, logarithmic), 0));
        // Eleven values per set, in the order the script unpacks them after its reshape to eleven
        // columns.
        for (double v : {double(q.b0), double(q.b1), double(q.b2), double(q.a0), double(q.a1), double(q.a2),
                         double(start), double(end), double(rate), double(count), double(logarithmic)})
            input.push_back(v);
    }
    const std::vector<double> theirs = RunPython(R"(
import sys, numpy as np, scipy.signal as ss
v = np.loadtxt(sys.argv[1]).reshape(-1, 11)
for b0, b1, b2, a0, a1, a2, start, end, rate, count, log in v:
    i = np.arange(int(count))
    if log: f = 10 ** (np.log10(start) + i * (np.log10(end) - np.log10(start)) / count)
    else: f = start + i * (end - start) / count
    w, h = ss.freqz([b0, b1, b2], [a0, a1, a2], worN=f * 2 * np.pi / rate)
    print(*map(repr, np.abs(h) ** 2)); print(*map(repr, -np.angle(h)))
)",
                                                 input);
    std::size_t at = 0;
    for (const auto& [magnitude, phase] : ours) {
        ASSERT_LE(at + 2 * magnitude.size(), theirs.size());
        for (std::size_t k = 0; k < magnitude.size(); ++k) {
            const double expected = theirs[at + k];
            // Absolute below 1 and relative above, since poles near the unit circle can make the
            // squared magnitude very large.
            EXPECT_NEAR(magnitude[k], expected, 1e-5 * std::max(1.0, expected)) << k;
        }
        at += magnitude.size();
        for (std::size_t k = 0; k < phase.size(); ++k) {
            // The same angle; at +-pi the two may land on either side.
            const double difference = std::remainder(phase[k] - theirs[at + k], 2 * std::numbers::pi);
            EXPECT_NEAR(difference, 0.0, 1e-5) << k;
        }
        at += phase.size();
    }
    EXPECT_EQ(at, theirs.size());
}

TEST_F(BiquadTest, ComputesOnTheFirstPullOncePerWaveAndOnMultiLinkPulls)
{
    CInst* r = Response(356, Biquad{1, 0, 0, 1, 0, 0}, 0, 400, 2, 44100, false, false);
    EXPECT_FALSE(r->IsInputActive(0));
    CSource* gain = Source(ctFloat);
    gain->f = 2.0f;
    Link(gain, 0, r, 0); // a second link on b0: 1 + 2
    // b0 is the sum of its links, 1 + 2 = 3, and the response is the squared magnitude, 9 at both
    // points.
    EXPECT_EQ(Out(r, 0), (FloatArray{9, 9})) << "the first pull computes";
    gain->f = 3.0f;
    EXPECT_EQ(Out(r, 0), (FloatArray{9, 9})) << "single-link pulls answer the stored array";
    // Set by hand to imitate a multi-link trigger in progress; while it is 1 a pull computes anew,
    // giving (1 + 3)^2 = 16.
    engine.multiLinkTriggerDepth = 1;
    EXPECT_EQ(Out(r, 0), (FloatArray{16, 16}));
    // Back to 0, so that the new result below has to come from the trigger and not from the pull.
    engine.multiLinkTriggerDepth = 0;
    gain->f = 0.0f;
    CSink* sink = Sink(r);
    const int wave = Id();
    // Two inputs triggered under one wave id fire the output once, and the trigger carries that
    // same id on.
    r->L2R_TriggerId(wave, 4);
    r->L2R_TriggerId(wave, 0);
    EXPECT_EQ(*r->R2L_GetFloatArray(wave, 0), (FloatArray{1, 1}));
    ASSERT_EQ(sink->triggers.size(), 1u);
    EXPECT_EQ(sink->triggers[0].first, wave);
    EXPECT_EQ(engine.audioLocks, 0);
}

} // namespace
