// qmexport [OPTIONS] MODULE [OUT.so]: exports the module of a module file
// (a 32-bit length, the 16-bit file version, the module's type id and its
// record, as qmexample writes it) as a VST 2 plug-in, the way the editor's
// export does: a copy of quillmere.so from beside this program with the
// plug-in stream appended as "mod.qms" (and, with --embed-libraries, the
// user libraries the schematic calls).
//
// The export settings are the preferences' VST 2 record; the options
// replace its fields for this export. The plug-in's name is the module's
// label (the preferences' name for a module without one) and its unique id
// is derived from the name, unless --name and --id give them. Without
// OUT.so the plug-in goes to the record's plug-ins folder (~/.vst by
// default) under its name.
// Messages of the export go to stderr; the path of a plug-in written to the
// plug-ins folder to stdout. Executables, VST 3 plug-ins and
// 64-bit plug-ins have no runtime here: --exe, --vst3 and --64 are refused.

#include "engine/CodeSizeLimit.h"
#include "engine/Folders.h"
#include "engine/ModuleFileReader.h"
#include "engine/PluginExport.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TextException.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: qmexport [--name NAME] [--vendor VENDOR] [--id ID] [--version N] [--synth] [--zoom Z]\n"
    "                [--code-size-limit BYTES] [--embed-libraries] [--exe | --vst3 | --64] MODULE [OUT.so]\n";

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
    float zoom = 0.0f;     // 0: the root module's default
    int codeSizeLimit = 0; // 0: the editor's
    bool exe = false, vst3 = false, x64 = false;
    const char* module = nullptr;
    const char* out = nullptr;
};

// False for arguments that do not make a command.
bool Parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--name" && hasValue)
            options.settings.m_pluginName = argv[++i];
        else if (arg == "--vendor" && hasValue)
            options.settings.m_vendorName = argv[++i];
        else if (arg == "--id" && hasValue)
            options.settings.m_pluginId = argv[++i];
        else if (arg == "--version" && hasValue) {
            if (std::sscanf(argv[++i], "%d", &options.settings.m_pluginVersion) != 1)
                return false;
        } else if (arg == "--zoom" && hasValue) {
            if (std::sscanf(argv[++i], "%f", &options.zoom) != 1 || !(options.zoom > 0.0f))
                return false;
        } else if (arg == "--code-size-limit" && hasValue) {
            if (std::sscanf(argv[++i], "%d", &options.codeSizeLimit) != 1 || options.codeSizeLimit <= 0)
                return false;
        } else if (arg == "--synth")
            options.settings.m_exportType = 1;
        else if (arg == "--embed-libraries")
            options.settings.m_embedDlls = true;
        else if (arg == "--exe")
            options.exe = true;
        else if (arg == "--vst3")
            options.vst3 = true;
        else if (arg == "--64")
            options.x64 = true;
        else if (!arg.empty() && arg[0] != '-' && !options.module)
            options.module = argv[i];
        else if (!arg.empty() && arg[0] != '-' && !options.out)
            options.out = argv[i];
        else
            return false;
    }
    return options.module != nullptr && options.exe + options.vst3 + options.x64 <= 1;
}

} // namespace

int main(int argc, char** argv)
{
    qm::ScopedMessageBoxHandler messages([](const qm::MessageBoxRequest& request) {
        std::fprintf(stderr, "qmexport: %s\n", request.text.c_str());
        return qm::DefaultMessageBoxAnswer(request.type);
    });
    Options options;
    const CString preferredName = options.settings.m_pluginName;
    options.settings.m_pluginName.Empty();
    options.settings.m_pluginId.Empty();
    if (!Parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options.codeSizeLimit > 0)
        SetCodeSizeLimit(options.codeSizeLimit);
    CSynth engine;
    engine.SuspendRebuilds();
    if (options.zoom > 0.0f)
        engine.GetRootModule()->SetZoom(options.zoom);
    CInstCustom* module = nullptr;
    try {
        module = LoadModuleFile(engine, options.module);
    } catch (const CTextException& error) {
        std::fprintf(stderr, "qmexport: %s: %s\n", options.module, error.GetText().GetString());
        return 1;
    } catch (const CFileException&) {
        std::fprintf(stderr, "qmexport: cannot read %s\n", options.module);
        return 1;
    } catch (const CArchiveException&) {
        std::fprintf(stderr, "qmexport: cannot read %s\n", options.module);
        return 1;
    }

    options.settings.FillEmptyFromLabel(module->GetLabel().IsEmpty() ? preferredName : module->GetLabel());

    CommandLineDialogs dialogs;
    if (options.exe)
        return ExportExecutable(*module, dialogs) ? 0 : 1;
    if (options.vst3)
        return ExportVst(*module, VstExportFormat::Vst3, dialogs) ? 0 : 1;
    CString target;
    if (options.out) {
        const std::filesystem::path out = std::filesystem::absolute(options.out);
        target = Utf8ToCp1252(out.string());
        options.settings.m_pluginsFolder = Utf8ToCp1252(out.parent_path().string());
    } else {
        target = options.settings.MakeVst2Name(options.x64 ? " (64)" : "");
    }
    if (options.x64)
        return WriteVst2Plugin(*module, target, options.settings, true, dialogs) ? 0 : 1;
    if (!ExportVst2Target(*module, target, options.settings, dialogs))
        return 1;
    if (!options.out)
        std::printf("%s\n", Cp1252ToUtf8(target).c_str());
    return 0;
}
