// Programs and parameters through qmhost: an exported schematic whose sound
// is the product of two preset floats, automated at a sample and rendered;
// its chunks, program and bank files saved by qmhost and loaded into fresh
// instances, with the file headers checked by xxd; the same files for a
// third-party plug-in (Debian's dpf-plugins-vst), which keeps its programs
// as parameter values; and the files qmhost refuses.

#include "MonoSamples.h"
#include "TestPlugins.h"

#include "model/InstAllOut.h"
#include "engine/PluginHeader.h"
#include "engine/Synth.h"
#include "engine/presets/InstPresetFloat.h"
#include "engine/presets/InstPresetManager.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "tests/support/ScopedRunMode.h"
#include "tests/tools/plugins/TestTextSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the qmhost program as its users do, by command line, and checks what it prints, renders and
// saves. WritePlugin builds a small module in memory and writes it as a plug-in library into the
// fixture's folder; the tests pass that path to Qmhost and look at the exit status, the printed
// text, the rendered samples or, through Xxd, the bytes of saved files. Each Qmhost call starts a
// new instance, so values reach a later call only through a file saved by an earlier one.
constexpr short kStreamMultiply = 20;
// The tests that use this path fail where the library is not installed.
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";

class QmhostPresets : public ::testing::Test {
protected:
    // Two programs over "Gain" and "Level", whose product is the plug-in's
    // one output.
    std::string WritePlugin()
    {
        // Declared before the engine, so it is in place while the engine and module are built and
        // goes away only after both are destroyed.
        const qmtest::ScopedRunMode editor(0);
        CSynth engine;
        CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
        // Returns the base type; callers cast it statically, which is right only while the type id
        // they pass belongs to the class they cast to.
        auto add = [&](short typeId, int x) {
            CInst* component = module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, x, 10));
            EXPECT_NE(component, nullptr) << typeId;
            return component;
        };
        // Takes the input before the output, while CreateLink wants the output first: text("2",
        // manager, 0, 1) links output 1 of the source to input 0 of the manager.
        auto text = [&](const char* label, CInst* target, int input, int output) {
            auto* source = static_cast<CTestTextSource*>(add(CTestTextSource::kTypeId, 2));
            source->SetLabel(label);
            module.CreateLink(source, target, output, input);
            return source;
        };
        auto* manager = static_cast<CInstPresetManager*>(add(CInstPresetManager::kTypeId, 5));
        auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 90));
        out->SetLabel("Out");
        out->SetInputType(0, ctMono);
        CInst* gain = add(CInstPresetFloat::kTypeId, 20);
        CInst* level = add(CInstPresetFloat::kTypeId, 20);
        CInst* product = add(kStreamMultiply, 40);
        // One output of the manager feeds both floats, so Gain and Level share the same programs.
        module.CreateLink(manager, gain, 0, 0);
        module.CreateLink(manager, level, 0, 0);
        module.CreateLink(gain, product, 0, 0);
        module.CreateLink(level, product, 0, 1);
        module.CreateLink(product, out, 0, 0);
        // These labels come back as the parameter names in "qmhost info", Gain as parameter 0 and
        // Level as parameter 1; the tests address them by these numbers.
        text("Gain", gain, 2, 0);
        text("Level", level, 2, 0);
        text("2", manager, 0, 1);
        // Triggered last, when the text "2" and both floats are already linked to the manager.
        // That text is the same number as header.programCount below.
        manager->L2R_TriggerId(engine.NewRunTimeId(), 0);

        CPluginHeader header;
        header.uniqueId = "qmps";
        header.name = "Quillmere Presets";
        header.vendor = "Ostrelworks";
        header.vendorVersion = 3;
        header.programCount = 2;
        header.parameterCount = 2;
        // The manager was the first component added to the module, hence index 0; adding another
        // before it would change the path.
        header.presetManagerPath = {0};
        const std::string plugin = folder / "presets.so";
        WriteTestPlugin(QM_TEST_VOICES_RUNTIME, header, module, plugin);
        return plugin;
    }

    // The arguments go into the shell's command line unquoted, so paths in them must not contain
    // spaces or other characters special to the shell. The exit status is left to the caller.
    ShellResult Qmhost(const std::string& args) { return RunShell(std::string(QMHOST) + " " + args, folder); }
    // The parameter lines of "qmhost info".
    std::string Parameters(const std::string& args)
    {
        const ShellResult r = Qmhost("info " + args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Without a "parameters:" line find gives npos and substr throws std::out_of_range, which
        // fails the test.
        return r.out.substr(r.out.find("parameters:"));
    }
    // Gives two hex digits per byte, without separators. With 256 bytes to a line, reads up to
    // that length come back as a single line; the longest here is 128 bytes.
    std::string Xxd(const std::string& path, std::size_t offset, std::size_t length)
    {
        std::string out =
            RunShell("xxd -p -c 256 -s " + std::to_string(offset) + " -l " + std::to_string(length) + " " + path,
                     folder)
                .out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }

    // GoogleTest makes a new fixture for each test, so each has its own folder and has to write
    // the plug-in again.
    TempFolder folder;
};

