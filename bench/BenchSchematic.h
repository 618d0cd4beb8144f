#pragma once

// What the benchmarks that render schematics share: an audio output that
// runs the routine and copies nothing, a link from an output to an input,
// the engine's compile of a poly section with its voices started, and the
// processor's cycles per voice and sample of a measured run.

#include "../tests/support/StreamCodeFakes.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/MonoSoundProcess.h"
#include "sound/AudioOutputProcessing.h"
#include "sound/InstVoicesToPoly.h"

#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <memory>

namespace bench {

class CBenchOutput : public CInst, public IAudioOutputProcessing {
public:
    explicit CBenchOutput(CInstCustom* parent) : CInst(966, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctMono);
    }
    CInst* GetComponent() override { return this; }
    bool L2R_StreamIsActive(int, short) override { return true; }
    void CopyOutputs(int, int) override {}
};

inline void Connect(CInstCustom* module, CInst* from, int output, CInst* to, int input)
{
    auto* link = new CLink(module);
    link->SetFrom(from->GetOutput(output));
    link->SetTo(to->GetInput(input));
    module->GetContents().AddLink(link);
}

// The voice groups compiled, then the main routine, each with a generation
// of its own; then start(v) for the count voices. True when the output runs
// them in count / 4 voice groups.
template <class StartVoice>
bool CompilePolySection(CSynth& synth, qmtest::FakeStreamEngine& engine, CInstVoicesToPoly* voices, CBenchOutput* out,
                        int count, StartVoice start)
{
    engine.generation = synth.NewRunTimeId();
    voices->CompileSoundProcess(engine.generation);
    engine.generation = synth.NewRunTimeId();
    out->Compile();
    for (int v = 0; v < count; ++v)
        start(v);
    return out->IsCompiled() && voices->GetProcessList().GetActiveCount() == count / 4;
}

// Runs measure once per iteration and reports its time-stamp counter
// cycles per voice-sample, a run being voiceSamples of them.
template <class Measure>
void CountVoiceSamples(benchmark::State& state, int voiceSamples, Measure measure)
{
    unsigned long long cycles = 0;
    for (auto _ : state) {
        const unsigned long long start = __rdtsc();
        measure();
        cycles += __rdtsc() - start;
    }
    const double total = static_cast<double>(state.iterations()) * voiceSamples;
    state.counters["cycles/voice-sample"] = static_cast<double>(cycles) / total;
    state.SetItemsProcessed(static_cast<long long>(total));
}

} // namespace bench
