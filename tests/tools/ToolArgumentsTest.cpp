// Every command-line tool as a person who calls it wrongly meets it: --help,
// an unknown option, files that are missing, folders or of the wrong kind,
// outputs into folders that do not exist, and code that does not compile;
// each gets one line that names the file and the reason, and the exit
// status says which kind of mistake it was. Also: what README.md names
// exists.

#include "TestPlugins.h"
#include "ToolTestFiles.h"

#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/InstCustom.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "model/StateData.h"
#include "sound/InstStreamCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A tool pairs the name its own messages begin with (its usage line and its error lines) with the
// command that starts it, because the tests expect the bare name whatever path the program is run
// from.
struct Tool {
    const char* name;
    std::string program;
};

// The help test runs through this table, so a tool entered here has to answer --help with status 0
// and an unknown option with status 2. qmedit is not in the table; the tests below call it on its
// own.
const Tool kTools[] = {
    {"qmasm", QMASM},       {"qmdsp", QMDSP},   {"qmdraw", QMDRAW}, {"qmexample", QMEXAMPLE},
    {"qmexport", QMEXPORT}, {"qmhost", QMHOST}, {"qmrun", QMRUN},
};

// A DSP code text that stops parsing at line 3, column 3.
constexpr const char* kBadDspCode = "streamin in; streamout out;\n  out = in;\n  y = 2;\n";
// An assembly text that stops at line 2, column 1.
constexpr const char* kBadAssembly = "streamin in;\nfoo bar;\n";

// googletest builds a new fixture object for each test, so SetUp lays the input files out afresh
// and a test that needs a plug-in or a module file makes it itself. Run is the way every test here
// starts a tool, which keeps the environment the same for all of them.
class ToolArguments : public ::testing::Test {
protected:
    // Prepares the inputs that exist but cannot serve: a folder where a file is wanted, a file of
    // plain words, and DSP code that does not parse. The paths meant to be missing are simply
    // never made.
    void SetUp() override
    {
        std::filesystem::create_directories(folder.path / "dir");
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before a tool starts.
        std::ofstream(folder / "text.txt") << "just some words\n";
        std::ofstream(folder / "bad.dsp") << kBadDspCode;
    }

    // The export's preferences stay in the test's folder.
    ShellResult Run(const std::string& program, const std::string& arguments)
    {
        // The two variables are set for this one command and leave the test's own environment
        // alone. Standard input is /dev/null, so a tool that reads it meets the end of the file
        // instead of waiting for someone to type.
        return RunShell("HOME=" + folder / "home" + " XDG_CONFIG_HOME=" + folder / "config" + " " + program + " "
                            + arguments + " </dev/null",
                        folder);
    }

    // A module file with one stream code component of the given type whose
    // text is text, between the module's mono ports, saved as the editor
    // saves one.
    std::string WriteCodeModule(const std::string& name, short typeId, const char* text)
    {
        // The engine is declared before the module that points to it, so the module is destroyed
        // first.
        CSynth engine;
        CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
        BuildCodeModule(module, engine, typeId, text);
        // The record goes to memory first because the file starts with the record's length, which
        // is known only once the module has been saved.
        CMemFile record;
        {
            CArchive ar(&record, CArchive::store);
            module.Save(ar);
            // Closing the archive flushes its buffer into the memory file; a length taken earlier
            // could miss the record's last bytes.
            ar.Close();
        }
        const auto length = static_cast<UINT>(record.GetLength());
        std::vector<BYTE> bytes(length);
        // Saving left the position at the end of the record, and a read from there would give
        // nothing.
        record.SeekToBegin();
        record.Read(bytes.data(), length);
        const std::string path = folder / name;
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        // The file's layout is the length as an int, the WORD 160, then the record's bytes. The
        // length counts the record alone, without these two fields.
        ar << static_cast<int>(length) << WORD(160);
        ar.Write(bytes.data(), length);
        // The archive has to close before the file does, as it still holds buffered bytes to write
        // there.
        ar.Close();
        file.Close();
        return path;
    }

