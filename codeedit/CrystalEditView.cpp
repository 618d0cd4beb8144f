/*
 * Turns keys, characters and mouse input into caret moves and edits of the text buffer that
 * Buffer() returns. A position is a line and a byte column, and the selection is what lies between
 * m_anchor and m_caret. Moves go through MoveCaret or SetSelection, which clamp to the text and
 * scroll the caret into view. Edits change the buffer, set the caret and then call AfterEdit, so
 * the caret must be right by then. m_wantedScreenColumn remembers the column that vertical moves
 * aim for, with tabs counted at their width.
 */
#include "codeedit/CrystalEditView.h"

#include "platform/Clipboard.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cctype>

namespace {

// Bytes from 0x80 up count as part of a word, so accented or multibyte letters do not split it.
// The cast is needed because isalnum must not be given a negative value.
bool IsWordByte(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || u >= 0x80;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

constexpr UINT kF2 = VK_F1 + 1, kF3 = VK_F1 + 2;

char Folded(char c, bool matchCase)
{
    return matchCase ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

// Keyboard.

void CCrystalEditView::OnKeyDown(UINT key, bool shift, bool control)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return;
    const int lastLine = buffer->GetLineCount() - 1;
    TextPos pos = m_caret;
    bool keepsColumn = false;
    switch (key) {
    case VK_LEFT:
        // Without shift a selection collapses to its near edge, and the caret goes no further,
        // even with control held.
        if (HasSelection() && !shift) {
            pos = GetSelectionStart();
        } else if (control) {
            pos = WordLeft(pos);
        } else if (pos.column > 0) {
            --pos.column;
        } else if (pos.line > 0) {
            pos = {pos.line - 1, buffer->GetLineLength(pos.line - 1)};
        }
        break;
    case VK_RIGHT:
        if (HasSelection() && !shift) {
            pos = GetSelectionEnd();
        } else if (control) {
            pos = WordRight(pos);
        } else if (pos.column < buffer->GetLineLength(pos.line)) {
            ++pos.column;
        } else if (pos.line < lastLine) {
            pos = {pos.line + 1, 0};
        }
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        // This scrolls the view and leaves the caret where it is, even if it goes out of sight.
        if (control && (key == VK_UP || key == VK_DOWN)) {
            ScrollToLine(m_topLine + (key == VK_UP ? -1 : 1));
            return;
        }
        // A page is one line less than the view shows, so one line stays as context: 20 lines give
        // a step of 19. A tiny view still moves by one.
        const int page = std::max(GetScreenLines() - 1, 1);
        const int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
        pos.line = std::clamp(pos.line + step, 0, lastLine);
        // Aims at the remembered column, not the present one, so crossing a short line does not
        // lose the caret's place.
        pos.column = ColumnAtScreen(pos.line, m_wantedScreenColumn);
        // Scrolling by the same step as the caret keeps it at about the same height in the view.
        if (key == VK_PRIOR || key == VK_NEXT)
            ScrollToLine(m_topLine + step);
        keepsColumn = true;
        break;
    }
    case VK_HOME:
        if (control) {
            pos = {0, 0};
        } else {
            // The first non-blank column, or the line's start from there.
            const std::string& line = buffer->GetLine(pos.line);
            int indent = 0;
            while (indent < static_cast<int>(line.size()) && IsBlank(line[static_cast<std::size_t>(indent)]))
                ++indent;
            // From column 5 of a line with two leading blanks, repeated presses give 2, 0, 2 and
            // so on.
            pos.column = pos.column == indent ? 0 : indent;
        }
        break;
    case VK_END:
        pos = control ? TextPos{lastLine, buffer->GetLineLength(lastLine)}
                      : TextPos{pos.line, buffer->GetLineLength(pos.line)};
        break;
    case VK_DELETE:
        // Shift+Delete cuts and does nothing without a selection. Otherwise the selection goes
        // first, and only without one the byte after the caret, or the line end when the caret
        // stands there, which joins the next line. At the end of the text nothing is changed.
        if (shift && !control) {
            Cut();
        } else if (!DeleteSelection(kActionDeleteSelection)) {
            TextPos end = pos.column < buffer->GetLineLength(pos.line) ? TextPos{pos.line, pos.column + 1}
                          : pos.line < lastLine                        ? TextPos{pos.line + 1, 0}
                                                                       : pos;
            if (end != pos) {
                buffer->DeleteText(pos, end, kActionDelete);
                AfterEdit(kActionDelete);
            }
        }
        return;
    case VK_BACK:
        if (!DeleteSelection(kActionDeleteSelection)) {
            TextPos start = pos.column > 0 ? TextPos{pos.line, pos.column - 1}
                            : pos.line > 0 ? TextPos{pos.line - 1, buffer->GetLineLength(pos.line - 1)}
                                           : pos;
            if (start != pos) {
                buffer->DeleteText(start, pos, kActionBackspace);
                // The text before the caret is gone, so the caret moves to where the deletion
                // began before AfterEdit measures its column.
                m_anchor = m_caret = start;
                AfterEdit(kActionBackspace);
            }
        }
        return;
    case VK_TAB:
        // A selection within one line is replaced by the tab; one over several lines is indented.
        // Shift takes indentation away in both cases.
        if (shift || (HasSelection() && GetSelectionStart().line != GetSelectionEnd().line))
            IndentLines(shift);
        else
            TypeText("\t");
        return;
    case VK_INSERT:
        if (control)
            Copy();
        else if (shift)
            Paste();
        return;
    default:
        if (!control) {
            if (key == kF2 && !shift)
                GoToNextBookmark();
            else if (key == kF3)
                FindAgain(!shift);
            return;
        }
        // Ctrl with a digit goes to that bookmark, and with shift as well it sets or removes it.
        if (key >= '0' && key <= '9') {
            const int number = static_cast<int>(key - '0');
            shift ? ToggleBookmark(number) : GoToBookmark(number);
            return;
        }
        switch (key) {
        case 'A': SelectAll(); break;
        case 'C': Copy(); break;
        case 'X': Cut(); break;
        case 'V': Paste(); break;
        case 'Z': shift ? Redo() : Undo(); break;
        case 'Y': Redo(); break;
        case kF2: ToggleBookmark(); break;
        default: break;
        }
        return;
    }
    MoveCaret(pos, shift);
    // Vertical moves keep the wanted column, so that several in a row aim for the same one.
    if (!keepsColumn)
        m_wantedScreenColumn = ScreenColumn(m_caret.line, m_caret.column);
}

void CCrystalEditView::OnChar(UINT character)
{
    if (character == '\r' || character == '\n') {
        CCrystalTextBuffer* buffer = Buffer();
        if (!buffer)
            return;
        // The leading blanks of the line the caret is on.
        const std::string& line = buffer->GetLine(GetSelectionStart().line);
        std::size_t indent = 0;
        // Only blanks before the caret are copied, as those after it move down with the rest of
        // the line. With four blanks and the caret at column 2, two are copied and two move along,
        // so the new line again has four.
        while (indent < line.size() && indent < static_cast<std::size_t>(GetSelectionStart().column)
               && IsBlank(line[indent]))
            ++indent;
        const std::string blanks = line.substr(0, indent);
        // The group spans the line end and the indentation, with TypeText opening its own group
        // inside it. The blanks are copied out beforehand because TypeText changes the line.
        buffer->BeginUndoGroup();
        TypeText("\r\n");
        if (m_autoIndent && !blanks.empty()) {
            m_caret = m_anchor = buffer->InsertText(m_caret, blanks, kActionAutoIndent);
            AfterEdit(kActionAutoIndent);
        }
        buffer->EndUndoGroup();
        return;
    }
    if (character == '\t' || character == '\b')
        return; // handled as keys
    // Control characters are dropped, and so is what does not fit the single byte that is
    // inserted.
    if (character < 0x20 || character > 0xFF)
        return;
    const char text[1] = {static_cast<char>(character)};
    TypeText(std::string_view(text, 1));
}

// Mouse.

void CCrystalEditView::OnLButtonDown(CPoint point, bool shift)
{
    // With shift the old anchor stays, so the click extends the selection.
    MoveCaret(PositionAt(point), shift);
    m_wantedScreenColumn = ScreenColumn(m_caret.line, m_caret.column);
    m_selecting = true;
}

void CCrystalEditView::OnMouseMove(CPoint point, bool buttonDown)
{
    if (!m_selecting || !buttonDown)
        return;
    MoveCaret(PositionAt(point), true);
}

void CCrystalEditView::OnLButtonUp(CPoint point)
{
    // The release takes in the last stretch of a drag. A double click does not set m_selecting, so
    // letting go of the button after it leaves the selected word alone.
    if (m_selecting)
        MoveCaret(PositionAt(point), true);
    m_selecting = false;
}

void CCrystalEditView::OnLButtonDblClk(CPoint point)
{
    TextPos pos = PositionAt(point);
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return;
    const std::string& line = buffer->GetLine(pos.line);
    int first = pos.column;
    int last = pos.column;
    // Grows both ways from the clicked column: in "foo bar" column 5 selects 4 up to 7. Where no
    // word byte touches the column, the selection is empty.
    while (first > 0 && IsWordByte(line[static_cast<std::size_t>(first - 1)]))
        --first;
    while (last < static_cast<int>(line.size()) && IsWordByte(line[static_cast<std::size_t>(last)]))
        ++last;
    SetSelection({pos.line, first}, {pos.line, last});
}

void CCrystalEditView::OnMouseWheel(short delta)
{
    // One wheel notch is 120, and a positive delta turns towards the start of the text: 240 goes
    // up by twice kWheelLines.
    ScrollToLine(m_topLine - delta / 120 * kWheelLines);
}

// Clipboard, undo and selection commands.

void CCrystalEditView::Copy()
{
    // Without a selection the clipboard keeps what it holds.
    if (HasSelection())
        SetClipboardText(GetSelectedText());
}

void CCrystalEditView::Cut()
{
    if (!HasSelection())
        return;
    Copy();
    DeleteSelection(kActionCut);
}

void CCrystalEditView::Paste()
{
    PasteText(GetClipboardText());
}

void CCrystalEditView::PastePrimarySelection(CPoint point)
{
    // Fetched before SetCursorPos collapses this view's selection.
    const CString text = GetPrimarySelectionText();
    SetCursorPos(PositionAt(point));
    PasteText(text);
}

void CCrystalEditView::NoteSelection()
{
    if (HasSelection())
        SetPrimarySelectionText(GetSelectedText());
}

void CCrystalEditView::PasteText(const CString& text)
{
    CCrystalTextBuffer* buffer = Buffer();
    // An empty text returns before the selection is deleted, so pasting nothing removes nothing.
    if (!buffer || text.IsEmpty())
        return;
    buffer->BeginUndoGroup();
    if (HasSelection()) {
        TextPos start = GetSelectionStart();
        buffer->DeleteText(start, GetSelectionEnd(), kActionPaste);
        // The insertion below goes to m_caret, which may have stood at the end of the deleted
        // text.
        m_anchor = m_caret = start;
    }
    m_caret = m_anchor =
        buffer->InsertText(m_caret, std::string_view(text.GetString(), text.GetLength()), kActionPaste);
    buffer->EndUndoGroup();
    AfterEdit(kActionPaste);
}

void CCrystalEditView::Undo()
{
    CCrystalTextBuffer* buffer = Buffer();
    TextPos caret;
    if (buffer && buffer->Undo(caret)) {
        // The buffer hands back the caret that goes with the restored text. OnUndoRedo is told in
        // place of OnEditOperation, so a handler can tell the two apart.
        m_anchor = m_caret = buffer->Clamp(caret);
        EnsureVisible(m_caret);
        OnUndoRedo();
    }
}

void CCrystalEditView::Redo()
{
    CCrystalTextBuffer* buffer = Buffer();
    TextPos caret;
    if (buffer && buffer->Redo(caret)) {
        m_anchor = m_caret = buffer->Clamp(caret);
        EnsureVisible(m_caret);
        OnUndoRedo();
    }
}

void CCrystalEditView::SelectAll()
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return;
    // Relies on the buffer having at least one line.
    const int last = buffer->GetLineCount() - 1;
    SetSelection({0, 0}, {last, buffer->GetLineLength(last)});
}

