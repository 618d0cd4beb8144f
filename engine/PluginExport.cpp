/*
 * Exports a module as a VST 2 plug-in or a program by appending its stream to a copy of a runtime
 * file. The entry points choose the 32-bit settings, show warnings, check the target and mark the
 * engine as exporting. The stream is then made in memory: header fields, bitmap table, module
 * record, and component paths last. Only a stream that was not cancelled reaches the file writer,
 * together with the user's libraries if asked for. The engine's export filter, code target and
 * bitmap table are changed for the duration of the write, so the order and nesting of the scopes
 * matter.
 */
#include "engine/PluginExport.h"

#include "engine/AppendedFileWriter.h"
#include "engine/ExeHeader.h"
#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "engine/OptionalDlls.h"
#include "engine/PluginHeader.h"
#include "engine/Preferences.h"
#include "engine/SchematicArchive.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "engine/TextUtils.h"
#include "engine/Vst3ExportInfo.h"
#include "engine/WindowsTimer.h"
#include "model/BitmapTable.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/ProgressCounter.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "sound/SavedCodeTarget.h"

#include <functional>

const char* const kVst2WriteFailedText = "The plug-in could not be written.";
// The %s receives the comma-separated file names that AppendUserDlls collects.
const char* const kLibrariesNotEmbeddedText =
    "These libraries could not be loaded from memory and were not embedded: %s. The plug-in looks for them in its "
    "own folder.";
const char* const kLockedTargetText = "%s is in use by another program and cannot be replaced.";
const char* const kExeWriteFailedText = "Couldn't create Executable!";
const char* const kNoVst3RuntimeText = "VST 3 plug-ins cannot be exported: this system has no VST 3 runtime.";
const char* const kNo64BitRuntimeText =
    "64-bit plug-ins cannot be exported: this system builds only the 32-bit runtime.";
const char* const kNo64BitExecutableText =
    "64-bit programs cannot be exported: this system builds only the 32-bit runtime.";
const char* const kSynthWithoutMidiText =
    "The module has no MIDI input pin: the instrument will hear none of the notes the host plays.";

namespace {

constexpr short kPresetManagerTypeId = 190;
constexpr short kDelayCompensationTypeId = 453;
constexpr short kExternalLibraryTypeId = 1070;
constexpr short kExeBackgroundTypeId = 1055;
// The growth step of the memory file that receives the stream.
constexpr UINT kStreamGrowth = 100000;
// The progress dialog's texts (string resources 19198 and 19202).
constexpr const char* kProgressText = "Exporting the VST plug-in...";
constexpr const char* kExeProgressText = "Exporting the program...";

// Calls visit for every component of the tree below module, depth first in
// contents order; stops when visit answers true.
bool VisitComponents(CInstCustom& module, const std::function<bool(CInst&)>& visit)
{
    // The module passed in is not visited itself. A nested module is visited before its contents,
    // so an answer of true for it also skips what is inside.
    CModuleContents& contents = module.GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* component = contents.GetComponent(i);
        if (!component)
            continue;
        if (visit(*component))
            return true;
        if (component->IsModule() && VisitComponents(*static_cast<CInstCustom*>(component), visit))
            return true;
    }
    return false;
}

// First in the order of VisitComponents: a match inside a nested module comes before a match that
// follows that module. Null when the tree has none.
CInst* FindFirstOfType(CInstCustom& module, short typeId)
{
    CInst* found = nullptr;
    VisitComponents(module, [&](CInst& component) {
        if (component.GetTypeId() != typeId)
            return false;
        found = &component;
        return true;
    });
    return found;
}

// The export filter alone, raised while a path is computed.
std::vector<int> PathUnderExportFilter(CInstCustom& module, CInst* component)
{
    CSynth* synth = SynthOf(module.GetEngine());
    if (synth)
        synth->SetExportFilter(true);
    std::vector<int> path = GetExportPath(module, component);
    if (synth)
        synth->SetExportFilter(false);
    return path;
}

