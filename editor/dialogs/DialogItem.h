#pragma once

// CDialogItem: a class that takes over one control of a CDialog
// (SubclassDlgItem) and from then on draws it, hears its clicks and the
// pointer's moves over it, and picks the cursor over it. The control keeps
// its text and style in the dialog.
//
// Threads: the window layer's thread.

#include "platform/CString.h"
#include "platform/DC.h"
#include "platform/Gdiplus.h"

class CDialog;

class CDialogItem {
public:
    virtual ~CDialogItem() = default;

    // False when the dialog has no control of the id.
    bool SubclassDlgItem(int id, CDialog* dialog);
    CString GetWindowText() const;
    DWORD GetStyle() const;
    void Invalidate();

    virtual void Paint(Gdiplus::Graphics& g, const Gdiplus::RectF& box) = 0;
    virtual void OnClicked() {}
    virtual void OnMouseMove() {}
    // A cursor resource id, 0 for the arrow.
    virtual int GetCursorId() const { return 0; }

protected:
    // Before the control is taken over.
    virtual void PreSubclassWindow() {}

    CDialog* m_dialog = nullptr; // borrowed: the dialog that holds the control
    int m_id = 0;
};

// GDI's colour order, 0x00BBGGRR, as a drawing colour.
Gdiplus::Color ColorOfColorref(COLORREF colour);