    // Fills an empty module with an input port, a code component and an output port, and links
    // them in that order. It is apart from WriteCodeModule so that a test can also export the
    // module straight from memory. typeId has to be one of CInstStreamCode's, because the
    // component is cast to that class without a check.
    static void BuildCodeModule(CInstCustom& module, CSynth& engine, short typeId, const char* text)
    {
        // The label comes back in the tools' messages: the tests expect the words in module
        // "Example".
        module.SetLabel("Example");
        auto add = [&](short type, int x) {
            return module.GetContents().AddComponent(module.CreateComponent(type, &engine, x, 10));
        };
        auto* in = static_cast<CInstAllIn*>(add(CInstAllIn::kTypeId, 2));
        auto* out = static_cast<CInstAllOut*>(add(CInstAllOut::kTypeId, 40));
        // Both ports are set to mono before the links below are made.
        in->SetOutputType(0, ctMono);
        out->SetInputType(0, ctMono);
        auto* code = static_cast<CInstStreamCode*>(add(typeId, 20));
        CMultiLineStateData state;
        state.text = CString(text);
        code->SetData(&state);
        module.CreateLink(in, code, 0, 0);
        module.CreateLink(code, out, 1, 0);
    }

    TempFolder folder;
};

// The first line of the tool's errors.
std::string FirstLine(const std::string& text)
{
    // Without a line break find gives npos, and substr then returns the whole text; an empty text
    // stays empty.
    return text.substr(0, text.find('\n'));
}

TEST_F(ToolArguments, EveryToolAnswersHelpAndNamesAnUnknownOption)
{
    for (const Tool& tool : kTools) {
        SCOPED_TRACE(tool.name);
        const ShellResult help = Run(tool.program, "--help");
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_TRUE(help.out.starts_with(std::string("usage: ") + tool.name + " ")) << help.out;
        // Help that was asked for belongs on standard output alone, whereas the usage after a
        // mistake, checked below, goes to standard error.
        EXPECT_EQ(help.err, "");

        // qmhost takes its command first.
        const ShellResult unknown = Run(tool.program, std::string(tool.name) == "qmhost" ? "info x.so --foo" : "--foo");
        EXPECT_EQ(unknown.status, 2);
        EXPECT_EQ(FirstLine(unknown.err), std::string(tool.name) + ": unknown option --foo");
        EXPECT_NE(unknown.err.find(std::string("usage: ") + tool.name), std::string::npos) << unknown.err;
    }
}

