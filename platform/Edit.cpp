/*
 * A text field that keeps its text as Windows-1252 bytes and draws, measures and edits it itself,
 * on one line or several. Positions are byte indexes; the selection runs between an anchor and the
 * caret, in either order. Every change of the text goes through TextChanged, which renews the line
 * starts and drops stale offsets before anything scrolls or paints. Mouse, caret and painting code
 * share the cached character offsets of each line, so a click lands where the text is drawn. Font
 * and measures are made when first needed and forgotten when the height or the font changes.
 */
#include "platform/Edit.h"
#include "platform/ThreadLocal.h"

#include "platform/Cursor.h"
#include "platform/GdiplusFont.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/GdiplusPen.h"
#include "platform/Utf16.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

using namespace Gdiplus;

namespace {

// Space between the client's left edge and the text.
constexpr int kMargin = 1;
// How far the text scrolls past the caret when it must scroll, in pixels.
constexpr int kScrollStep = 8;
// A line height of 23 pixels gives a font of 20 pixels per em: 23 / 1.15.
constexpr float kLineBoxPerEm = 1.15f;
constexpr ARGB kSelectionBack = 0xFF0078D7;
constexpr ARGB kSelectionText = 0xFFFFFFFF;
// Lines one notch of the wheel scrolls.
constexpr int kWheelLines = 3;
// Lines whose offsets are kept at most; the lines shown and the caret's
// are far fewer.
constexpr size_t kKeptOffsetLines = 256;

Color FromColorRef(COLORREF c)
{
    return Color(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A surface to measure text on.
struct MeasuringSurface {
    // Declared before the graphics, which is constructed on it and must be destroyed first.
    Bitmap bitmap{1, 1, PixelFormat32bppARGB};
    Graphics graphics{&bitmap};
};
CThreadLocal<MeasuringSurface> g_measuringSurface;

Graphics& MeasuringGraphics()
{
    return g_measuringSurface.Get().graphics;
}

float Advance(const CString& text, const Font* font)
{
    // A character after the text keeps trailing spaces in the measure and
    // takes the text's padding off again.
    const std::u16string with = Cp1252ToUtf16(text + "x"), alone = Cp1252ToUtf16(CString("x"));
    RectF a, b;
    Graphics& g = MeasuringGraphics();
    g.MeasureString(reinterpret_cast<const WCHAR*>(with.c_str()), static_cast<INT>(with.size()), font, RectF(), nullptr,
                    &a);
    g.MeasureString(reinterpret_cast<const WCHAR*>(alone.c_str()), static_cast<INT>(alone.size()), font, RectF(),
                    nullptr, &b);
    // If "ax" measures 17 and "x" alone 10, the advance of "a" is 7.
    return a.Width - b.Width;
}

// Letters, digits and '_': the letters of Windows-1252 above 0x7F too
// (Š Œ Ž š œ ž Ÿ ª µ º and 0xC0 to 0xFF but × and ÷).
bool IsWordByte(unsigned char c)
{
    // Taking the byte as unsigned keeps the argument in the range isalnum accepts.
    if (c < 0x80)
        return std::isalnum(c) || c == '_';
    switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA: return true;
    default: return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

} // namespace

CEdit::CEdit() = default;

CEdit::~CEdit() = default;

BOOL CEdit::Create(DWORD style, const RECT& rect, HWND parent, UINT id)
{
    const BOOL made =
        CreateEx(0, "EDIT", "", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, id);
    TextChanged(0); // a text set before has its lines now
    return made;
}

bool CEdit::InClient(CPoint point) const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Right and bottom are exclusive: in a client 100 wide, x = 99 is inside and x = 100 is not.
    return point.x >= client.left && point.y >= client.top && point.x < client.right && point.y < client.bottom;
}

bool CEdit::IsMultiLine() const
{
    // False while there is no window, so a text set before Create counts as one line until Create
    // scans it again.
    return m_hWnd && (m_hWnd->style & ES_MULTILINE);
}

// ---- Text and selection -----------------------------------------------------------------

void CEdit::SetWindowText(const CString& text)
{
    m_text = text;
    // Comes before the scrolling: the line starts still describe the old text, and ScrollToCaret
    // looks the caret up in them.
    TextChanged(0);
    m_anchor = m_caret = m_text.GetLength();
    m_scroll = 0;
    m_topLine = 0;
    ScrollToCaret();
    Changed();
}

void CEdit::SetSel(int start, int end)
{
    const int length = m_text.GetLength();
    m_anchor = std::clamp(start, 0, length);
    // A negative end means the end of the text, so SetSel(0, -1) selects everything. A start
    // beyond the end is kept as such, with the caret at the front of the selection.
    m_caret = end < 0 ? length : std::clamp(end, 0, length);
    ScrollToCaret();
    Invalidate(FALSE);
}

void CEdit::GetSel(int& start, int& end) const
{
    start = std::min(m_anchor, m_caret);
    end = std::max(m_anchor, m_caret);
}

void CEdit::ReplaceSel(const CString& text)
{
    int start = 0, end = 0;
    GetSel(start, end);
    // With 2 to 4 selected in "abcdef", inserting "X" gives "abXef" and puts the caret at 3. An
    // empty text deletes the selection, and an empty selection makes this a plain insertion.
    m_text = m_text.Left(start) + text + m_text.Mid(end);
    TextChanged(start);
    m_anchor = m_caret = start + text.GetLength();
    // An edit ends a run of vertical moves; the next one takes its column from the new caret.
    m_goalX = -1;
    ScrollToCaret();
    Changed();
}

void CEdit::Changed()
{
    Invalidate(FALSE);
    OnChange();
}

void CEdit::TextChanged(int from)
{
    // Lines that end before the change keep their starts and offsets.
    const int line = LineFromChar(std::min(from, m_text.GetLength()));
    // The line that holds the change keeps its start, since the break before it is untouched. In
    // "ab\ncd\nef" the starts are 0, 3, 6; a change at 4 keeps 0 and 3 and scans again from 3.
    m_lineStarts.resize(static_cast<size_t>(line) + 1);
    // The changed line's own offsets go too, and those of the lines after it, whose numbers may
    // have shifted.
    m_offsets.erase(m_offsets.lower_bound(line), m_offsets.end());
    if (!IsMultiLine())
        return;
    const char* text = m_text.GetString();
    const int length = m_text.GetLength();
    for (int i = LineStart(line); i < length;) {
        const void* found = std::memchr(text + i, '\n', static_cast<size_t>(length - i));
        if (!found)
            break;
        i = static_cast<int>(static_cast<const char*>(found) - text) + 1;
        m_lineStarts.push_back(i);
    }
    // The text may have fewer lines than before; the top line must stay an existing one.
    m_topLine = std::min(m_topLine, GetLineCount() - 1);
}

int CEdit::LineFromChar(int position) const
{
    const auto after = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), position);
    return std::max(0, static_cast<int>(after - m_lineStarts.begin()) - 1);
}

