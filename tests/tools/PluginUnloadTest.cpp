// A host may unload the library at any time, after closing its instances or
// without: the library's threads are stopped and joined before its code is
// unmapped. Scanners unload a plug-in right after a look at it and live on;
// a timer thread left running in the unmapped code crashed them. Each host
// runs as a process of its own (qm_test_unload_host), so that a crash is
// its exit status. The knob, which draws text, loads again after its last
// unload: the text library it leaves behind keeps the names GLib holds; left
// open, it still unloads, its GUI thread's text engine no thread-exit
// destructor that would keep the library mapped and its threads running. The
// synth's wavetables (about 9 MB) go with each unload: the memory the host
// has allocated and the address space it has mapped stay flat over the
// cycles.

#include "ToolTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Export(const TempFolder& folder, const std::string& kind, bool synth)
{
    const std::string schematic = folder / (kind + ".qms"), plugin = folder / (kind + ".so");
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind " + kind + " " + schematic, folder);
    EXPECT_EQ(made.status, 0) << made.err;
    const ShellResult exported =
        RunShell(std::string(QMEXPORT) + (synth ? " --synth " : " ") + schematic + " " + plugin, folder);
    EXPECT_EQ(exported.status, 0) << exported.err;
    return plugin;
}

TEST(PluginUnload, HostsThatUnloadWithOrWithoutClosingLeaveNoThreadAndDoNotCrash)
{
    TempFolder folder;
    const struct {
        const char* kind;
        bool synth;
        int cycles;
        const char* close;
        const char* growth; // " N": the allocated or mapped memory it may gain after ten cycles, in kB
    } cases[] = {
        {"half", false, 1000, "close", ""},    {"half", false, 20, "skip-close", ""},
        {"synth", true, 50, "close", " 8192"}, {"synth", true, 20, "skip-close", ""},
        {"knob", false, 50, "close", ""},      {"knob", false, 20, "skip-close", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.close + " x" + std::to_string(c.cycles));
        const std::string plugin = Export(folder, c.kind, c.synth);
        const ShellResult run = RunShell(std::string(QM_TEST_UNLOAD_HOST) + " " + plugin + " "
                                             + std::to_string(c.cycles) + " " + c.close + c.growth,
                                         folder);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "threads left 0\n");
    }
}

} // namespace
