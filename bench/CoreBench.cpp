#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Baseline of the machine: copying one audio block of 512 floats.
static void BM_CopyBlock(benchmark::State& state)
{
    std::vector<float> in(512, 0.5f), out(512);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CopyBlock);
