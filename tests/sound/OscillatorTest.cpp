// The oscillators, ramp and impulse rendered in a mono process: the table
// an oscillator reads (frequency 0 reads table 1023, read at the phase
// offset alone), linear interpolation between table samples, the phase
// before it advances and its sync; the spectra of saw and triangle (numpy's
// FFT over a whole number of cycles) hold only harmonics up to the Nyquist
// frequency; the sine oscillator reads the 65,536-entry table.

#include "StatefulStreamFixture.h"

#include "asm/WavetableBuild.h"
#include "asm/Wavetables.h"
#include "sound/streams/InstStreamOscillators.h"

#include <cmath>
#include <numbers>

namespace qmtest {
namespace {

constexpr short kSaw = 27, kSawDouble = 1149, kTriangle = 165, kTriangleDouble = 1150, kSine = 33, kSineDouble = 1148,
                kRamp = 32, kImpulse = 36;

class OscillatorTest : public StatefulStreamTest {
protected:
    // An oscillator fed per-sample frequency, phase offset and sync lanes;
    // answers the recorded output.
    CRecordingOutput* Run(short typeId, const std::vector<Quad>& frequency, const std::vector<Quad>& phase,
                          const std::vector<Quad>& sync, int samples)
    {
        const bool wide = typeId > 1000;
        const int type = wide ? ctMonoDouble : ctMono;
        CInstStreamBase* oscillator = Make(typeId);
        Connect(Sequence(type, frequency), 0, oscillator, 0);
        Connect(Sequence(type, phase), 0, oscillator, 1);
        Connect(Sequence(ctMonoBoolean, sync), 0, oscillator, 2);
        CRecordingOutput* out = Recorder({type});
        Connect(oscillator, 0, out, 0);
        CompileMono(out);
        RenderMono(out, samples);
        return out;
    }
    // Sample k of wavetable set table (a single or double set).
    static double TableSample(const char* set, int table, int k)
    {
        const std::size_t at = static_cast<std::size_t>(table) * Wavetable::kTableLength
                               + static_cast<std::size_t>(k & (Wavetable::kTableLength - 1));
        if (set[0] == 'd')
            return static_cast<const double*>(GetWavetable(set))[at];
        return static_cast<const float*>(GetWavetable(set))[at];
    }
};

TEST_F(OscillatorTest, FrequencyZeroHoldsThePhaseAndReadsTable1023AtThePhaseOffset)
{
    struct Case {
        short typeId;
        const char* set;
    };
    for (const Case c : {Case{kSaw, "sawtooth"}, Case{kTriangle, "triangle"}, Case{kSawDouble, "dsawtooth"},
                         Case{kTriangleDouble, "dtriangle"}}) {
        SCOPED_TRACE(c.set);
        // Lane l reads table sample 4k + 512 l at sample k.
        std::vector<Quad> phase;
        for (int k = 0; k < 512; ++k)
            phase.push_back(
                {(4.0 * k) / 2048, (4.0 * k + 512) / 2048, (4.0 * k + 1024) / 2048, (4.0 * k + 1536) / 2048});
        CRecordingOutput* out = Run(c.typeId, {All(0)}, phase, {All(0)}, 512);
        int wrong = 0;
        for (int k = 0; k < 512; ++k)
            for (int l = 0; l < 4; ++l)
                if (out->values[0][static_cast<std::size_t>(k)][static_cast<std::size_t>(l)]
                        != TableSample(c.set, 1023, 4 * k + 512 * l)
                    && ++wrong < 4)
                    ADD_FAILURE() << "sample " << k << " lane " << l;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(OscillatorTest, SamplesBetweenTableEntriesAreInterpolatedFromTheNearestWithTheSlopeToTheRight)
{
    // At 1 / 8.5 of the Nyquist frequency the table has 8 harmonics; the
    // phase starts a quarter and three quarters of a table step after
    // entry 100: x = 100.25 reads 100 and 101, x = 100.75 reads 101 and 102.
    for (short typeId : {kSaw, kSawDouble}) {
        const bool wide = typeId == kSawDouble;
        SCOPED_TRACE(wide);
        const char* set = wide ? "dsawtooth" : "sawtooth";
        CRecordingOutput* out =
            Run(typeId, {All(1.0 / 8.5)}, {{100.25 / 2048, 100.75 / 2048, 2047.5 / 2048, -0.25 / 2048}}, {All(0)}, 1);
        const Quad& first = out->values[0][0];
        auto between = [&](int i, double f) {
            const double s1 = TableSample(set, 8, i), s2 = TableSample(set, 8, i + 1);
            return s1 + (s2 - s1) * f;
        };
        const double tolerance = wide ? 1e-15 : 1e-7;
        EXPECT_NEAR(first[0], between(100, 0.25), tolerance);
        EXPECT_NEAR(first[1], between(101, -0.25), tolerance);
        // 2047.5 rounds to 2048 (ties to even), which wraps to entry 0.
        EXPECT_NEAR(first[2], between(2048, -0.5), tolerance);
        EXPECT_NEAR(first[3], between(0, -0.25), tolerance);
    }
}

TEST_F(OscillatorTest, PhaseStartsAtTheOffsetAdvancesByHalfTheFrequencyAndRestartsAtTheRisingSync)
{
    // 1/64 of the Nyquist frequency moves the phase 1/128 a sample: 16
    // table entries. The sync rises at sample 10 and stays high.
    std::vector<Quad> sync(32, All(0));
    for (std::size_t k = 10; k < sync.size(); ++k)
        sync[k] = All(MaskLane(true));
    for (short typeId : {kSaw, kSawDouble}) {
        SCOPED_TRACE(typeId);
        const char* set = typeId == kSawDouble ? "dsawtooth" : "sawtooth";
        CRecordingOutput* out = Run(typeId, {All(1.0 / 64)}, {All(5.0 / 2048)}, sync, 20);
        const std::vector<double> y = out->Lane(0, 0);
        // Exactly representable phases: table entry 5 + 16 n of table 64 or
        // 63, whichever the approximate reciprocal of 1/64 gives.
        const int table = y[0] == TableSample(set, 64, 5) ? 64 : 63;
        for (int k = 0; k < 20; ++k) {
            const int n = k < 10 ? k : k - 10;
            EXPECT_EQ(y[static_cast<std::size_t>(k)], TableSample(set, table, 5 + 16 * n)) << k;
        }
    }
}

// numpy's spectrum of 65,536 samples at 771/32768 of the Nyquist frequency:
// the phase steps by 771/65536, so the samples hold exactly 771 cycles and
// harmonic h lies in bin 771 h. trunc(32768/771) = 42 harmonics fit below
// the Nyquist frequency. Printed: the amplitudes of harmonics 1 to 43
// relative to harmonic 1, then the share of the energy outside harmonics 1
// to 42, then the same share for the naive (not band-limited) wave.
// The magnitudes do not change when the wave runs backwards.
const char* const kSpectrumScript = R"(
import sys, numpy as np
y = np.fromfile(sys.argv[1]); shape = sys.argv[2]
n = len(y); m = 771
spectrum = np.abs(np.fft.rfft(y)) ** 2
harmonics = [m * h for h in range(1, 43)]
amplitude = np.sqrt(spectrum)
print(' '.join(str(amplitude[m * h] / amplitude[m]) for h in range(1, 44) if m * h < len(spectrum)))
print(1 - spectrum[harmonics].sum() / spectrum.sum())
phase = (np.arange(n) * m / n) % 1.0
naive = 2 * phase - 1 if shape == 'saw' else 1 - 4 * np.abs(phase - 0.5)
s = np.abs(np.fft.rfft(naive)) ** 2
print(1 - s[harmonics].sum() / s.sum())
)";

TEST_F(OscillatorTest, SawAndTriangleHoldOnlyTheHarmonicsBelowTheNyquistFrequency)
{
    // A negative frequency runs the wave backwards with the same spectrum.
    for (double frequency : {771.0 / 32768, -771.0 / 32768})
        for (short typeId : {kSaw, kTriangle}) {
            const bool saw = typeId == kSaw;
            SCOPED_TRACE(saw ? "saw" : "triangle");
            SCOPED_TRACE(frequency);
            CRecordingOutput* out = Run(typeId, {All(frequency)}, {All(0)}, {All(0)}, 65536);
            WriteDoubles(folders.Path("osc.bin"), out->Lane(0, 0));
            std::istringstream lines(Python(kSpectrumScript, folders.Path("osc.bin") + (saw ? " saw" : " triangle")));
            std::vector<double> relative;
            std::string line;
            std::getline(lines, line);
            std::istringstream amplitudes(line);
            for (double a; amplitudes >> a;)
                relative.push_back(a);
            ASSERT_EQ(relative.size(), 42u) << "harmonic 43 would lie above the Nyquist frequency";
            for (int h = 1; h <= 42; ++h) {
                // Saw: 1/h; triangle: 1/h^2 on odd harmonics. Linear
                // interpolation on 2048 entries damps harmonic 42 by 0.15 %.
                const double expected = saw ? 1.0 / h : (h % 2 ? 1.0 / (h * h) : 0.0);
                EXPECT_NEAR(relative[static_cast<std::size_t>(h - 1)], expected, 0.01 * expected + 1e-6) << h;
            }
            double outside = 1, naiveOutside = 0;
            ASSERT_TRUE(lines >> outside >> naiveOutside);
            // What is left is the images of linear interpolation and the
            // rounding of float samples (about 3e-8 of the saw's energy, 4e-11
            // of the triangle's), a thousandth of the naive wave's aliases.
            EXPECT_LT(outside, 1e-7);
            EXPECT_LT(outside, 1e-3 * naiveOutside);
            EXPECT_GT(naiveOutside, 1e-6) << "the measure sees aliases";
        }
}

TEST_F(OscillatorTest, SineReadsTheFullTableWithoutInterpolation)
{
    // The phase moves 1/1024 a sample: table entry 64 k, plus 16384 (a
    // quarter cycle) from the offset in lane 1; lane 2's offset of 0.3
    // entries rounds to the entry.
    for (short typeId : {kSine, kSineDouble}) {
        const bool wide = typeId == kSineDouble;
        SCOPED_TRACE(wide);
        CRecordingOutput* out = Run(typeId, {All(2.0 / 1024)}, {{0, 0.25, 0.3 / 65536, 0.7 / 65536}}, {All(0)}, 64);
        for (int k = 0; k < 64; ++k) {
            const Quad& y = out->values[0][static_cast<std::size_t>(k)];
            auto entry = [wide](int i) {
                const double value = std::sin(2.0 * std::numbers::pi * (i & 65535) / 65536);
                return wide ? value : static_cast<double>(static_cast<float>(value));
            };
            EXPECT_EQ(y[0], entry(64 * k)) << k;
            EXPECT_EQ(y[1], entry(64 * k + 16384)) << k;
            EXPECT_EQ(y[2], entry(64 * k)) << k;
            EXPECT_EQ(y[3], entry(64 * k + 1)) << k;
        }
    }
}

TEST_F(OscillatorTest, WithoutSyncAndPhaseLinksTheOscillatorsRunFromPhaseZero)
{
    // Unlinked, the sync and the phase offset are 0 and the oscillators take
    // the code without them; linked to sources of 0 they take the full code.
    // 1/64 of the Nyquist frequency moves the phase 1/128 a sample: 16 wave
    // table entries, 512 sine entries; 300 samples wrap the phase twice.
    // Lane 1 runs backwards, lane 3 stands at phase 0.
    constexpr int kSamples = 300;
    for (short typeId : {kSaw, kTriangle, kSine}) {
        SCOPED_TRACE(typeId);
        CInstStreamBase* free = Make(typeId);
        CInstStreamBase* linked = Make(typeId);
        Connect(Sequence(ctMono, {{1.0 / 64, -1.0 / 64, 1.0 / 64, 0}}), 0, free, 0);
        Connect(Sequence(ctMono, {{1.0 / 64, -1.0 / 64, 1.0 / 64, 0}}), 0, linked, 0);
        Connect(Sequence(ctMono, {All(0)}), 0, linked, 1);
        Connect(Sequence(ctMonoBoolean, {All(0)}), 0, linked, 2);
        CRecordingOutput* out = Recorder({ctMono, ctMono});
        Connect(free, 0, out, 0);
        Connect(linked, 0, out, 1);
        CompileMono(out);
        RenderMono(out, kSamples);
        auto* oscillator = static_cast<CInstStreamOscillator*>(free);
        EXPECT_NE(oscillator->GetLinkedCode(), free->GetCode());
        EXPECT_EQ(static_cast<CInstStreamOscillator*>(linked)->GetLinkedCode(), linked->GetCode());
        EXPECT_EQ(out->values[0], out->values[1]);
        const char* set = typeId == kSaw ? "sawtooth" : "triangle";
        // The table the approximate reciprocal of 1/64 gives, 64 or 63.
        const int table = typeId == kSine || out->values[0][1][0] == TableSample(set, 64, 16) ? 64 : 63;
        auto expected = [&](int entry) {
            if (typeId != kSine)
                return TableSample(set, table, entry * 16);
            const int i = (entry * 512) & 65535;
            return static_cast<double>(static_cast<float>(std::sin(2.0 * std::numbers::pi * i / 65536)));
        };
        // Frequency 0 reads entry 0 of table 1023 (the sine's entry 0).
        const double still = typeId == kSine ? 0.0 : TableSample(set, 1023, 0);
        int wrong = 0;
        for (int k = 0; k < kSamples; ++k) {
            const Quad& y = out->values[0][static_cast<std::size_t>(k)];
            if ((y[0] != expected(k) || y[1] != expected(-k) || y[2] != y[0] || y[3] != still) && ++wrong < 4)
                ADD_FAILURE() << "sample " << k;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(OscillatorTest, RampRisesByHalfItsFrequencyWrapsIntoItsRangeAndRestartsAtTheRisingReset)
{
    // Lane 0: 1/4 of the Nyquist frequency; lane 1 the same backwards;
    // lane 2 reset rising at sample 3 and held; lane 3 at rest.
    std::vector<Quad> reset(16, All(0));
    for (std::size_t k = 3; k < reset.size(); ++k)
        reset[k][2] = MaskLane(true);
    CInstStreamBase* ramp = Make(kRamp);
    Connect(Sequence(ctMono, {{0.25, -0.25, 0.25, 0.0}}), 0, ramp, 0);
    Connect(Sequence(ctMonoBoolean, reset), 0, ramp, 1);
    CRecordingOutput* out = Recorder({ctMono});
    Connect(ramp, 0, out, 0);
    CompileMono(out);
    RenderMono(out, 12);
    const double up[] = {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 0, 0.125, 0.25, 0.375};
    const double down[] = {0, 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125, 0, 0.875, 0.75, 0.625};
    const double restarted[] = {0, 0.125, 0.25, 0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 0};
    for (int k = 0; k < 12; ++k) {
        const Quad& y = out->values[0][static_cast<std::size_t>(k)];
        EXPECT_EQ(y[0], up[k]) << k;
        EXPECT_EQ(y[1], down[k]) << k;
        EXPECT_EQ(y[2], restarted[k]) << k;
        EXPECT_EQ(y[3], 0.0) << k;
    }
}

TEST_F(OscillatorTest, ImpulseGivesOneOnceAfterEachDataInitialisation)
{
    CInstStreamBase* impulse = Make(kImpulse);
    CRecordingOutput* out = Recorder({ctMono});
    Connect(impulse, 0, out, 0);
    for (int round = 0; round < 2; ++round) {
        CompileMono(out);
        RenderMono(out, 5);
    }
    const std::vector<double> y = out->Lane(0, 3);
    EXPECT_EQ(y, (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
}

} // namespace
} // namespace qmtest
