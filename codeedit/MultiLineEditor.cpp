/*
 * Shows and paints an editable text in one of two ways: inside a window (CreateInPlace, then
 * Paint) or windowless into a rectangle (DrawWindowless). The buffer holds the lines and their
 * flag bits and reports changes back to the editor, which redraws the affected rows and tells its
 * owner. Reparse turns the text into one span list per line, and DrawLineText draws from those
 * lists, while the flag bits choose the row backgrounds and margin markers. Painting depends on
 * SetFont having measured the character cell first, since all columns and rows are multiples of
 * that integer cell. State snapshots taken on gaining and losing focus give the owner the before
 * and after of an edit.
 */
#include "codeedit/MultiLineEditor.h"

#include "drawing/DrawText.h"
#include "platform/DC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace Gdiplus;

// The colour table, by index.
constexpr COLORREF kColours[] = {
    RGB(255, 255, 255), // 0 text background
    RGB(0, 0, 0),       // 1 text
    RGB(248, 248, 248), // 2 numbers strip
    RGB(200, 200, 200), // 3 line numbers
    RGB(230, 230, 230), // 4 separator of the numbers strip
    RGB(50, 105, 195),  // 5 selection background
    RGB(255, 255, 255), // 6 selected text
    RGB(220, 220, 220), // 7 numbered bookmark disc
    RGB(150, 150, 150), // 8 its digit
    RGB(0, 0, 220),     // 9 bits 16-20 disc
    RGB(255, 255, 255), // 10 its glyph
    RGB(220, 220, 0),   // 11 bits 8-15 disc
    RGB(0, 0, 0),       // 12 its glyph
    RGB(220, 0, 0),     // 13 bits 0-7 disc
    RGB(255, 255, 255), // 14 its glyph
};

// The font's em size for a cell height: the cell of the monospaced face
// ("Courier New", drawn by its metric-compatible substitute) is its ascent
// and descent, 1.1328 em.
constexpr float kCellPerEm = 1.1328f;

Color ColorOf(COLORREF colour)
{
    return Color(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void Fill(Graphics* graphics, const RECT& r, COLORREF colour)
{
    // A view narrower than its margin leaves an empty text rectangle, so empty rectangles are
    // expected here and draw nothing.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    SolidBrush brush(ColorOf(colour));
    graphics->FillRectangle(&brush, RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top),
                                          static_cast<REAL>(r.right - r.left), static_cast<REAL>(r.bottom - r.top)));
}

// What stands for a byte on screen: control bytes (NUL among them) show
// as a middle dot (CP1252 0xB7).
char Shown(char byte)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and would
    // all turn into dots.
    return static_cast<unsigned char>(byte) < 0x20 ? '\xB7' : byte;
}

} // namespace

CMultiLineEditor::CMultiLineEditor(IEmbeddedEditor* owner)
    : m_owner(owner), m_buffer(std::make_unique<CCrystalTextBuffer>())
{
    m_buffer->SetListener(this);
}

CMultiLineEditor::~CMultiLineEditor()
{
    // The buffer must not keep a pointer to an editor that is being destroyed.
    m_buffer->SetListener(nullptr);
}

COLORREF CMultiLineEditor::GetColour(int index)
{
    // An index outside the table gives pure red instead of a read past its end.
    if (index < 0 || index >= static_cast<int>(std::size(kColours)))
        return RGB(255, 0, 0);
    return kColours[index];
}

// Text and state.