// Find and replace.

bool CCrystalEditView::MatchAt(TextPos pos, std::string_view what, bool matchCase, bool wholeWord) const
{
    // Buffer() is not checked here, so callers must have done it, and pos.line must exist.
    const std::string& line = Buffer()->GetLine(pos.line);
    const std::size_t at = static_cast<std::size_t>(pos.column);
    if (what.empty() || at + what.size() > line.size())
        return false;
    for (std::size_t i = 0; i < what.size(); ++i) {
        if (Folded(line[at + i], matchCase) != Folded(what[i], matchCase))
            return false;
    }
    // The bytes on either side must not be word bytes: "gain" is found in "gain+1" but not in
    // "gain2".
    if (wholeWord) {
        if (at > 0 && IsWordByte(line[at - 1]))
            return false;
        if (at + what.size() < line.size() && IsWordByte(line[at + what.size()]))
            return false;
    }
    return true;
}

bool CCrystalEditView::Find(TextPos from, std::string_view what, bool matchCase, bool wholeWord, bool forward,
                            TextPos& found) const
{
    CCrystalTextBuffer* buffer = Buffer();
    // A match lies within one line.
    if (!buffer || what.empty() || what.find_first_of("\r\n") != std::string_view::npos)
        return false;
    const int lines = buffer->GetLineCount();
    // Every line once, the one of from twice (its two parts around from).
    for (int step = 0; step <= lines; ++step) {
        // The remainder of a negative number is negative in C++, so lines is added before the
        // second one: (1 - 2) % 3 is -1 and becomes 2.
        const int line = forward ? (from.line + step) % lines : ((from.line - step) % lines + lines) % lines;
        const int length = buffer->GetLineLength(line);
        int first = 0;
        // Negative when the line is shorter than the text sought, and then neither loop below
        // runs.
        int last = length - static_cast<int>(what.size());
        if (step == 0) {
            if (forward)
                first = from.column;
            else
                last = std::min(last, from.column - 1);
        } else if (step == lines) {
            if (forward)
                last = std::min(last, from.column - 1);
            else
                first = from.column;
        }
        if (forward) {
            for (int column = first; column <= last; ++column) {
                if (MatchAt({line, column}, what, matchCase, wholeWord)) {
                    found = {line, column};
                    return true;
                }
            }
        } else {
            for (int column = last; column >= first; --column) {
                if (MatchAt({line, column}, what, matchCase, wholeWord)) {
                    found = {line, column};
                    return true;
                }
            }
        }
    }
    return false;
}

