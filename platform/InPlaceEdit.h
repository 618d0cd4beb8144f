#pragma once

// CInPlaceEdit: an edit box that appears over a label or a component's edit
// area, takes the keyboard and the mouse until the edit ends, and then
// hands the text to its owner (the subclass's Close). The edit ends on
// Return (Close(false, false); with ES_MULTILINE Return starts a line), Tab (Close(true, false)), Escape (the text
// it had when it took the focus is put back first), a press outside it
// (Close(false, true)) and the loss of the focus (Close(false, false)).
// While it has the focus it holds the mouse capture, so that presses
// outside reach it; wheel turns are swallowed.
//
// Threads: the window layer's thread.

#include "platform/Edit.h"

class CInPlaceEdit : public CEdit {
public:
    CInPlaceEdit() = default;

    // Ends the edit: destroys the window.
    virtual void Close(bool byTab, bool byClick);

    void SetBackColor(COLORREF color) { SetColors(GetTextColor(), color); }
    // style: 1 bold, 2 italic; height 0: the client height (rounded).
    void SetTextFont(const CString& face, int style, float height);
    const CString& GetStartingText() const { return m_startingText; }

protected:
    int OnCreate() override;
    void OnSetFocus(HWND previous) override;
    void OnKillFocus(HWND next) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT /*flags*/, short /*delta*/, CPoint /*point*/) override { return TRUE; }

private:
    CString m_startingText;
};
