#pragma once

// CToolboxSearchBox: the strip across the top of the toolbox where the
// user types the search. Each change of the text refreshes the toolbox's
// list with its first entry selected; Enter inserts the current entry, Up
// and Down move it, Escape clears the text. A clear button (an x at the
// right) shows while there is text; a click on it clears the text.
//
// Threads: the GUI thread.

#include "platform/CString.h"
#include "platform/Gdiplus.h"
#include "platform/Wnd.h"

class CToolbox;

class CToolboxSearchBox : public CWnd {
public:
    static constexpr int kHeight = 39;

    // toolbox: borrowed, owns the box.
    explicit CToolboxSearchBox(CToolbox* toolbox) : m_toolbox(toolbox) {}

    bool Create(HWND parent, int x, int y, int width, int height);
    // Empties the text and repaints at once (the list is left to the caller).
    void Clear();
    const CString& GetText() const { return m_text; }
    // The text as typed: the toolbox searches for it.
    void SetText(const CString& text);
    bool IsClearButtonShown() const { return m_clearShown; }
    bool IsChanged() const { return m_changed; }
    void Paint(Gdiplus::Graphics* graphics);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* /*dc*/) override { return TRUE; }
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;

private:
    void Repaint();
    Gdiplus::RectF ClearButtonRect() const;

    CToolbox* m_toolbox;
    CString m_text;
    bool m_clearShown = false;
    bool m_changed = false;
};