bool CCrystalEditView::FindAgain(bool forward)
{
    // FindText assigns m_lastSearch.what from the view it gets, so it is given a copy and not a
    // view of that member.
    return !m_lastSearch.what.empty()
           && FindText(std::string(m_lastSearch.what), m_lastSearch.matchCase, m_lastSearch.wholeWord, forward);
}

bool CCrystalEditView::FindText(std::string_view what, bool matchCase, bool wholeWord, bool forward)
{
    // Stored before searching, so FindAgain can repeat a search that found nothing.
    m_lastSearch.what = what;
    m_lastSearch.matchCase = matchCase;
    m_lastSearch.wholeWord = wholeWord;
    TextPos found;
    // Starting at the selection's far edge passes over the present match, which is found again
    // only when the search has wrapped round to it.
    if (!Find(forward ? GetSelectionEnd() : GetSelectionStart(), what, matchCase, wholeWord, forward, found))
        return false;
    SetSelection(found, {found.line, found.column + static_cast<int>(what.size())});
    return true;
}

bool CCrystalEditView::ReplaceSelection(std::string_view what, std::string_view with, bool matchCase, bool wholeWord)
{
    CCrystalTextBuffer* buffer = Buffer();
    const TextPos start = GetSelectionStart();
    const TextPos end = GetSelectionEnd();
    // Replaces only when the selection is itself a match, so a first call on other text merely
    // finds one. The result tells whether a further match was found, not whether anything was
    // replaced.
    if (buffer && start.line == end.line && end.column - start.column == static_cast<int>(what.size())
        && MatchAt(start, what, matchCase, wholeWord)) {
        buffer->BeginUndoGroup();
        buffer->DeleteText(start, end, kActionReplace);
        // The caret ends up after the replacement, so the search that follows does not start
        // inside it.
        m_caret = m_anchor = buffer->InsertText(start, with, kActionReplace);
        buffer->EndUndoGroup();
        AfterEdit(kActionReplace);
    }
    return FindText(what, matchCase, wholeWord);
}

