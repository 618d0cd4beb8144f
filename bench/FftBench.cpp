// The in-place transform of the spectrum components against FFTW (single
// precision, estimated plans) on the same lengths: each iteration is one
// forward and one inverse transform, so the data keep their scale.

#include "components/media/UtilityRoutines.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <vector>

namespace {

void BM_ComputeFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<double> re(n), im(n);
    for (int k = 0; k < n; ++k) {
        re[k] = std::sin(0.37 * k);
        im[k] = std::cos(0.11 * k);
    }
    for (auto _ : state) {
        ComputeFFT(1, n, re.data(), im.data());
        ComputeFFT(-1, n, re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

void BM_FftwFloat(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    fftwf_complex* data = fftwf_alloc_complex(static_cast<std::size_t>(n));
    fftwf_plan forward = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    fftwf_plan backward = fftwf_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
    const float scale = 1.0f / static_cast<float>(n);
    for (int k = 0; k < n; ++k) {
        data[k][0] = std::sin(0.37f * static_cast<float>(k));
        data[k][1] = std::cos(0.11f * static_cast<float>(k));
    }
    for (auto _ : state) {
        fftwf_execute(forward);
        fftwf_execute(backward);
        // FFTW leaves the scaling to the caller, as our forward transform does not.
        for (int k = 0; k < n; ++k) {
            data[k][0] *= scale;
            data[k][1] *= scale;
        }
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(data);
}

BENCHMARK(BM_ComputeFFT)->RangeMultiplier(4)->Range(256, 65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwFloat)->RangeMultiplier(4)->Range(256, 65536)->Unit(benchmark::kMicrosecond);

} // namespace
