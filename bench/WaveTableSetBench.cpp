// The band-limited tables of the longest cycle, 16,384 samples without a
// list of harmonic limits: 4,096 tables (the 256 MiB the component keeps),
// built by the Create Wave Table component, against the named baseline of
// one inverse transform of 16,384 points per table.

#include "components/data/spectra/InstCreateWaveTable.h"
#include "components/media/UtilityRoutines.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Both benchmarks start from the sawtooth that Saw returns and count tables as items, so their
// items per second compare directly. One links a CWaveSource to the component's first input and
// triggers the component once per iteration. The other transforms the wave forward once before
// timing, then fills and inverts a cut spectrum for each table.
constexpr int kLength = 16384;
constexpr int kTables = 4096;

FloatArray Saw()
{
    FloatArray wave(kLength);
    // Rises from -1 at k = 0 through 0 at k = 8192 to just under 1 at the last sample.
    for (int k = 0; k < kLength; ++k)
        wave[static_cast<std::size_t>(k)] = 2.0f * static_cast<float>(k) / kLength - 1.0f;
    return wave;
}

class CWaveSource : public CInst {
public:
    explicit CWaveSource(CInstCustom* parent) : CInst(0, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 4, 1))->SetType(ctFloatArray);
    }
    // Hands out the address of the member itself, so the array lives as long as this component.
    FloatArray* R2L_GetFloatArray(int, short) override { return &wave; }
    FloatArray wave = Saw();
};

void BM_WaveTableSetByComponent(benchmark::State& state)
{
    CSynth synth;
    CInstCustom root{CInstCustom::kTypeId, &synth, nullptr, 0, 0};
    CInst* source = root.GetContents().AddComponent(std::make_unique<CWaveSource>(&root));
    CInst* tables = root.GetContents().AddComponent(std::make_unique<CInstCreateWaveTable>(1178, &synth, &root, 10, 0));
    auto* link = new CLink(&root);
    link->SetFrom(source->GetOutput(0));
    link->SetTo(tables->GetInput(0));
    root.GetContents().AddLink(link);
    for (auto _ : state)
        tables->L2R_TriggerId(tables->NewTriggerId(), 3);
    state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_WaveTableSetByComponent)->Unit(benchmark::kMillisecond);

// The baseline: each table the inverse transform of the spectrum cut at
// its limit.
void BM_WaveTableSetByInverseTransforms(benchmark::State& state)
{
    const FloatArray wave = Saw();
    std::vector<double> re(wave.begin(), wave.end()), im(kLength, 0.0);
    // Works in place: re and im hold the wave before the call and its spectrum after it.
    ComputeFFT(1, kLength, re.data(), im.data());
    std::vector<float> out(static_cast<std::size_t>(kTables) * kLength);
    std::vector<double> tableRe(kLength), tableIm(kLength);
    for (auto _ : state) {
        for (int h = 0; h < kTables; ++h) {
            // The previous inverse transform left its samples in these buffers, so they are
            // cleared before the next spectrum goes in.
            std::fill(tableRe.begin(), tableRe.end(), 0.0);
            std::fill(tableIm.begin(), tableIm.end(), 0.0);
            // Table h keeps harmonics 1 to h, each with its mirror bin, which keeps the result
            // real. For h = 3 these are bins 1 to 3 and 16381 to 16383. Bin 0 is never copied, so
            // table 0 is silent; the largest h, 4095, stays below the middle bin 8192.
            for (int j = 1; j <= h; ++j) {
                tableRe[j] = re[j];
                tableIm[j] = im[j];
                tableRe[kLength - j] = re[kLength - j];
                tableIm[kLength - j] = im[kLength - j];
            }
            ComputeFFT(-1, kLength, tableRe.data(), tableIm.data());
            // Only the real part is stored, narrowed to float; table 2 starts at entry 32768.
            std::copy(tableRe.begin(), tableRe.end(), out.begin() + static_cast<std::ptrdiff_t>(h) * kLength);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kTables);
}
BENCHMARK(BM_WaveTableSetByInverseTransforms)->Unit(benchmark::kMillisecond);

} // namespace
