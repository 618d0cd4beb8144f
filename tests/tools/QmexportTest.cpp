// The plug-in library as a host sees it: what it exports, an example
// schematic written by qmexample and exported with qmexport, read back by
// qmhost, and many instances loaded, run and closed in one process.

#include "MonoSamples.h"
#include "PluginCycle.h"
#include "ProcessResources.h"
#include "ToolTestFiles.h"

#include "tools/qmhost/HostCallback.h"
#include "tools/qmhost/PluginLoader.h"
#include "tools/qmhost/WavFile.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Result = ShellResult;

// Load, render and close cycles of the leak check, after those that warm up.
constexpr int kLeakWarmUpCycles = 20;
constexpr int kLeakCycles = 1000;

class Qmexport : public ::testing::Test {
protected:
    Result Shell(const std::string& command) { return RunShell(command, folder); }
    // The example schematic exported as a plug-in into the test's folder.
    std::string ExportExample()
    {
        const std::string plugin = folder / "example.so";
        const Result r = Shell(std::string(QMEXPORT) + " " + QM_EXAMPLE_SCHEMATIC + " " + plugin);
        EXPECT_EQ(r.status, 0) << r.err;
        return plugin;
    }
    TempFolder folder;
};

TEST_F(Qmexport, LibraryExportsExactlyTheTwoEntryNames)
{
    const Result r = Shell(std::string("nm -D --defined-only ") + QM_PLUGIN_LIBRARY);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    std::istringstream lines(r.out);
    for (std::string address, kind, name; lines >> address >> kind >> name;)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"VSTPluginMain", "main"}));
}

TEST_F(Qmexport, QmhostReadsTheExportedExample)
{
    const std::string plugin = ExportExample();
    const Result r = Shell(std::string(QMHOST) + " info " + plugin);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "name: Quillmere Example\n"
                     "vendor: Ostrelworks\n"
                     "unique id: 'abcd' (0x61626364)\n"
                     "category: effect (1)\n"
                     "inputs: 1\n"
                     "outputs: 1\n"
                     "programs: 1\n"
                     "  0: <no programs>\n"
                     "parameters: 1\n"
                     "  0: <no parameters> = 0.0 <no parameters>\n");
}

// The plug-in's sound as a host hears it: each kind of example schematic,
// exported and rendered by qmhost over a float WAV that sox made, compared
// sample by sample with the same arithmetic done here, and the peak level
// as sox measures it. Block sizes that do not divide the length make the
// last block short.
TEST_F(Qmexport, ExportedSchematicsRenderTheirArithmeticOnTheHostInput)
{
    const std::string in = folder / "in.wav";
    ASSERT_EQ(Shell("sox -n -r 48000 -c 1 -b 32 -e floating-point " + in + " synth 0.25 sine 440 vol 0.45").status, 0);
    const std::vector<float> input = MonoSamples(in);
    ASSERT_EQ(input.size(), 12000u);
    const struct {
        const char* kind;
        const char* block;
        float (*expected)(float);
        const char* peak; // of the 0.45 sine, as sox prints it
    } cases[] = {
        {"through", "512", [](float x) { return x; }, "0.450"},
        {"half", "100", [](float x) { return x * 0.5f; }, "0.225"},
        {"half", "37", [](float x) { return x * 0.5f; }, "0.225"},
        {"square", "512", [](float x) { return x * x; }, "0.202"},
        {"sum", "64", [](float x) { return x + x; }, "0.900"},
        {"chain --count 7", "512", [](float x) { return x; }, "0.450"},
        {"fanout --count 2", "512", [](float x) { return x + x; }, "0.900"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " in blocks of " + c.block);
        const std::string schematic = folder / "kind.qms", plugin = folder / "kind.so", out = folder / "out.wav";
        ASSERT_EQ(Shell(std::string(QMEXAMPLE) + " --kind " + c.kind + " " + schematic).status, 0);
        ASSERT_EQ(Shell(std::string(QMEXPORT) + " " + schematic + " " + plugin).status, 0);
        const Result r =
            Shell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --out " + out + " --block " + c.block);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Shell("sox --i -r " + out).out, "48000\n");
        const std::vector<float> output = MonoSamples(out);
        ASSERT_EQ(output.size(), input.size());
        int wrong = 0;
        for (std::size_t i = 0; i < input.size(); ++i)
            if (output[i] != c.expected(input[i]) && ++wrong <= 3)
                ADD_FAILURE() << "sample " << i << ": " << output[i] << " for " << input[i];
        EXPECT_EQ(wrong, 0);
        const std::string stat = Shell("sox " + out + " -n stat").err;
        EXPECT_NE(stat.find(std::string("Maximum amplitude:     ") + c.peak), std::string::npos) << stat;
    }
}