// Raises the engine's export marks and the saved code target around the
// module record; they are lowered again however the record ends.
class CExportRecordScope {
public:
    CExportRecordScope(CSynth* synth, bool x64) : m_synth(synth)
    {
        if (m_synth) {
            m_synth->SetExportFilter(true);
            m_synth->m_dropStreamCodeSource = true;
        }
        // The target is a process-wide setting rather than one of the engine's, so it is set even
        // for a module without an engine: 2 for 64-bit, 1 for 32-bit.
        SavedCodeTarget() = x64 ? 2 : 1;
    }
    ~CExportRecordScope()
    {
        // Goes back to the 32-bit value and to a lowered filter, not to what was set before, so
        // these scopes must not be nested.
        SavedCodeTarget() = 1;
        if (m_synth) {
            m_synth->m_dropStreamCodeSource = false;
            m_synth->SetExportFilter(false);
        }
    }
    CExportRecordScope(const CExportRecordScope&) = delete;
    CExportRecordScope& operator=(const CExportRecordScope&) = delete;

private:
    CSynth* m_synth;
};

// The zoom of the exported module's parent: the panel's zoom in the plug-in.
float ParentZoom(CInstCustom& module)
{
    CInstCustom* parent = module.GetParent();
    return parent ? parent->GetZoom() : 1.0f;
}

int TriggerLimitModeOf(CInstCustom& module)
{
    CSynth* synth = SynthOf(module.GetEngine());
    return synth ? synth->GetRunState().GetTriggerLimitMode() : 0;
}

CPluginHeader MakeVst2Header(CInstCustom& module, const CVstExportSettings& settings, const CPreferences& preferences)
{
    CPluginHeader header;
    // The cast gives null for a missing manager as well as for one without this interface; both
    // counts then keep the header's defaults.
    if (auto* manager = dynamic_cast<IExportedPresetManager*>(module.FindPresetManager())) {
        header.programCount = static_cast<short>(manager->GetProgramCount());
        header.parameterCount = static_cast<short>(manager->GetParameterCount());
    }
    header.uniqueId = settings.m_pluginId;
    // Any non-zero export type marks an instrument, the case for which ExportVst2Target looks for
    // a MIDI input.
    header.synth = static_cast<BYTE>(settings.m_exportType) != 0;
    header.panelZoom = ParentZoom(module);
    header.name = settings.m_pluginName;
    header.vendor = settings.m_vendorName;
    header.vendorVersion = settings.m_pluginVersion;
    // The header field has the opposite sense of the setting: creating the files writes false.
    header.wavetablesWithoutCacheFiles = !settings.m_createWavetableFiles;
    header.codeSizeLimit = GetCodeSizeLimit();
    header.rubyTimeout = preferences.m_rubyTimeout;
    header.triggerLimitMode = TriggerLimitModeOf(module);
    return header;
}

// The table pruned for a save, and whole again afterwards.
class CBitmapStashScope {
public:
    explicit CBitmapStashScope(CBitmapTable* table) : m_table(table)
    {
        if (m_table)
            m_table->StashForSave();
    }
    ~CBitmapStashScope()
    {
        if (m_table)
            m_table->RestoreStash();
    }
    CBitmapStashScope(const CBitmapStashScope&) = delete;
    CBitmapStashScope& operator=(const CBitmapStashScope&) = delete;

private:
    CBitmapTable* m_table; // borrowed; may be null
};

// The bitmap table, then the module's record under the export marks, then
// what follows the module (its component paths and the like, which
// afterModule writes); without a table of the caller's, the engine's, pruned
// to the entries in use while the module writes their indexes and whole
// again once everything after the module is written.
void WriteTableModuleAndPaths(CArchive& ar, CInstCustom& module, bool x64, const CBitmapTable* bitmaps,
                              const std::function<void()>& afterModule)
{
    CSynth* synth = SynthOf(module.GetEngine());
    // A table from the caller is written as it stands, and the engine's own is then neither pruned
    // nor saved. Without a caller's table or an engine, a zero takes the table's place so that the
    // module record still follows one.
    CBitmapTable* engineTable = !bitmaps && synth ? synth->GetBitmapTable() : nullptr;
    CBitmapStashScope stash(engineTable);
    if (bitmaps)
        bitmaps->Save(ar);
    else if (engineTable)
        engineTable->Save(ar);
    else
        ar << 0; // a bitmap table without entries
    {
        // The block ends these marks before afterModule runs. The paths written there raise and
        // lower the export filter themselves, which would clear it early if the scope were still
        // open.
        CExportRecordScope marks(synth, x64);
        module.Save(ar);
    }
    afterModule();
}

