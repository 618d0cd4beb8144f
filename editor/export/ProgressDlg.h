#pragma once

// CProgressDlg: the modeless window shown while an export writer runs: a
// text, a progress bar that the engine's progress counter moves, and
// Cancel, which cancels that counter so that the writer abandons the
// export. The writers create it, hand its bar to the counter and destroy
// it when they are done.
//
// Threads: the GUI thread.

#include "editor/export/ExportDialog.h"

#include <memory>

class CSynth;
class CExportDialogWnd;

class CProgressDlg : public CExportDialog {
public:
    static constexpr int kTemplateId = 7400;
    static constexpr int kText = 7401, kProgressBar = 7402;

    // engine: borrowed, may be null; parent: the owner window, may be null.
    CProgressDlg(CSynth* engine, HWND parent);
    ~CProgressDlg() override;

    void SetText(const CString& text) { m_text = text; }
    // Shows the window without waiting for it (where there is a display);
    // false when no window could be made, which leaves the dialog usable.
    bool Create();
    void DestroyWindow();
    // The window the counter sends its bar messages to; null without one.
    HWND GetProgressBar() const;

protected:
    void DoDataExchange(bool save) override;
    void OnCancel() override;

private:
    CSynth* m_engine; // borrowed
    HWND m_parent;
    CString m_text;
    std::unique_ptr<CExportDialogWnd> m_window;
};
