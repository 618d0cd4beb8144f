// The biquad filter fed by its low-pass coefficient generator, against
// filters computed independently: scipy's bilinear transform of the analog
// second-order low-pass (impulse and frequency response, coefficients),
// sox's low-pass and high-pass of the same order and corner on noise; and
// the generator's timing, its clamped cutoff, the filter's decay into
// silence without denormal values.
//
// Tolerance: both generators divide exactly, so what separates them from
// the ideal filter is rounding: of the table values and of each of the five
// or six operations that make a coefficient, at most 8 units in the last
// place, a relative 5e-7 in single precision (1e-15 in double). The
// reference script computes how far the response moves when each
// coefficient in turn moves by a relative 1e-6 (1e-12), and takes the sum
// as the bound (the response moves linearly with such small changes); ours
// must lie within twice that, plus the rounding of the filter's own state,
// 1e-6 of the peak (1e-12).
//
// The approximate reciprocal that n = 1 / (K^2 + 1 + r) could be taken from
// errs by up to 1.5 x 2^-12, which near the top of the cutoff range is
// more than the distance of the poles from the unit circle: the filter
// would grow without bound (the last test here).

#include "StatefulStreamFixture.h"

#include <cmath>
#include <limits>

namespace qmtest {
namespace {

constexpr short kMul = 20, kSub = 295;

// Ideal coefficients from scipy; the largest deviation of the coefficients,
// impulse and frequency response of ours (files coefs_l.bin and out_l.bin,
// one per lane) from the ideal, and the bounds that a relative change of
// eps in each coefficient gives. One line per lane:
// "coefficient-error impulse-error impulse-bound response-error response-bound".
const char* const kImpulseScript = R"(
import sys, numpy as np
from scipy import signal
folder, eps = sys.argv[1], float(sys.argv[2])
cs = [float(v) for v in sys.argv[3].split(',')]
qs = [float(v) for v in sys.argv[4].split(',')]
def ideal(c, q):
    wa = 2 * np.tan(np.pi * c / 2)
    b, a = signal.bilinear([wa * wa], [1, wa / q, wa * wa], fs=1)
    return b / a[0], a / a[0]
for lane, (c, q) in enumerate(zip(cs, qs)):
    ours = np.fromfile(f'{folder}/out_{lane}.bin')
    coefs = np.fromfile(f'{folder}/coefs_{lane}.bin')
    b, a = ideal(c, q)
    want = np.array([b[0], b[1], b[2], a[1], a[2]])
    cerr = np.max(np.abs(coefs - want) / np.abs(want).max())
    x = np.zeros(len(ours)); x[0] = 1
    h = signal.lfilter(b, a, x)
    w = 2 * np.pi * np.arange(len(ours) // 2 + 1) / len(ours)
    _, H = signal.freqz(b, a, worN=w)
    keep = np.abs(H) > 1e-3
    herr = np.max(np.abs(ours - h))
    ferr = np.max(np.abs(np.fft.rfft(ours)[keep] - H[keep]) / np.abs(H[keep]))
    hbound = fbound = 0.0
    for k in range(5):
        dh = df = 0.0
        for e in (eps, -eps):
            moved = want.copy(); moved[k] *= 1 + e
            bk, ak = moved[:3], np.array([1.0, moved[3], moved[4]])
            dh = max(dh, np.max(np.abs(signal.lfilter(bk, ak, x) - h)))
            _, Hk = signal.freqz(bk, ak, worN=w)
            df = max(df, np.max(np.abs(Hk[keep] - H[keep]) / np.abs(H[keep])))
        hbound += dh; fbound += df
    print(cerr, herr, hbound, ferr, fbound)
)";

class FilterReferenceTest : public StatefulStreamTest {
protected:
    // Cutoff and Q per lane into the generator, the generator into the
    // filter, an impulse into the filter; the filter's output and the
    // coefficients recorded over n samples.
    CRecordingOutput* ImpulseChain(bool wide, const Quad& cutoff, const Quad& q, int n)
    {
        const int type = wide ? ctMonoDouble : ctMono;
        std::vector<Quad> impulse(static_cast<std::size_t>(2 * n), All(0));
        impulse[0] = All(1);
        CInstStreamBase* coefs = Make(wide ? 1158 : 41);
        CInstStreamBase* filter = Make(wide ? 1157 : 40);
        Connect(Sequence(type, {cutoff}), 0, coefs, 0);
        Connect(Sequence(type, {q}), 0, coefs, 1);
        Connect(Sequence(type, impulse), 0, filter, 0);
        for (int k = 0; k < 5; ++k)
            Connect(coefs, k, filter, k + 1);
        CRecordingOutput* out = Recorder(std::vector<int>(6, type));
        Connect(filter, 0, out, 0);
        for (int k = 0; k < 5; ++k)
            Connect(coefs, k, out, k + 1);
        CompileMono(out);
        RenderMono(out, n);
        return out;
    }

