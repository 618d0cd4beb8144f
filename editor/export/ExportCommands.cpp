/*
 * Takes a module through an export: a settings dialog runs first, and only an answer of IDOK leads
 * on to the writer, any other result returning false. The writer is handed a CEditorExportDialogs
 * that lives on the stack of the export function, so its progress window cannot outlast that call.
 * The engine for it is looked up from the module through SynthOf.
 */
#include "editor/export/ExportCommands.h"

#include "editor/export/ExportExecutableDlg.h"
#include "editor/export/ExportVst.h"
#include "editor/export/OverwriteFileDlg.h"
#include "editor/export/ProgressDlg.h"
#include "engine/PluginPins.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/ProgressCounter.h"
#include "platform/MessageBox.h"

#include <string>

CEditorExportDialogs::CEditorExportDialogs(CSynth* engine, HWND owner) : m_engine(engine), m_owner(owner) {}

CEditorExportDialogs::~CEditorExportDialogs() = default;

bool CEditorExportDialogs::AskOverwriteFile(const CString& path)
{
    // The leading :: picks the free function; without it the name would find this method, which
    // would call itself without end.
    return ::AskOverwriteFile(path);
}

bool CEditorExportDialogs::ShowDllWarning(int /*textId*/, const CString& text)
{
    MessageBoxA(m_owner, text.GetString(), "Export", MB_OK | MB_ICONWARNING);
    // The box offers only OK, so there is no choice to report and the answer is the same each
    // time.
    return false;
}

void CEditorExportDialogs::OpenProgress(const CString& text, CProgressCounter& counter)
{
    m_progress = std::make_unique<CProgressDlg>(m_engine, m_owner);
    m_progress->SetText(text);
    // The bar can be attached only once the window exists. When Create fails the counter stays
    // unattached and the method still returns normally.
    if (m_progress->Create())
        counter.AttachProgressBar(m_progress->GetProgressBar());
}

void CEditorExportDialogs::CloseProgress()
{
    m_progress.reset();
}

bool ExportModuleAsVst(CInstCustom& module, HWND owner)
{
    // A plug-in without pins is silent in every host: the user hears why
    // before filling in the dialog, and may still go on.
    if (!CountPluginPins(module).Any()
        && MessageBoxA(owner, (std::string(kNoPluginPinsText) + "\n\nExport it anyway?").c_str(), "Export",
                       MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2)
               != IDOK)
        return false;
    CExportVst dialog(module);
    if (dialog.DoModal(owner) != IDOK)
        return false;
    CEditorExportDialogs dialogs(SynthOf(module.GetEngine()), owner);
    const VstExportFormat format = dialog.GetAction() >= 3 ? VstExportFormat::Vst3 : VstExportFormat::Vst2;
    return ExportVst(module, format, dialogs);
}

bool ExportModuleAsExecutable(CInstCustom& module, HWND owner)
{
    CExportExecutableDlg dialog(module);
    if (dialog.DoModal(owner) != IDOK)
        return false;
    CEditorExportDialogs dialogs(SynthOf(module.GetEngine()), owner);
    return ExportExecutable(module, dialogs);
}
