#pragma once

// Export of a module as a VST 2 plug-in or a stand-alone program: the
// schematic stream (a header for the target kind, the bitmap table, the
// module's record, then the paths to a few special components) is written
// into memory and appended as "mod.qms", with the user libraries the
// schematic calls, to a copy of the runtime beside the editor: this library
// for a plug-in, the program runtime (quillmere-exe) for a program.
//
// This system carries only the 32-bit runtimes: VST 3 plug-ins and 64-bit
// targets are refused with a message, and nothing is written for them. The
// VST 3 header is written all the same (WriteVst3Header), as its runtime
// will read it.
//
// One modal command on the GUI thread, window timers suspended; the
// progress counter pumps the loop so that the progress dialog can cancel.

#include "engine/ExportSettings.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

#include <vector>

class CAppendedFileWriter;
class CArchive;
class CBitmapTable;
class CFile;
class CInst;
class CInstCustom;
class CPreferences;
class CProgressCounter;

constexpr const char* kExportedSchematicName = "mod.qms";

// What the exporter asks of a preset manager (component type 190).
class IExportedPresetManager {
public:
    virtual int GetProgramCount() const = 0;
    virtual int GetParameterCount() = 0;

protected:
    ~IExportedPresetManager() = default;
};

// What the exporter asks of the exported program's background-colour
// component (type 1055): its colour as 0xAARRGGBB.
class IExportedBackground {
public:
    virtual DWORD GetBackgroundColour() const = 0;

protected:
    ~IExportedBackground() = default;
};

// What the exporter asks of an external-library component (type 1070).
class IExportedLibrary {
public:
    // A copy of the path of the library it calls.
    virtual CString GetDllPath() = 0;
    // The component carries the library's image in its own data.
    virtual bool HoldsEmbeddedImage() = 0;
    // The file can be read whole and loaded from memory.
    virtual bool CheckLoadsFromMemory() = 0;

protected:
    ~IExportedLibrary() = default;
};

// The editor's side of an export: its dialogs.
class IExportDialogs {
public:
    // The question whether an existing file is to be replaced.
    virtual bool AskOverwriteFile(const CString& path) = 0;
    // The warning dialog of a library group; true when the user ticked
    // "don't show again".
    virtual bool ShowDllWarning(int textId, const CString& text) = 0;
    // The progress dialog, shown while a writer runs; its Cancel button
    // cancels the counter.
    virtual void OpenProgress(const CString& text, CProgressCounter& counter) = 0;
    virtual void CloseProgress() = 0;

protected:
    ~IExportDialogs() = default;
};

enum class VstExportFormat { Vst2, Vst3 };

// Messages (string resources 19199, 19204 with 19221, 19205 and 19206, and
// the executable writer's own).
extern const char* const kVst2WriteFailedText;
extern const char* const kExeWriteFailedText;
extern const char* const kLibrariesNotEmbeddedText; // %s: the names, separated by ", "
extern const char* const kLockedTargetText;         // %s: the path
extern const char* const kNoVst3RuntimeText;
extern const char* const kNo64BitRuntimeText;
extern const char* const kNo64BitExecutableText;
extern const char* const kSynthWithoutMidiText;

// The index path from module to component, innermost first (the
// component's position in its module, then that module's in its parent,
// and so on); empty when the component is not inside module or lies in a
// module left out of exports.
std::vector<int> GetExportPath(CInstCustom& module, CInst* component);

// The VST 2 header with the module (fields 1 to 21): counts of the
// module's preset manager, the settings' id, kind, name, vendor and
// version, the parent's zoom, the engine's trigger-limit mode, the code
// size limit and the preference "Ruby timeout".
void WriteVst2Header(CArchive& ar, CInstCustom& module, const CVstExportSettings& settings, bool x64,
                     const CBitmapTable* bitmaps = nullptr);

