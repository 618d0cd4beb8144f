// What a host sees of exported plug-ins: the example (x * 0.5) rendered in
// blocks against the same arithmetic as a plain C++ loop over the block, and
// the time to open and close plug-ins of growing schematics (load, compile
// and teardown). The plug-ins are exported at build time
// (bench/CMakeLists.txt); QM_BENCH_PLUGINS names another folder of them, so
// one benchmark binary can measure the runtime of another build.

#include "platform/vst/AEffect.h"
#include "tools/qmhost/HostCallback.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

std::string PluginPath(const char* name)
{
    const char* folder = std::getenv("QM_BENCH_PLUGINS");
    return std::string(folder != nullptr && *folder != '\0' ? folder : QM_BENCH_PLUGIN_DIR) + "/" + name + "/" + name
           + ".so";
}

// A plug-in library loaded for one benchmark; its entry makes effects.
class CPluginLibrary {
public:
    explicit CPluginLibrary(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle != nullptr)
            m_entry = reinterpret_cast<VstPluginMainProc>(dlsym(m_handle, "VSTPluginMain"));
    }
    ~CPluginLibrary()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

    bool IsLoaded() const { return m_entry != nullptr; }
    // A new, opened effect, or null.
    AEffect* Open() const
    {
        AEffect* effect = m_entry(CHostCallback::Callback());
        if (effect != nullptr)
            Dispatch(effect, effOpen);
        return effect;
    }
    static VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstIntPtr value = 0, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, 0, value, nullptr, opt);
    }

private:
    void* m_handle;
    VstPluginMainProc m_entry = nullptr;
};

// A second of a 440 Hz sine at 0.8, one block after another.
std::vector<float> Sine(int samples)
{
    std::vector<float> sine(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        sine[static_cast<std::size_t>(i)] = static_cast<float>(0.8 * std::sin(2.0 * M_PI * 440.0 * i / kRate));
    return sine;
}

void CountSamples(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["per sample"] =
        benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The exported example through the plug-in's processReplacing, as a host
// renders it (transport playing, time information every block).
void BM_ExampleThroughThePlugin(benchmark::State& state)
{
    CHostCallback host(kRate, kBlock, CHostTransport{});
    CPluginLibrary library(PluginPath("example"));
    AEffect* effect = library.IsLoaded() ? library.Open() : nullptr;
    if (effect == nullptr) {
        state.SkipWithError("the example plug-in does not load");
        return;
    }
    CPluginLibrary::Dispatch(effect, effSetSampleRate, 0, static_cast<float>(kRate));
    CPluginLibrary::Dispatch(effect, effSetBlockSize, kBlock);
    CPluginLibrary::Dispatch(effect, effMainsChanged, 1);
    host.SetProcessLevel(kVstProcessLevelRealtime);
    std::vector<float> in = Sine(kBlock), out(kBlock);
    float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    std::int64_t rendered = 0;
    for (auto _ : state) {
        host.BeginBlock(rendered);
        effect->processReplacing(effect, inputs, outputs, kBlock);
        rendered += kBlock;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    host.SetProcessLevel(kVstProcessLevelUser);
    CPluginLibrary::Dispatch(effect, effMainsChanged, 0);
    CPluginLibrary::Dispatch(effect, effClose);
    for (int i = 0; i < kBlock; ++i)
        if (out[static_cast<std::size_t>(i)] != in[static_cast<std::size_t>(i)] * 0.5f) {
            state.SkipWithError("the example did not halve its input");
            return;
        }
    CountSamples(state);
}
BENCHMARK(BM_ExampleThroughThePlugin);

// The baseline: the example's arithmetic as a plain loop over the block.
void BM_PlainCppHalf(benchmark::State& state)
{
    std::vector<float> in = Sine(kBlock), out(kBlock);
    for (auto _ : state) {
        benchmark::DoNotOptimize(in.data());
        for (int i = 0; i < kBlock; ++i)
            out[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i)] * 0.5f;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CountSamples(state);
}
BENCHMARK(BM_PlainCppHalf);

// Opening a plug-in loads its schematic and compiles its sound code;
// closing frees both and stops the engine's threads.
void BM_OpenAndClose(benchmark::State& state, const char* name, int components)
{
    CHostCallback host(kRate, kBlock, CHostTransport{});
    CPluginLibrary library(PluginPath(name));
    if (!library.IsLoaded()) {
        state.SkipWithError("the plug-in does not load");
        return;
    }
    for (auto _ : state) {
        AEffect* effect = library.Open();
        if (effect == nullptr) {
            state.SkipWithError("the plug-in made no effect");
            return;
        }
        CPluginLibrary::Dispatch(effect, effClose);
    }
    state.counters["per component"] =
        benchmark::Counter(components, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Components: the multipliers, the constant and the two ports.
BENCHMARK_CAPTURE(BM_OpenAndClose, example, "example", 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenAndClose, chain_100, "chain-100", 103)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenAndClose, chain_1000, "chain-1000", 1003)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenAndClose, chain_10000, "chain-10000", 10003)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OpenAndClose, fanout_5000, "fanout-5000", 5003)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
