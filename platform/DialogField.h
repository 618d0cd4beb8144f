#pragma once

// CDialogField: a one-line text field of the window layer's dialogs (the
// file chooser's name, the export dialog's edit fields): the edit control
// (platform/Edit.h) in the dialogs' font and colours, laid just inside the
// field's frame, which the dialog draws. It edits as the edit control
// does; Tab, Return and Escape, which act on the dialog rather than on the
// text, go on to the dialog's window as they came. The dialog hears when
// the field takes the focus and when the user changes its text.
//
// Threads: the window layer's thread.

#include "platform/Edit.h"

#include <functional>

class CDialogField : public CEdit {
public:
    struct Handlers {
        std::function<void()> focused; // the field took the focus
        std::function<void()> changed; // the user changed the text
    };

    // A child of dialog inside frame (the field's frame in the dialog's
    // client coordinates), shown.
    bool Create(HWND dialog, const RECT& frame, UINT id, Handlers handlers);
    // Sets the text without telling the dialog: the caret at its end, or
    // the whole text selected.
    void ShowText(const CString& text, bool selected);

protected:
    void OnChange() override;
    void OnSetFocus(HWND previous) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    Handlers m_handlers;
    bool m_quiet = false; // the text is being set by the dialog
};
