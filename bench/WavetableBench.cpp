/*
 * Times two ways of obtaining one sawtooth set, computing it from a sine table or reading it from
 * a file, each for float and double entries. Both report bytes processed for a set of the same
 * size, so the rates show which way is faster.
 */
#include "asm/WavetableBuild.h"
#include "asm/WavetableCache.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

template <class T>
std::vector<T> Sine()
{
    // BuildSine receives only a pointer, so the vector has its full size beforehand.
    std::vector<T> sine(Wavetable::kSineEntries);
    Wavetable::BuildSine(sine.data());
    return sine;
}

// Computing one sawtooth set, as a table that is not in the cache is made.
template <class T>
void BM_BuildSawtoothTables(benchmark::State& state)
{
    const std::vector<T> sine = Sine<T>();
    std::vector<T> set(Wavetable::kSetEntries);
    for (auto _ : state) {
        Wavetable::BuildSawtooth(set.data(), sine.data());
        benchmark::DoNotOptimize(set.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(set.size() * sizeof(T)));
}

// Reading the same set back from its cache file.
template <class T>
void BM_ReadSawtoothCache(benchmark::State& state)
{
    const std::vector<T> sine = Sine<T>();
    std::vector<T> set(Wavetable::kSetEntries);
    // Built and written once before the timed loop, which then measures reading alone.
    Wavetable::BuildSawtooth(set.data(), sine.data());
    // The process id keeps simultaneous runs apart. The float and double versions share this name,
    // but they run one after the other and each writes its own set first.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qm_bench_saw_" + std::to_string(getpid()) + ".dat")).string();
    const size_t bytes = set.size() * sizeof(T);
    if (!WriteWavetableCache(path, set.data(), bytes)) {
        state.SkipWithError("cannot write the cache file");
        return;
    }
    for (auto _ : state) {
        if (!ReadWavetableCache(path, set.data(), bytes))
            state.SkipWithError("cannot read the cache file");
        benchmark::DoNotOptimize(set.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    std::filesystem::remove(path);
}

BENCHMARK_TEMPLATE(BM_BuildSawtoothTables, float)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadSawtoothCache, float)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BuildSawtoothTables, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ReadSawtoothCache, double)->Unit(benchmark::kMillisecond);

} // namespace
