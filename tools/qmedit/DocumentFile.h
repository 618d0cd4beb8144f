#pragma once

// CDocumentFile: qmedit's document host. Ctrl+S writes the shown schematic
// back to the file it was opened from, in that file's form (a ".hom" module
// file with its header, otherwise the module file that qmexample writes);
// Ctrl+Alt+S, or a save of a schematic that came from no module file (a
// new one, a schematic stream, an exported plug-in), asks for a name first.
// Every write goes to a temporary file renamed into place, so a failed save
// keeps the old file; it is reported with a message. Once saved, the
// recovery copy is no longer needed and goes, and later copies are named
// after the file saved, and the engine knows the schematic by that file.
// Ctrl+E exports the schematic as a VST 2 plug-in through the export
// dialog (by default into ~/.vst), Ctrl+Shift+E as a stand-alone program
// through the executable export dialog (by default into the documents
// folder).
//
// Threads: the editor's (GUI) thread.

#include "editor/DocumentHost.h"

#include <functional>
#include <string>

class CInstCustom;
class CRecoveryCopy;

class CDocumentFile : public IDocumentHost {
public:
    // module: the schematic saved; recovery: its recovery copies. Both
    // borrowed. inPlace: the file is a module file that a save may replace.
    CDocumentFile(CInstCustom& module, CRecoveryCopy& recovery, const std::string& file, bool inPlace)
        : m_module(module), m_recovery(recovery), m_file(file), m_inPlace(inPlace)
    {}

    bool SaveDocument(bool askForName) override;
    bool ExportDocument(bool executable) override;
    // Writes the module to path in the form its extension names.
    static bool WriteModuleFile(CInstCustom& module, const std::string& path);
    const std::string& GetFile() const { return m_file; }
    // Called with the file's path after each save.
    void SetSavedCallback(std::function<void(const std::string&)> saved) { m_saved = std::move(saved); }

private:
    CInstCustom& m_module;
    CRecoveryCopy& m_recovery;
    std::string m_file;
    bool m_inPlace;
    std::function<void(const std::string&)> m_saved;
};
