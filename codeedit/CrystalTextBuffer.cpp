/*
 * Keeps text as a vector of lines and edits it through two raw primitives, Insert and Delete,
 * which neither record nor notify. InsertText and DeleteText clamp their positions, run a
 * primitive, record the change and then notify. Undo and Redo run the same primitives directly, so
 * a replay is not recorded as a new edit, and move the group between the two stacks. Stored
 * positions hold only for the text state in which the change was made, so replay order matters.
 */
#include "codeedit/CrystalTextBuffer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// The lines of a text: split at "\r\n", "\r" and "\n"; n line ends give
// n + 1 lines.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        pieces.push_back(text.substr(start, i - start));
        // Steps over the "\n" of a pair so that it counts as one line end: "a\r\nb" gives "a" and
        // "b", with no empty piece between.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Runs even when nothing is left, so empty text gives one empty piece and "a\n" gives "a" and
    // "".
    pieces.push_back(text.substr(start));
    return pieces;
}

} // namespace

// Starts with one empty line. Clamp relies on there being at least one, since its upper bound is
// the line count minus 1.
CCrystalTextBuffer::CCrystalTextBuffer() : m_lines(1) {}

void CCrystalTextBuffer::SetText(std::string_view text)
{
    std::vector<Line> lines;
    for (std::string_view piece : SplitLines(text))
        lines.push_back({std::string(piece), 0});
    m_lines = std::move(lines);
    m_undo.clear();
    m_redo.clear();
    Notify(0);
}

CString CCrystalTextBuffer::GetText() const
{
    return GetText({0, 0}, {GetLineCount() - 1, GetLineLength(GetLineCount() - 1)});
}

std::string CCrystalTextBuffer::GetText(TextPos start, TextPos end) const
{
    start = Clamp(start);
    end = Clamp(end);
    if (end < start)
        std::swap(start, end);
    std::string text;
    if (start.line == end.line)
        return m_lines[static_cast<std::size_t>(start.line)].text.substr(
            static_cast<std::size_t>(start.column), static_cast<std::size_t>(end.column - start.column));
    // An upper bound for the reserve: whole lines plus two bytes each for "\r\n", although the
    // first and last may be taken in part.
    std::size_t size = 0;
    for (int line = start.line; line <= end.line; ++line)
        size += m_lines[static_cast<std::size_t>(line)].text.size() + 2;
    text.reserve(size);
    text.append(m_lines[static_cast<std::size_t>(start.line)].text, static_cast<std::size_t>(start.column));
    for (int line = start.line + 1; line < end.line; ++line) {
        text += "\r\n";
        text += m_lines[static_cast<std::size_t>(line)].text;
    }
    text += "\r\n";
    text.append(m_lines[static_cast<std::size_t>(end.line)].text, 0, static_cast<std::size_t>(end.column));
    return text;
}

int CCrystalTextBuffer::GetLineLength(int line) const
{
    return static_cast<int>(GetLine(line).size());
}

const std::string& CCrystalTextBuffer::GetLine(int line) const
{
    // Gives lines outside the text a string that outlives the call, as the result is a reference.
    static const std::string none;
    if (line < 0 || line >= GetLineCount())
        return none;
    return m_lines[static_cast<std::size_t>(line)].text;
}

DWORD CCrystalTextBuffer::GetLineFlags(int line) const
{
    if (line < 0 || line >= GetLineCount())
        return 0;
    return m_lines[static_cast<std::size_t>(line)].flags;
}

void CCrystalTextBuffer::SetLineFlags(int line, DWORD bits, bool on, bool moveFromOthers)
{
    if (line < 0 || line >= GetLineCount())
        return;
    // Has to come before the bits are set, because it clears them on this line too.
    if (on && moveFromOthers)
        ClearLineFlags(bits);
    DWORD& flags = m_lines[static_cast<std::size_t>(line)].flags;
    flags = on ? (flags | bits) : (flags & ~bits);
}

void CCrystalTextBuffer::ClearLineFlags(DWORD bits)
{
    for (Line& line : m_lines)
        line.flags &= ~bits;
}

TextPos CCrystalTextBuffer::Clamp(TextPos pos) const
{
    // The line goes first, since the column's limit is the length of the line arrived at.
    pos.line = std::clamp(pos.line, 0, GetLineCount() - 1);
    pos.column = std::clamp(pos.column, 0, GetLineLength(pos.line));
    return pos;
}

TextPos CCrystalTextBuffer::InsertText(TextPos pos, std::string_view text, int action)
{
    pos = Clamp(pos);
    if (text.empty())
        return pos;
    TextPos end = Insert(pos, text);
    Record({true, pos, end, std::string(text), action});
    Notify(pos.line);
    return end;
}