int CEdit::LineEnd(int line) const
{
    if (line + 1 >= GetLineCount())
        return m_text.GetLength();
    const int newline = LineStart(line + 1) - 1;
    return newline > LineStart(line) && m_text[newline - 1] == '\r' ? newline - 1 : newline;
}

void CEdit::SetTextFont(const CString& face, bool bold, bool italic, float pixelHeight)
{
    m_face = face;
    m_bold = bold;
    m_italic = italic;
    m_pixelHeight = pixelHeight;
    m_font.reset();
    // No real height equals -1, so the next CurrentFont makes a new font.
    m_fontHeight = -1.0f;
    ForgetMeasures();
    Invalidate(FALSE);
}

void CEdit::SetColors(COLORREF text, COLORREF back)
{
    m_textColor = text;
    m_backColor = back;
    Invalidate(FALSE);
}

// ---- Geometry of the text -----------------------------------------------------------------

const Font* CEdit::CurrentFont() const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Without a set height the text fills the client, so resizing the window changes the font on
    // next use.
    const float height = m_pixelHeight > 0.0f ? m_pixelHeight : static_cast<float>(client.bottom - client.top);
    if (!m_font || m_fontHeight != height) {
        const std::u16string face = Cp1252ToUtf16(m_face);
        const INT style = (m_bold ? FontStyleBold : 0) | (m_italic ? FontStyleItalic : 0);
        // The height is the font's line box (ascent and descent), about
        // 1.15 em for the faces the system uses.
        m_font = std::make_unique<Font>(reinterpret_cast<const WCHAR*>(face.c_str()),
                                        std::max(1.0f, height / kLineBoxPerEm), style, UnitPixel);
        m_fontHeight = height;
        // Advances and offsets were measured with the font just replaced.
        ForgetMeasures();
    }
    return m_font.get();
}

void CEdit::ForgetMeasures() const
{
    // The table itself is left as it is; AdvanceOf refills it when it finds the flag down.
    m_advancesKnown = false;
    m_offsets.clear();
}

