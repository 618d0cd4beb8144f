// Cost per voice and sample of 16 voices through a chain of 20 stream
// multipliers in poly code (four voice groups of four lanes, run and summed
// by a poly-to-mono mixer inside the main routine), against the same
// arithmetic as plain scalar C++ looping over 16 voices.

#include "../tests/support/StreamCodeFakes.h"
#include "BenchSchematic.h"
#include "FixedIterations.h"

#include "engine/Synth.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/MonoSoundProcess.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/InstStreamBase.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/streams/InstStreamPolyToMono.h"

#include <benchmark/benchmark.h>
#include <x86intrin.h>

namespace {

constexpr int kChain = 20;
constexpr int kVoices = 16;
constexpr int kBlock = 512;
// Only the scalar loop reads this. The poly code carries the same 0.999 as text in CPolyConstant,
// so both must change together or the two benchmarks no longer do the same arithmetic.
constexpr float kFactor = 0.999f;

// A source with a single poly output that puts the constant k on it. Every multiplier of the chain
// takes its second factor from this one component.
class CPolyConstant : public CInstStreamBase {
public:
    explicit CPolyConstant(CInstCustom* parent) : CInstStreamBase(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctPoly);
        // The code text is passed on only when the reload under this name returns false.
        if (!ReloadCodeTemplate("bench:poly k"))
            LoadCodeTemplate("bench:poly k", "float k=0.999;movaps xmm0,k;movaps out0,xmm0;");
    }
};

using bench::CBenchOutput;
using bench::Connect;

void BM_PolyChainOf20MultipliersFor16Voices(benchmark::State& state)
{
    CSynth synth;
    qmtest::FakeStreamEngine engine(&synth);
    qmtest::FakeCodeTemplates templates;
    // Declared outside the inner block because the voices are started with a pointer to it, so it
    // outlives the module that holds them.
    qmtest::CRecordingVoices source;
    {
        auto root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
        CInstCustom* module = root.get();
        // The module takes ownership and hands back a plain pointer, which stays usable for
        // linking while root lives.
        auto add = [module](std::unique_ptr<CInst> component) {
            return module->GetContents().AddComponent(std::move(component));
        };
        auto* voices =
            static_cast<CInstVoicesToPoly*>(add(CreateComponentById(CInstVoicesToPoly::kTypeId, &synth, module, 0, 0)));
        CInst* k = add(std::make_unique<CPolyConstant>(module));
        CInst* previous = voices;
        int output = 2; // the velocity
        // The first link leaves the voice component at output 2, each later one the previous
        // multiplier at output 0. After 20 stages a voice carries its velocity times 0.999^20,
        // about 0.980 of it.
        for (int c = 0; c < kChain; ++c) {
            CInst* mul = add(CreateComponentById(20, &synth, module, 0, 0));
            Connect(module, previous, output, mul, 0);
            Connect(module, k, 0, mul, 1);
            previous = mul;
            output = 0;
        }
        CInst* mixer = add(CreateComponentById(CInstStreamPolyToMono::kTypeId, &synth, module, 0, 0));
        auto* out = static_cast<CBenchOutput*>(add(std::make_unique<CBenchOutput>(module)));
        Connect(module, previous, 0, mixer, 0);
        Connect(module, mixer, 0, out, 0);
        // Voice v starts on note 60 with velocity v + 1, so the velocities run from 1 to 16, as
        // the numerators in the scalar setup do.
        const bool running = bench::CompilePolySection(synth, engine, voices, out, kVoices, [&](int v) {
            voices->L2R_VoiceNew(synth.NewRunTimeId(), v + 1, 60, static_cast<float>(v + 1), 0, &source, 0);
        });
        if (!running) {
            state.SkipWithError("not compiled");
            return;
        }
        // One call renders 512 samples of 16 voices, counted as 8192 voice samples, the same count
        // as in the scalar benchmark.
        bench::CountVoiceSamples(state, kBlock * kVoices, [out] { out->Process(0, kBlock, 1); });
        // Set before root goes out of scope, so the module is destroyed while the synth is already
        // closing.
        synth.SetClosing(true);
    }
}
BENCHMARK(BM_PolyChainOf20MultipliersFor16Voices)->Apply(bench::FixedIterations);

// The same arithmetic per voice, one voice after the other.
struct ScalarVoice {
    float velocity;
    float chain[kChain];
    bool active;
};

// Kept as a real call and out of the vectoriser's reach, so the figure stands for one voice at a
// time and not for SIMD code the compiler made from the loop.
__attribute__((noinline, optimize("no-tree-vectorize"))) float ScalarSample(ScalarVoice* voices, const float* k)
{
    float sum = 0.0f;
    for (int v = 0; v < kVoices; ++v) {
        ScalarVoice& voice = voices[v];
        float value = voice.velocity;
        for (int c = 0; c < kChain; ++c) {
            value *= k[c];
            voice.chain[c] = value;
        }
        // An inactive voice still runs through its chain and is only left out of the sum, so the
        // multiplications cost the same either way.
        if (voice.active)
            sum += value;
    }
    return sum;
}

void BM_ScalarCppChainOf20MultipliersFor16Voices(benchmark::State& state)
{
    ScalarVoice voices[kVoices];
    float k[kChain];
    for (float& factor : k)
        factor = kFactor;
    for (int v = 0; v < kVoices; ++v)
        voices[v] = {static_cast<float>(v + 1) / 127.0f, {}, true};
    bench::CountVoiceSamples(state, kBlock * kVoices, [&] {
        for (int s = 0; s < kBlock; ++s) {
            float out = ScalarSample(voices, k);
            benchmark::DoNotOptimize(out);
        }
    });
}
BENCHMARK(BM_ScalarCppChainOf20MultipliersFor16Voices)->Apply(bench::FixedIterations);

} // namespace
