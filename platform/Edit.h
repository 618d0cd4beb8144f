#pragma once

// CEdit: the window layer's single-line edit control. It keeps a text, a
// selection and a caret; typed characters replace the selection, Backspace
// and Delete remove, the arrow keys, Home and End move the caret (with
// Shift they stretch the selection), and a press or a drag with the left
// button places the caret or selects. With ES_AUTOHSCROLL the text scrolls
// sideways to keep the caret in view. Each change of the text, typed or set,
// calls OnChange (the control's change notification). It paints its text in
// its font and colours with the selection highlighted and, while it has the
// focus, the caret.
//
// Threads: the window layer's thread.

#include "platform/DC.h"
#include "platform/Wnd.h"

#include <memory>

inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
// The text shows as one '*' per character; it is kept as typed.
inline constexpr DWORD ES_PASSWORD = 0x0020;

namespace Gdiplus {
class Font;
}

class CEdit : public CWnd {
public:
    CEdit();
    ~CEdit() override;

    // A child window of parent over rect (the parent's client coordinates).
    BOOL Create(DWORD style, const RECT& rect, HWND parent, UINT id);

    // Replaces the whole text; the caret goes to its end.
    void SetWindowText(const CString& text);
    CString GetWindowText() const { return m_text; }
    // Characters start to end (end -1: to the end of the text); the caret
    // sits at end.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const CString& text);
    // The face and its height in pixels (0: the client height).
    void SetTextFont(const CString& face, bool bold, bool italic, float pixelHeight);
    void SetColors(COLORREF text, COLORREF back);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBackColor() const { return m_backColor; }
    // The first pixel of the text shown at the left edge.
    int GetScrollOffset() const { return m_scroll; }
    // The caret's distance from the text's start, in pixels.
    int CaretPixel() const { return TextWidth(m_caret); }

protected:
    // The text changed.
    virtual void OnChange() {}

    void OnPaint() override;
    void OnSetFocus(HWND previous) override;
    void OnKillFocus(HWND next) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;

    bool HasFocus() const { return ::GetFocus() == m_hWnd; }

private:
    // The text as it shows: masked with ES_PASSWORD.
    CString Shown() const;
    // Width of the first count characters in the font.
    int TextWidth(int count) const;
    // The character boundary nearest to a client x.
    int BoundaryAt(int x) const;
    // Caret to position; with extend the anchor stays, else the selection
    // collapses there.
    void MoveCaret(int position, bool extend);
    void ScrollToCaret();
    void Changed();
    const Gdiplus::Font* CurrentFont() const;

    CString m_text;
    int m_anchor = 0;
    int m_caret = 0;
    int m_scroll = 0;
    bool m_dragging = false;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_backColor = RGB(255, 255, 255);
    CString m_face = "Arial";
    bool m_bold = false;
    bool m_italic = false;
    float m_pixelHeight = 0.0f;
    mutable std::unique_ptr<Gdiplus::Font> m_font; // made on first use at the current height
    mutable float m_fontHeight = -1.0f;
};
