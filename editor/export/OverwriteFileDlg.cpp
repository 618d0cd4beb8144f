/*
 * Puts the overwrite question to the user and turns the preference off once the box is ticked. The
 * path and the box state pass through the dialog's data exchange in both directions.
 */
#include "editor/export/OverwriteFileDlg.h"

#include "engine/Preferences.h"

namespace {

constexpr CExportDialog::Layout kLayout[] = {
    {0, CExportDialog::Kind::Label, 12, 12, 396, 16, "This file exists already. Replace it?"},
    {COverwriteFileDlg::kPathHeader, CExportDialog::Kind::Header, 12, 34, 396, 20, nullptr},
    {COverwriteFileDlg::kDoNotAskAgain, CExportDialog::Kind::Check, 12, 64, 396, 18, "Do not ask again"},
    {IDOK, CExportDialog::Kind::Button, 252, 96, 75, 22, "Replace"},
    {IDCANCEL, CExportDialog::Kind::Button, 333, 96, 75, 22, "Cancel"},
};

} // namespace

COverwriteFileDlg::COverwriteFileDlg(const CString& path)
    : CExportDialog(kTemplateId, "Replace File", 420, 130), m_path(path)
{
    AddControls(kLayout);
}

bool COverwriteFileDlg::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void COverwriteFileDlg::DoDataExchange(bool save)
{
    // The exchange works on a copy, so saving cannot write into m_path.
    CString path = m_path;
    ExchangeText(save, kPathHeader, path); // shown only
    bool ticked = m_doNotAsk > 0;
    ExchangeCheck(save, kDoNotAskAgain, ticked);
    if (save)
        m_doNotAsk = ticked ? 1 : 0;
}

bool AskOverwriteFile(const CString& path)
{
    CPreferences& preferences = CPreferences::Get();
    if (!preferences.m_warnOverwrites)
        return true;
    COverwriteFileDlg dialog(path);
    const int result = dialog.DoModal();
    // The box is read back whichever button closed the dialog. After a tick with Cancel this file
    // is kept, but later calls return true without asking.
    dialog.UpdateData(true);
    if (dialog.GetDoNotAsk() > 0)
        preferences.m_warnOverwrites = false;
    return result == IDOK;
}
