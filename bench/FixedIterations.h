#pragma once

// With QM_BENCH_ITERATIONS=N in the environment, a benchmark that applies
// FixedIterations runs exactly N iterations instead of as many as its
// minimum time needs. bench/qemu/count-bench.sh counts two such runs, so
// that the difference is the iterations' work alone, the set-up left out.

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench {

inline void FixedIterations(benchmark::internal::Benchmark* benchmark)
{
    if (const char* count = std::getenv("QM_BENCH_ITERATIONS"))
        benchmark->Iterations(std::atoll(count));
}

} // namespace bench