void CMultiLineEditor::SetText(const CString& text)
{
    // The length is passed along, so a NUL inside the text does not cut it short.
    m_buffer->SetText(std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
    SetCursorPos({0, 0});
}

void CMultiLineEditor::GetText(CString& text) const
{
    text = m_buffer->GetText();
}

void CMultiLineEditor::SetState(const CMultiLineStateData& state)
{
    // The text goes in first because the markers and the top line refer to its lines. All flags
    // are then cleared, so a line missing from the markers ends up with none.
    SetText(state.text);
    m_buffer->ClearLineFlags(0xFFFFFFFF);
    SetBookmarksExist(false);
    for (const auto& [line, flags] : state.markers) {
        m_buffer->SetLineFlags(static_cast<int>(line), static_cast<DWORD>(flags), true);
        if (static_cast<DWORD>(flags) & kAllBookmarks)
            SetBookmarksExist(true);
    }
    ScrollToLine(static_cast<int>(state.topLine));
    InvalidateLines(-1);
}

void CMultiLineEditor::GetState(CMultiLineStateData& state) const
{
    GetText(state.text);
    state.markers.clear();
    // Only lines with a flag set are stored; SetState relies on that by clearing every flag before
    // it applies the markers.
    for (int line = 0; line < m_buffer->GetLineCount(); ++line) {
        if (DWORD flags = m_buffer->GetLineFlags(line))
            state.markers[line] = static_cast<LONG>(flags);
    }
    state.topLine = GetTopLine();
}

// Brings the line spans up to the text and redraws only rows whose runs differ. The parser may do
// this incrementally through ParseChange; if it declines, everything is parsed again and compared
// here. Without a parser the spans stay as they are.
void CMultiLineEditor::Reparse()
{
    CMultiLineEditorParser* parser = m_owner->GetParser();
    if (!parser)
        return;
    if (parser->ParseChange(*this, m_lineSpans, m_recoloured)) {
        if (m_recoloured.first <= m_recoloured.second)
            InvalidateLineRange(m_recoloured.first, m_recoloured.second);
        return;
    }
    ColourSpanLines previous = std::move(m_lineSpans);
    // A moved-from list has no guaranteed content, so it is emptied before the parser fills it.
    m_lineSpans.clear();
    parser->ParseText(*this, m_lineSpans);
    // Only the lines whose runs differ are drawn again.
    const std::size_t common = std::min(previous.size(), m_lineSpans.size());
    std::size_t first = 0;
    while (first < common && previous[first] == m_lineSpans[first])
        ++first;
    std::size_t lastNew = m_lineSpans.size();
    std::size_t lastOld = previous.size();
    while (lastNew > first && lastOld > first && previous[lastOld - 1] == m_lineSpans[lastNew - 1]) {
        --lastNew;
        --lastOld;
    }
    const std::size_t last = std::max(lastNew, lastOld);
    m_recoloured = {static_cast<int>(first), static_cast<int>(last) - 1};
    if (first < last)
        InvalidateLineRange(m_recoloured.first, m_recoloured.second);
}

// Parser helpers.

int CMultiLineEditor::LineOfOffset(int offset) const
{
    if (offset < 0)
        return -1;
    long long start = 0;
    for (int line = 0; line < m_buffer->GetLineCount(); ++line) {
        const long long next = start + m_buffer->GetLineLength(line) + 2;
        if (offset < next)
            return line;
        start = next;
    }
    return -1;
}

void CMultiLineEditor::SetMark(int line, int bit, bool moveFromOtherLines)
{
    // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, so such bits
    // are refused. A negative line clears the bit on every line.
    if (bit < 0 || bit > 31)
        return;
    const DWORD mask = DWORD{1} << bit;
    if (line < 0)
        m_buffer->ClearLineFlags(mask);
    else
        m_buffer->SetLineFlags(line, mask, true, moveFromOtherLines);
    InvalidateLines(-1);
}

void CMultiLineEditor::ClearMarks(int bit)
{
    // A negative bit clears all the error marks, a bit above 31 gives an empty mask that clears
    // nothing, and bit 5, say, clears mask 0x20.
    m_buffer->ClearLineFlags(bit < 0 ? kErrorMarks : bit > 31 ? 0 : DWORD{1} << bit);
    InvalidateLines(-1);
}

// Changes and focus.

void CMultiLineEditor::OnEditOperation(int /*action*/)
{
    // The owner gets the same call for edits and for undo or redo, and is not told which it was.
    m_owner->OnEditorChange();
}

void CMultiLineEditor::OnUndoRedo()
{
    m_owner->OnEditorChange();
}

void CMultiLineEditor::InvalidateLines(int first)
{
    InvalidateLineRange(first < 0 ? 0 : first, -1);
}

void CMultiLineEditor::InvalidateLineRange(int first, int last)
{
    // Without a window there is nothing to invalidate; DrawWindowless paints the current state
    // whenever it is called.
    if (!m_window || !m_window->GetSafeHwnd())
        return;
    // The rows of the lines on screen, to the bottom when last is -1.
    const int top = std::max(first - GetTopLine(), 0) * GetLineHeight();
    const int bottom = last < 0 ? GetViewHeight() : (last - GetTopLine() + 1) * GetLineHeight();
    if (bottom <= top || top >= GetViewHeight())
        return;
    const RECT rows{0, top, GetViewWidth(), std::min(bottom, GetViewHeight())};
    // No erase is asked for, because painting fills the background of every row itself.
    m_window->InvalidateRect(&rows, FALSE);
}

void CMultiLineEditor::OnTextChanged(int firstLine)
{
    // Everything from the changed line down is redrawn, since added or removed lines shift the
    // rows below.
    InvalidateLines(firstLine);
}

void CMultiLineEditor::OnSetFocus(bool fromFindDialog)
{
    SetFocus(true);
    // Coming back from the find dialog keeps the earlier snapshot, so a search counts as part of
    // the same edit.
    if (!fromFindDialog)
        GetState(m_snapshot);
}

void CMultiLineEditor::OnKillFocus(bool toFindDialog)
{
    SetFocus(false);
    if (toFindDialog)
        return;
    // The new state lives only for this call. It is reported even when it equals the snapshot; no
    // comparison is made here.
    CMultiLineStateData now;
    GetState(now);
    m_owner->OnEditorStateChange(m_snapshot, now);
}

bool CMultiLineEditor::HasLinesBelow() const
{
    // In a window the answer is worked out from the current view. Windowless it is the one
    // recorded by the last DrawWindowless.
    if (m_hasWindow)
        return GetTopLine() + GetScreenLines() < m_buffer->GetLineCount();
    return m_linesBelow;
}

// Window.

void CMultiLineEditor::CreateInPlace(int width, int height, CWnd* window)
{
    const float z = m_owner->GetZoom();
    m_hasWindow = true;
    m_window = window;
    m_cellHeight = std::max(static_cast<int>(z + 0.5f), 1);
    // The cell height is already set above, so SetFont would find it unchanged and keep a font of
    // the old size; dropping the font forces a new one and a new measurement.
    m_font.reset();
    // The margin needs room: at zoom 16 the view must be wider than 320 and higher than 16 pixels.
    m_marginShown = width > static_cast<int>(z * 20) && height > static_cast<int>(z);
    SetViewSize(width, height);
}

void CMultiLineEditor::DestroyInPlace()
{
    // The window is only forgotten, not destroyed. From here on DrawWindowless works again, which
    // it refuses to do while a window is in use.
    m_hasWindow = false;
    m_window = nullptr;
    SetFocus(false);
}

void CMultiLineEditor::Paint(Graphics* graphics)
{
    if (!graphics || !m_hasWindow)
        return;
    // The font is made here and not in CreateInPlace because measuring it needs a Graphics.
    SetFont(graphics, m_cellHeight);
    RECT area{0, 0, 0, 0};
    area.right = GetViewWidth();
    area.bottom = GetViewHeight();
    PaintLines(graphics, area);
}

void CMultiLineEditor::DrawWindowless(Graphics* graphics, const RECT& area, float zoom)
{
    // Drawing windowless would replace the view size and cell metrics that the window is using.
    if (m_hasWindow || !graphics)
        return;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    Region saved;
    graphics->GetClip(&saved);
    graphics->SetClip(RectF(static_cast<REAL>(area.left), static_cast<REAL>(area.top), static_cast<REAL>(width),
                            static_cast<REAL>(height)),
                      CombineModeIntersect);
    // The cell is two zoom units high here against one in a window, so both thresholds are doubled
    // as well. The margin, font and view size must be settled before PaintLines reads them.
    m_marginShown = static_cast<float>(width) > zoom * 40 && static_cast<float>(height) > zoom * 2;
    SetFont(graphics, std::max(static_cast<int>(zoom * 2 + 0.5f), 1));
    SetViewSize(width, height);
    PaintLines(graphics, area);
    m_linesBelow = GetTopLine() + GetScreenLines() < m_buffer->GetLineCount();
    graphics->SetClip(&saved);
}

// Painting.

void CMultiLineEditor::SetFont(Graphics* graphics, int cellHeight)
{
    cellHeight = std::max(cellHeight, 1);
    // The height alone identifies the font, so repeated paints at one zoom skip the measuring.
    if (m_font && m_cellHeight == cellHeight)
        return;
    m_cellHeight = cellHeight;
    m_font.reset(CreateGdiplusFont("Courier New", static_cast<float>(cellHeight) / kCellPerEm, FontStyleRegular));
    // The advance of one character: the difference of two runs, so that the
    // measuring's padding drops out.
    const float one = MeasureText(graphics, "XXXXXXXXXX", m_font.get(), 100000.0f).Width;
    const float two = MeasureText(graphics, "XXXXXXXXXXXXXXXXXXXX", m_font.get(), 100000.0f).Width;
    // If ten characters measure 108 and twenty 204, the advance is 9.6 and the cell becomes 10
    // wide. Columns are placed on this whole-pixel grid.
    const int charWidth = static_cast<int>(std::lround((two - one) / 10.0f));
    const int lineHeight = static_cast<int>(MeasureText(graphics, "X", m_font.get(), 100000.0f).Height);
    SetLineMetrics(std::max(charWidth, 1), std::max(lineHeight, 1));
}

float CMultiLineEditor::TextOrigin(int x) const
{
    // Drawn text begins a sixth of the em after its origin.
    return static_cast<REAL>(x) - (m_font ? m_font->PixelSize() / 6.0f : 0.0f);
}

int CMultiLineEditor::MarginDigits() const
{
    // At least two digits, so the margin keeps its width up to 99 lines; 100 lines need three.
    int digits = 1;
    for (int count = m_buffer->GetLineCount(); count >= 10; count /= 10)
        ++digits;
    return std::max(digits, 2);
}

int CMultiLineEditor::GetMarginWidth() const
{
    const int w = GetCharWidth();
    // The sum matches what DrawMargin takes off again. With w 8 and two digits it is 28: less 8
    // for the gap beside the strip and 2 on either side, 16 remain, exactly two digits.
    return m_marginShown ? w * (MarginDigits() + 1) + w / 2 : w / 2;
}

COLORREF CMultiLineEditor::LineBackground(int line) const
{
    if (line < 0 || line >= m_buffer->GetLineCount())
        return GetColour(0);
    // The first match wins: errors, then warnings, infos and bookmarks. DrawMargin keeps the same
    // ranking with its tests in the opposite order, so a change in one belongs in the other.
    const DWORD flags = m_buffer->GetLineFlags(line);
    if (flags & kErrorMarks)
        return RGB(255, 240, 240);
    if (flags & kWarningMarks)
        return RGB(255, 235, 110);
    if (flags & kInfoMarks)
        return RGB(210, 235, 255);
    if (flags & kAllBookmarks)
        return flags & kPlainBookmark ? RGB(235, 245, 235) : RGB(240, 240, 240);
    return GetColour(0);
}

void CMultiLineEditor::PaintLines(Graphics* graphics, const RECT& area)
{
    const int lineHeight = GetLineHeight();
    const int margin = GetMarginWidth();
    // Rows go on past the last line down to the bottom of the area, so the space below the text
    // gets its background too.
    for (int line = GetTopLine(), top = area.top; top < area.bottom; ++line, top += lineHeight) {
        RECT marginRect{area.left, top, std::min(area.left + margin, area.right), top + lineHeight};
        DrawMargin(graphics, marginRect, line);
        RECT textRect{marginRect.right, top, area.right, top + lineHeight};
        DrawLineText(graphics, textRect, line);
    }
}

void CMultiLineEditor::DrawMargin(Graphics* graphics, RECT r, int line)
{
    // The line's background fills the full margin first; the strip then covers all but the last
    // character width, which stays as a gap in the line's colour.
    Fill(graphics, r, LineBackground(line));
    if (!m_marginShown)
        return;
    const int w = GetCharWidth();
    r.right -= w;
    Fill(graphics, r, GetColour(2));
    Pen separator(ColorOf(GetColour(4)), 1.0f);
    const REAL x = static_cast<REAL>(r.right) + 0.5f;
    graphics->DrawLine(&separator, x, static_cast<REAL>(r.top), x, static_cast<REAL>(r.bottom));
    r.left += w / 4;
    r.right -= w / 4;
    if (line < 0)
        return;
    const DWORD flags = m_buffer->GetLineFlags(line);
    int disc = -1;
    CString glyph;
    // Each test that holds replaces the marker of the earlier ones.
    if (flags & 0xFFE00000) {
        disc = 7;
        glyph.Empty();
        // A plain bookmark leaves the disc without a digit, even when a numbered one is set too.
        // Among several numbers the lowest is shown.
        if (!(flags & kPlainBookmark)) {
            for (int i = 0; i < 10; ++i) {
                if (flags & (kNumberedBookmarkBit0 << i)) {
                    glyph.Format("%d", i);
                    break;
                }
            }
        }
    }
    if (flags & kInfoMarks) {
        disc = 9;
        glyph = "?";
    }
    if (flags & kWarningMarks) {
        disc = 11;
        glyph = "?";
    }
    if (flags & kErrorMarks) {
        disc = 13;
        glyph = "!";
    }
    if (disc < 0) {
        CString number;
        // Zero-padded to the margin's digits: the seventh line of a short text shows as 07.
        number.Format("%0*d", MarginDigits(), line + 1);
        const RectF box(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.right - r.left),
                        static_cast<REAL>(r.bottom - r.top));
        // Right-aligned in the strip: the run ends at r.right.
        const int textWidth = number.GetLength() * w;
        // A number with more digits than the strip holds would start left of it; the clip cuts it
        // off at the edge.
        Region saved;
        graphics->GetClip(&saved);
        graphics->SetClip(box, CombineModeIntersect);
        DrawTextAt(graphics, PointF(TextOrigin(r.right - textWidth), static_cast<REAL>(r.top)), number, m_font.get(),
                   ColorOf(GetColour(3)), 0, 0);
        graphics->SetClip(&saved);
        return;
    }
    // The same Graphics draws the text and the rows that follow, so both modes are put back after
    // the disc.
    const SmoothingMode smoothing = graphics->GetSmoothingMode();
    const TextRenderingHint hint = graphics->GetTextRenderingHint();
    graphics->SetSmoothingMode(SmoothingModeHighQuality);
    graphics->SetTextRenderingHint(TextRenderingHintAntiAlias);
    // The disc is nine tenths of the row height, 14.4 in a row of 16, and touches the strip's
    // right edge.
    const REAL s = static_cast<REAL>(r.bottom - r.top) * 0.9f;
    const RectF discRect(static_cast<REAL>(r.right) - s, static_cast<REAL>(r.top), s, s);
    SolidBrush brush(ColorOf(GetColour(disc)));
    graphics->FillEllipse(&brush, discRect);
    if (!glyph.IsEmpty()) {
        const RectF glyphRect(discRect.X + s * 0.04f, discRect.Y + s * 0.12f, s, s);
        std::unique_ptr<Font> font(CreateGdiplusFont("Arial", s * 0.8f, FontStyleBold));
        // The glyph's colour is the table entry right after its disc's, so those pairs must stay
        // adjacent.
        DrawTextInRect(graphics, glyphRect, glyph, font.get(), ColorOf(GetColour(disc + 1)), 1, 1, false);
    }
    graphics->SetSmoothingMode(smoothing);
    graphics->SetTextRenderingHint(hint);
}

