// The plug-in library as a host sees it: what it exports, an example
// module written by qmexample and exported with qmexport, read back by
// qmhost, and many instances loaded, run and closed in one process.

#include "MonoSamples.h"
#include "PluginCycle.h"
#include "ProcessResources.h"
#include "ToolTestFiles.h"

#include "components/data/ports/InstAllEdit.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"
#include "tools/qmhost/HostCallback.h"
#include "tools/qmhost/PluginLoader.h"
#include "tools/qmhost/WavFile.h"
#include "tests/support/VstTextProbe.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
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
// The check judges growth per cycle (a leak of one small block a cycle
// shows in any count); 300 keeps the test within minutes under emulation,
// where one cycle of loading and compiling takes up to half a second.
constexpr int kLeakWarmUpCycles = 20;
constexpr int kLeakCycles = 300;
// The example's name, vendor and id, as make.sh exports it.
const std::string kIdentity = " --name 'Quillmere Example' --vendor Ostrelworks --id abcd ";

class Qmexport : public ::testing::Test {
protected:
    // The export's preferences and work copies stay in the test's folder.
    Result Shell(const std::string& command)
    {
        return RunShell("HOME=" + folder / "home" + " XDG_CONFIG_HOME=" + folder / "config"
                            + " XDG_DATA_HOME=" + folder / "data" + " " + command,
                        folder);
    }
    // The example module exported as a plug-in into the test's folder.
    std::string ExportExample()
    {
        const std::string plugin = folder / "example.so";
        const Result r = Shell(std::string(QMEXPORT) + kIdentity + QM_EXAMPLE_SCHEMATIC + " " + plugin);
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
                     "  0: <no par = 0.0 <no par (0)\n");
}

// The shipped library as a host that fills each buffer with a guard
// pattern sees it: no text opcode changes a byte past its VST 2 limit.
TEST_F(Qmexport, TheExportedExampleWritesNoTextPastTheHostsBuffers)
{
    const std::string plugin = ExportExample();
    CHostCallback host(44100.0, 64, CHostTransport{});
    CPluginLoader loader(plugin, CHostCallback::Callback());
    const qmtest::VstTextProbe probe(loader.Effect());
    EXPECT_EQ(probe.Faults(), std::vector<std::string>{});
    EXPECT_EQ(probe.Ask(qmtest::VstTextOpcodeOf(effGetParamName)).text, "<no par");
    loader.Close();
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
        ASSERT_EQ(Shell(std::string(QMEXPORT) + kIdentity + schematic + " " + plugin).status, 0);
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
    ASSERT_EQ(Shell(std::string(QMEXPORT) + kIdentity + schematic + " " + plugin).status, 0);
    const Result r = Shell(std::string(QMHOST) + " info " + plugin);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("unique id: 'abcd' (0x61626364)"), std::string::npos) << r.out;
}

