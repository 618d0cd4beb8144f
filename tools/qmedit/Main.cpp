// qmedit [FILE] [--size WIDTHxHEIGHT] [--recovery-seconds N] [--jack]: the
// schematic editor's window. It
// opens a module file (what qmexample writes), a plug-in schematic stream or
// an exported plug-in's schematic and shows its top module with its
// components, links and labels; the wheel scrolls (Shift: sideways) and
// with Ctrl zooms, + and - zoom, Home resets the view, a double click on a
// module or Page Down enters it, a double click on empty space or Page Up
// leaves it. Ctrl+Z undoes a change, Ctrl+Y or Ctrl+Shift+Z redoes it; Delete
// deletes the selection, and the Make Module button of the command bar under
// the selection groups it into a new module. Ctrl+S saves the schematic to its module file
// (".hom" files with their header). Ctrl+E
// exports it as a VST 2 plug-in through the export dialog. Shift+C copies a
// picture of the selection to the clipboard, Shift+F also saves it in the
// clippings folder of the documents folder. The toolbox right of the
// schematic lists the component types and the user's library modules:
// typing into its search box finds them, Enter inserts the selected one.
// Under the schematic the module history shows the modules gone through (a
// click shows one again), and under the toolbox the navigator the zoom.
// Without
// FILE it shows an empty schematic. While changes are pending a recovery copy
// is written every N seconds (the "Recovery Save Frequency" preference
// unless given); a copy that a crash left behind is offered back at the next
// start. The title ends in " *" while the schematic has changes not saved.
// Closing the window ends the program and removes the copy, unless
// the window showed a recovered schematic: nothing else holds that yet.
// With --jack the module of a module file plays through the JACK server
// while the window is open (its mono outputs feed the server's first
// ports), so the readouts of its connectors show the values the running
// engine makes; the device stops when the window closes.

#include "editor/SchematicWnd.h"
#include "editor/library/Module.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/BitmapTable.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "platform/GuiThread.h"
#include "platform/MessageBox.h"
#include "tools/common/DevicePlayback.h"
#include "tools/common/SchematicFiles.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/qmedit/DocumentFile.h"
#include "tools/qmedit/EditorFrame.h"
#include "tools/qmedit/RecoveryCopy.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: qmedit [FILE] [--size WIDTHxHEIGHT] [--recovery-seconds N] [--jack]\n";
constexpr int kLargestSide = 8192; // pixels

struct Options {
    std::string file;
    int width = 800;
    int height = 600;
    int recoverySeconds = 0; // 0: the preference's
    bool jack = false;       // play the module through the JACK server
};