void CMultiLineEditor::DrawLineText(Graphics* graphics, const RECT& r, int line)
{
    Fill(graphics, r, LineBackground(line));
    if (line < 0 || line >= m_buffer->GetLineCount())
        return;
    const std::string& text = m_buffer->GetLine(line);
    int pen = 0; // screen column where the next run starts
    bool visible = true;
    // A line without a span list is drawn whole in the text colour. A line with one shows only
    // what its spans cover, so the parser has to cover all the text.
    if (line < static_cast<int>(m_lineSpans.size())) {
        // Each span continues where the one before it ended.
        for (const ColourSpan& span : m_lineSpans[static_cast<std::size_t>(line)].GetSpans()) {
            // False means the run passed the right edge, and later spans would be out of sight.
            if (!(visible = DrawRun(graphics, r, text, span.first, span.last, span.colour, pen, line)))
                break;
        }
    } else {
        visible = DrawRun(graphics, r, text, 0, static_cast<int>(text.size()) - 1, GetColour(1), pen, line);
    }
    const int w = GetCharWidth();
    const int x = r.left + (pen - GetOffsetChar()) * w;
    int first = 0;
    int last = 0;
    bool pastEnd = false;
    // A selection that goes on past the line's end gets one extra cell. This needs visible,
    // because after an early stop pen is not the end of the line.
    if (visible && GetLineSelection(line, first, last, pastEnd) && pastEnd)
        Fill(graphics, RECT{x, r.top, x + w, r.bottom}, GetColour(5));
    if (HasFocus() && GetCursorPos().line == line) {
        const int caretX = r.left + (ScreenColumn(line, GetCursorPos().column) - GetOffsetChar()) * w;
        // A caret scrolled off to the left would otherwise be painted over the margin.
        if (caretX >= r.left)
            Fill(graphics, RECT{caretX, r.top, caretX + std::max(w / 6, 1), r.bottom}, GetColour(1));
    }
}