int CEdit::LineHeight() const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const float height = m_pixelHeight > 0.0f ? m_pixelHeight : static_cast<float>(client.bottom - client.top);
    // At least 1, because other methods divide by it.
    return std::max(1, static_cast<int>(std::lround(height)));
}

int CEdit::VisibleLines() const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Counts whole lines only: 50 pixels at 16 a line give 3. A client lower than one line still
    // counts as 1, so paging always moves.
    return std::max(1, static_cast<int>(client.bottom - client.top) / LineHeight());
}

unsigned char CEdit::ShownAt(int position) const
{
    if (m_hWnd && (m_hWnd->style & ES_PASSWORD))
        return '*';
    return static_cast<unsigned char>(m_text[position]);
}

float CEdit::AdvanceOf(unsigned char character) const
{
    // Has to come first: a font made anew here lowers the flag tested next.
    const Font* font = CurrentFont();
    if (!m_advancesKnown) {
        m_advances.fill(-1.0f);
        m_advancesKnown = true;
    }
    float& advance = m_advances[character];
    // Negative marks a character not measured yet. The result is held at 0 or more, so that it is
    // never mistaken for that mark and the offsets of a line never decrease, which the binary
    // searches over them rely on.
    if (advance < 0.0f)
        advance = std::max(0.0f, Advance(CString(static_cast<char>(character)), font));
    return advance;
}

const std::vector<float>& CEdit::Offsets(int line) const
{
    CurrentFont(); // a new height forgets the offsets first
    const auto kept = m_offsets.find(line);
    if (kept != m_offsets.end())
        return kept->second;
    // Dropping everything at once bounds the cache. It also ends the life of references returned
    // earlier, so a caller must not keep one across a call for another line.
    if (m_offsets.size() >= kKeptOffsetLines)
        m_offsets.clear();
    const int start = LineStart(line), end = LineEnd(line);
    // One entry per boundary, so one more than there are characters: advances of 7, 8 and 6 give
    // 0, 7, 15, 21. An empty line has the single entry 0.
    std::vector<float> offsets(static_cast<size_t>(end - start) + 1, 0.0f);
    const bool password = m_hWnd && (m_hWnd->style & ES_PASSWORD);
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_text.GetString());
    float x = 0.0f;
    for (int i = start; i < end; ++i) {
        const unsigned char c = password ? '*' : bytes[i];
        // A known advance is read straight from the table, which spares the font check in
        // AdvanceOf for each character.
        x += m_advancesKnown && m_advances[c] >= 0.0f ? m_advances[c] : AdvanceOf(c);
        offsets[static_cast<size_t>(i - start) + 1] = x;
    }
    return m_offsets.emplace(line, std::move(offsets)).first->second;
}

int CEdit::PixelOf(int position) const
{
    const int line = LineFromChar(position);
    const std::vector<float>& offsets = Offsets(line);
    // A position inside the line break, between '\r' and '\n', lies past the last offset and is
    // taken as the line's end.
    const int column = std::clamp(position - LineStart(line), 0, static_cast<int>(offsets.size()) - 1);
    return static_cast<int>(std::lround(offsets[static_cast<size_t>(column)]));
}

int CEdit::LineAt(CPoint point) const
{
    if (!IsMultiLine())
        return 0;
    // Division rounds towards zero, so points above the client need their own formula. With lines
    // of 16, y = -1 and y = -16 give row -1, and y = -17 gives row -2.
    const int row = point.y < 0 ? -1 - (-point.y - 1) / LineHeight() : point.y / LineHeight();
    return std::clamp(m_topLine + row, 0, GetLineCount() - 1);
}

int CEdit::BoundaryAt(CPoint point) const
{
    const int line = LineAt(point);
    const float target = static_cast<float>(point.x - kMargin + m_scroll);
    const std::vector<float>& offsets = Offsets(line);
    // The first boundary past whose midpoint with the next the target lies.
    int low = 0, high = static_cast<int>(offsets.size()) - 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        // With offsets 0, 7, 15 a target of 3 gives boundary 0 (below 3.5), 4 gives 1 and 12 gives
        // 2 (past 11). The entry after middle exists because middle is below high.
        if (target < (offsets[static_cast<size_t>(middle)] + offsets[static_cast<size_t>(middle) + 1]) / 2.0f)
            high = middle;
        else
            low = middle + 1;
    }
    return LineStart(line) + low;
}

