// Reading a WAV file whole into float samples against sox decoding the same
// file to 32-bit floats (sox runs as its own process, writing to
// /dev/null), both timed by the wall clock since sox works in a child
// process. The file: 30 s of 16-bit stereo noise at 44.1 kHz (about
// 5 MB), made by sox once per run in the temporary folder.

#include "components/media/AudioFileReader.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string& NoiseFile()
{
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("qm-bench-noise-" + std::to_string(getpid()) + ".wav")).string();
        std::system(("sox -n -r 44100 -c 2 -b 16 " + file + " synth 30 whitenoise vol 0.5").c_str());
        std::atexit([] { std::filesystem::remove(NoiseFile()); });
        return file;
    }();
    return path;
}

void BM_WaveFileReadAll(benchmark::State& state)
{
    const CString path = NoiseFile().c_str();
    for (auto _ : state) {
        std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader = CreateAudioFileReader(path);
        MemBuffer samples;
        benchmark::DoNotOptimize(reader ? reader->ReadAll(samples, UINT_MAX) : 0u);
        benchmark::DoNotOptimize(samples.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(std::filesystem::file_size(NoiseFile())));
}

// The baseline.
void BM_SoxDecodeToFloat(benchmark::State& state)
{
    const std::string command = "sox " + NoiseFile() + " -t f32 /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations())
                            * static_cast<int64_t>(std::filesystem::file_size(NoiseFile())));
}

BENCHMARK(BM_WaveFileReadAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoxDecodeToFloat)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
