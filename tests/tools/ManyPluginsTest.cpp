// Many different plug-ins in one host process, as a host with a large
// session holds them: 64 plug-in files, each a copy of the runtime with its
// own name and id, are loaded side by side, each squares a block of audio,
// and all are closed and unloaded, first in the order they were loaded (so
// that the copies whose fault handlers others chain to go first), three
// rounds over. Afterwards nothing of them is mapped, no thread of theirs
// runs, and the host's own fault handlers are where they were.

#include "ProcessResources.h"
#include "TestPlugins.h"

#include "tests/support/Valgrind.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "tools/qmhost/HostCallback.h"
#include "tools/qmhost/PluginLoader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPluginsNatively = 64;
// Under valgrind each copy's load takes minutes: eight copies take the same
// paths (chained handlers, unloading in and out of loading order).
constexpr int kPluginsUnderValgrind = 8;
constexpr int kRounds = 3;
constexpr int kBlock = 64;
constexpr short kStreamMultiply = 20;
constexpr int kHostSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// The host's handler; the test raises no signal.
void HostFaultHandler(int, siginfo_t*, void*) {}

// The module: its input multiplied by itself.
void WriteSquarePlugin(const std::string& runtime, int index, const std::string& plugin)
{
    CSynth engine;
    CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
    auto add = [&](short typeId, int x) {
        return module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, x, 10));
    };
    auto* in = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2));
    auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 40));
    in->SetLabel("In");
    out->SetLabel("Out");
    in->SetOutputType(0, ctMono);
    out->SetInputType(0, ctMono);
    CInst* square = add(kStreamMultiply, 20);
    module.CreateLink(in, square, 0, 0);
    module.CreateLink(in, square, 0, 1);
    module.CreateLink(square, out, 0, 0);
    char id[16];
    std::snprintf(id, sizeof id, "m%03d", index);
    const std::string name = "Many " + std::to_string(index);
    WriteTestPlugin(runtime.c_str(), TestPluginHeader(id, name.c_str()), module, plugin);
}

// The lines of /proc/self/maps that name a file in folder.
std::vector<std::string> MappingsIn(const std::string& folder)
{
    std::vector<std::string> found;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(folder) != std::string::npos)
            found.push_back(line);
    return found;
}

// Switches the effect on and renders one block of k/64 ramps; the samples
// that differ from their squares.
int WrongSamples(CPluginLoader& plugin)
{
    AEffect* effect = plugin.Effect();
    plugin.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin.Dispatch(effSetBlockSize, 0, kBlock);
    plugin.Dispatch(effMainsChanged, 0, 1);
    std::vector<float> input(kBlock), output(kBlock, -1.0f);
    for (int i = 0; i < kBlock; ++i)
        input[static_cast<std::size_t>(i)] = static_cast<float>(i) / kBlock;
    float* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    effect->processReplacing(effect, inputs, outputs, kBlock);
    plugin.Dispatch(effMainsChanged, 0, 0);
    int wrong = 0;
    for (int i = 0; i < kBlock; ++i) {
        const float x = input[static_cast<std::size_t>(i)];
        if (output[static_cast<std::size_t>(i)] != x * x) // exact: x has at most 6 significant bits
            ++wrong;
    }
    return wrong;
}

TEST(ManyPlugins, SixtyFourPluginsLoadWorkAndUnloadInOneProcessThreeRoundsOver)
{
    const int plugins = RunningOnValgrind() ? kPluginsUnderValgrind : kPluginsNatively;
    TempFolder folder;
    // The runtime without its debugging sections: 64 copies of it stay small.
    const std::string runtime = folder / "runtime.so";
    ASSERT_EQ(RunShell(std::string("objcopy --strip-debug ") + QM_PLUGIN_LIBRARY + " " + runtime, folder).status, 0);
    std::vector<std::string> files;
    for (int i = 0; i < plugins; ++i) {
        files.push_back(folder / ("many" + std::to_string(i) + ".so"));
        WriteSquarePlugin(runtime, i, files.back());
    }

    // The host's own handlers, which every plug-in's handlers chain to.
    struct sigaction host {};
    host.sa_sigaction = HostFaultHandler;
    host.sa_flags = SA_SIGINFO;
    sigemptyset(&host.sa_mask);
    struct sigaction saved[NSIG] = {};
    for (int sig : kHostSignals)
        sigaction(sig, &host, &saved[sig]);

    CHostCallback callback(44100.0, kBlock, CHostTransport{});
    const int threadsBefore = CProcessResources::Now().threads;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<CPluginLoader>> loaded;
        for (int i = 0; i < plugins; ++i) {
            loaded.push_back(std::make_unique<CPluginLoader>(files[static_cast<std::size_t>(i)], callback.Callback()));
            char name[kVstMaxEffectNameLen + 1] = {};
            loaded.back()->Dispatch(effGetEffectName, 0, 0, name);
            EXPECT_EQ(std::string(name), "Many " + std::to_string(i)); // each file answers for itself
        }
        for (int i = 0; i < plugins; ++i)
            EXPECT_EQ(WrongSamples(*loaded[static_cast<std::size_t>(i)]), 0) << "plug-in " << i;

        // The first half goes in loading order: the later copies' handlers
        // chained to theirs, and chain past them now.
        for (int i = 0; i < plugins / 2; ++i)
            loaded[static_cast<std::size_t>(i)].reset();
        for (auto& plugin : loaded)
            plugin.reset();

        EXPECT_EQ(MappingsIn(folder.path.string()), std::vector<std::string>{});
        WaitForThreadsToLeave(threadsBefore);
        EXPECT_LE(CProcessResources::Now().threads, threadsBefore);
        for (int sig : kHostSignals) {
            struct sigaction current {};
            sigaction(sig, nullptr, &current);
            EXPECT_EQ(current.sa_sigaction, HostFaultHandler) << "signal " << sig;
        }
    }
    for (int sig : kHostSignals)
        sigaction(sig, &saved[sig], nullptr);
}

} // namespace
