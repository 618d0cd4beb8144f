// qmexport [OPTIONS] MODULE [OUT.so]: exports the module of a module file
// (a 32-bit length, the 16-bit file version, the module's type id and its
// record, as qmexample writes it) as a VST 2 plug-in, the way the editor's
// export does: a copy of quillmere.so from beside this program with the
// plug-in stream appended as "mod.qms" (and, with --embed-libraries, the
// user libraries the schematic calls). With --exe it makes a stand-alone
// program instead: a copy of quillmere-exe from beside this program with
// the program's stream appended, named after the program.
//
// The export settings are the preferences' VST 2 record; the options
// replace its fields for this export. The plug-in's name is the module's
// label (the preferences' name for a module without one) and its unique id
// is derived from the name, unless --name and --id give them. Without
// OUT.so the plug-in goes to the record's plug-ins folder (~/.vst by
// default) under its name.
// A program's settings are the preferences' executable record; its name is
// the plug-in's name as above, --exe-options sets its six option flags
// (a comma-separated list of full-screen, devices-menu, right-click-menu,
// default-audio, esc-quits and loading-screen, or "none"), and without OUT
// it goes to the record's exe folder (the documents folder by default).
// Messages of the export go to stderr; the path of a file written to the
// default folder to stdout. VST 3 plug-ins and 64-bit targets have no
// runtime here: --vst3 and --64 are refused.
// So is a module whose stream code does not compile, with the line and
// column where it stops: its plug-in would render silence there; and,
// unless --allow-no-pins, a module with no audio or MIDI connectors, whose
// plug-in no host could feed or hear.

#include "engine/CodeSizeLimit.h"
#include "engine/Folders.h"
#include "engine/ModuleFileReader.h"
#include "engine/PluginExport.h"
#include "engine/PluginPins.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TextException.h"
#include "tools/common/CodeDiagnostics.h"
#include "tools/common/SchematicFiles.h"
#include "tools/common/ToolCommandLine.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: qmexport [--name NAME] [--vendor VENDOR] [--id ID] [--version N] [--synth] [--zoom Z]\n"
    "                [--code-size-limit BYTES] [--embed-libraries] [--allow-no-pins]\n"
    "                [--exe [--exe-options LIST] | --vst3] [--64] MODULE [OUT]\n";

// The program options --exe-options names, with the record's flag of each.
struct ExeOptionName {
    const char* name;
    bool CExeExportSettings::*flag;
};
constexpr ExeOptionName kExeOptionNames[] = {
    {"full-screen", &CExeExportSettings::m_fullScreen},
    {"devices-menu", &CExeExportSettings::m_devicesMenu},
    {"right-click-menu", &CExeExportSettings::m_rightClickMenu},
    {"default-audio", &CExeExportSettings::m_startDefaultAudio},
    {"esc-quits", &CExeExportSettings::m_escQuits},
    {"loading-screen", &CExeExportSettings::m_loadingScreen},
};

// Sets the six flags to those the list names.
void SetExeOptions(CExeExportSettings& settings, const std::string& list)
{
    for (const ExeOptionName& option : kExeOptionNames)
        settings.*option.flag = false;
    if (list == "none")
        return;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, end - start);
        const auto* option = std::find_if(std::begin(kExeOptionNames), std::end(kExeOptionNames),
                                          [&](const ExeOptionName& o) { return name == o.name; });
        if (option == std::end(kExeOptionNames))
            throw CUsageError("--exe-options does not know \"" + name + "\"");
        settings.*option->flag = true;
        start = end + 1;
    }
}

// The command line's answers to the export's questions: the user named the
// target, so it is replaced; warnings are printed by the message handler.
class CommandLineDialogs : public IExportDialogs {
public:
    bool AskOverwriteFile(const CString&) override { return true; }
    bool ShowDllWarning(int, const CString& text) override
    {
        std::fprintf(stderr, "qmexport: %s\n", text.GetString());
        return false;
    }
    void OpenProgress(const CString&, CProgressCounter&) override {}
    void CloseProgress() override {}
};

struct Options {
    CVstExportSettings settings = CPreferences::Get().m_vst2[0];
    CExeExportSettings exeSettings = CPreferences::Get().m_exe[0];
    bool exeOptionsGiven = false;
    float zoom = 0.0f;     // 0: the root module's default
    int codeSizeLimit = 0; // 0: the editor's
    bool exe = false, vst3 = false, x64 = false;
    bool allowNoPins = false; // write a plug-in with no audio or MIDI pins
    std::string module;
    std::string out;       // empty: the plug-ins folder
    CString preferredName; // the preferences' name, for a module without a label
};

