#pragma once

// CEdit: the window layer's edit control. It keeps a text, a selection and
// a caret; typed characters replace the selection, Backspace and Delete
// remove it or the character beside the caret, the arrow keys, Home and
// End move the caret (with Shift they stretch the selection), Ctrl+A
// selects the whole text, a press or a drag with the left button places
// the caret or selects, and a double click selects the word under the
// pointer (a run of letters, digits and '_', a run of blanks, or one other
// character). The text scrolls sideways to keep the caret in view. Each change of the text, typed or set, calls OnChange (the
// control's change notification). It paints its text in its font and
// colours with the selection highlighted and, while it has the focus, the
// caret.
//
// With ES_MULTILINE the text is lines ending in "\r\n": Return starts a
// line, Up and Down (and Page Up and Page Down) move between lines at the
// caret's x, Ctrl+Home and Ctrl+End go to the text's ends, the text
// scrolls up and down to keep the caret's line in view and the wheel
// scrolls it. Positions count both characters of each "\r\n"; the caret
// never stands between them.
//
// Texts of a megabyte stay quick to edit: characters are measured once per
// font (the advance of each of the 256 bytes), a line's caret offsets are
// summed from them once per change and kept, a pointer finds its
// character by a binary search, and painting draws only the lines and the
// characters inside the client area.
//
// Threads: the window layer's thread.

#include "platform/DC.h"
#include "platform/Wnd.h"

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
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
    // The most characters typing leaves in the text (0: any number); a
    // text set by the program may be longer.
    void SetLimitText(int characters) { m_limit = characters; }
    // The face and its height in pixels (0: the client height).
    void SetTextFont(const CString& face, bool bold, bool italic, float pixelHeight);
    void SetColors(COLORREF text, COLORREF back);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBackColor() const { return m_backColor; }
    // The first pixel of the text shown at the left edge.
    int GetScrollOffset() const { return m_scroll; }
    // The caret's distance from its line's start, in pixels.
    int CaretPixel() const { return PixelOf(m_caret); }
    // Lines of the text (1 without ES_MULTILINE), the line that holds a
    // position, and the first line shown.
    int GetLineCount() const { return static_cast<int>(m_lineStarts.size()); }
    int LineFromChar(int position) const;
    int GetFirstVisibleLine() const { return m_topLine; }
    // The height of one line in pixels.
    int LineHeight() const;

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
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    BOOL OnSetCursor(HWND window, UINT hitTest, UINT message) override;

    bool HasFocus() const { return ::GetFocus() == m_hWnd; }
    bool IsMultiLine() const;
    // Whether a point (client coordinates) lies in the client area.
    bool InClient(CPoint point) const;

private:
    // The character as it shows: '*' with ES_PASSWORD.
    unsigned char ShownAt(int position) const;
    int LineStart(int line) const { return m_lineStarts[static_cast<size_t>(line)]; }
    // The end of a line's characters, before its "\r\n".
    int LineEnd(int line) const;
    // Pixel offsets of each boundary of a line from its start: element i
    // is the width of the line's first i characters.
    const std::vector<float>& Offsets(int line) const;
    float AdvanceOf(unsigned char character) const;
    // Pixels from its line's start to a position.
    int PixelOf(int position) const;
    // The character boundary nearest to a client point.
    int BoundaryAt(CPoint point) const;
    // The line a client point lies on.
    int LineAt(CPoint point) const;
    // The run of characters a double click at a position selects: start
    // and end of the word, blanks or other character there.
    std::pair<int, int> WordAt(CPoint point) const;
    int VisibleLines() const;
    // Caret to position; with extend the anchor stays, else the selection
    // collapses there. A vertical move keeps the x the caret aims at.
    void MoveCaret(int position, bool extend, bool vertical = false);
    void MoveLines(int lines, bool extend);
    void ScrollToCaret();
    // The text from position on changed: line starts and measures after it
    // go.
    void TextChanged(int from);
    void Changed();
    const Gdiplus::Font* CurrentFont() const;
    void ForgetMeasures() const;

    CString m_text;
    std::vector<int> m_lineStarts{0};
    int m_anchor = 0;
    int m_caret = 0;
    int m_scroll = 0;
    int m_topLine = 0;
    int m_goalX = -1; // the x Up and Down aim at; -1: the caret's
    int m_limit = 0;  // the most characters typing leaves; 0: any
    bool m_dragging = false;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_backColor = RGB(255, 255, 255);
    CString m_face = "Arial";
    bool m_bold = false;
    bool m_italic = false;
    float m_pixelHeight = 0.0f;
    mutable std::unique_ptr<Gdiplus::Font> m_font; // made on first use at the current height
    mutable float m_fontHeight = -1.0f;
    mutable std::array<float, 256> m_advances{}; // per byte, in m_font; negative: not measured yet
    mutable bool m_advancesKnown = false;
    mutable std::map<int, std::vector<float>> m_offsets; // per line, kept for the lines used lately
};