    void CheckAgainstScipy(bool wide)
    {
        const Quad cutoff = {0.25, 0.0625, 0.5, 0.125};
        const Quad q = {0.70710678, 2.0, 0.5, 8.0};
        CRecordingOutput* out = ImpulseChain(wide, cutoff, q, 4096);
        for (int lane = 0; lane < 4; ++lane) {
            WriteDoubles(folders.Path("out_" + std::to_string(lane) + ".bin"), out->Lane(0, lane));
            std::vector<double> coefs;
            for (int k = 1; k <= 5; ++k)
                coefs.push_back(out->values[static_cast<std::size_t>(k)].back()[static_cast<std::size_t>(lane)]);
            WriteDoubles(folders.Path("coefs_" + std::to_string(lane) + ".bin"), coefs);
        }
        std::ostringstream args;
        args.precision(17);
        args << folders.Root() << " " << (wide ? 1e-12 : 1e-6) << " ";
        for (int l = 0; l < 4; ++l)
            args << (l ? "," : "") << cutoff[static_cast<std::size_t>(l)];
        args << " ";
        for (int l = 0; l < 4; ++l)
            args << (l ? "," : "") << q[static_cast<std::size_t>(l)];
        std::istringstream lines(Python(kImpulseScript, args.str()));
        const double rounding = wide ? 1e-12 : 1e-6;
        for (int lane = 0; lane < 4; ++lane) {
            SCOPED_TRACE(lane);
            double cerr = 1, herr = 1, hbound = 0, ferr = 1, fbound = 0;
            ASSERT_TRUE(lines >> cerr >> herr >> hbound >> ferr >> fbound);
            EXPECT_LT(cerr, wide ? 1e-15 * 8 : 5e-7);
            EXPECT_LT(herr, 2 * hbound + rounding);
            EXPECT_LT(ferr, 2 * fbound + rounding);
            EXPECT_GT(hbound, 0.0);
        }
    }
};

TEST_F(FilterReferenceTest, LowPassMatchesScipysBilinearTransform)
{
    CheckAgainstScipy(false);
}

TEST_F(FilterReferenceTest, DoubleLowPassMatchesScipysBilinearTransform)
{
    CheckAgainstScipy(true);
}

// sox filters the same noise at 48 kHz with its two-pole low-pass and
// high-pass at 3 kHz (Q 0.7071, the cookbook filters); our high-pass takes
// the generator's a1 and a2 and b = n (1, -2, 1), with n = b0 - a1 / 2
// worked out by stream arithmetic.
TEST_F(FilterReferenceTest, LowPassAndHighPassMatchSoxsFiltersOfTheSameCorner)
{
    const std::string noise = folders.Path("noise.raw");
    ASSERT_EQ(Shell("sox -R -n -r 48000 -c 1 -t f32 " + noise + " synth 8192s whitenoise vol 0.25"), 0);
    ASSERT_EQ(Shell("sox -r 48000 -c 1 -t f32 " + noise + " -t f32 " + folders.Path("lp.raw") + " lowpass -2 3000"), 0);
    ASSERT_EQ(Shell("sox -r 48000 -c 1 -t f32 " + noise + " -t f32 " + folders.Path("hp.raw") + " highpass -2 3000"),
              0);
    std::vector<float> samples(8192);
    {
        std::ifstream in(noise, std::ios::binary);
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 4));
        ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(samples.size() * 4));
    }
    std::vector<Quad> frames;
    for (float s : samples)
        frames.push_back(All(s));

    CInstStreamBase* coefs = Make(41);
    CInstStreamBase* lowPass = Make(40);
    CInstStreamBase* highPass = Make(40);
    CSequenceSource* x = Sequence(ctMono, frames);
    Connect(Sequence(ctMono, {All(0.125)}), 0, coefs, 0);
    Connect(Sequence(ctMono, {All(0.70710678)}), 0, coefs, 1);
    Connect(x, 0, lowPass, 0);
    Connect(x, 0, highPass, 0);
    for (int k = 0; k < 5; ++k)
        Connect(coefs, k, lowPass, k + 1);
    CInstStreamBase* halfA1 = Make(kMul);
    Connect(coefs, 3, halfA1, 0);
    Connect(Sequence(ctMono, {All(0.5)}), 0, halfA1, 1);
    CInstStreamBase* n = Make(kSub);
    Connect(coefs, 0, n, 0);
    Connect(halfA1, 0, n, 1);
    CInstStreamBase* minusTwoN = Make(kMul);
    Connect(n, 0, minusTwoN, 0);
    Connect(Sequence(ctMono, {All(-2.0)}), 0, minusTwoN, 1);
    Connect(n, 0, highPass, 1);
    Connect(minusTwoN, 0, highPass, 2);
    Connect(n, 0, highPass, 3);
    Connect(coefs, 3, highPass, 4);
    Connect(coefs, 4, highPass, 5);
    CRecordingOutput* out = Recorder({ctMono, ctMono});
    Connect(lowPass, 0, out, 0);
    Connect(highPass, 0, out, 1);
    CompileMono(out);
    RenderMono(out, 8192);
    WriteDoubles(folders.Path("ours_lp.bin"), out->Lane(0, 0));
    WriteDoubles(folders.Path("ours_hp.bin"), out->Lane(1, 0));

    // The deviations from sox, and the bound: sox's own distance from the
    // cookbook filters in double precision, plus the rounding bound of the
    // other tests (each coefficient moved by a relative 1e-6 in turn).
    const char* const script = R"(