TEST_F(Qmexport, AnUnknownExampleKindOrCountIsRefused)
{
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--kind cube", "unknown kind \"cube\""},
        {"--kind chain --count 0", "--count takes a number from 1 to 10000"},
        {"--kind chain --count 10001", "--count takes a number from 1 to 10000"},
        {"--kind fanout --count 12x", "--count takes a number from 1 to 10000"},
    };
    for (const auto& c : cases) {
        const Result r = Shell(std::string(QMEXAMPLE) + " " + c.arguments + " " + folder / "x.qms");
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "x.qms"));
    }
}

TEST_F(Qmexport, ExampleWrittenAgainExportsTheSamePlugin)
{
    const std::string schematic = folder / "again.qms";
    ASSERT_EQ(Shell(std::string(QMEXAMPLE) + " " + schematic).status, 0);
    const std::string plugin = folder / "again.so";
    ASSERT_EQ(Shell(std::string(QMEXPORT) + " " + schematic + " " + plugin).status, 0);
    const Result r = Shell(std::string(QMHOST) + " info " + plugin);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("unique id: 'abcd' (0x61626364)"), std::string::npos) << r.out;
}

TEST_F(Qmexport, LibraryWithoutSchematicSaysFileCorrupted)
{
    const Result r = Shell(std::string(QMHOST) + " info " + QM_PLUGIN_LIBRARY);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("File corrupted!"), std::string::npos) << r.err;
}

TEST_F(Qmexport, BadArgumentsGiveAClearErrorAndNoFile)
{
    const std::string out = folder / "out.so";
    const std::string empty = folder / "empty.qms";
    std::ofstream(empty).close();
    const struct {
        std::string args;
        int status;
        std::string error;
    } cases[] = {
        {"", 2, "usage: qmexport SCHEMATIC OUT.so\n"},
        {folder / "missing.qms" + " " + out, 1, "qmexport: cannot read " + folder / "missing.qms" + "\n"},
        {empty + " " + out, 1, "qmexport: " + empty + " is empty\n"},
        {std::string(QM_EXAMPLE_SCHEMATIC) + " " + folder / "no/such/folder/out.so", 1,
         "qmexport: " + folder / "no/such/folder/out.so" + ": the runtime could not be copied to the destination\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Shell(std::string(QMEXPORT) + " " + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.error);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// valgrind cannot run under the emulator these tests may need, so the
// process's own counts stand in: after a warm-up (the first instance starts
// the library's GUI thread and fills its caches), many more cycles must not
// grow the heap, the mappings, the threads or the open descriptors.
TEST_F(Qmexport, LoadRunCloseManyTimesLeaksNothingAndLeavesNoThreadBehind)
{
    const std::string plugin = ExportExample();
    CHostCallback host(44100.0, 64, CHostTransport{});
    const CLeakReport report =
        CheckForLeaks([&] { RunPluginCycle(plugin, CHostCallback::Callback()); }, kLeakWarmUpCycles, kLeakCycles);
    EXPECT_EQ(report.Leaks(), std::vector<std::string>{}) << report.Describe();
    std::printf("exported plug-in %s\n", report.Describe().c_str());
}

} // namespace