int CCrystalEditView::ReplaceAll(std::string_view what, std::string_view with, bool matchCase, bool wholeWord)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer || what.empty() || what.find_first_of("\r\n") != std::string_view::npos)
        return 0;
    int count = 0;
    buffer->BeginUndoGroup();
    for (int line = 0; line < buffer->GetLineCount(); ++line) {
        // Scanning goes on behind what was inserted, so replacing "a" by "aa" ends: "aXa" becomes
        // "aaXaa" with a count of 2. The line's length is read again on each round because the
        // edits change it.
        for (int column = 0; column + static_cast<int>(what.size()) <= buffer->GetLineLength(line);) {
            if (!MatchAt({line, column}, what, matchCase, wholeWord)) {
                ++column;
                continue;
            }
            buffer->DeleteText({line, column}, {line, column + static_cast<int>(what.size())}, kActionReplace);
            // The replacement may hold line ends: go on after it.
            TextPos after = buffer->InsertText({line, column}, with, kActionReplace);
            line = after.line;
            column = after.column;
            m_caret = m_anchor = after;
            ++count;
        }
    }
    buffer->EndUndoGroup();
    // When nothing matched, the caret and selection stay and no edit is reported.
    if (count > 0)
        AfterEdit(kActionReplace);
    return count;
}