// Runs a table of wrong calls and checks the status, the start of the message and that nothing was
// printed as a result. Status 1 stands for a file that cannot serve, status 2 for a command line
// that is wrong in itself, such as a missing argument or a bad option value.
TEST_F(ToolArguments, FilesThatCannotServeAreNamedWithTheReason)
{
    const std::string missing = folder / "missing.qms", dir = folder / "dir", text = folder / "text.txt";
    const std::string example = QM_EXAMPLE_SCHEMATIC;
    // The folder none is never made, so no output can be written at this path whatever ending a
    // case adds.
    const std::string nowhere = folder / "none/out";
    const std::string plugin = QM_PLUGIN_LIBRARY;
    struct Case {
        std::string program;
        std::string arguments;
        int status;
        // Only the beginning is compared, so a case may stop before a part it does not pin down,
        // such as the folder's name or the loader's own reason.
        std::string line; // how the first line of stderr begins
    };
    const Case cases[] = {
        {QMASM, missing, 1, "qmasm: cannot read " + missing + ": no such file"},
        {QMASM, dir, 1, "qmasm: cannot read " + dir + ": it is a folder"},
        {QMASM, "--target 3 " + text, 2, "qmasm: --target takes 1 or 2, not \"3\""},
        {QMDSP, missing, 1, "qmdsp: cannot read " + missing + ": no such file"},
        {QMDSP, dir, 1, "qmdsp: cannot read " + dir + ": it is a folder"},
        {QMDSP, text + " " + text, 2, "qmdsp: unexpected argument " + text},
        {QMDRAW, missing + " " + folder / "x.png", 1, "qmdraw: cannot read " + missing + ": no such file"},
        {QMDRAW, dir + " " + folder / "x.png", 1, "qmdraw: cannot read " + dir + ": it is a folder"},
        {QMDRAW, text + " " + folder / "x.png", 1, "qmdraw: " + text + " is not a module file or schematic stream"},
        {QMDRAW, example + " " + nowhere + ".png", 1,
         "qmdraw: cannot write " + nowhere + ".png: there is no folder " + folder / "none"},
        {QMDRAW, example, 2, "qmdraw: the image to write is missing"},
        {QMEXAMPLE, "--dspcode " + missing + " " + folder / "x.qms", 1,
         "qmexample: cannot read " + missing + ": no such file"},
        {QMEXAMPLE, "--dspcode " + dir + " " + folder / "x.qms", 1,
         "qmexample: cannot read " + dir + ": it is a folder"},
        {QMEXAMPLE, nowhere + ".qms", 1, "qmexample: cannot write " + nowhere + ".qms: there is no folder "},
        {QMEXAMPLE, dir, 1, "qmexample: cannot write " + dir + ": it is a folder"},
        {QMEXAMPLE, "", 2, "qmexample: the module file to write is missing"},
        {QMEXAMPLE, "--system-module Clock " + folder / "x.hom", 2, "qmexample: unknown System module \"Clock\""},
        {QMEXPORT, missing + " " + folder / "x.so", 1, "qmexport: cannot read " + missing + ": no such file"},
        {QMEXPORT, dir + " " + folder / "x.so", 1, "qmexport: cannot read " + dir + ": it is a folder"},
        {QMEXPORT, text + " " + folder / "x.so", 1, "qmexport: " + text + " is not a module file"},
        {QMEXPORT, example + " " + nowhere + ".so", 1,
         "qmexport: cannot write " + nowhere + ".so: there is no folder "},
        {QMEXPORT, "--id ABCDE " + example + " " + folder / "x.so", 2,
         "qmexport: --id takes exactly four characters, not \"ABCDE\""},
        {QMEXPORT, "--id ABC " + example + " " + folder / "x.so", 2, "qmexport: --id takes exactly four characters"},
        {QMHOST, "info " + missing, 1, "qmhost: cannot load " + missing + ": no such file"},
        {QMHOST, "info " + dir, 1, "qmhost: cannot load " + dir + ": it is a folder"},
        {QMHOST, "info " + text, 1, "qmhost: cannot load " + text + ": "},
        {QMHOST, "info " + plugin, 1, "qmhost: " + plugin + " is the plug-in runtime without a schematic"},
        {QMHOST, "render " + std::string(QM_TEST_GAIN) + " --seconds 1 --out " + nowhere + ".wav", 1,
         "qmhost: cannot write " + nowhere + ".wav: there is no folder "},
        {QMHOST, "render " + std::string(QM_TEST_GAIN) + " --in " + dir + " --out " + folder / "x.wav", 1,
         "qmhost: cannot read " + dir + ": it is a folder"},
        {QMRUN, missing + " --jack", 1, "qmrun: cannot read " + missing + ": no such file"},
        {QMRUN, dir + " --jack", 1, "qmrun: cannot read " + dir + ": it is a folder"},
        {QMRUN, text + " --jack", 1, "qmrun: " + text + " is not a module file"},
        {QMRUN, example, 2, "qmrun: --jack or --alsa DEVICE is missing"},
        {QMEDIT, "--jack", 2, "qmedit: --jack plays the module file FILE, which is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ShellResult r = Run(c.program, c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // A plug-in's own message box may come first; ours is the last line
        // of the tool's name, followed only by the usage for status 2.
        const std::string tool = c.line.substr(0, c.line.find(':') + 2);
        // The text searched for is the tool's name with the colon and space: in "qmasm: cannot
        // read" the colon is at 5, so the first 7 characters are taken.
        const std::size_t at = r.err.find(tool);
        // This must end the test when the name is absent, since substr throws when it starts at
        // npos.
        ASSERT_NE(at, std::string::npos) << r.err;
        EXPECT_TRUE(r.err.substr(at).starts_with(c.line)) << r.err;
        // Compares two truth values, so it fails both when status 2 comes without the usage and
        // when status 1 comes with it.
        EXPECT_EQ(r.err.find("usage: ") != std::string::npos, c.status == 2) << r.err;
    }
    // The cases share one folder and gave these names as outputs, so one look after the loop shows
    // whether any refused call left a file behind.
    for (const char* made : {"x.png", "x.qms", "x.so", "x.wav"})
        EXPECT_FALSE(std::filesystem::exists(folder / made)) << made;
}

// Checks that the place is counted from 1 in the code's own text, whether the code comes from a
// file or from inside a module. In kBadDspCode the y stands on the third line after two spaces,
// hence 3:3; in kBadAssembly foo opens the second line, hence 2:1.
TEST_F(ToolArguments, CodeThatDoesNotCompileIsRefusedWithItsPlace)
{
    const std::string dsp = WriteCodeModule("dsp.qms", CInstStreamCode::kDspCodeTypeId, kBadDspCode);
    const std::string assembly = WriteCodeModule("asm.qms", CInstStreamCode::kAssemblerTypeId, kBadAssembly);
    struct Case {
        std::string program;
        std::string arguments;
        std::string line;
    };
    const Case cases[] = {
        {QMEXAMPLE, "--dspcode " + folder / "bad.dsp" + " " + folder / "x.qms",
         "qmexample: " + folder / "bad.dsp" + ":3:3: does not parse from here: y = 2;"},
        {QMDSP, folder / "bad.dsp", "qmdsp: " + folder / "bad.dsp" + ":3:3: does not parse from here: y = 2;"},
        {QMEXPORT, dsp + " " + folder / "x.so",
         "qmexport: " + dsp + ": DSP code in module \"Example\":3:3: does not parse from here: y = 2;"},
        {QMEXPORT, assembly + " " + folder / "x.so",
         "qmexport: " + assembly + ": assembler code in module \"Example\":2:1: does not parse from here: foo bar;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ShellResult r = Run(c.program, c.arguments);
        EXPECT_EQ(r.status, 1);
        // The whole of standard error is compared, so a usage text or a second message would fail
        // the test too.
        EXPECT_EQ(r.err, c.line + "\n");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "x.qms"));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.so"));
}

// A plug-in exported with code that did not compile (the editor exports it
// all the same) loads in a host, but qmhost says what is wrong with it.
TEST_F(ToolArguments, QmhostTellsOfAPluginWhoseCodeDidNotCompile)
{
    const std::string plugin = folder / "broken.so";
    {
        CSynth engine;
        CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
        BuildCodeModule(module, engine, CInstStreamCode::kDspCodeTypeId, kBadDspCode);
        // Makes sure that the code really failed in the engine; otherwise the rest would be
        // testing a sound plug-in.
        ASSERT_TRUE(module.HasError());
        WriteTestPlugin(QM_TEST_VOICES_RUNTIME, TestPluginHeader("qmbr", "Broken"), module, plugin);
    }
    const std::string line =
        "qmhost: " + plugin + ": the code in module \"Example\" did not compile when it was exported\n";
    const ShellResult info = Run(QMHOST, "info " + plugin);
    EXPECT_EQ(info.status, 1);
    // The plug-in still loads and its details are printed, although the status is 1.
    EXPECT_TRUE(info.out.starts_with("name: Broken\n")) << info.out;
    // Only the end is compared, which leaves room for what the plug-in itself prints before.
    EXPECT_TRUE(info.err.ends_with(line)) << info.err;

    const ShellResult render = Run(QMHOST, "render " + plugin + " --seconds 0.1 --out " + folder / "x.wav");
    EXPECT_EQ(render.status, 1);
    EXPECT_TRUE(render.err.ends_with(line)) << render.err;
    // For render the complaint has to come in place of the sound file, not beside it.
    EXPECT_FALSE(std::filesystem::exists(folder / "x.wav"));

    // The same plug-in with code that compiles is not reported.
    const std::string good = folder / "good.so";
    {
        // Built the same way as the broken plug-in except for the code, id and name, so a
        // complaint here would have to come from something other than code that fails to compile.
        CSynth engine;
        CInstCustom module(0, &engine, engine.GetRootModule(), 10, 10);
        BuildCodeModule(module, engine, CInstStreamCode::kDspCodeTypeId, "streamin in; streamout out; out = in;");
        WriteTestPlugin(QM_TEST_VOICES_RUNTIME, TestPluginHeader("qmgo", "Good"), module, good);
    }
    const ShellResult fine = Run(QMHOST, "info " + good);
    EXPECT_EQ(fine.status, 0) << fine.err;
}

TEST_F(ToolArguments, SavingPresetsOfAPluginWithoutAnyNamesTheReason)
{
    const std::string plugin = folder / "example.so";
    // The export has to succeed first, or the status 1 expected below could come from a plug-in
    // that is not there.
    ASSERT_EQ(Run(QMEXPORT, std::string(QM_EXAMPLE_SCHEMATIC) + " " + plugin).status, 0);
    const ShellResult r = Run(QMHOST, "info " + plugin + " --save " + folder / "all.fxb");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.ends_with("qmhost: cannot write " + folder / "all.fxb"
                                + ": the plug-in has no presets to save: it gave an empty chunk\n"))
        << r.err;
}