// The plug-in stream of module in memory, zipped when the preference "File
// Compression" is on and the zip is smaller. False when the progress
// counter was cancelled.
bool WriteVst2Stream(CFile& target, CInstCustom& module, const CVstExportSettings& settings, bool x64,
                     const CPreferences& preferences, const CBitmapTable* bitmaps = nullptr);

// The executable header with the module: the settings' name and options,
// the module's current panel area times the parent's zoom as the window's
// size, that zoom, the count of modules inside, the settings' wavetable
// flag, the code size limit, the preference "Ruby timeout", the engine's
// trigger-limit mode; after the module the path to its preset manager and
// the colour of its first background-colour component (white without one).
void WriteExeHeader(CArchive& ar, CInstCustom& module, const CExeExportSettings& settings, bool x64,
                    const CBitmapTable* bitmaps = nullptr);
// The program's stream, packed as WriteVst2Stream packs the plug-in's.
bool WriteExeStream(CFile& target, CInstCustom& module, const CExeExportSettings& settings, bool x64,
                    const CPreferences& preferences, const CBitmapTable* bitmaps = nullptr);

// The VST 3 header with the module: the record's export information
// (CVst3ExportInfo), its wavetable flag, the code size limit and the
// preference "Ruby timeout", then the bitmap table, the module and the
// paths to its preset manager and its delay compensation.
void WriteVst3Header(CArchive& ar, CInstCustom& module, const CVstExportSettings& settings, bool x64,
                     const CBitmapTable* bitmaps = nullptr);

// Writes the plug-in file at path from the runtime GetVst2RuntimePath; true
// on success. Cancelling writes nothing; a failure of the file writer
// shows kVst2WriteFailedText. A 64-bit target shows kNo64BitRuntimeText.
bool WriteVst2Plugin(CInstCustom& module, const CString& path, const CVstExportSettings& settings, bool x64,
                     IExportDialogs& dialogs);

// Writes the program at path from the runtime GetExeRuntimePath, as
// WriteVst2Plugin writes a plug-in; a failure shows kExeWriteFailedText, a
// 64-bit target kNo64BitExecutableText.
bool WriteExecutable(CInstCustom& module, const CString& path, const CExeExportSettings& settings, bool x64,
                     IExportDialogs& dialogs);

// Adds the libraries of the module tree's external-library components that
// hold no image of their own and load from memory; names those that do not
// in one message.
void AppendUserDlls(CInstCustom& module, CAppendedFileWriter& writer);

// True for a path where no file is; for an existing file the answer of the
// overwrite question, or false with kLockedTargetText when another process
// holds it open for writing.
bool CheckExportTarget(const CString& path, IExportDialogs& dialogs);

// True when one of the module's input pins is a MIDI pin.
bool HasMidiInput(CInst& module);

// One 32-bit VST 2 target, window timers suspended: the library warnings
// of the module tree, kSynthWithoutMidiText for an instrument that has no
// MIDI input pin, the target checked, then written with the run state
// marked as exporting. True when it was written.
bool ExportVst2Target(CInstCustom& module, const CString& target, const CVstExportSettings& settings,
                      IExportDialogs& dialogs);
// The export command once the dialog has chosen the format: the targets
// that the preferences' records ask for, the 32-bit one at
// MakeVst2Name("") (the 64-bit one refused with its message). True when it
// was written.
bool ExportVst(CInstCustom& module, VstExportFormat format, IExportDialogs& dialogs);
// One 32-bit program target, window timers suspended: the library warnings
// of the module tree, the target checked, then written with the run state
// marked as exporting; with the settings' launch flag the written program
// is started. True when it was written.
bool ExportExecutableTarget(CInstCustom& module, const CString& target, const CExeExportSettings& settings,
                            IExportDialogs& dialogs);
// The executable export once the dialog has ended with OK: the 32-bit
// target of the preferences' record at MakeExeName("") when its export flag
// is set (a 64-bit one is refused with its message). True when it was
// written.
bool ExportExecutable(CInstCustom& module, IExportDialogs& dialogs);