// Bookmarks.

void CCrystalEditView::ToggleBookmark(int number)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer || number < 0 || number > 9)
        return;
    const DWORD bit = kNumberedBookmarkBit0 << number;
    const int line = m_caret.line;
    // Setting a numbered bookmark first clears the other bookmarks of the line, plain or numbered;
    // removing one clears only its own bit.
    if (buffer->GetLineFlags(line) & bit) {
        buffer->SetLineFlags(line, bit, false);
    } else {
        buffer->SetLineFlags(line, kAllBookmarks, false);
        buffer->SetLineFlags(line, bit, true, true);
        m_bookmarksExist = true;
    }
    InvalidateLines(-1);
}

void CCrystalEditView::ToggleBookmark()
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return;
    const int line = m_caret.line;
    const DWORD flags = buffer->GetLineFlags(line);
    // A line with a numbered bookmark does not get a plain one as well, and its number is left
    // alone.
    if (flags & kPlainBookmark) {
        buffer->SetLineFlags(line, kPlainBookmark, false);
    } else if (!(flags & kNumberedBookmarks)) {
        buffer->SetLineFlags(line, kPlainBookmark, true);
        m_bookmarksExist = true;
    }
    InvalidateLines(line);
}

void CCrystalEditView::GoToBookmark(int number)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer || number < 0 || number > 9)
        return;
    for (int line = 0; line < buffer->GetLineCount(); ++line) {
        if (buffer->GetLineFlags(line) & (kNumberedBookmarkBit0 << number)) {
            SetCursorPos({line, 0});
            return;
        }
    }
}

void CCrystalEditView::GoToNextBookmark()
{
    CCrystalTextBuffer* buffer = Buffer();
    // The flag spares the walk while no bookmark has been set. Removing one above does not reset
    // it, so the walk may still end without a find.
    if (!buffer || !m_bookmarksExist)
        return;
    const int lines = buffer->GetLineCount();
    // Starts below the caret and wraps round to its own line last: with four lines and the caret
    // on 2, the order is 3, 0, 1, 2.
    for (int step = 1; step <= lines; ++step) {
        const int line = (m_caret.line + step) % lines;
        if (buffer->GetLineFlags(line) & kAllBookmarks) {
            SetCursorPos({line, 0});
            return;
        }
    }
}