std::pair<int, int> CEdit::WordAt(CPoint point) const
{
    const int line = LineAt(point), lineStart = LineStart(line), lineEnd = LineEnd(line);
    // An empty line has no character to hit, and the clamp below would get an upper bound under
    // its lower one.
    if (lineStart == lineEnd)
        return {lineStart, lineStart};
    // The character whose cell holds the point; past the ends, the first
    // or the last.
    const std::vector<float>& offsets = Offsets(line);
    const float target = static_cast<float>(point.x - kMargin + m_scroll);
    // With offsets 0, 7, 15 a target of 7 falls in cell 1: a boundary belongs to the character on
    // its right.
    const int cell = static_cast<int>(std::upper_bound(offsets.begin(), offsets.end(), target) - offsets.begin()) - 1;
    const int hit = lineStart + std::clamp(cell, 0, lineEnd - lineStart - 1);
    // Word characters make words, spaces and tabs gaps; any other
    // character stands alone.
    const auto kind = [this](int position) {
        const auto c = static_cast<unsigned char>(m_text[position]);
        return IsWordByte(c) ? 0 : c == ' ' || c == '\t' ? 1 : 2;
    };
    const int shape = kind(hit);
    if (shape == 2)
        return {hit, hit + 1};
    // Grows both ways while the kind stays the same, within the line: in "foo bar", a hit on the
    // "a" at 5 gives 4 to 7.
    int start = hit, end = hit + 1;
    while (start > lineStart && kind(start - 1) == shape)
        --start;
    while (end < lineEnd && kind(end) == shape)
        ++end;
    return {start, end};
}

void CEdit::ScrollToCaret()
{
    // Without a window there is no client area to scroll in; the caret's position is kept all the
    // same.
    if (!m_hWnd || !(::IsWindow(m_hWnd)))
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // With 100 pixels visible and no scroll, a caret at 150 scrolls to 150 - 100 + 8 = 58. Going
    // back to 30 then scrolls to 30 - 8 = 22.
    const int visible = client.right - client.left - 2 * kMargin;
    const int caret = PixelOf(m_caret);
    if (caret < m_scroll)
        m_scroll = std::max(0, caret - kScrollStep);
    else if (caret > m_scroll + visible)
        m_scroll = caret - visible + kScrollStep;
    m_scroll = std::max(0, m_scroll);
    if (IsMultiLine()) {
        const int line = LineFromChar(m_caret), rows = VisibleLines();
        if (line < m_topLine)
            m_topLine = line;
        else if (line >= m_topLine + rows)
            m_topLine = line - rows + 1;
    }
}

void CEdit::MoveCaret(int position, bool extend, bool vertical)
{
    m_caret = std::clamp(position, 0, m_text.GetLength());
    // When extending, the anchor stays and the selection stretches to the caret; otherwise the two
    // meet and nothing is selected.
    if (!extend)
        m_anchor = m_caret;
    if (!vertical)
        m_goalX = -1;
    ScrollToCaret();
    Invalidate(FALSE);
}

void CEdit::MoveLines(int lines, bool extend)
{
    // The column is taken at the first of a run of vertical moves and then kept, so crossing a
    // short line does not pull the caret left for good.
    if (m_goalX < 0)
        m_goalX = PixelOf(m_caret);
    const int line = std::clamp(LineFromChar(m_caret) + lines, 0, GetLineCount() - 1);
    const int row = line - m_topLine;
    // Undoes the margin and scroll that BoundaryAt applies, so the goal column arrives there
    // unchanged. The row is negative when the target line is above the top one; LineAt handles
    // that.
    const CPoint point(m_goalX + kMargin - m_scroll, row * LineHeight());
    MoveCaret(BoundaryAt(point), extend, true);
}

// ---- Messages ---------------------------------------------------------------------------

void CEdit::OnChar(UINT character, UINT /*repeat*/, UINT /*flags*/)
{
    if (character == VK_BACK) {
        int start = 0, end = 0;
        GetSel(start, end);
        if (start == end && start > 0) {
            const int line = LineFromChar(start);
            // Backspace without a selection makes one and lets ReplaceSel delete it. At a line
            // start it covers the whole break: in "a\r\nb" with the caret at 3 the anchor goes to
            // 1, and both bytes go.
            m_anchor = start == LineStart(line) ? LineEnd(line - 1) : start - 1;
        }
        if (m_anchor != m_caret)
            ReplaceSel(CString());
        return;
    }
    if (character == VK_RETURN && IsMultiLine()) {
        ReplaceSel("\r\n");
        return;
    }
    // The remaining control characters, the tab among them, are not inserted.
    if (character < 0x20 || character == 0x7F)
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    // The selection about to be replaced makes room: at a limit of 5 with 5 characters, 2 of them
    // selected, 3 remain and the new one fits. A limit of 0 means none.
    if (m_limit > 0 && m_text.GetLength() - (end - start) >= m_limit)
        return;
    ReplaceSel(CString(static_cast<char>(character)));
}