// The plug-ins' two paths: to the preset manager, then to the first delay
// compensation.
void WritePluginPaths(CArchive& ar, CInstCustom& module)
{
    // Both paths are written even when the component is missing; an empty path then holds its
    // place, so the second cannot be taken for the first.
    WriteComponentPath(ar, PathUnderExportFilter(module, module.FindPresetManager()));
    WriteComponentPath(ar, PathUnderExportFilter(module, FindFirstOfType(module, kDelayCompensationTypeId)));
}

void WriteVst2HeaderWith(CArchive& ar, CInstCustom& module, const CVstExportSettings& settings, bool x64,
                         const CBitmapTable* bitmaps, const CPreferences& preferences)
{
    WritePluginHeaderFields(ar, MakeVst2Header(module, settings, preferences));
    WriteTableModuleAndPaths(ar, module, x64, bitmaps, [&] { WritePluginPaths(ar, module); });
}

CExeHeader MakeExeHeader(CInstCustom& module, const CExeExportSettings& settings, const CPreferences& preferences)
{
    CExeHeader header;
    header.exeName = settings.m_exeName;
    const float zoom = ParentZoom(module);
    const RectF area = module.GetGuiRect();
    // The window takes the panel's size as shown in the parent: a panel 400 wide at zoom 1.5 gives
    // 600.
    header.windowWidth = area.Width * zoom;
    header.windowHeight = area.Height * zoom;
    header.options = ExeOptionsOf(settings);
    header.panelZoom = zoom;
    CStatistics statistics;
    module.GetContents().CountStatistics(statistics, true, false, false, false);
    // Property modules are counted apart in the statistics, so the total needs both numbers.
    header.moduleCount = statistics.modules + statistics.propertyModules;
    header.wavetablesWithoutCacheFiles = !settings.m_createWavetableFiles;
    header.codeSizeLimit = GetCodeSizeLimit();
    header.rubyTimeout = preferences.m_rubyTimeout;
    header.triggerLimitMode = TriggerLimitModeOf(module);
    return header;
}

void WriteExeHeaderWith(CArchive& ar, CInstCustom& module, const CExeExportSettings& settings, bool x64,
                        const CBitmapTable* bitmaps, const CPreferences& preferences)
{
    WriteExeHeaderFields(ar, MakeExeHeader(module, settings, preferences));
    WriteTableModuleAndPaths(ar, module, x64, bitmaps, [&] {
        // A program gets the preset manager's path alone, without the delay compensation path of
        // the plug-ins, and the background colour in its place.
        WriteComponentPath(ar, PathUnderExportFilter(module, module.FindPresetManager()));
        // White stays when the module has no background component.
        BYTE red = 255, green = 255, blue = 255;
        if (auto* background = dynamic_cast<IExportedBackground*>(FindFirstOfType(module, kExeBackgroundTypeId))) {
            const DWORD argb = background->GetBackgroundColour();
            // The casts keep the low byte of each shift, so alpha is dropped: 0xFF336699 gives red
            // 0x33, green 0x66 and blue 0x99.
            red = static_cast<BYTE>(argb >> 16);
            green = static_cast<BYTE>(argb >> 8);
            blue = static_cast<BYTE>(argb);
        }
        WriteExeBackground(ar, red, green, blue);
    });
}

void WriteVst3HeaderWith(CArchive& ar, CInstCustom& module, const CVstExportSettings& settings, bool x64,
                         const CBitmapTable* bitmaps, const CPreferences& preferences)
{
    CVst3ExportInfo(settings, ParentZoom(module), TriggerLimitModeOf(module)).Serialize(ar);
    // These three values follow the serialized settings in the same order as the wavetable, code
    // size and Ruby fields are set for the other formats. The byte is 1 when no wavetable files
    // are to be created.
    ar << static_cast<BYTE>(settings.m_createWavetableFiles ? 0 : 1) << GetCodeSizeLimit() << preferences.m_rubyTimeout;
    WriteTableModuleAndPaths(ar, module, x64, bitmaps, [&] { WritePluginPaths(ar, module); });
}