// Exports running at the same time into one folder each build in a work
// copy of their own: every plug-in carries its own name, and no work copy
// stays behind.
TEST_F(Qmexport, ExportsAtTheSameTimeIntoOneFolderKeepTheirOwnPlugins)
{
    constexpr int kExports = 6;
    const std::string schematic = folder / "half.qms";
    ASSERT_EQ(Shell(std::string(QMEXAMPLE) + " --kind half " + schematic).status, 0);
    std::string commands;
    for (int i = 0; i < kExports; ++i)
        commands += std::string(QMEXPORT) + " --name Export-" + std::to_string(i) + " " + schematic + " "
                    + folder / ("p" + std::to_string(i) + ".so") + " & ";
    const Result all = Shell("sh -c \"" + commands + "wait\"");
    ASSERT_EQ(all.status, 0) << all.err;
    for (int i = 0; i < kExports; ++i) {
        const Result r = Shell(std::string(QMHOST) + " info " + folder / ("p" + std::to_string(i) + ".so"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "name: Export-" + std::to_string(i));
    }
    const Result left = Shell("find . -name '*.tmp-*'");
    EXPECT_EQ(left.out, "");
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
    // The example with the length field at its largest and at -1.
    const std::string example = ReadWholeFile(QM_EXAMPLE_SCHEMATIC);
    const std::string largest = folder / "largest.qms", negative = folder / "negative.qms";
    std::ofstream(largest, std::ios::binary) << std::string("\xFF\xFF\xFF\x7F", 4) << example.substr(4);
    std::ofstream(negative, std::ios::binary) << std::string("\xFF\xFF\xFF\xFF", 4) << example.substr(4);
    const std::string usage = "usage: qmexport [--name NAME] [--vendor VENDOR] [--id ID] [--version N] [--synth] "
                              "[--zoom Z]\n                [--code-size-limit BYTES] [--embed-libraries] "
                              "[--allow-no-pins]\n                [--exe [--exe-options LIST] | --vst3] [--64] MODULE "
                              "[OUT]\n";
    const struct {
        std::string args;
        int status;
        std::string error;
    } cases[] = {
        {"", 2, "qmexport: the module file to export is missing\n" + usage},
        {"--zoom 0 x.qms", 2, "qmexport: --zoom takes a number above 0, not \"0\"\n" + usage},
        {"--vst3 --exe x.qms", 2, "qmexport: --exe and --vst3 exclude each other\n" + usage},
        {"--exe-options none x.qms", 2, "qmexport: --exe-options goes with --exe\n" + usage},
        {"--exe --exe-options full-screen,loud x.qms", 2, "qmexport: --exe-options does not know \"loud\"\n" + usage},
        {folder / "missing.qms" + " " + out, 1, "qmexport: cannot read " + folder / "missing.qms" + ": no such file\n"},
        {empty + " " + out, 1,
         "qmexport: " + empty + " is not a module file: its length field does not match its size\n"},
        {largest + " " + out, 1,
         "qmexport: " + largest + " is not a module file: its length field does not match its size\n"},
        {negative + " " + out, 1,
         "qmexport: " + negative + " is not a module file: its length field does not match its size\n"},
        // A folder cannot be made under a file.
        {std::string(QM_EXAMPLE_SCHEMATIC) + " " + empty + "/out.so", 1,
         "qmexport: cannot write " + empty + "/out.so: " + empty + " is not a folder\n"},
        {std::string("--vst3 ") + QM_EXAMPLE_SCHEMATIC, 1,
         "qmexport: VST 3 plug-ins cannot be exported: this system has no VST 3 runtime.\n"},
        {std::string("--exe --64 ") + QM_EXAMPLE_SCHEMATIC + " " + out, 1,
         "qmexport: 64-bit programs cannot be exported: this system builds only the 32-bit runtime.\n"},
        {std::string("--64 ") + QM_EXAMPLE_SCHEMATIC + " " + out, 1,
         "qmexport: 64-bit plug-ins cannot be exported: this system builds only the 32-bit runtime.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Shell(std::string(QMEXPORT) + " " + c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.error);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Without a target the plug-in goes where Linux hosts look for VST 2
// plug-ins, named after the module's label.
TEST_F(Qmexport, WithoutATargetThePluginGoesToTheUsersVstFolder)
{
    const Result r = Shell(std::string(QMEXPORT) + " " + QM_EXAMPLE_SCHEMATIC);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string plugin = folder / "home/.vst/Example.so";
    EXPECT_EQ(r.out, plugin + "\n");
    const Result info = Shell(std::string(QMHOST) + " info '" + plugin + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("name: Example\n"), std::string::npos) << info.out;
}

// A program goes to the documents folder under the module's label, an
// executable file that carries the program's stream.
TEST_F(Qmexport, WithoutATargetTheProgramGoesToTheDocumentsFolderUnderItsName)
{
    const Result r = Shell(std::string(QMEXPORT) + " --exe " + QM_EXAMPLE_SCHEMATIC);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string program = folder / "home/Documents/Example";
    EXPECT_EQ(r.out, program + "\n");
    EXPECT_EQ(access(program.c_str(), X_OK), 0);
    EXPECT_NE(ReadWholeFile(program).find("mod.qms"), std::string::npos);
}

// Without --name and --id the plug-in is called after the module's label
// and its unique id is derived from it: exports of one module share their
// id, modules of different labels get different ones, and --name and --id
// still decide where given.
TEST_F(Qmexport, NameAndIdDefaultToTheModulesLabel)
{
    const std::string example = std::string(QM_EXAMPLE_SCHEMATIC) + " ";
    const std::string synth = std::string(QM_SOURCE_DIR) + "/examples/synth.qms ";
    const struct {
        std::string args;
        std::string name;
    } cases[] = {
        {example, "Example"},
        {example, "Example"},
        {synth, "Quillmere Synth"},
        {"--name Other " + example, "Other"},
        {"--id abcd " + example, "Example"},
    };
    std::vector<std::string> ids;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string plugin = folder / "p.so";
        ASSERT_EQ(Shell(std::string(QMEXPORT) + " " + c.args + plugin).status, 0);
        const Result info = Shell(std::string(QMHOST) + " info " + plugin);
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "name: " + c.name);
        const std::size_t id = info.out.find("unique id: ");
        ASSERT_NE(id, std::string::npos) << info.out;
        ids.push_back(info.out.substr(id, info.out.find('\n', id) - id));
    }
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0], ids[2]);
    EXPECT_NE(ids[0], ids[3]);
    EXPECT_NE(ids[2], ids[3]);
    EXPECT_EQ(ids[4], "unique id: 'abcd' (0x61626364)");
    // 1315915110 is 'NoEf', what a plug-in without an id of its own reports.
    for (const std::string& id : ids)
        EXPECT_EQ(id.find("0x4e6f4566"), std::string::npos) << id;
}