void CEdit::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool multiLine = IsMultiLine();
    int start = 0, end = 0;
    GetSel(start, end);
    const int line = LineFromChar(m_caret);
    // One step back or on from the caret; across a line end in one step.
    const int back = m_caret == LineStart(line) ? (line > 0 ? LineEnd(line - 1) : 0) : m_caret - 1;
    // At the end of the text this is one too far; MoveCaret clamps it, and VK_DELETE uses it only
    // before the end.
    const int on = m_caret == LineEnd(line) && line + 1 < GetLineCount() ? LineStart(line + 1) : m_caret + 1;
    switch (key) {
    // Without shift, an arrow key on a selection only collapses it to the edge on that side.
    case VK_LEFT: MoveCaret(!shift && start != end ? start : back, shift); break;
    case VK_RIGHT: MoveCaret(!shift && start != end ? end : on, shift); break;
    case VK_UP:
        if (multiLine)
            MoveLines(-1, shift);
        break;
    case VK_DOWN:
        if (multiLine)
            MoveLines(1, shift);
        break;
    case VK_PRIOR:
        if (multiLine)
            MoveLines(-VisibleLines(), shift);
        break;
    case VK_NEXT:
        if (multiLine)
            MoveLines(VisibleLines(), shift);
        break;
    case VK_HOME: MoveCaret(multiLine && !control ? LineStart(line) : 0, shift); break;
    case VK_END: MoveCaret(multiLine && !control ? LineEnd(line) : m_text.GetLength(), shift); break;
    case VK_DELETE:
        // Selects the next character, or a whole line break, for ReplaceSel to delete.
        if (start == end && end < m_text.GetLength())
            m_caret = on;
        if (m_anchor != m_caret)
            ReplaceSel(CString());
        break;
    case 'A':
        if (control) {
            // Set directly, because an extending MoveCaret leaves the anchor alone.
            m_anchor = 0;
            MoveCaret(m_text.GetLength(), true);
        }
        break;
    default: break;
    }
}

void CEdit::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (!HasFocus())
        SetFocus();
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    MoveCaret(BoundaryAt(point), shift);
    m_dragging = true;
}

void CEdit::OnLButtonUp(UINT /*flags*/, CPoint /*point*/)
{
    m_dragging = false;
}

void CEdit::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!InClient(point)) {
        // The second press of the pair landed outside (a captured edit):
        // a press there as any other.
        OnLButtonDown(flags, point);
        return;
    }
    if (!HasFocus())
        SetFocus();
    const auto [start, end] = WordAt(point);
    // The caret goes to the word's end with the anchor at its start, so a later shift-click
    // extends from the start.
    m_anchor = start;
    MoveCaret(end, true);
    // Moving the mouse before the button is released must not shrink the word selection to the
    // pointer.
    m_dragging = false;
}

void CEdit::OnMouseMove(UINT /*flags*/, CPoint point)
{
    if (m_dragging)
        MoveCaret(BoundaryAt(point), true);
}

BOOL CEdit::OnMouseWheel(UINT /*flags*/, short delta, CPoint /*point*/)
{
    if (!IsMultiLine())
        return FALSE;
    // The highest top line that still fills the client with whole lines; 0 when the text fits.
    const int last = std::max(0, GetLineCount() - VisibleLines());
    // Divided first, so only whole notches of 120 count: a delta of 120 goes up 3 lines, -240 down
    // 6. The caret stays where it is and may scroll out of view.
    m_topLine = std::clamp(m_topLine - delta / WHEEL_DELTA * kWheelLines, 0, last);
    Invalidate(FALSE);
    return TRUE;
}

BOOL CEdit::OnSetCursor(HWND /*window*/, UINT /*hitTest*/, UINT /*message*/)
{
    ::SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    return TRUE;
}

void CEdit::OnSetFocus(HWND /*previous*/)
{
    // The caret and the selection are painted only with the focus, so gaining or losing it needs a
    // repaint.
    Invalidate(FALSE);
}

