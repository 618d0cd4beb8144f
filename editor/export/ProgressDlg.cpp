/*
 * Runs the progress window beside an export: the engine's counter is looked up only when the user
 * cancels, and the window object exists only between Create and DestroyWindow.
 */
#include "editor/export/ProgressDlg.h"

#include "editor/export/ExportDialogWnd.h"
#include "engine/Synth.h"
#include "model/ProgressCounter.h"
#include "platform/NativeWindows.h"

namespace {

constexpr CExportDialog::Layout kLayout[] = {
    {CProgressDlg::kText, CExportDialog::Kind::Header, 12, 12, 296, 18, nullptr},
    {CProgressDlg::kProgressBar, CExportDialog::Kind::Progress, 12, 38, 296, 16, nullptr},
    {IDCANCEL, CExportDialog::Kind::Button, 233, 64, 75, 22, "Cancel"},
};

} // namespace

CProgressDlg::CProgressDlg(CSynth* engine, HWND parent)
    : CExportDialog(kTemplateId, "Export", 320, 98), m_engine(engine), m_parent(parent)
{
    AddControls(kLayout);
}

CProgressDlg::~CProgressDlg()
{
    DestroyWindow();
}

bool CProgressDlg::Create()
{
    // The controls take the text even when no window follows.
    UpdateData(false);
    if (!qm::GetNativeWindows())
        return false;
    m_window = OpenExportDialogWindow(*this, m_parent);
    return m_window != nullptr;
}

void CProgressDlg::DestroyWindow()
{
    // The test lets the destructor run after an explicit DestroyWindow.
    if (m_window)
        m_window->Close();
    m_window.reset();
}

HWND CProgressDlg::GetProgressBar() const
{
    return m_window ? m_window->GetSafeHwnd() : nullptr;
}

void CProgressDlg::DoDataExchange(bool save)
{
    ExchangeText(save, kText, m_text);
}

void CProgressDlg::OnCancel()
{
    // The counter is cancelled before the base class handles Cancel; without an engine or counter
    // only the base class acts.
    if (CProgressCounter* counter = m_engine ? m_engine->GetProgressCounter() : nullptr)
        counter->Cancel();
    CExportDialog::OnCancel();
}
