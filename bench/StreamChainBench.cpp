// Per-sample cost of a linked chain of 100 stream multipliers through the
// output's Process and called directly, against the same arithmetic
// written as plain C++ on four lanes. Reported as time and
// time-stamp-counter cycles per sample.

#include "../tests/support/StreamCodeFakes.h"
#include "BenchSchematic.h"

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
#include "sound/GeneratedCode.h"
#include "sound/InstStreamBase.h"

#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <cstring>

namespace {

// Three benchmarks do the same work, kChain multiplications per sample and kBlock samples per
// iteration, so their figures compare directly. CompiledChain builds a schematic and compiles it
// in its constructor, before any timing. The first benchmark drives it through the output's
// Process, the second takes the routine and its data buffer from the output and calls them itself,
// and the third multiplies plain arrays. Each sums time-stamp differences and hands them to
// CountCycles.
constexpr int kChain = 100;
constexpr int kBlock = 512;

class CConstStream : public CInstStreamBase {
public:
    CConstStream(CInstCustom* parent) : CInstStreamBase(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctStream);
        // The text is loaded only when the reload under the same key returns false.
        if (!ReloadCodeTemplate("bench:k"))
            LoadCodeTemplate("bench:k", "float k=0.999;movaps xmm0,k;movaps out0,xmm0;");
    }
};

using bench::CBenchOutput;
using bench::Connect;

// The chain's routine and data block, compiled through the output.
struct CompiledChain {
    CompiledChain()
    {
        CInst* k = root->GetContents().AddComponent(std::make_unique<CConstStream>(root.get()));
        CInst* previous = k;
        for (int c = 0; c < kChain; ++c) {
            // Multiplier c takes the previous result on input 0 and the constant on input 1. The
            // first one also has the constant as its previous result, so it gives 0.999 squared
            // and the last gives 0.999 to the power 101, about 0.904.
            CInst* mul = root->GetContents().AddComponent(CreateComponentById(20, &synth, root.get(), 0, 0));
            Connect(root.get(), previous, 0, mul, 0);
            Connect(root.get(), k, 0, mul, 1);
            previous = mul;
        }
        output =
            static_cast<CBenchOutput*>(root->GetContents().AddComponent(std::make_unique<CBenchOutput>(root.get())));
        Connect(root.get(), previous, 0, output, 0);
        // Compiling comes last, once every component and link of the chain is in place.
        output->Compile();
    }
    // Declared first because engine and root take its address; members are destroyed in reverse
    // order, so both go before it.
    CSynth synth;
    qmtest::FakeStreamEngine engine{&synth};
    qmtest::FakeCodeTemplates templates;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
    CBenchOutput* output = nullptr;
};

void CountCycles(benchmark::State& state, unsigned long long cycles)
{
    // For example, 1,000 iterations are 512,000 samples, and 51,200,000 cycles over them report
    // 100 cycles per sample.
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    state.counters["cycles/sample"] = static_cast<double>(cycles) / samples;
    state.SetItemsProcessed(static_cast<long long>(samples));
}

// Through the output's Process, as the engine renders a block.
void BM_LinkedChainOf100Multipliers(benchmark::State& state)
{
    CompiledChain chain;
    if (!chain.output->IsCompiled()) {
        state.SkipWithError("not compiled");
        return;
    }
    unsigned long long cycles = 0;
    for (auto _ : state) {
        // The counter is read twice per block, not per sample, so the cost of reading it is spread
        // over 512 samples.
        const unsigned long long start = __rdtsc();
        chain.output->Process(0, kBlock, 1);
        cycles += __rdtsc() - start;
    }
    CountCycles(state, cycles);
}
BENCHMARK(BM_LinkedChainOf100Multipliers);

// The same routine called directly, once per sample, without the guard:
// what the routine itself costs.
void BM_LinkedChainCalledDirectly(benchmark::State& state)
{
    CompiledChain chain;
    if (!chain.output->IsCompiled()) {
        state.SkipWithError("not compiled");
        return;
    }
    const auto routine = reinterpret_cast<GeneratedRoutine>(const_cast<BYTE*>(chain.output->GetRoutine()));
    BYTE* block = chain.output->IAudioOutputProcessing::GetSoundProcess()->GetData().GetBuffer();
    unsigned long long cycles = 0;
    // Runs on across iterations: the first block passes 0 to 511, the second starts at 512.
    int index = 0;
    for (auto _ : state) {
        const unsigned long long start = __rdtsc();
        for (int s = 0; s < kBlock; ++s)
            routine(index++, block);
        cycles += __rdtsc() - start;
    }
    CountCycles(state, cycles);
}
BENCHMARK(BM_LinkedChainCalledDirectly);

void BM_PlainCppChainOf100Multipliers(benchmark::State& state)
{
    // Row 0 holds the input and row c + 1 the result of multiplication c, hence one row more than
    // the chain is long.
    alignas(16) float lanes[kChain + 1][4] = {};
    alignas(16) float constant[4] = {0.999f, 0.999f, 0.999f, 0.999f};
    unsigned long long cycles = 0;
    for (auto _ : state) {
        const unsigned long long start = __rdtsc();
        for (int s = 0; s < kBlock; ++s) {
            std::memcpy(lanes[0], constant, sizeof constant);
            for (int c = 0; c < kChain; ++c)
                for (int l = 0; l < 4; ++l)
                    lanes[c + 1][l] = lanes[c][l] * constant[l];
            // The inputs never change, so without these two barriers the compiler could compute
            // the chain once and drop the repeats; they force the rows to be written for each
            // sample.
            benchmark::DoNotOptimize(lanes);
            benchmark::ClobberMemory();
        }
        cycles += __rdtsc() - start;
    }
    CountCycles(state, cycles);
}
BENCHMARK(BM_PlainCppChainOf100Multipliers);

} // namespace