Options Parse(const std::vector<std::string>& arguments)
{
    CToolArguments args(arguments);
    Options options;
    // Name and id default to the module's label, not to the last export's.
    options.preferredName = options.settings.m_pluginName;
    options.settings.m_pluginName.Empty();
    options.settings.m_pluginId.Empty();
    while (!args.Done()) {
        if (const auto name = args.Value("--name")) {
            options.settings.m_pluginName = name->c_str();
        } else if (const auto vendor = args.Value("--vendor")) {
            options.settings.m_vendorName = vendor->c_str();
        } else if (const auto id = args.Value("--id")) {
            // The unique id is the four bytes of a 32-bit number.
            if (id->size() != 4)
                throw CUsageError("--id takes exactly four characters, not \"" + *id + "\"");
            options.settings.m_pluginId = id->c_str();
        } else if (const auto version = args.Value("--version")) {
            options.settings.m_pluginVersion = ParseWholeNumber("--version", *version, 0, INT_MAX);
        } else if (const auto zoom = args.Value("--zoom")) {
            options.zoom = ParsePositiveNumber("--zoom", *zoom);
        } else if (const auto limit = args.Value("--code-size-limit")) {
            options.codeSizeLimit = ParseWholeNumber("--code-size-limit", *limit, 1, INT_MAX);
        } else if (args.Flag("--synth")) {
            options.settings.m_exportType = 1;
        } else if (args.Flag("--embed-libraries")) {
            options.settings.m_embedDlls = true;
        } else if (args.Flag("--allow-no-pins")) {
            options.allowNoPins = true;
        } else if (args.Flag("--exe")) {
            options.exe = true;
        } else if (const auto list = args.Value("--exe-options")) {
            SetExeOptions(options.exeSettings, *list);
            options.exeOptionsGiven = true;
        } else if (args.Flag("--vst3")) {
            options.vst3 = true;
        } else if (args.Flag("--64")) {
            options.x64 = true;
        } else {
            args.OperandInto({&options.module, &options.out});
        }
    }
    if (options.module.empty())
        throw CUsageError("the module file to export is missing");
    if (options.exe && options.vst3)
        throw CUsageError("--exe and --vst3 exclude each other");
    if (options.exeOptionsGiven && !options.exe)
        throw CUsageError("--exe-options goes with --exe");
    return options;
}

// The absolute path of OUT, whose folder becomes the record's.
CString OutPath(const std::string& out, CString& folder)
{
    const std::filesystem::path path = std::filesystem::absolute(out);
    folder = Utf8ToCp1252(path.parent_path().string());
    return Utf8ToCp1252(path.string());
}

// The stand-alone program: the executable record with the plug-in's name
// and the command line's libraries flag; nothing is started afterwards.
int ExportProgram(CInstCustom& module, Options& options, IExportDialogs& dialogs)
{
    CExeExportSettings& settings = options.exeSettings;
    settings.m_exeName = options.settings.m_pluginName;
    settings.m_embedDlls = options.settings.m_embedDlls;
    settings.m_launchOnCompletion = false;
    const CString target = !options.out.empty() ? OutPath(options.out, settings.m_exeFolder)
                                                : settings.MakeExeName(options.x64 ? " (64)" : "");
    if (options.x64)
        return WriteExecutable(module, target, settings, true, dialogs) ? 0 : 1;
    if (!ExportExecutableTarget(module, target, settings, dialogs))
        return 1;
    if (options.out.empty())
        std::printf("%s\n", Cp1252ToUtf8(target).c_str());
    return 0;
}

int Export(const std::vector<std::string>& arguments)
{
    Options options = Parse(arguments);
    if (!options.out.empty())
        CheckOutputFile(options.out);
    if (options.codeSizeLimit > 0)
        SetCodeSizeLimit(options.codeSizeLimit);
    CSynth engine;
    engine.SuspendRebuilds();
    if (options.zoom > 0.0f)
        engine.GetRootModule()->SetZoom(options.zoom);
    CInstCustom* module = LoadToolModuleFile(engine, options.module);
    // Code that does not compile would make a plug-in that renders silence.
    const std::vector<std::string> codeErrors = StreamCodeErrors(*module);
    if (!codeErrors.empty())
        throw CToolError(options.module + ": " + codeErrors.front()
                         + (codeErrors.size() > 1 ? " (and " + std::to_string(codeErrors.size() - 1) + " more)" : ""));

    // A program may be all panel; a plug-in with no pins is one no host can use.
    if (!options.exe && !options.allowNoPins && !CountPluginPins(*module).Any())
        throw CToolError(options.module + ": " + kNoPluginPinsText + " (--allow-no-pins writes it anyway)");

    options.settings.FillEmptyFromLabel(module->GetLabel().IsEmpty() ? options.preferredName : module->GetLabel());

    CommandLineDialogs dialogs;
    if (options.vst3)
        return ExportVst(*module, VstExportFormat::Vst3, dialogs) ? 0 : 1;
    if (options.exe)
        return ExportProgram(*module, options, dialogs);
    CString target;
    if (!options.out.empty()) {
        target = OutPath(options.out, options.settings.m_pluginsFolder);
    } else {
        target = options.settings.MakeVst2Name(options.x64 ? " (64)" : "");
    }
    if (options.x64)
        return WriteVst2Plugin(*module, target, options.settings, true, dialogs) ? 0 : 1;
    if (!ExportVst2Target(*module, target, options.settings, dialogs))
        return 1;
    if (options.out.empty())
        std::printf("%s\n", Cp1252ToUtf8(target).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qm::ScopedMessageBoxHandler messages([](const qm::MessageBoxRequest& request) {
        std::fprintf(stderr, "qmexport: %s\n", request.text.c_str());
        return qm::DefaultMessageBoxAnswer(request.type);
    });
    return RunTool("qmexport", kUsage, argc, argv, Export);
}