import sys, numpy as np
from scipy import signal
folder, eps = sys.argv[1], float(sys.argv[2])
x = np.fromfile(f'{folder}/noise.raw', dtype=np.float32).astype(np.float64)
w0 = 2 * np.pi * 3000 / 48000; alpha = np.sin(w0) / (2 * 0.70710678); cw = np.cos(w0)
a = np.array([1 + alpha, -2 * cw, 1 - alpha])
for kind, b in (('lp', np.array([1 - cw, 2 * (1 - cw), 1 - cw]) / 2), ('hp', np.array([1 + cw, -2 * (1 + cw), 1 + cw]) / 2)):
    sox = np.fromfile(f'{folder}/{kind}.raw', dtype=np.float32).astype(np.float64)
    ours = np.fromfile(f'{folder}/ours_{kind}.bin')
    coefs = np.concatenate([b, a[1:]]) / a[0]
    ref = signal.lfilter(coefs[:3], [1, coefs[3], coefs[4]], x)
    bound = np.max(np.abs(sox - ref))
    for k in range(5):
        d = 0.0
        for e in (eps, -eps):
            moved = coefs.copy(); moved[k] *= 1 + e
            d = max(d, np.max(np.abs(signal.lfilter(moved[:3], [1, moved[3], moved[4]], x) - ref)))
        bound += d
    print(len(sox) == len(ours), np.max(np.abs(ours - sox)), bound, np.max(np.abs(sox)))
)";
    std::istringstream lines(Python(script, folders.Root() + " 1e-6"));
    for (const char* kind : {"low-pass", "high-pass"}) {
        SCOPED_TRACE(kind);
        std::string sameLength;
        double difference = 1, bound = 0, peak = 0;
        ASSERT_TRUE(lines >> sameLength >> difference >> bound >> peak);
        EXPECT_EQ(sameLength, "True");
        EXPECT_LT(difference, 2 * bound + 1e-6) << "bound " << bound;
        EXPECT_GT(peak, 0.05);
    }
}

TEST_F(FilterReferenceTest, CoefficientsChangeOnlyOnSamplesWhoseIndexIsAMultipleOfFour)
{
    // The cutoff moves from 0.25 to 0.5 at sample 5; b0 follows at sample 8.
    std::vector<Quad> cutoff(16, All(0.25));
    for (std::size_t i = 5; i < cutoff.size(); ++i)
        cutoff[i] = All(0.5);
    CInstStreamBase* coefs = Make(41);
    Connect(Sequence(ctMono, cutoff), 0, coefs, 0);
    Connect(Sequence(ctMono, {All(0.70710678)}), 0, coefs, 1);
    CRecordingOutput* out = Recorder({ctMono});
    Connect(coefs, 0, out, 0);
    CompileMono(out);
    RenderMono(out, 12);
    const std::vector<double> b0 = out->Lane(0, 0);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(b0[static_cast<std::size_t>(i)], b0[0]) << i;
    EXPECT_NE(b0[8], b0[0]);
    // Butterworth at half the Nyquist frequency: b0 = 1 / (2 + sqrt 2).
    EXPECT_NEAR(b0[8], 1.0 / (2.0 + std::sqrt(2.0)), 1e-3);
}

