#pragma once

// CKvEdit: the single-line in-place edit of an edit box (CInstEditBase),
// made on the heap for one edit. Every change of its text reaches the
// box's OnEditChanged; when the edit ends (Return, Tab, Escape, a click
// outside, the focus lost) it tells the box once with ApplyEditText, closes
// its window, clears the box's pointer to it and goes.

#include "platform/InPlaceEdit.h"

class CInstEditBase;

class CKvEdit : public CInPlaceEdit {
public:
    explicit CKvEdit(CInstEditBase* owner) : m_owner(owner) {}

    void Close(bool byTab, bool byClick) override;
    // The box goes while its edit is open: the window closes without
    // telling it.
    void Abandon();

protected:
    void OnChange() override;
    int OnCreate() override;

private:
    // The object is freed by the window layer's loop once the message that
    // ended the edit has been handled.
    void DeleteLater();

    CInstEditBase* m_owner; // not owned; null once the edit has ended
    bool m_ended = false;
};
