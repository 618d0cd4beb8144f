// Cost per voice and sample of a poly synth voice for 16 voices: a
// band-limited saw, the biquad low-pass with its coefficient generator (a
// quarter of the Nyquist frequency, Q 0.7071) and an amplitude envelope
// (the glide moving to the velocity while the gate is on, else to 0, over
// 1024 samples), summed over the voices. Four ways in one run: the stream
// components in poly code (four voice groups of four lanes, run and summed
// by a poly-to-mono mixer inside the main routine), the same algorithms in
// scalar C++ one voice after the other, and the same voice written in
// Faust, built scalar and vectorised (its table saw, its bilinear low-pass
// and its linear ramp; Faust works the filter's coefficients out once, at
// initialisation, where the components do it every fourth sample). Cycles
// are the processor's time-stamp counter.

#include "../tests/support/StreamCodeFakes.h"
#include "BenchSchematic.h"
#include "FixedIterations.h"

#include "asm/WavetableBuild.h"
#include "asm/Wavetables.h"
#include "engine/AssemblerServices.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorOut.h"
#include "sound/InstStreamBase.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/NoteFrequencyTable.h"
#include "sound/streams/InstStreamPolyToMono.h"

#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

#if QM_HAVE_FAUST
#include <faust/dsp/dsp.h>
#include <faust/gui/MapUI.h>
#include <faust/gui/meta.h>

#include "FaustPolySynth16.h"
#include "FaustPolySynth16Vec.h"
#endif

namespace {

constexpr int kVoices = 16;
constexpr int kBlock = 512;
constexpr float kRate = 48000.0f;
constexpr float kCutoff = 0.25f; // of the Nyquist frequency
constexpr float kQ = 0.70710678f;
constexpr float kGlideSamples = 1024.0f;
constexpr float kVelocity = 100.0f / 127.0f;

// Note 48 + v of voice v, as a fraction of the Nyquist frequency.
float VoiceFrequency(int v)
{
    return 440.0f * std::pow(2.0f, (48 + v - 69) / 12.0f) / (kRate / 2);
}

class CPolyValue : public CInstStreamBase {
public:
    CPolyValue(CInstCustom* parent, float value) : CInstStreamBase(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctPoly);
        CString text;
        text.Format("float k=%.9g;movaps xmm0,k;movaps out0,xmm0;", static_cast<double>(value));
        if (!ReloadCodeTemplate(text))
            LoadCodeTemplate(text, text);
    }
};

// The wavetables complete and no cache files written.
void PrepareWavetables()
{
    WavetablesWithoutCacheFiles = true;
    GetWavetable("sawtooth");
    GetWavetable("sine");
    WaitForWavetableWorkers();
}

void BM_PolySynthVoiceComponentsFor16Voices(benchmark::State& state)
{
    PrepareWavetables();
    CSynth synth;
    qmtest::FakeStreamEngine engine(&synth);
    engine.sampleRate = kRate;
    qmtest::CRecordingVoices source;
    {
        auto root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
        CInstCustom* module = root.get();
        auto add = [module](std::unique_ptr<CInst> component) {
            return module->GetContents().AddComponent(std::move(component));
        };
        auto make = [&](short typeId) { return add(CreateComponentById(typeId, &synth, module, 0, 0)); };
        auto* voices = static_cast<CInstVoicesToPoly*>(make(CInstVoicesToPoly::kTypeId));
        CInst* saw = make(27);
        CInst* coefs = make(41);
        CInst* filter = make(40);
        CInst* target = make(1139); // select
        CInst* glide = make(533);
        CInst* voice = make(20);
        CInst* mixer = make(CInstStreamPolyToMono::kTypeId);
        auto* out = static_cast<bench::CBenchOutput*>(add(std::make_unique<bench::CBenchOutput>(module)));
        bench::Connect(module, voices, 0, saw, 0);
        bench::Connect(module, add(std::make_unique<CPolyValue>(module, kCutoff)), 0, coefs, 0);
        bench::Connect(module, add(std::make_unique<CPolyValue>(module, kQ)), 0, coefs, 1);
        bench::Connect(module, saw, 0, filter, 0);
        for (int k = 0; k < 5; ++k)
            bench::Connect(module, coefs, k, filter, k + 1);
        bench::Connect(module, voices, 2, target, 1); // the velocity, else 0
        bench::Connect(module, voices, 3, target, 2); // while the gate is on
        bench::Connect(module, target, 0, glide, 0);
        bench::Connect(module, add(std::make_unique<CPolyValue>(module, kGlideSamples)), 0, glide, 1);
        bench::Connect(module, filter, 0, voice, 0);
        bench::Connect(module, glide, 0, voice, 1);
        bench::Connect(module, voice, 0, mixer, 0);
        bench::Connect(module, mixer, 0, out, 0);
        for (int c = 0; c < module->GetContents().GetComponentCount(); ++c)
            module->GetContents().GetComponent(c)->Initialise();
        const bool running = bench::CompilePolySection(synth, engine, voices, out, kVoices, [&](int v) {
            voices->L2R_VoiceNew(synth.NewRunTimeId(), static_cast<DWORD>(v + 1), 48 + v, 100.0f, 0, &source, 0);
        });
        if (!running) {
            state.SkipWithError("not compiled");
            return;
        }
        bench::CountVoiceSamples(state, kBlock * kVoices, [out] { out->Process(0, kBlock, 1); });
        synth.SetClosing(true);
    }
}
BENCHMARK(BM_PolySynthVoiceComponentsFor16Voices)->Apply(bench::FixedIterations);