void CEdit::OnKillFocus(HWND /*next*/)
{
    // The button may be released over another window; without this, later moves would go on
    // selecting.
    m_dragging = false;
    Invalidate(FALSE);
}

void CEdit::OnPaint()
{
    CPaintDC dc(this);
    Graphics g(dc.GetSafeHdc());
    RECT client{};
    GetClientRect(&client);
    const float width = static_cast<float>(client.right), height = static_cast<float>(client.bottom);
    SolidBrush back(FromColorRef(m_backColor));
    g.FillRectangle(&back, 0.0f, 0.0f, width, height);

    const Font* font = CurrentFont();
    const float left = static_cast<float>(kMargin - m_scroll);
    int start = 0, end = 0;
    GetSel(start, end);
    const bool shownSelection = start != end && HasFocus();
    // DrawString pads the text at its start; the padding is taken off the
    // position.
    const float pad = Advance(CString(), font);
    const bool multiLine = IsMultiLine();
    const float rowHeight = multiLine ? static_cast<float>(LineHeight()) : height;
    // One row more than fits whole, for the line cut off at the bottom.
    const int rows = multiLine ? VisibleLines() + 1 : 1;
    for (int row = 0; row < rows && m_topLine + row < GetLineCount(); ++row) {
        const int line = m_topLine + row;
        const int lineStart = LineStart(line), lineEnd = LineEnd(line);
        const std::vector<float>& offsets = Offsets(line);
        const float top = static_cast<float>(row) * rowHeight;
        const auto x = [&](int position) { return left + offsets[static_cast<size_t>(position - lineStart)]; };
        // Only the characters whose cells reach into the client are drawn.
        const auto scroll = static_cast<float>(m_scroll);
        // With offsets 0, 7, 15, 21 and a scroll of 10, the first character drawn is 1, whose cell
        // runs from 7 to 15. In a client 8 wide the right edge is at 18, so drawing stops at
        // boundary 3.
        const int first =
            lineStart
            + std::max(0, static_cast<int>(std::upper_bound(offsets.begin(), offsets.end(), scroll) - offsets.begin())
                              - 1);
        const int last = lineStart
                         + std::min(static_cast<int>(offsets.size()) - 1,
                                    static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), scroll + width)
                                                     - offsets.begin()));
        // Without a visible selection both ends are last: the first draw below covers the whole
        // line and the other two do nothing.
        const int selFrom = shownSelection ? std::clamp(start, first, last) : last;
        const int selTo = shownSelection ? std::clamp(end, first, last) : last;
        // The second condition covers a line with no selected characters in view, such as an empty
        // one, that the selection runs across.
        if (shownSelection && (selFrom < selTo || (start <= lineEnd && end > lineEnd))) {
            SolidBrush selection{Color(kSelectionBack)};
            // A selection that runs on past the line end shows a space's
            // width after the text.
            const float runOn = end > lineEnd && multiLine ? AdvanceOf(' ') : 0.0f;
            g.FillRectangle(&selection, x(selFrom), top, x(selTo) - x(selFrom) + runOn, rowHeight);
        }
        const auto draw = [&](int from, int to, const Color& color) {
            if (from >= to)
                return;
            std::string shown(static_cast<size_t>(to - from), '\0');
            // Substituted the same way as in Offsets, so the characters drawn match the measured
            // positions.
            for (int i = from; i < to; ++i)
                shown[static_cast<size_t>(i - from)] = static_cast<char>(ShownAt(i));
            const std::u16string text = Cp1252ToUtf16(CString(shown.data(), static_cast<int>(shown.size())));
            SolidBrush brush(color);
            g.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<INT>(text.size()), font,
                         RectF(x(from) + pad, top, 1e6f, rowHeight), nullptr, &brush);
        };
        draw(first, selFrom, FromColorRef(m_textColor));
        draw(selFrom, selTo, Color(kSelectionText));
        draw(selTo, last, FromColorRef(m_textColor));
        if (HasFocus() && start == end && m_caret >= lineStart && m_caret <= lineEnd) {
            Pen caret(FromColorRef(m_textColor), 1.0f);
            // The caret is on this line, so PixelOf finds its offsets kept and the reference used
            // by this row stays valid.
            const float cx = left + static_cast<float>(PixelOf(m_caret)) + 0.5f;
            g.DrawLine(&caret, cx, top + 1.0f, cx, top + rowHeight - 1.0f);
        }
    }
}