// Draws characters first to last from screen column pen and leaves pen behind the last one, ready
// for the next run. Neighbouring characters with the same selection state are gathered and drawn
// in one call. Returns false once the right edge is passed.
bool CMultiLineEditor::DrawRun(Graphics* graphics, const RECT& r, const std::string& text, int first, int last,
                               COLORREF colour, int& pen, int line)
{
    const int length = static_cast<int>(text.size());
    // Spans may date from before the latest change of the text, so they are cut to the line's
    // present length.
    first = std::max(first, 0);
    last = std::min(last, length - 1);
    const int w = GetCharWidth();
    const int leftColumn = GetOffsetChar();
    // One column more than fits, for a character partly in view: 100 pixels at w 8 give 12 + 1
    // columns.
    const int rightColumn = leftColumn + (r.right - r.left) / w + 1;
    int selFirst = 0;
    int selLast = 0;
    bool pastEnd = false;
    // With both ends at -1 no index counts as selected.
    if (!GetLineSelection(line, selFirst, selLast, pastEnd))
        selFirst = selLast = -1;
    std::string piece;
    int pieceColumn = pen;
    bool pieceSelected = false;
    // Draws the gathered characters and empties the piece. It reads pieceColumn and pieceSelected,
    // so it has to run before either is changed.
    auto flush = [&]() {
        if (piece.empty())
            return;
        const int x = r.left + (pieceColumn - leftColumn) * w;
        COLORREF textColour = colour;
        if (pieceSelected) {
            Fill(graphics, RECT{x, r.top, x + static_cast<int>(piece.size()) * w, r.bottom}, GetColour(5));
            textColour = GetColour(6);
        }
        DrawTextAt(graphics, PointF(TextOrigin(x), static_cast<REAL>(r.top)), CString(piece), m_font.get(),
                   ColorOf(textColour), 0, 0);
        piece.clear();
    };
    for (int i = first; i <= last; ++i) {
        const char byte = text[static_cast<std::size_t>(i)];
        const bool selected = i >= selFirst && i < selLast;
        // A tab goes to the next multiple of kTabSize: if that were 4, columns 4 and 5 would both
        // lead to 8. It counts screen columns, not characters.
        const int next = byte == '\t' ? (pen / kTabSize + 1) * kTabSize : pen + 1;
        if (byte == '\t' || selected != pieceSelected || pen < leftColumn) {
            flush();
            pieceSelected = selected;
            pieceColumn = next;
        }
        // A tab adds no character to a piece, so its selection background is filled here, starting
        // at the left edge when the tab begins off screen.
        if (byte == '\t' && selected && next > leftColumn) {
            const int x = r.left + (std::max(pen, leftColumn) - leftColumn) * w;
            Fill(graphics, RECT{x, r.top, r.left + (next - leftColumn) * w, r.bottom}, GetColour(5));
        }
        // Characters left of the view only move pen on. The piece then starts at the column of its
        // first visible character.
        if (byte != '\t' && pen >= leftColumn) {
            if (piece.empty())
                pieceColumn = pen;
            piece.push_back(Shown(byte));
        }
        pen = next;
        if (pen > rightColumn) {
            flush();
            return false;
        }
    }
    flush();
    return true;
}
