#pragma once

// COverwriteFileDlg: asks whether an existing output file is replaced,
// with the path in its header and a box that stops the question for good.
// AskOverwriteFile is what the export writers call before they replace a
// file.
//
// Threads: the GUI thread.

#include "editor/export/ExportDialog.h"

class COverwriteFileDlg : public CExportDialog {
public:
    static constexpr int kTemplateId = 7200;
    static constexpr int kPathHeader = 7201, kDoNotAskAgain = 7202;

    explicit COverwriteFileDlg(const CString& path);

    bool OnInitDialog() override;
    // The do-not-ask-again box: greater than 0 when ticked.
    int GetDoNotAsk() const { return m_doNotAsk; }

protected:
    void DoDataExchange(bool save) override;

private:
    CString m_path;
    int m_doNotAsk = 0;
};

// True at once while the "Warn Overwrites" preference is off; otherwise the
// dialog's answer (OK replaces). Ticking do-not-ask-again switches the
// preference off, whichever button closed the dialog.
bool AskOverwriteFile(const CString& path);