void CCrystalEditView::MoveSelection(TextPos pos)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer || !HasSelection())
        return;
    const TextPos start = GetSelectionStart();
    const TextPos end = GetSelectionEnd();
    pos = buffer->Clamp(pos);
    // Clamped before the comparison, so a drop beyond the text counts as one at its end.
    if (pos >= start && pos <= end)
        return; // dropped onto itself
    const std::string text = GetSelectedText();
    buffer->BeginUndoGroup();
    // Insert first when the target lies after the selection, so that the
    // target does not move when the selection goes.
    TextPos insertedAt = pos;
    TextPos after;
    if (pos > end) {
        after = buffer->InsertText(pos, text, kActionDragDrop);
        buffer->DeleteText(start, end, kActionDragDrop);
        // The deletion shifts what follows it on the selection's lines.
        const int lines = end.line - start.line;
        // Only positions on the selection's last line change column. With a selection from {0, 2}
        // to {1, 3}, a target at {1, 5} becomes {0, 4}; a target on a later line just moves up by
        // one line.
        auto shift = [&](TextPos p) {
            if (p.line == end.line)
                return TextPos{start.line, start.column + p.column - end.column};
            return TextPos{p.line - lines, p.column};
        };
        insertedAt = shift(pos);
        // If the text inserted holds line ends, after lies below the selection's last line and
        // keeps its column.
        after = after.line == end.line ? shift(after) : TextPos{after.line - lines, after.column};
    } else {
        buffer->DeleteText(start, end, kActionDragDrop);
        after = buffer->InsertText(pos, text, kActionDragDrop);
    }
    buffer->EndUndoGroup();
    // The moved text stays selected at its new place, with the caret at its end.
    m_anchor = insertedAt;
    m_caret = after;
    AfterEdit(kActionDragDrop);
}

// Caret, selection and scrolling.

void CCrystalEditView::SetCursorPos(TextPos pos)
{
    // MoveCaret leaves the wanted column alone for the sake of vertical moves, so it is set here.
    MoveCaret(pos, false);
    m_wantedScreenColumn = ScreenColumn(m_caret.line, m_caret.column);
}

void CCrystalEditView::SetSelection(TextPos anchor, TextPos caret)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return;
    m_anchor = buffer->Clamp(anchor);
    m_caret = buffer->Clamp(caret);
    m_wantedScreenColumn = ScreenColumn(m_caret.line, m_caret.column);
    EnsureVisible(m_caret);
    InvalidateLines(-1);
}

std::string CCrystalEditView::GetSelectedText() const
{
    CCrystalTextBuffer* buffer = Buffer();
    return buffer ? buffer->GetText(GetSelectionStart(), GetSelectionEnd()) : std::string();
}

bool CCrystalEditView::GetLineSelection(int line, int& first, int& last, bool& pastEnd) const
{
    const TextPos start = GetSelectionStart();
    const TextPos end = GetSelectionEnd();
    if (!HasSelection() || line < start.line || line > end.line)
        return false;
    CCrystalTextBuffer* buffer = Buffer();
    const int length = buffer ? buffer->GetLineLength(line) : 0;
    first = line == start.line ? start.column : 0;
    last = line == end.line ? end.column : length;
    pastEnd = line < end.line;
    return true;
}

void CCrystalEditView::ScrollToLine(int line)
{
    CCrystalTextBuffer* buffer = Buffer();
    const int lines = buffer ? buffer->GetLineCount() : 1;
    // The last line may become the top one, so the view can scroll until only that line is left.
    line = std::clamp(line, 0, lines - 1);
    if (line != m_topLine) {
        m_topLine = line;
        InvalidateLines(-1);
    }
}

void CCrystalEditView::ScrollToChar(int column)
{
    column = std::max(column, 0);
    if (column != m_offsetChar) {
        m_offsetChar = column;
        InvalidateLines(-1);
    }
}

void CCrystalEditView::EnsureVisible(TextPos pos)
{
    const int screenLines = std::max(GetScreenLines(), 1);
    if (pos.line < m_topLine)
        ScrollToLine(pos.line);
    else if (pos.line >= m_topLine + screenLines)
        ScrollToLine(pos.line - screenLines + 1);
    // Without a width yet there is no telling which columns fit, so sideways scrolling is left as
    // it is.
    if (m_viewWidth <= 0)
        return;
    const int screen = ScreenColumn(pos.line, pos.column);
    const int columns = std::max((m_viewWidth - GetMarginWidth()) / m_charWidth, 1);
    if (screen < m_offsetChar)
        ScrollToChar(screen);
    else if (screen >= m_offsetChar + columns)
        ScrollToChar(screen - columns + 1);
}

