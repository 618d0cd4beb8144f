// The plug-in library as a host sees it: what it exports, an example
// schematic written by qmexample and exported with qmexport, read back by
// qmhost, and many instances loaded, run and closed in one process.

#include "PluginCycle.h"
#include "ProcessResources.h"
#include "ToolTestFiles.h"

#include "tools/qmhost/HostCallback.h"
#include "tools/qmhost/PluginLoader.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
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

TEST_F(Qmexport, QmhostRendersTheExportedExampleAsSilenceOfTheWholeLength)
{
    const std::string plugin = ExportExample();
    const std::string in = folder / "in.wav", out = folder / "out.wav";
    ASSERT_EQ(Shell("sox -n -r 48000 -c 1 " + in + " synth 0.5 sine 440").status, 0);
    const Result r = Shell(std::string(QMHOST) + " render " + plugin + " --in " + in + " --out " + out +
                           " --block 100");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Shell("sox --i -c " + out).out, "1\n");
    EXPECT_EQ(Shell("sox --i -r " + out).out, "48000\n");
    EXPECT_EQ(Shell("sox --i -s " + out).out, "24000\n");
    const std::string stat = Shell("sox " + out + " -n stat").err;
    EXPECT_NE(stat.find("Maximum amplitude:     0.000000"), std::string::npos) << stat;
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
