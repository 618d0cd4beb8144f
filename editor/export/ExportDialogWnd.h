#pragma once

// CExportDialogWnd: an export dialog as a window of the window layer: a
// caption bar with the dialog's caption over the dialog's controls (and
// those of its shown page), drawn in the dialog windows' colours. Each
// enabled edit field is a dialog field (platform/DialogField.h) over the
// control, which edits as the window layer's edit control does (caret,
// selection, Ctrl+A, Home, End, the arrows, a click, a double click) and
// hands each change to the dialog; a field takes no more characters than
// its control's limit. The mouse ticks check boxes, steps combo boxes
// through their items, picks tabs and presses buttons (acting when pressed
// and released on them); Tab and Shift+Tab move the focus, Space presses
// the focused box or button, Return the focused button (in a field, OK),
// Up and Down step the focused combo box, Escape cancels. The progress bar follows the progress counter's
// PBM_SETRANGE32 and PBM_SETPOS messages sent to the window.
//
// Threads: the window layer's thread.

#include "editor/export/ExportDialog.h"
#include "platform/DialogField.h"
#include "platform/DialogWindow.h"

#include <memory>

class CExportDialogWnd : public CDialogWindow {
public:
    static constexpr int kCaptionHeight = 22;

    explicit CExportDialogWnd(CExportDialog& dialog) : m_dialog(dialog) {}
    ~CExportDialogWnd() override;

    bool Open(HWND owner);
    // Takes the window from the screen; it is destroyed with this object.
    void Close();

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // A control as the window shows it: the dialog (or page) it belongs
    // to and its rectangle in window coordinates.
    struct Placed {
        CExportDialog* owner;
        int id;
        CExportDialog::Control* control;
        RECT rect;
    };
    std::vector<Placed> PlaceControls();
    static bool TakesFocus(const CExportDialog::Control& control);
    void MoveFocus(int step);
    void SetFocusTo(CExportDialog* owner, int id);
    // The edit field left loses its focus (EN_KILLFOCUS) before the next one gets it.
    void LeaveFocusedEdit();
    CExportDialog::Control* Focused();
    void Press(CExportDialog* owner, CExportDialog::Control& control, int x);
    // The fields follow the controls: one shown over each enabled edit
    // control placed, holding its text and limit; the keyboard goes to the
    // focused control's field, or to the window for other controls.
    void SyncFields();
    // SyncFields and a repaint, after anything that may change the controls.
    void Refresh();
    void PaintControl(Gdiplus::Graphics& g, const Placed& placed, bool focused);

    // The field over one edit control of the dialog or one of its pages.
    struct Field {
        CExportDialog* owner;
        int id;
        std::unique_ptr<CDialogField> edit;
    };

    CExportDialog& m_dialog; // borrowed: it outlives its window
    std::vector<Field> m_fields;
    CExportDialog* m_focusOwner = nullptr;
    int m_focusId = 0;
    CExportDialog* m_pressOwner = nullptr; // the button the left button went down on
    int m_pressId = 0;
    bool m_closed = false;
};

// Shows the dialog's window and pumps the loop until the dialog has ended;
// false when no window could be made.
bool RunExportDialogWindow(CExportDialog& dialog, HWND owner);
// Shows the dialog's window without waiting (a modeless dialog); null when
// no window could be made.
std::unique_ptr<CExportDialogWnd> OpenExportDialogWindow(CExportDialog& dialog, HWND owner);