// An instrument hears the host's notes through the module's MIDI input
// pins; one without them is exported all the same, with a warning.
TEST_F(Qmexport, AnInstrumentWithoutMidiInputIsExportedWithAWarning)
{
    const std::string warning =
        "qmexport: The module has no MIDI input pin: the instrument will hear none of the notes the host plays.\n";
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {std::string("--synth ") + QM_EXAMPLE_SCHEMATIC, warning},
        {std::string(QM_EXAMPLE_SCHEMATIC), ""},
        {"--synth " + std::string(QM_SOURCE_DIR) + "/examples/synth.qms", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string plugin = folder / "p.so";
        const Result r = Shell(std::string(QMEXPORT) + " " + c.args + " " + plugin);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(std::filesystem::exists(plugin));
    }
}

// A module without audio or MIDI connectors would make a plug-in no host
// can feed or hear: qmexport says so in one line and writes nothing,
// unless --allow-no-pins asks for it all the same.
TEST_F(Qmexport, AModuleWithoutAudioOrMidiPinsIsRefusedUnlessAskedFor)
{
    const std::string schematic = folder / "pinless.qms", plugin = folder / "p.so";
    {
        SetRunMode(0);
        CSynth engine;
        CInstCustom* module = NewToolModule(engine);
        module->GetContents().AddComponent(module->CreateComponent(CInstAllEdit::kFloatEdit, &engine, 10, 10));
        std::ofstream(schematic, std::ios::binary) << ModuleFileBytes(*module);
        engine.SetClosing(true);
    }
    const Result refused = Shell(std::string(QMEXPORT) + " " + schematic + " " + plugin);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.find("qmexport: " + schematic + ": The plug-in would have no audio or MIDI pins"), 0u)
        << refused.err;
    EXPECT_NE(refused.err.find("(--allow-no-pins writes it anyway)\n"), std::string::npos) << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << "one line";
    EXPECT_FALSE(std::filesystem::exists(plugin));

    const Result allowed = Shell(std::string(QMEXPORT) + " --allow-no-pins " + schematic + " " + plugin);
    EXPECT_EQ(allowed.status, 0) << allowed.err;
    const Result info = Shell(std::string(QMHOST) + " info " + plugin);
    EXPECT_NE(info.out.find("inputs: 0\n"), std::string::npos) << info.out;
}

// Every export is a copy of the library: the copy carries the code and its
// dynamic symbols (the host's look-up of the entry by name); the debug
// information and the full symbol table stay beside the build, named by
// .gnu_debuglink.
TEST_F(Qmexport, ExportsCarryNoDebugInformationNorTheFullSymbolTable)
{
    const std::string plugin = ExportExample();
    // The library's debug information alone is over a hundred megabytes.
    EXPECT_LT(std::filesystem::file_size(plugin), 16u << 20);
    const Result sections = Shell("readelf -S -W " + plugin);
    ASSERT_EQ(sections.status, 0) << sections.err;
    EXPECT_EQ(sections.out.find(" .debug_"), std::string::npos) << sections.out;
    EXPECT_NE(sections.out.find(" .gnu_debuglink "), std::string::npos) << sections.out;
    EXPECT_EQ(sections.out.find(" .symtab "), std::string::npos) << sections.out;
    EXPECT_NE(sections.out.find(" .dynsym "), std::string::npos) << sections.out;
    const Result link = Shell("readelf -p .gnu_debuglink " + plugin);
    EXPECT_NE(link.out.find("quillmere.so.debug"), std::string::npos) << link.out;
    const std::string debug = std::string(QM_PLUGIN_LIBRARY) + ".debug";
    const Result kept = Shell("readelf -S -W " + debug);
    EXPECT_NE(kept.out.find(" .debug_info "), std::string::npos) << kept.out;
    EXPECT_NE(kept.out.find(" .symtab "), std::string::npos) << kept.out;
    // The plug-in still resolves its own entry by name.
    const Result entry = Shell("nm -D --defined-only " + plugin);
    EXPECT_NE(entry.out.find(" T VSTPluginMain\n"), std::string::npos) << entry.out;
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