TEST_F(FilterReferenceTest, CutoffIsClampedToItsRange)
{
    // 0 and -1 work as 0.01, 0.997 and above as 0.997, NaN as 0.997.
    const Quad given = {0.0, -1.0, 2.0, std::numeric_limits<double>::quiet_NaN()};
    const Quad same = {0.01, 0.01, 0.997, 0.997};
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        const int type = wide ? ctMonoDouble : ctMono;
        CInstStreamBase* clamped = Make(wide ? 1158 : 41);
        CInstStreamBase* reference = Make(wide ? 1158 : 41);
        Connect(Sequence(type, {given}), 0, clamped, 0);
        Connect(Sequence(type, {same}), 0, reference, 0);
        CSequenceSource* q = Sequence(type, {All(1.0)});
        Connect(q, 0, clamped, 1);
        Connect(q, 0, reference, 1);
        CRecordingOutput* out = Recorder(std::vector<int>(10, type));
        for (int k = 0; k < 5; ++k) {
            Connect(clamped, k, out, k);
            Connect(reference, k, out, 5 + k);
        }
        CompileMono(out);
        RenderMono(out, 1);
        for (int k = 0; k < 5; ++k)
            for (int lane = 0; lane < 4; ++lane) {
                const double a = out->values[static_cast<std::size_t>(k)][0][static_cast<std::size_t>(lane)];
                const double b = out->values[static_cast<std::size_t>(5 + k)][0][static_cast<std::size_t>(lane)];
                EXPECT_EQ(a, b) << "output " << k << " lane " << lane;
                EXPECT_TRUE(std::isfinite(a));
            }
    }
}

TEST_F(FilterReferenceTest, FloatFilterFedSilenceNeverGoesDenormal)
{
    // Settings whose poles lie close to the unit circle decay slowest; at
    // 0.25 (Q 0.7071) a flush of d2 alone leaves d1 cycling through
    // denormal values for good. In silence the output settles at 1e-18
    // times the gain at 0 Hz (1 for these low-passes).
    CRecordingOutput* out = ImpulseChain(false, {0.01, 0.1, 0.5, 0.25}, {0.70710678, 20.0, 0.1, 0.70710678}, 200000);
    int denormals = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const std::vector<double> y = out->Lane(0, lane);
        for (double v : y)
            if (v != 0 && std::fabs(v) < std::numeric_limits<float>::min())
                ++denormals;
        // -340 dB and below: silence.
        EXPECT_LT(std::fabs(y.back()), 2e-18) << lane;
    }
    EXPECT_EQ(denormals, 0);
    // The same for the state the filter keeps.
    const CAsmCode* code = dynamic_cast<CInstStreamBase*>(root->GetContents().GetComponent(1))->GetCode();
    ASSERT_NE(code, nullptr);
    for (const char* name : {"d1", "d2"}) {
        const CVar* state = code->FindVariable(name);
        ASSERT_NE(state, nullptr);
        float lanes[4];
        std::memcpy(lanes, out->GetSoundProcess()->GetData().GetBuffer() + state->GetDataOffset(), sizeof lanes);
        for (float v : lanes)
            EXPECT_FALSE(v != 0 && std::fabs(v) < std::numeric_limits<float>::min()) << name << " " << v;
    }
}

TEST_F(FilterReferenceTest, FiltersAtTheTopOfTheCutoffRangeStayStable)
{
    // At 0.997 |a1| is within 1e-4 of 1 + a2: an impulse must die away.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        CRecordingOutput* out =
            ImpulseChain(wide, {0.997, 0.995, 0.99, 0.997}, {0.70710678, 0.70710678, 2.0, 0.5}, 100000);
        for (int lane = 0; lane < 4; ++lane) {
            const std::vector<double> y = out->Lane(0, lane);
            EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](double v) { return std::isfinite(v); })) << lane;
            EXPECT_LT(std::fabs(y.back()), 1e-6) << lane;
        }
    }
}

} // namespace
} // namespace qmtest