TEST_F(QmhostPresets, InfoPrintsTheParametersNamesAndValues)
{
    const std::string plugin = WritePlugin();
    const ShellResult r = Qmhost("info " + plugin + " --set 1=0.25");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "name: Quillmere Presets\n"
                     "vendor: Ostrelworks\n"
                     "unique id: 'qmps' (0x716d7073)\n"
                     "category: effect (1)\n"
                     "inputs: 0\n"
                     "outputs: 1\n"
                     "programs: 2\n"
                     "  0: Program 1\n"
                     "  1: Program 2\n"
                     "parameters: 2\n"
                     "  0: Gain (0)\n"
                     "  1: Level (0.25)\n");
}

// Level changes from 0.25 to 0.75 at sample 700, inside the block of
// samples 640 to 703: the output, Gain times Level, changes at sample 640.
TEST_F(QmhostPresets, AParameterSetAtASampleChangesTheOutputFromItsBlockOn)
{
    const std::string plugin = WritePlugin(), out = folder / "out.wav";
    const ShellResult r = Qmhost("render " + plugin + " --out " + out
                                 + " --rate 48000 --block 64 --seconds 0.03"
                                   " --set 0=0.5 --set 1=0.25 --set 1=0.75@700");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<float> samples = MonoSamples(out);
    // 0.03 seconds at 48,000 Hz are 1440 samples, or 22.5 blocks of 64: the last block is written
    // only in part.
    ASSERT_EQ(samples.size(), 1440u);
    int wrong = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // 0.5 * 0.25 = 0.125 and 0.5 * 0.75 = 0.375. All of these are exact in binary, so the
        // samples can be compared without a tolerance.
        const float expected = i < 640 ? 0.125f : 0.375f;
        // Counts every wrong sample but reports only the first three, so a wholly wrong rendering
        // does not flood the log.
        if (samples[i] != expected && ++wrong <= 3)
            ADD_FAILURE() << "sample " << i << ": " << samples[i] << ", not " << expected;
    }
    EXPECT_EQ(wrong, 0);
}

// What one instance saves, a fresh one loads: the bank chunk, a bank file
// and a program file, each with every value.
TEST_F(QmhostPresets, SavedChunksAndFilesRestoreEveryValueInAFreshInstance)
{
    const std::string plugin = WritePlugin();
    // The values go into program 1 and leave program 0 at zero, so the two programs can be told
    // apart after loading. Both are multiples of 1/8, exact as floats, and print back unchanged.
    const std::string set = " --program 1 --set 0=0.375 --set 1=0.625";
    const std::string programOne = "parameters: 2\n  0: Gain (0.375)\n  1: Level (0.625)\n";
    const std::string programZero = "parameters: 2\n  0: Gain (0)\n  1: Level (0)\n";
    // The two runs differ only in the file name: its ending decides whether qmhost writes the bare
    // chunk or a bank file.
    for (const char* name : {"bank.chunk", "bank.fxb"}) {
        SCOPED_TRACE(name);
        const std::string file = folder / name;
        ASSERT_EQ(Parameters(plugin + set + " --save " + file), programOne);
        EXPECT_EQ(Parameters(plugin + " --load " + file), programOne); // program 1 is current again
        // Shows that --program acts after --load: the other way round, the bank would make program
        // 1 current again and its values would be printed.
        EXPECT_EQ(Parameters(plugin + " --load " + file + " --program 0"), programZero);
    }
    const std::string program = folder / "one.fxp";
    ASSERT_EQ(Parameters(plugin + set + " --save " + program), programOne);
    EXPECT_EQ(Parameters(plugin + " --load " + program), programOne); // into program 0
    // The file filled program 0, the current one of a fresh instance, so program 1 still has its
    // zeros.
    EXPECT_EQ(Parameters(plugin + " --load " + program + " --program 1"), programZero);
}

