#pragma once

// CExportDialog: what the export dialogs share. A dialog is a list of
// controls (section headers, labels, edit fields, check boxes, combo boxes,
// push buttons, a tab strip, a progress bar, an icon preview), each with
// the id the dialog's code exchanges its value with, laid out in pixels of
// the dialog's client area. The dialog's logic works on the controls'
// values only: UpdateData copies between them and the settings records
// (DoDataExchange), and the notifications a user's input makes (a changed
// edit text, a click, a field left) arrive as the calls below. The window
// that shows a dialog (CExportDialogWnd) draws the controls and turns
// mouse and keys into those calls; tests make the same calls.
//
// The push buttons IDOK and IDCANCEL end a dialog as OnOK and OnCancel.
//
// DoModal runs OnInitDialog, then the installed runner when there is one
// (tests answer with it), else the dialog's window on the display, modal
// for the thread that asks; without a display the dialog is cancelled.
//
// Threads: the GUI thread.

#include "platform/CString.h"
#include "platform/Geometry.h"
#include "platform/Handles.h"
#include "platform/MessageBox.h"

#include <functional>
#include <vector>

namespace Gdiplus {
class Image;
}

class CExportDialog {
public:
    enum class Kind { Header, Label, Edit, Check, Combo, Button, Tabs, Progress, Icon };

    // One row of a dialog's layout.
    struct Layout {
        int id; // 0 for a label that nothing exchanges
        Kind kind;
        int x, y, width, height;
        const char* label; // the fixed text of a label, check box or button
    };

    struct Control {
        int id = 0;
        Kind kind = Kind::Label;
        RECT rect{};
        CString label;
        CString text;               // edit text, header text
        int limit = 0;              // edit: the most characters it takes, 0 for any number
        bool checked = false;       // check box
        int index = -1;             // combo box or tab strip: the chosen item
        std::vector<CString> items; // combo box and tab strip items
        bool enabled = true;
        bool visible = true;
        int position = 0, range = 100;     // progress bar
        Gdiplus::Image* picture = nullptr; // icon preview; borrowed from the dialog
    };

    CExportDialog(int templateId, const char* caption, int width, int height);
    virtual ~CExportDialog() = default;
    CExportDialog(const CExportDialog&) = delete;
    CExportDialog& operator=(const CExportDialog&) = delete;

    // IDOK or IDCANCEL (0 when the dialog could not be shown).
    int DoModal(HWND owner = nullptr);
    // Ends the dialog with the result; its window closes.
    void EndDialog(int result);
    bool IsEnded() const { return m_ended; }
    int GetResult() const { return m_result; }

    // save: the controls' values into the records; otherwise the records
    // into the controls.
    void UpdateData(bool save) { DoDataExchange(save); }

    // ---- What a user does (the window, tests) -----------------------------------------
    // Types a new text into an edit field (EN_CHANGE).
    void SetEditText(int id, const CString& text);
    // The focus leaves an edit field (EN_KILLFOCUS).
    void LeaveEdit(int id);
    // A click on a check box (which toggles it first) or a push button;
    // nothing for a disabled or hidden control.
    void Click(int id);
    // Chooses an item of a combo box or a tab strip.
    void Choose(int id, int index);
    // Escape, or the window's close: as the Cancel button.
    void Cancel() { OnCancel(); }

    // ---- The controls ---------------------------------------------------------------
    Control* FindControl(int id);
    const Control* FindControl(int id) const;
    bool IsEnabled(int id) const;
    const CString& GetCaption() const { return m_caption; }
    int GetTemplateId() const { return m_templateId; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    std::vector<Control>& GetControls() { return m_controls; }
    // The page shown inside this dialog (a tab page), or null; its controls
    // are placed in its own rectangle's coordinates.
    virtual CExportDialog* GetShownPage() { return nullptr; }
    // Where a page's controls go, in this dialog's client coordinates.
    virtual RECT GetPageRect() const { return RECT{}; }
    // Called by DoModal before the dialog shows.
    virtual bool OnInitDialog() { return true; }

    // The answer of every later DoModal, until another runner (or none)
    // is installed: it gets the initialised dialog and drives it; its
    // result is the dialog's. Returns the runner before.
    using Runner = std::function<int(CExportDialog&)>;
    static Runner SetRunner(Runner runner);
    // The window showing the dialog hears its end here (empty: none).
    void SetEndHandler(std::function<void()> handler) { m_onEnd = std::move(handler); }

protected:
    virtual void DoDataExchange(bool save) = 0;
    // The notifications. The default OK ends with IDOK, Cancel with IDCANCEL.
    virtual void OnEditChange(int /*id*/) {}
    virtual void OnEditKillFocus(int /*id*/) {}
    virtual void OnClicked(int id);
    virtual void OnChosen(int /*id*/) {}
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    void AddControls(const Layout* rows, int count);
    template <int N>
    void AddControls(const Layout (&rows)[N])
    {
        AddControls(rows, N);
    }
    void EnableControl(int id, bool enabled);
    void ShowControl(int id, bool shown);

    // The exchange helpers: a text, a number shown with "%d" and read with
    // atoi, a check box, a combo box's index.
    void ExchangeText(bool save, int id, CString& value);
    void ExchangeNumber(bool save, int id, int& value);
    void ExchangeCheck(bool save, int id, bool& value);
    void ExchangeIndex(bool save, int id, int& value);

private:
    std::vector<Control> m_controls;
    CString m_caption;
    int m_templateId;
    int m_width, m_height;
    int m_result = 0;
    bool m_ended = false;
    std::function<void()> m_onEnd;
};