void CCrystalEditView::SetLineMetrics(int charWidth, int lineHeight)
{
    // Both values are divisors elsewhere in the view, so they are kept at 1 or more.
    m_charWidth = std::max(charWidth, 1);
    m_lineHeight = std::max(lineHeight, 1);
}

void CCrystalEditView::SetViewSize(int width, int height)
{
    m_viewWidth = width;
    m_viewHeight = height;
}

int CCrystalEditView::GetScreenLines() const
{
    // Counts whole lines only; one cut off at the bottom does not count as visible.
    return m_viewHeight / m_lineHeight;
}

int CCrystalEditView::ScreenColumn(int line, int column) const
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return column;
    const std::string& text = buffer->GetLine(line);
    const int end = std::min(column, static_cast<int>(text.size()));
    int screen = 0;
    // A tab leads to the next multiple of kTabSize. If that were 4, column 2 of "a\tb" would be
    // screen column 4.
    for (int i = 0; i < end; ++i)
        screen = text[static_cast<std::size_t>(i)] == '\t' ? (screen / kTabSize + 1) * kTabSize : screen + 1;
    return screen;
}

int CCrystalEditView::ColumnAtScreen(int line, int screenColumn) const
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return 0;
    const std::string& text = buffer->GetLine(line);
    int screen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With a tab 4 wide at the line's start, screen column 2 gives the tab itself and 3 the
        // column after it. Other bytes are one wide and give their own column.
        const int next = text[i] == '\t' ? (screen / kTabSize + 1) * kTabSize : screen + 1;
        // The nearer edge of the character wins.
        if (screenColumn < next)
            return static_cast<int>(i) + (screenColumn - screen > (next - screen) / 2 ? 1 : 0);
        screen = next;
    }
    return static_cast<int>(text.size());
}

// Helpers.

void CCrystalEditView::MoveCaret(TextPos pos, bool extend)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return;
    m_caret = buffer->Clamp(pos);
    // Keeping the anchor is what extends the selection; otherwise both ends meet and it is gone.
    if (!extend)
        m_anchor = m_caret;
    EnsureVisible(m_caret);
    InvalidateLines(-1);
}

void CCrystalEditView::TypeText(std::string_view text)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return;
    // Deleting the selection and inserting the text share one group, and AfterEdit runs once,
    // after it is closed.
    buffer->BeginUndoGroup();
    if (HasSelection()) {
        TextPos start = GetSelectionStart();
        buffer->DeleteText(start, GetSelectionEnd(), kActionTyping);
        m_anchor = m_caret = start;
    }
    m_caret = m_anchor = buffer->InsertText(m_caret, text, kActionTyping);
    buffer->EndUndoGroup();
    AfterEdit(kActionTyping);
}

// False means that nothing was selected, upon which the Delete and Backspace keys remove a single
// position instead.
bool CCrystalEditView::DeleteSelection(int action)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer || !HasSelection())
        return false;
    const TextPos start = GetSelectionStart();
    buffer->DeleteText(start, GetSelectionEnd(), action);
    m_anchor = m_caret = start;
    AfterEdit(action);
    return true;
}

void CCrystalEditView::IndentLines(bool untab)
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return;
    const TextPos start = GetSelectionStart();
    TextPos end = GetSelectionEnd();
    // A selection that ends at a line's start leaves that line alone.
    const int lastLine = end.column == 0 && end.line > start.line ? end.line - 1 : end.line;
    buffer->BeginUndoGroup();
    for (int line = start.line; line <= lastLine; ++line) {
        if (!untab) {
            // Empty lines get no tab, so indenting a block leaves no blanks on them.
            if (buffer->GetLineLength(line) > 0)
                buffer->InsertText({line, 0}, "\t", kActionIndent);
            continue;
        }
        // One tab, or up to kTabSize spaces.
        const std::string& text = buffer->GetLine(line);
        int remove = 0;
        if (!text.empty() && text[0] == '\t')
            remove = 1;
        else
            while (remove < kTabSize && remove < static_cast<int>(text.size())
                   && text[static_cast<std::size_t>(remove)] == ' ')
                ++remove;
        if (remove > 0)
            buffer->DeleteText({line, 0}, {line, remove}, kActionIndent);
    }
    buffer->EndUndoGroup();
    const bool wholeLines = start.line != end.line;
    m_anchor = {start.line, 0};
    // Several lines end up selected as whole lines, with the caret at the start of the line after
    // them. As such an end does not count, pressing Tab again indents the same lines.
    m_caret = wholeLines ? buffer->Clamp({lastLine + 1, 0}) : buffer->Clamp(m_caret);
    // Below the text's last line there is nothing to stand on, so the caret goes to that line's
    // end.
    if (wholeLines && lastLine + 1 >= buffer->GetLineCount())
        m_caret = {lastLine, buffer->GetLineLength(lastLine)};
    // For one line the selection is dropped, and the caret has been clamped in case the line
    // became shorter than its column.
    if (!wholeLines)
        m_anchor = m_caret;
    AfterEdit(kActionIndent);
}