TEST_F(QmhostPresets, TheFilesHeadersAsXxdReadsThem)
{
    const std::string plugin = WritePlugin();
    const std::string bank = folder / "bank.fxb", program = folder / "program.fxp";
    ASSERT_EQ(Qmhost("info " + plugin + " --save " + bank).status, 0);
    ASSERT_EQ(Qmhost("info " + plugin + " --save " + program).status, 0);
    // The chunks' lengths are not fixed here, so the expected size fields are worked out from the
    // sizes of the files.
    const std::size_t bankSize = ReadWholeFile(bank).size(), programSize = ReadWholeFile(program).size();
    char sizes[4][9];
    // The first count leaves out the 8 bytes of the magic and of the count itself. The second is
    // the chunk's length, what remains after a header of 160 bytes in a bank and 60 in a program
    // file. Eight hex digits and the terminator fill the 9 characters.
    std::snprintf(sizes[0], 9, "%08zx", bankSize - 8);
    std::snprintf(sizes[1], 9, "%08zx", bankSize - 160);
    std::snprintf(sizes[2], 9, "%08zx", programSize - 8);
    std::snprintf(sizes[3], 9, "%08zx", programSize - 60);
    // In order: "CcnK", the byte count, "FBCh", format version 1, "qmps", the plug-in's version
    // and 2 programs. The plug-in's version is taken from the file itself, so its value is left
    // open.
    EXPECT_EQ(Xxd(bank, 0, 28), std::string("43636e4b") + sizes[0] + "46424368" + "00000001" + "716d7073"
                                    + Xxd(bank, 20, 4) + "00000002");
    EXPECT_EQ(Xxd(bank, 28, 128), std::string(256, '0'));
    EXPECT_EQ(Xxd(bank, 156, 4), sizes[1]);
    // The 3 is stored low byte first inside the chunk, unlike the numbers of the header around it,
    // which are high byte first.
    EXPECT_EQ(Xxd(bank, 160, 11), "2f432f03000000516d4361"); // "/C/", version 3, "QmCa"
    // Same layout as the bank's start, but with "FPCh", and the last number counts parameters
    // instead of programs.
    EXPECT_EQ(Xxd(program, 0, 28), std::string("43636e4b") + sizes[2] + "46504368" + "00000001" + "716d7073"
                                       + Xxd(program, 20, 4) + "00000002");
    // The name field has 28 bytes: 9 for the text, 19 zeros after it.
    EXPECT_EQ(Xxd(program, 28, 28), "50726f6772616d2031" + std::string(38, '0')); // "Program 1"
    EXPECT_EQ(Xxd(program, 56, 4), sizes[3]);
    EXPECT_EQ(Xxd(program, 60, 11), "2f432f03000000516d4363"); // "/C/", version 3, "QmCc"
}

// A plug-in that keeps its programs as parameter values: the program file
// holds "FxCk" and the values, the bank "FxBk" and one such program; both
// give a fresh instance every value.
TEST_F(QmhostPresets, AThirdPartyPluginsProgramsRoundTripAsValues)
{
    const std::string set = " --set 0=0.75 --set 4=0.3 --set 5=0.125";
    const ShellResult original = Qmhost("info " + kEq + set);
    ASSERT_EQ(original.status, 0) << original.err;
    const std::string program = folder / "eq.fxp", bank = folder / "eq.fxb";
    for (const std::string& file : {program, bank}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(Qmhost("info " + kEq + set + " --save " + file).status, 0);
        const ShellResult loaded = Qmhost("info " + kEq + " --load " + file);
        ASSERT_EQ(loaded.status, 0) << loaded.err;
        // Comparing the whole printout with that of the instance that was set directly also covers
        // 0.3, which has no exact float.
        EXPECT_EQ(loaded.out, original.out);
    }
    // "CcnK", 72 bytes after the count, "FxCk", version 1, "D3EQ", the
    // plug-in's version, six values after the name "Default".
    EXPECT_EQ(Xxd(program, 0, 12), "43636e4b000000484678436b");
    EXPECT_EQ(Xxd(program, 12, 8), "0000000144334551");
    EXPECT_EQ(Xxd(program, 24, 4), "00000006");
    EXPECT_EQ(Xxd(program, 28, 28), "44656661756c74" + std::string(42, '0'));
    // Value i lies at 56 + 4 * i as a big-endian float, so parameter 0 is at 56 and parameter 5 at
    // 76. Six values end at byte 80, the file's size checked below.
    EXPECT_EQ(Xxd(program, 56, 4), "3f400000"); // 0.75
    EXPECT_EQ(Xxd(program, 76, 4), "3e000000"); // 0.125
    EXPECT_EQ(ReadWholeFile(program).size(), 80u);
    EXPECT_EQ(Xxd(bank, 8, 4), "4678426b"); // "FxBk"
    EXPECT_EQ(Xxd(bank, 24, 4), "00000001");
    // A bank without a chunk has no size field, so its first program starts at byte 156, laid out
    // exactly like a program file of its own.
    EXPECT_EQ(Xxd(bank, 156, 80), Xxd(program, 0, 80));
}