// The stream of one header writer in target: zipped when the preference
// "File Compression" is on and the zip is smaller, else the plain archive.
// False when the progress counter was cancelled.
bool WriteStreamWith(CFile& target, CInstCustom& module, const CPreferences& preferences,
                     const std::function<void(CArchive&)>& writeHeader)
{
    // One writer serves both branches, so the header code need not know whether it is being
    // compressed.
    if (preferences.m_fileCompression) {
        SchematicArchive archive;
        archive.Open(&target, false);
        writeHeader(archive.Archive());
        archive.Close();
    } else {
        CArchive archive(&target, CArchive::store, CArchive::kBufferSize);
        writeHeader(archive);
        // Closing flushes what the archive still buffers; target is complete only after it, and
        // WriteAppended rewinds and reads it next.
        archive.Close();
    }
    // Asked after the archive is closed, so a cancelled export can leave a partial stream in
    // target, which the caller must discard.
    return !IsProgressCancelled(SynthOf(module.GetEngine()));
}

// Shows the export's warning boxes.
void Warn(const CString& text)
{
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONWARNING);
}

// What a writer appends the stream to, and how it tells the user.
struct CAppendedTarget {
    // The file that the export copies and appends to; the appended entries follow its own content.
    CString runtime;
    CString folder; // created when missing
    bool embedDlls;
    const char* progressText;
    const char* failedText;
};

// The stream that writeStream makes in memory, appended as "mod.qms" (with
// the user libraries when the target asks for them) to a copy of the
// target's runtime at path, with the progress dialog open meanwhile. A
// cancelled stream writes nothing; a failed file write shows the target's
// message. True when the file was written.
bool WriteAppended(CInstCustom& module, const CString& path, const CAppendedTarget& target, IExportDialogs& dialogs,
                   const std::function<bool(CFile&)>& writeStream)
{
    // The dialog works with a reference to this counter, so both returns below the stream close
    // the dialog before the counter goes out of scope.
    CProgressCounter counter(SynthOf(module.GetEngine()), 0);
    dialogs.OpenProgress(target.progressText, counter);
    CMemFile stream(kStreamGrowth);
    if (!writeStream(stream)) {
        dialogs.CloseProgress();
        return false;
    }
    // Writing left the position at the end, and the file writer has to read from the start.
    stream.SeekToBegin();

    // Done only after the stream succeeded, so a cancelled export creates no folder.
    CreateFolderPath(target.folder);
    CAppendedFileWriter writer(target.runtime);
    writer.AddMemoryFile(&stream, kExportedSchematicName);
    // This may open a message box about libraries that cannot be embedded, while the progress
    // dialog is still open.
    if (target.embedDlls)
        AppendUserDlls(module, writer);
    const CAppendedFileWriter::Result result = writer.WriteAll(path);
    counter.Finish();
    // Closed before the result is looked at, so a failure message does not appear together with
    // the progress dialog.
    dialogs.CloseProgress();
    if (result != CAppendedFileWriter::kWritten) {
        Warn(target.failedText);
        return false;
    }
    return true;
}

// Runs fn with the engine's run state marked as exporting.
template <typename Fn>
bool WhileExporting(CInstCustom& module, Fn fn)
{
    CSynth* synth = SynthOf(module.GetEngine());
    if (synth)
        synth->GetRunState().m_exporting = true;
    const bool written = fn();
    if (synth)
        synth->GetRunState().m_exporting = false;
    return written;
}

void ShowModuleDllWarnings(CInstCustom& module, IExportDialogs& dialogs)
{
    // The answer is ignored: the warnings inform the user but do not stop the export. The shared
    // preferences are passed so that a group hidden here stays hidden in later exports.
    ShowDllWarning(
        module, [&](int textId, const CString& text) { return dialogs.ShowDllWarning(textId, text); },
        CPreferences::Get());
}

} // namespace

// Climbs from the component to the module and records each index on the way, innermost first:
// component 4 inside sub-module 2 of the module gives {4, 2}. An empty result covers a null
// component, the module itself, a component outside the module and one inside an excluded
// sub-module.
std::vector<int> GetExportPath(CInstCustom& module, CInst* component)
{
    std::vector<int> path;
    for (CInst* step = component; step; step = step->GetParent()) {
        if (step == &module)
            return path;
        CInstCustom* parent = step->GetParent();
        // Checked for each module between the component and the exported one. The exported
        // module's own exclusion mark is ignored, since it is the root of the export.
        if (parent && parent != &module && parent->m_exportExcluded)
            return {};
        path.push_back(step->GetIndex());
    }
    // The climb ran out of parents without meeting the module, so the indexes gathered do not lead
    // from it and are dropped.
    return {};
}