// qmedit plays only a module file's module, which the engine's root holds:
// an exported plug-in's schematic is refused for --jack before any window.
TEST_F(ToolArguments, QmeditPlaysOnlyModuleFiles)
{
    const std::string plugin = folder / "example.so";
    ASSERT_EQ(Run(QMEXPORT, std::string(QM_EXAMPLE_SCHEMATIC) + " " + plugin).status, 0);
    const ShellResult r = Run(QMEDIT, plugin + " --jack");
    // Status 2 because the file itself is good and only its use with --jack is wrong.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("qmedit: --jack plays .qms module files; " + plugin + " is not one\n"), std::string::npos)
        << r.err;
}

// The layout table of README.md names folders that exist, with the
// sub-folders it names in backquotes; the qmexample kinds that README.md
// and the docs name are kinds qmexample makes, and docs/building.md names
// every kind that qmexample's usage lists.
TEST_F(ToolArguments, ReadmeNamesOnlyFoldersAndExampleKindsThatExist)
{
    const std::string source = QM_SOURCE_DIR;
    const std::string readme = ReadWholeFile(source + "/README.md");
    // Matches a whole line of exactly two cells whose first begins and ends with a backquote, such
    // as | `engine/` | text |. The table's heading and its line of dashes do not match and are
    // passed over.
    const std::regex row(R"(^\| (`[^|]*`) \| ([^|]*) \|$)");
    // Takes the name without its slash: `engine/` gives engine. A path of several parts or a file
    // name in backquotes does not match.
    const std::regex name("`([a-z0-9_]+)/`");
    int rows = 0;
    std::istringstream lines(readme);
    for (std::string line; std::getline(lines, line);) {
        std::smatch cells;
        if (!std::regex_match(line, cells, row))
            continue;
        ++rows;
        // The cells are copied into strings that outlive the loops below, because a regex iterator
        // refers to the text it walks through and does not keep it.
        const std::string first = cells[1], second = cells[2];
        std::vector<std::string> folders;
        for (std::sregex_iterator it(first.begin(), first.end(), name), end; it != end; ++it)
            folders.push_back((*it)[1]);
        for (const std::string& top : folders) {
            EXPECT_TRUE(std::filesystem::is_directory(source + "/" + top)) << top;
            // Sub-folders of a row of one folder.
            if (folders.size() != 1)
                continue;
            for (std::sregex_iterator it(second.begin(), second.end(), name), end; it != end; ++it)
                EXPECT_TRUE(std::filesystem::is_directory(source + "/" + top + "/" + (*it)[1].str()))
                    << top << "/" << (*it)[1];
        }
    }
    // Guards against a table whose form has changed: if no row matched, the loop would check
    // nothing and still pass.
    EXPECT_GT(rows, 10);

    const ShellResult usage = Run(QMEXAMPLE, "--help");
    std::smatch listed;
    // The kinds stand in the usage as one run joined by bars, as in --kind a|b|c, and the match
    // ends at the first character that is neither a small letter nor a bar.
    ASSERT_TRUE(std::regex_search(usage.out, listed, std::regex(R"(--kind ([a-z|]+))"))) << usage.out;
    // A set, so that a kind listed twice counts once towards the least number expected below.
    std::set<std::string> kinds;
    std::istringstream names(listed[1].str());
    for (std::string kind; std::getline(names, kind, '|');)
        kinds.insert(kind);
    EXPECT_GE(kinds.size(), 14u);
    const std::string building = ReadWholeFile(source + "/docs/building.md");
    for (const std::string& kind : kinds)
        EXPECT_NE(building.find("`" + kind + "`"), std::string::npos) << kind << " is not in docs/building.md";
    // Finds a kind where a document shows it in a command, as in --kind synth. A placeholder in
    // capitals does not match and so is not taken for a kind.
    const std::regex kindOption(R"(--kind ([a-z]+))");
    for (const std::string& doc : {source + "/README.md", source + "/docs/building.md", source + "/docs/status.md"}) {
        const std::string text = ReadWholeFile(doc);
        for (std::sregex_iterator it(text.begin(), text.end(), kindOption), end; it != end; ++it)
            EXPECT_TRUE(kinds.count((*it)[1])) << doc << " names the kind " << (*it)[1];
    }
}

} // namespace
