#pragma once

// CDialog: the editor's small modal dialogs, laid out from a template of
// controls (texts, check boxes, push buttons) that the window layer's dialog
// window draws: a caption bar, then the controls where the template places
// them. A check box holds 0 (clear), 1 (ticked) or 2 (indeterminate); a
// click or Space on the focused one ticks or clears it. OK (or Return) runs
// OnOK, Cancel (or Escape) OnCancel. Values reach the dialog's members
// through DoDataExchange, as the DDX_ routines below exchange them.
//
// A control may be taken over by a class of its own (CDialogItem's
// SubclassDlgItem), which then draws it, takes its clicks and picks its
// cursor: the section headers and links are built so.
//
// Tests and the headless window layer answer a dialog through the show
// handler: it is called with the dialog once it is open and may set its
// controls and press its buttons (PressButton) as a user would.
//
// Threads: the window layer's thread.

#include "platform/CString.h"
#include "platform/DialogWindow.h"
#include "platform/MessageBox.h"

#include <functional>
#include <vector>

class CDialog;
class CDialogItem;

// The direction of one exchange: to the controls (load) or from them (save).
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
};

// A check box and an int member: the member's value goes to the control;
// on saving, the member becomes the control's state (0, 1 or 2).
void DDX_Check(CDataExchange* dx, int id, int& value);
// A check box and a bool member: the bool goes as 0 or 1; on saving only a
// ticked box (1) reads true, so an indeterminate one (2) reads false.
void DDX_CheckBool(CDataExchange* dx, int id, bool& value);

struct DialogControl {
    enum Kind { Text, CheckBox, Button };
    Kind kind;
    int id; // IDOK and IDCANCEL for the two usual buttons
    const char* text;
    RECT rect;       // client pixels below the caption bar
    DWORD style = 0; // a text's static style (its low byte the static's type)
};

struct DialogTemplate {
    int id;
    const char* caption;
    int width; // client size in pixels, the caption bar included
    int height;
    std::vector<DialogControl> controls;
};

class CDialog : public CDialogWindow {
public:
    using ShowHandler = std::function<void(CDialog&)>;

    // parent: the window the dialog is centred on and gives the focus back
    // to (borrowed; may be null).
    CDialog(const DialogTemplate& layout, CWnd* parent);
    ~CDialog() override;

    // IDOK or IDCANCEL; -1 when the dialog could not open.
    int DoModal();
    // To the controls (FALSE) or from them (TRUE).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    void EndDialog(int result);

    int GetCheck(int id) const;
    void SetCheck(int id, int state);
    // A control's text and style; empty and 0 for an id without a control.
    CString GetControlText(int id) const;
    void SetControlText(int id, const CString& text);
    DWORD GetControlStyle(int id) const;
    void SetControlStyle(int id, DWORD style);
    // As a click on the control: a taken-over control hears it.
    void ClickControl(int id);
    // The control's place in the dialog's client area.
    RECT GetControlRect(int id) const;
    void InvalidateControl(int id);
    // item draws and handles control id from now on (borrowed: it lives as
    // long as the dialog, as a member of it).
    void AttachItem(int id, CDialogItem* item);
    // As a click on the button: IDOK runs OnOK, IDCANCEL OnCancel.
    void PressButton(int id);
    int GetTemplateId() const { return m_layout.id; }
    bool IsOpen() const { return m_open; }

    // Called with every dialog once it is open; empty: none.
    static void SetShowHandler(ShowHandler handler);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* /*dx*/) {}
    virtual void OnOK();
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;

private:
    struct Control {
        DialogControl layout;
        int state = 0;               // a check box's
        CString text;                // what the control shows
        CDialogItem* item = nullptr; // borrowed: the class that took it over
    };
    Control* Find(int id);
    const Control* Find(int id) const;
    // The control under a client point, null for none.
    const Control* ControlAt(CPoint point) const;
    RECT ClientRectOf(const Control& control) const;
    // The controls that take the focus (check boxes and buttons), in order.
    std::vector<int> FocusOrder() const;

    DialogTemplate m_layout;
    CWnd* m_parent; // borrowed
    std::vector<Control> m_controls;
    int m_focus = 0;   // the focused control's id, 0 for none
    int m_pressed = 0; // the control the left button went down on
    int m_hover = 0;   // the control under the pointer
    int m_result = -1;
    bool m_open = false;
    std::function<void()> m_closed; // ends the modal loop
};