void WriteVst2Header(CArchive& ar, CInstCustom& module, const CVstExportSettings& settings, bool x64,
                     const CBitmapTable* bitmaps)
{
    WriteVst2HeaderWith(ar, module, settings, x64, bitmaps, CPreferences::Get());
}

// The given preferences decide the compression and also supply the header's Ruby timeout, whereas
// WriteVst2Header takes the shared ones.
bool WriteVst2Stream(CFile& target, CInstCustom& module, const CVstExportSettings& settings, bool x64,
                     const CPreferences& preferences, const CBitmapTable* bitmaps)
{
    return WriteStreamWith(target, module, preferences,
                           [&](CArchive& ar) { WriteVst2HeaderWith(ar, module, settings, x64, bitmaps, preferences); });
}

void WriteExeHeader(CArchive& ar, CInstCustom& module, const CExeExportSettings& settings, bool x64,
                    const CBitmapTable* bitmaps)
{
    WriteExeHeaderWith(ar, module, settings, x64, bitmaps, CPreferences::Get());
}

bool WriteExeStream(CFile& target, CInstCustom& module, const CExeExportSettings& settings, bool x64,
                    const CPreferences& preferences, const CBitmapTable* bitmaps)
{
    return WriteStreamWith(target, module, preferences,
                           [&](CArchive& ar) { WriteExeHeaderWith(ar, module, settings, x64, bitmaps, preferences); });
}

void WriteVst3Header(CArchive& ar, CInstCustom& module, const CVstExportSettings& settings, bool x64,
                     const CBitmapTable* bitmaps)
{
    WriteVst3HeaderWith(ar, module, settings, x64, bitmaps, CPreferences::Get());
}

bool WriteVst2Plugin(CInstCustom& module, const CString& path, const CVstExportSettings& settings, bool x64,
                     IExportDialogs& dialogs)
{
    // Refused before any dialog opens or any stream is made. The export entry points below pass
    // false; the check is for other callers.
    if (x64) {
        Warn(kNo64BitRuntimeText);
        return false;
    }
    // The folder created before the write is the plug-ins folder of the settings, not one worked
    // out from path.
    const CAppendedTarget target{GetVst2RuntimePath(x64), settings.m_pluginsFolder, settings.m_embedDlls, kProgressText,
                                 kVst2WriteFailedText};
    return WriteAppended(module, path, target, dialogs, [&](CFile& stream) {
        return WriteVst2Stream(stream, module, settings, x64, CPreferences::Get());
    });
}

bool WriteExecutable(CInstCustom& module, const CString& path, const CExeExportSettings& settings, bool x64,
                     IExportDialogs& dialogs)
{
    if (x64) {
        Warn(kNo64BitExecutableText);
        return false;
    }
    // The runtime is appended to as it stands: an ELF program has no icon
    // resource to replace, and no packer runs on it.
    const CAppendedTarget target{GetExeRuntimePath(x64), settings.m_exeFolder, settings.m_embedDlls, kExeProgressText,
                                 kExeWriteFailedText};
    // The lambda runs inside WriteAppended, before this function returns, so its references to the
    // settings and module stay valid.
    return WriteAppended(module, path, target, dialogs, [&](CFile& stream) {
        return WriteExeStream(stream, module, settings, x64, CPreferences::Get());
    });
}

void AppendUserDlls(CInstCustom& module, CAppendedFileWriter& writer)
{
    CStringVector notEmbedded;
    // The visitor answers false on each way out, so the walk covers the whole tree, nested modules
    // included.
    VisitComponents(module, [&](CInst& component) {
        auto* library =
            component.GetTypeId() == kExternalLibraryTypeId ? dynamic_cast<IExportedLibrary*>(&component) : nullptr;
        // A library component that already holds an embedded image has no need of the file on disk
        // and is passed over.
        if (!library || library->HoldsEmbeddedImage())
            return false;
        const CString path = library->GetDllPath();
        // Only a library that passes this test is appended, since the plug-in has to load it from
        // memory. One that passes but has no path adds nothing and is not reported.
        if (library->CheckLoadsFromMemory()) {
            if (!path.IsEmpty())
                writer.AddFile(path);
        } else {
            notEmbedded.push_back(GetPathFileName(path));
        }
        return false;
    });
    // Reported once, after the walk, with all the names in one message. The export goes on without
    // these files.
    if (notEmbedded.empty())
        return;
    CString names;
    JoinStrings(notEmbedded, names, ", ", false);
    AfxMessageBox(FormatString(kLibrariesNotEmbeddedText, names.GetString()).GetString(), MB_OK);
}