// ---- Scalar C++ ---------------------------------------------------------------------------

struct ScalarVoice {
    float frequency, gate, velocity;
    float ramp = 0;
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float d1 = 0, d2 = 0;
    float glideCount = 0, glideTarget = 0, step = 0, amplitude = 0;
    int since = 0; // samples since the voice started
};

struct ScalarTables {
    const float* saw = static_cast<const float*>(GetWavetable("sawtooth"));
    const float* sine = static_cast<const float*>(GetWavetable("sine"));
};

// One sample of every voice: the components' algorithms, one lane at a time.
__attribute__((noinline, optimize("no-tree-vectorize"))) float ScalarSample(ScalarVoice* voices,
                                                                            const ScalarTables& tables)
{
    constexpr float kDenormal = 1e-18f;
    float sum = 0.0f;
    for (int v = 0; v < kVoices; ++v) {
        ScalarVoice& voice = voices[v];
        // Saw: the table of trunc(1 / f) harmonics, read between entries.
        const int table = static_cast<int>(std::min(1.0f / std::fabs(voice.frequency), 1023.0f)) & 1023;
        const float phase = voice.ramp;
        const float next = phase + voice.frequency * 0.5f;
        voice.ramp = next - std::trunc(next);
        const float x = phase * 2048.0f;
        const int i = static_cast<int>(std::lrint(x));
        const float f = x - static_cast<float>(i);
        const float* wave = tables.saw + table * 2048;
        const float s1 = wave[i & 2047], s2 = wave[(i + 1) & 2047];
        const float saw = s1 + (s2 - s1) * f;
        // Coefficients on every fourth sample.
        if ((voice.since & 3) == 0) {
            const int index = static_cast<int>(std::lrint(std::clamp(kCutoff, 0.01f, 0.997f) * 16384.0f));
            const float k = tables.sine[index] / tables.sine[index + 16384];
            const float k2 = k * k, r = k / kQ, n = 1.0f / (k2 + 1.0f + r);
            voice.b0 = voice.b2 = k2 * n;
            voice.b1 = 2.0f * voice.b0;
            voice.a1 = 2.0f * voice.b0 - 2.0f * n;
            voice.a2 = (k2 + 1.0f - r) * n;
        }
        // Direct form II.
        const float w = ((saw + kDenormal) - voice.a1 * voice.d1) - voice.a2 * voice.d2;
        const float y = (voice.b0 * w + voice.b1 * voice.d1) + voice.b2 * voice.d2;
        voice.d2 = (voice.d1 + kDenormal) - kDenormal;
        voice.d1 = w;
        // Envelope: the glide to the velocity while the gate is on, planned
        // every 128 samples.
        if ((voice.since & 127) == 0) {
            const float target = voice.gate != 0 ? voice.velocity : 0.0f;
            const bool restart = target != voice.glideTarget && voice.glideCount > 0;
            voice.glideCount = std::max(restart ? kGlideSamples : voice.glideCount - 128.0f, 1.0f);
            voice.step = voice.glideCount > 1 ? (target - voice.amplitude) / voice.glideCount : 0.0f;
            if (voice.step == 0)
                voice.amplitude = target;
            voice.glideTarget = target;
        }
        voice.amplitude += voice.step;
        ++voice.since;
        sum += y * voice.amplitude;
    }
    return sum;
}

void BM_PolySynthVoiceScalarCppFor16Voices(benchmark::State& state)
{
    PrepareWavetables();
    const ScalarTables tables;
    std::vector<ScalarVoice> voices(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        voices[static_cast<std::size_t>(v)].frequency = VoiceFrequency(v);
        voices[static_cast<std::size_t>(v)].gate = 1.0f;
        voices[static_cast<std::size_t>(v)].velocity = kVelocity;
    }
    bench::CountVoiceSamples(state, kBlock * kVoices, [&] {
        for (int s = 0; s < kBlock; ++s) {
            float out = ScalarSample(voices.data(), tables);
            benchmark::DoNotOptimize(out);
        }
    });
}
BENCHMARK(BM_PolySynthVoiceScalarCppFor16Voices)->Apply(bench::FixedIterations);

#if QM_HAVE_FAUST
// Faust's scalar loop (one sample of every signal after another) or its
// vectorised one (-vec: each signal over a block at a time).
template <class FaustSynth>
void BM_PolySynthVoiceFaustFor16Voices(benchmark::State& state)
{
    FaustSynth synth;
    synth.init(static_cast<int>(kRate));
    MapUI controls;
    synth.buildUserInterface(&controls);
    for (int v = 0; v < kVoices; ++v) {
        controls.setParamValue("freq " + std::to_string(v), VoiceFrequency(v));
        controls.setParamValue("gate " + std::to_string(v), 1.0f);
        controls.setParamValue("vel " + std::to_string(v), kVelocity);
    }
    std::vector<float> output(kBlock);
    float* outputs[] = {output.data()};
    bench::CountVoiceSamples(state, kBlock * kVoices, [&] {
        synth.compute(kBlock, nullptr, outputs);
        benchmark::DoNotOptimize(output[kBlock - 1]);
    });
}
BENCHMARK(BM_PolySynthVoiceFaustFor16Voices<FaustPolySynth16>)
    ->Name("BM_PolySynthVoiceFaustFor16Voices")
    ->Apply(bench::FixedIterations);
BENCHMARK(BM_PolySynthVoiceFaustFor16Voices<FaustPolySynth16Vec>)
    ->Name("BM_PolySynthVoiceFaustVecFor16Voices")
    ->Apply(bench::FixedIterations);
#endif

} // namespace