void CCrystalTextBuffer::DeleteText(TextPos start, TextPos end, int action)
{
    start = Clamp(start);
    end = Clamp(end);
    if (end < start)
        std::swap(start, end);
    if (start == end)
        return;
    // Copied before the deletion, as undo needs the text to put it back.
    std::string text = GetText(start, end);
    Delete(start, end);
    Record({false, start, end, std::move(text), action});
    Notify(start.line);
}

// Expects a clamped position. Inserting "X\r\nY" at column 2 of "abcd" leaves "abX" and "Ycd" and
// returns column 1 of the second line.
TextPos CCrystalTextBuffer::Insert(TextPos pos, std::string_view text)
{
    std::vector<std::string_view> pieces = SplitLines(text);
    std::string& first = m_lines[static_cast<std::size_t>(pos.line)].text;
    if (pieces.size() == 1) {
        first.insert(static_cast<std::size_t>(pos.column), pieces[0]);
        return {pos.line, pos.column + static_cast<int>(pieces[0].size())};
    }
    // The rest of the first line moves behind the last piece; the new
    // lines carry no flags.
    std::string tail = first.substr(static_cast<std::size_t>(pos.column));
    first.resize(static_cast<std::size_t>(pos.column));
    first += pieces[0];
    std::vector<Line> added;
    added.reserve(pieces.size() - 1);
    for (std::size_t i = 1; i < pieces.size(); ++i)
        added.push_back({std::string(pieces[i]), 0});
    // Measured before the tail is added, so that the returned position is the end of the inserted
    // text and not of the line.
    const int lastColumn = static_cast<int>(added.back().text.size());
    added.back().text += tail;
    m_lines.insert(m_lines.begin() + pos.line + 1, std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
    return {pos.line + static_cast<int>(pieces.size()) - 1, lastColumn};
}

void CCrystalTextBuffer::Delete(TextPos start, TextPos end)
{
    std::string& first = m_lines[static_cast<std::size_t>(start.line)].text;
    if (start.line == end.line) {
        first.erase(static_cast<std::size_t>(start.column), static_cast<std::size_t>(end.column - start.column));
        return;
    }
    // The first line keeps its flags and takes the rest of the last one.
    first.resize(static_cast<std::size_t>(start.column));
    first.append(m_lines[static_cast<std::size_t>(end.line)].text, static_cast<std::size_t>(end.column));
    m_lines.erase(m_lines.begin() + start.line + 1, m_lines.begin() + end.line + 1);
}

void CCrystalTextBuffer::BeginUndoGroup()
{
    // Only the outermost call starts afresh; nested groups join it. No group is pushed until a
    // change is recorded, so a command that changes nothing leaves no undo step.
    if (m_groupDepth++ == 0)
        m_groupOpen = false;
}

void CCrystalTextBuffer::EndUndoGroup()
{
    if (m_groupDepth > 0)
        --m_groupDepth;
}

void CCrystalTextBuffer::Record(Change change)
{
    // A new edit makes the undone changes unusable, because their positions refer to a text that
    // no longer comes back.
    m_redo.clear();
    if (m_groupDepth == 0 || !m_groupOpen) {
        m_undo.emplace_back();
        m_groupOpen = m_groupDepth > 0;
    }
    m_undo.back().push_back(std::move(change));
}

bool CCrystalTextBuffer::Undo(TextPos& caret)
{
    if (m_undo.empty())
        return false;
    Group group = std::move(m_undo.back());
    m_undo.pop_back();
    int firstLine = GetLineCount();
    // Newest first, so each change meets the text as it stood just after it was made and its
    // positions fit.
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
        if (it->insert) {
            Delete(it->start, it->end);
        } else {
            Insert(it->start, it->text);
        }
        caret = it->start;
        firstLine = std::min(firstLine, it->start.line);
    }
    m_redo.push_back(std::move(group));
    Notify(firstLine);
    return true;
}

bool CCrystalTextBuffer::Redo(TextPos& caret)
{
    if (m_redo.empty())
        return false;
    Group group = std::move(m_redo.back());
    m_redo.pop_back();
    int firstLine = GetLineCount();
    // Oldest first, the order in which the changes were made. An insertion leaves the caret behind
    // its text, a deletion at its start.
    for (const Change& change : group) {
        if (change.insert) {
            caret = Insert(change.start, change.text);
        } else {
            Delete(change.start, change.end);
            caret = change.start;
        }
        // Listeners get one call for the whole group, so it must name the smallest line touched.
        firstLine = std::min(firstLine, change.start.line);
    }
    m_undo.push_back(std::move(group));
    Notify(firstLine);
    return true;
}

void CCrystalTextBuffer::Notify(int firstLine)
{
    if (m_listener)
        m_listener->OnTextChanged(firstLine);
}