bool CheckExportTarget(const CString& path, IExportDialogs& dialogs)
{
    // A new file needs no question. An existing one is tested for a lock first, so the user is not
    // asked to overwrite a file that cannot be replaced; the answer to the question is the result
    // otherwise.
    if (!FileExists(path))
        return true;
    if (IsFileUnlocked(path))
        return dialogs.AskOverwriteFile(path);
    Warn(FormatString(kLockedTargetText, path.GetString()));
    return false;
}

// Looks at the module's own input pins, not at MIDI components inside it, because the host's notes
// come in through those pins.
bool HasMidiInput(CInst& module)
{
    for (int i = 0; i < module.GetInputCount(); ++i)
        if (module.GetInput(i)->GetType() == ctMidi)
            return true;
    return false;
}

bool ExportVst2Target(CInstCustom& module, const CString& target, const CVstExportSettings& settings,
                      IExportDialogs& dialogs)
{
    // Holds until the function returns, so the timers stay suspended through the warnings, the
    // overwrite question and the write.
    CTimersSuspendedScope timersSuspended;
    ShowModuleDllWarnings(module, dialogs);
    // A warning only; the instrument is still exported.
    if (settings.m_exportType != 0 && !HasMidiInput(module))
        Warn(kSynthWithoutMidiText);
    if (!CheckExportTarget(target, dialogs))
        return false;
    // The engine is marked as exporting for the write alone, not while the user answers the
    // questions above.
    return WhileExporting(module, [&] { return WriteVst2Plugin(module, target, settings, false, dialogs); });
}

bool ExportVst(CInstCustom& module, VstExportFormat format, IExportDialogs& dialogs)
{
    if (format == VstExportFormat::Vst3) {
        Warn(kNoVst3RuntimeText);
        return false;
    }
    const CPreferences& preferences = CPreferences::Get();
    // Entry 1 holds the 64-bit settings and entry 0 the 32-bit ones. A wish for 64-bit draws this
    // warning, and the 32-bit export still follows if it is switched on.
    if (preferences.m_vst2[1].m_export)
        Warn(kNo64BitRuntimeText);
    const CVstExportSettings& settings = preferences.m_vst2[0];
    // False also when the 32-bit export is switched off, so the result tells whether a file was
    // written and not whether something failed.
    return settings.m_export && ExportVst2Target(module, settings.MakeVst2Name(""), settings, dialogs);
}

bool ExportExecutableTarget(CInstCustom& module, const CString& target, const CExeExportSettings& settings,
                            IExportDialogs& dialogs)
{
    CTimersSuspendedScope timersSuspended;
    ShowModuleDllWarnings(module, dialogs);
    if (!CheckExportTarget(target, dialogs))
        return false;
    // A cancelled or failed write returns here, so the program is started only from a file that
    // this export completed.
    if (!WhileExporting(module, [&] { return WriteExecutable(module, target, settings, false, dialogs); }))
        return false;
    if (settings.m_launchOnCompletion) {
        // The module's paths are in code page 1252, while the process call is given UTF-8.
        const pid_t program = StartProcess({Cp1252ToUtf8(target)}, Cp1252ToUtf8(GetPathFolder(target)), nullptr);
        // A start that fails leaves the result true, because the program file itself has been
        // written.
        if (program > 0)
            ReapChildLater(program);
    }
    return true;
}

bool ExportExecutable(CInstCustom& module, IExportDialogs& dialogs)
{
    const CPreferences& preferences = CPreferences::Get();
    // As in ExportVst, the 64-bit entry only draws a warning, and the 32-bit entry decides whether
    // a program is made.
    if (preferences.m_exe[1].m_export)
        Warn(kNo64BitExecutableText);
    const CExeExportSettings& settings = preferences.m_exe[0];
    return settings.m_export && ExportExecutableTarget(module, settings.MakeExeName(""), settings, dialogs);
}
