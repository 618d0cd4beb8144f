#pragma once

// The export commands of a module: the dialog first, then, on OK, the
// writers for the targets the dialog's records ask for. The writers' own
// questions (replacing a file, the library warnings) and their progress
// window come from this folder's dialogs.
//
// Threads: the GUI thread.

#include "engine/PluginExport.h"
#include "platform/Handles.h"

#include <memory>

class CInstCustom;
class CProgressDlg;
class CSynth;

// IExportDialogs with the editor's dialogs: AskOverwriteFile, a message box
// for each library warning, and CProgressDlg while a writer runs.
class CEditorExportDialogs : public IExportDialogs {
public:
    // engine: the exported module's, whose progress counter the progress
    // window cancels; owner: the window the dialogs belong to. Both
    // borrowed, may be null.
    CEditorExportDialogs(CSynth* engine, HWND owner);
    ~CEditorExportDialogs();

    bool AskOverwriteFile(const CString& path) override;
    bool ShowDllWarning(int textId, const CString& text) override;
    void OpenProgress(const CString& text, CProgressCounter& counter) override;
    void CloseProgress() override;

private:
    CSynth* m_engine;
    HWND m_owner;
    std::unique_ptr<CProgressDlg> m_progress;
};

// CExportVst for the module, then on a create the VST 2 export (actions 1
// and 2) or the VST 3 export (3 and 4) of the targets whose export flags
// are set. True when a plug-in was written.
bool ExportModuleAsVst(CInstCustom& module, HWND owner);
// CExportExecutableDlg for the module, then on OK the executable export.
bool ExportModuleAsExecutable(CInstCustom& module, HWND owner);