Options Parse(const std::vector<std::string>& arguments)
{
    CToolArguments args(arguments);
    Options options;
    while (!args.Done()) {
        if (const auto size = args.Value("--size")) {
            int w = 0, h = 0;
            char end = 0;
            if (std::sscanf(size->c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 1 || h < 1 || w > kLargestSide
                || h > kLargestSide)
                throw CUsageError("--size takes WIDTHxHEIGHT in pixels, each 1 to 8192");
            options.width = w;
            options.height = h;
        } else if (const auto seconds = args.Value("--recovery-seconds")) {
            char end = 0;
            if (std::sscanf(seconds->c_str(), "%d%c", &options.recoverySeconds, &end) != 1
                || options.recoverySeconds < 1)
                throw CUsageError("--recovery-seconds takes a whole number of seconds, at least 1");
        } else if (args.Flag("--jack")) {
            options.jack = true;
        } else {
            args.OperandInto({&options.file});
        }
    }
    if (options.jack && options.file.empty())
        throw CUsageError("--jack plays the module file FILE, which is missing");
    return options;
}

// The module the editor opens: a module file's module inside the engine's
// root, or a schematic stream's top module (owned by schematic). moduleFile
// tells whether the file is a module file, which a save may replace.
CInstCustom* Open(CSynth& engine, CBitmapTable& bitmaps, std::unique_ptr<CInstCustom>& schematic,
                  const std::string& path, bool& moduleFile)
{
    moduleFile = false;
    if (path.empty())
        return engine.GetRootModule();
    const std::string bytes = ReadInputFile(path);
    if (std::filesystem::path(path).extension() == ".hom") {
        CModule entry;
        WORD version = 0;
        if (!entry.LoadFromFile(path.c_str(), false, version))
            throw CToolError(
                path + ": "
                + (entry.GetLoadError() == CModule::WrongVersion
                       ? "a module file of version " + std::to_string(version) + ", which this editor cannot read"
                       : std::string("File corrupted!")));
        auto* module = static_cast<CInstCustom*>(entry.CreateInstance(engine.GetRootModule(), 0, 0, 1));
        if (!module)
            throw CToolError(path + ": File corrupted!");
        moduleFile = true;
        return module;
    }
    if (IsModuleFile(bytes)) {
        moduleFile = true;
        return LoadToolModuleFile(engine, path);
    }
    const std::string appended = AppendedSchematic(path);
    schematic = LoadSchematicStream(engine, bitmaps, appended.empty() ? bytes : appended, path);
    return schematic.get();
}

// The engine's modified flag shown in the frame's title, once there is a frame.
class CModifiedTitle : public SynthOwnerInterface {
public:
    void OnModifiedChanged(bool modified) override
    {
        if (m_frame)
            m_frame->ShowModified(modified);
    }
    void SetFrame(CEditorFrame* frame) { m_frame = frame; }

private:
    CEditorFrame* m_frame = nullptr; // borrowed
};

// What the user is told of a file that could not be opened: a damaged file
// (short, or with records or counts that do not fit) is corrupted, with what
// the reader found; other reasons (a version this editor does not read, a
// file that cannot be read at all) are said as they are.
std::string OpenFailureText(const std::string& reason)
{
    const bool said = reason.find("File corrupted!") != std::string::npos;
    const bool damaged =
        reason.find(" ends early") != std::string::npos || reason.find(" is not a ") != std::string::npos;
    return !said && damaged ? "File corrupted!\n" + reason : reason;
}

int Edit(const std::vector<std::string>& arguments)
{
    const Options options = Parse(arguments);
    SetRunMode(0);
    // The editor pumps the window layer's loop on this thread.
    StopGuiThread();
    CModifiedTitle modifiedTitle;
    CSynth engine(&modifiedTitle);
    CBitmapTable& bitmaps = *engine.GetBitmapTable(); // the schematic's images, where its components look
    std::unique_ptr<CInstCustom> schematic;
    CRecoveryCopy recovery(options.file);
    // A copy left behind (by a crash, or by a recovered session never saved)
    // is offered back; declined, it is discarded.
    bool recover = false;
    if (recovery.Exists()) {
        recover = AfxMessageBox(("A recovery copy of "
                                 + (options.file.empty() ? std::string("the new schematic") : options.file)
                                 + " was left by an earlier session. Open it?")
                                    .c_str(),
                                MB_YESNO | MB_ICONQUESTION)
                  == IDYES;
        if (recover)
            recovery.SetRecovered();
        else
            recovery.Discard();
    }
    std::unique_ptr<CToolbox> toolbox = CEditorFrame::MakeToolbox();
    bool moduleFile = false;
    // A file that cannot be read is reported once the window is up; the
    // editor then shows a new schematic, and the file stays as it was.
    std::string failure;
    CInstCustom* shown = nullptr;
    try {
        shown = recover ? LoadToolModuleFile(engine, recovery.GetPath())
                        : Open(engine, bitmaps, schematic, options.file, moduleFile);
    } catch (const CToolError& error) {
        failure = OpenFailureText(error.what());
        std::fprintf(stderr, "qmedit: %s\n", failure.c_str());
        schematic.reset();
        shown = engine.GetRootModule();
        moduleFile = false;
        recovery.Retarget(std::string());
    }
    // A recovered schematic replaces the file only when that is a module file.
    if (recover && failure.empty() && !options.file.empty()) {
        try {
            moduleFile =
                std::filesystem::path(options.file).extension() == ".hom" || IsModuleFile(ReadInputFile(options.file));
        } catch (const std::exception&) {
            moduleFile = false; // gone since: saving asks for a name
        }
    }
    // The device joins the engine's root module and is linked there, so
    // only a module that the root holds (a module file's) can play; a
    // schematic that did not open is not played.
    std::optional<CDevicePlayback> playback;
    if (options.jack && failure.empty()) {
        if (!engine.GetRootModule()->GetContents().Contains(shown))
            throw CUsageError("--jack plays .qms module files; " + options.file + " is not one");
        playback.emplace(engine, *shown, std::string());
    }
    CDocumentFile document(*shown, recovery, options.file, moduleFile);
    // The schematic's file names its pictures (Shift+F) and its folder.
    if (failure.empty())
        engine.SetSchematicLocation(options.file.c_str());
    engine.FocusModule(shown);
    recovery.SetModule(shown);
    CPreferences& preferences = CPreferences::Get();
    preferences.m_enableAutoRecovery = true;
    if (options.recoverySeconds > 0)
        preferences.m_recoverySaveFrequency = options.recoverySeconds;
    const std::string title = "qmedit" + (options.file.empty() ? std::string() : " - " + options.file);
    {
        CEditorFrame frame(engine, std::move(toolbox), title, options.width, options.height);
        modifiedTitle.SetFrame(&frame);
        frame.ShowModified(engine.IsModified());
        frame.GetSchematic().SetRecoveryHost(&recovery);
        frame.GetSchematic().SetDocumentHost(&document);
        if (!failure.empty())
            MessageBoxA(frame.GetSchematic().GetSafeHwnd(), failure.c_str(), "qmedit: cannot open",
                        MB_OK | MB_ICONERROR);
        frame.Run();
        if (playback)
            playback->Stop();
        frame.GetSchematic().SetDocumentHost(nullptr);
        frame.GetSchematic().SetRecoveryHost(nullptr);
        modifiedTitle.SetFrame(nullptr);
    }
    recovery.OnCleanExit();
    engine.SetClosing(true);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunTool("qmedit", kUsage, argc, argv, Edit);
}
