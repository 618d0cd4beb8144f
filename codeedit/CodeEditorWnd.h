#pragma once

// CCodeEditorWnd: the window a code editor (CMultiLineEditor) edits in
// place: a child of the schematic's window that hands the editor its
// size, keyboard, mouse and focus, and paints it. The editor is borrowed
// and outlives the window; while the window exists the editor paints into
// it and not windowless. Ctrl+F opens the window layer's find box over it
// and Ctrl+H the replace box (platform/FindReplaceWindow.h), filled with
// the selection (when it lies on one line) or the last search; they search
// and replace in the editor, and going to them and back is no loss of the
// editor's focus as its owner hears it.
//
// Threads: the window layer's thread.

#include "platform/Wnd.h"

class CMultiLineEditor;

class CCodeEditorWnd : public CWnd {
public:
    explicit CCodeEditorWnd(CMultiLineEditor& editor) : m_editor(editor) {}
    ~CCodeEditorWnd() override;

    // A child of parent at rect (in its client coordinates) with the
    // control id, shown at once unless asked otherwise.
    BOOL Create(HWND parent, const RECT& rect, UINT id = 0, bool visible = true);

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int width, int height) override;
    void OnPaint() override;
    void OnSetFocus(HWND previous) override;
    void OnKillFocus(HWND next) override;
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    void OpenFindBox(bool replace);
    // Shows the caret and paints the editor after a search or replacement.
    void ShowCaret();

    CMultiLineEditor& m_editor;
    bool m_openingFindBox = false; // while the box opens
    bool m_inFindBox = false;      // the focus went to the box and has not come back
};