// Skips blanks, then one word or a single other byte: in "foo  bar" column 8 leads to 5 and then
// to 0. The caller must have checked Buffer().
TextPos CCrystalEditView::WordLeft(TextPos pos) const
{
    CCrystalTextBuffer* buffer = Buffer();
    if (pos.column == 0)
        return pos.line > 0 ? TextPos{pos.line - 1, buffer->GetLineLength(pos.line - 1)} : pos;
    const std::string& line = buffer->GetLine(pos.line);
    int column = pos.column;
    while (column > 0 && IsBlank(line[static_cast<std::size_t>(column - 1)]))
        --column;
    if (column > 0 && IsWordByte(line[static_cast<std::size_t>(column - 1)])) {
        while (column > 0 && IsWordByte(line[static_cast<std::size_t>(column - 1)]))
            --column;
    } else if (column > 0) {
        --column;
    }
    return {pos.line, column};
}

// Skips the word or single byte first and the blanks after it, so it stops at the start of the
// next word: in "foo  bar" column 0 leads to 5. From the line's end it goes to the next line. The
// caller must have checked Buffer().
TextPos CCrystalEditView::WordRight(TextPos pos) const
{
    CCrystalTextBuffer* buffer = Buffer();
    const std::string& line = buffer->GetLine(pos.line);
    const int length = static_cast<int>(line.size());
    if (pos.column >= length)
        return pos.line + 1 < buffer->GetLineCount() ? TextPos{pos.line + 1, 0} : pos;
    int column = pos.column;
    if (IsWordByte(line[static_cast<std::size_t>(column)])) {
        while (column < length && IsWordByte(line[static_cast<std::size_t>(column)]))
            ++column;
    } else if (!IsBlank(line[static_cast<std::size_t>(column)])) {
        ++column;
    }
    while (column < length && IsBlank(line[static_cast<std::size_t>(column)]))
        ++column;
    return {pos.line, column};
}

TextPos CCrystalEditView::PositionAt(CPoint point) const
{
    CCrystalTextBuffer* buffer = Buffer();
    if (!buffer)
        return {};
    // Clamped so that a drag above or below the text still lands on a line.
    const int line = std::clamp(m_topLine + static_cast<int>(point.y) / m_lineHeight, 0, buffer->GetLineCount() - 1);
    const int x = static_cast<int>(point.x) - GetMarginWidth();
    // The nearer edge of the character under the pointer: ColumnAtScreen
    // decides within a tab, the half of the cell within any other byte.
    const int screen = std::max(x, 0) / m_charWidth + m_offsetChar;
    const int withinCell = std::max(x, 0) % m_charWidth;
    int column = ColumnAtScreen(line, screen);
    // With cells 8 wide and no scrolling, 13 pixels past the margin is cell 1 with 5 left over, so
    // column 1 becomes 2. The ScreenColumn test prevents a second step where ColumnAtScreen has
    // already chosen the far edge of a tab.
    if (withinCell * 2 >= m_charWidth && ScreenColumn(line, column) <= screen && column < buffer->GetLineLength(line)
        && buffer->GetLine(line)[static_cast<std::size_t>(column)] != '\t')
        ++column;
    return {line, column};
}

// Expects m_caret to stand at its place in the changed text already. OnEditOperation is called
// before the redraw is asked for.
void CCrystalEditView::AfterEdit(int action)
{
    m_wantedScreenColumn = ScreenColumn(m_caret.line, m_caret.column);
    EnsureVisible(m_caret);
    OnEditOperation(action);
    InvalidateLines(-1);
}