TEST_F(QmhostPresets, FilesAPluginCannotTakeAreRefusedWithTheirReason)
{
    const std::string plugin = WritePlugin();
    const std::string good = folder / "good.fxb", eq = folder / "eq.fxp";
    ASSERT_EQ(Qmhost("info " + plugin + " --save " + good).status, 0);
    ASSERT_EQ(Qmhost("info " + kEq + " --save " + eq).status, 0);
    const std::string bytes = ReadWholeFile(good);
    // Returns the path, so that the table below can write a file and name it in the arguments in
    // one expression.
    const auto write = [&](const std::string& name, const std::string& content) {
        const std::string path = folder / name;
        WriteBytes(path, std::vector<std::uint8_t>(content.begin(), content.end()));
        return path;
    };
    std::string otherId = bytes;
    // Bytes 16 to 19 hold the plug-in's id; changing the last turns "qmps" into "qmpx".
    otherId[19] = 'x';
    // The third-party plug-in's bank in format version 2, whose current
    // program is 3 of its one.
    ASSERT_EQ(Qmhost("info " + kEq + " --save " + folder / "eq.fxb").status, 0);
    std::string eqBank = ReadWholeFile(folder / "eq.fxb");
    // Header numbers are big-endian, so bytes 15 and 31 are the low bytes of the format version
    // (12 to 15) and of the current program (28 to 31).
    eqBank[15] = 2;
    eqBank[31] = 3;
    // The damaged files fail at different stages: 100 bytes end inside the 160-byte header, one
    // byte less at the end leaves the header whole but its count too large, and the 20 bytes from
    // 160 on are the start of a bare chunk, which only the plug-in itself can refuse. Programs and
    // parameters count from 0, so number 2 of two is the first one out of range.
    const struct {
        std::string args;
        std::string error;
    } cases[] = {
        {plugin + " --load " + write("cut.fxb", bytes.substr(0, 100)), "the file ends early"},
        {plugin + " --load " + write("short.fxb", bytes.substr(0, bytes.size() - 1)),
         "the file's byte count is larger than the file"},
        {plugin + " --load " + write("damaged.chunk", bytes.substr(160, 20)), "the plug-in refused the chunk"},
        {plugin + " --load " + write("other.fxb", otherId), "the file is for the plug-in 'qmpx'"},
        {plugin + " --load " + eq, "the file is for the plug-in 'D3EQ'"},
        {kEq + " --load " + good, "the file is for the plug-in 'qmps'"},
        {kEq + " --load " + write("current.fxb", eqBank), "the file's current program 3 is none of its 1 programs"},
        {kEq + " --save " + folder / "eq.chunk", "the plug-in keeps no chunks"},
        {plugin + " --load " + folder / "missing.fxp", "cannot read " + folder / "missing.fxp"},
        {plugin + " --program 2", "the plug-in has 2 programs, no program 2"},
        {plugin + " --set 2=1", "the plug-in has 2 parameters, no parameter 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ShellResult r = Qmhost("info " + c.args);
        EXPECT_EQ(r.status, 1);
        // Searches for the reason anywhere in the error output, so the text around it may vary.
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

} // namespace
