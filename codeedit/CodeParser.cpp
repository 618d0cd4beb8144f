/*
 * Colours an editor's text and cuts the colours into one list of runs per line, for the whole text
 * or only for the lines a change reached. ParseText builds everything and, for DSP code, records
 * which line list it filled, where its lines start and how long the text was. ParseChange patches
 * that same list from this record and returns false when the record does not fit, after which a
 * ParseText has to set it up again. Both pass the offset where parsing stopped to MarkStop.
 */
#include "codeedit/CodeParser.h"

#include "codeedit/AsmFormatter.h"
#include "codeedit/MultiLineEditor.h"

#include <algorithm>

namespace {

std::string_view ViewOf(const CString& text)
{
    return std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

} // namespace

// Runs made for one language cannot be patched for the other, so a real change forgets them and
// the next ParseChange declines. Setting the same language again keeps them.
void CCodeParser::SetLanguage(Language language)
{
    if (language != m_language)
        m_linesOf = nullptr;
    m_language = language;
}

void CCodeParser::ParseText(CMultiLineEditor& editor, ColourSpanLines& spans)
{
    CString text;
    editor.GetText(text);
    std::vector<ColourSpan> flat;
    int stop = -1;
    // Cleared before either branch, so that assembly, or a text the colouring did not take in
    // whole, leaves ParseChange nothing to build on.
    m_linesOf = nullptr;
    m_lineStarts.clear();
    if (m_language == kAssembly) {
        stop = FormatAsmCode(text, flat);
        spans = BuildLineRuns(flat, ViewOf(text));
    } else {
        stop = m_dspColouring.Colour(ViewOf(text));
        flat = m_dspColouring.GetSpans();
        spans = BuildLineRunsIn(flat, ViewOf(text), 0, ViewOf(text).size(), &m_lineStarts);
        // The next change of this editor's text rebuilds only what it reaches.
        m_textSize = ViewOf(text).size();
        if (m_dspColouring.GetText().size() == m_textSize)
            m_linesOf = &spans;
    }
    MarkStop(editor, stop);
}

// On true, changed holds the first and last line that differ; a last line below the first means
// that none does. On false the caller must not count on spans matching the text.
bool CCodeParser::ParseChange(CMultiLineEditor& editor, ColourSpanLines& spans, std::pair<int, int>& changed)
{
    // The record fits only the very list it was made from, so the list's address and its line
    // count are both checked before the colouring is touched.
    if (m_language != kDspCode || m_linesOf != &spans || spans.size() != m_lineStarts.size())
        return false;
    CString textObject;
    editor.GetText(textObject);
    const std::string_view text = ViewOf(textObject);
    const int stop = m_dspColouring.Colour(text);
    if (m_dspColouring.GetText().size() != text.size()) {
        // A NUL ends the colouring's text but not the lines: the whole way.
        m_linesOf = nullptr;
        return false;
    }
    const auto [low, high] = m_dspColouring.GetChangedRange();
    if (low >= high) {
        MarkStop(editor, stop);
        changed = {static_cast<int>(spans.size()), static_cast<int>(spans.size()) - 1};
        return true;
    }
    // The lines the change reached, and one more on either side: a line
    // end that the change split or joined ("\r" and "\n") decides where the
    // line before and the line after it start.
    std::size_t first = LineStartOf(text, static_cast<std::size_t>(low));
    if (first > 0)
        first = LineStartOf(text, first - 1);
    std::size_t end = LineEndOf(text, static_cast<std::size_t>(high));
    if (end < text.size())
        end = LineEndOf(text, end);
    // The same lines in the old text: those before first and from end on
    // are the old ones (moved by the change's length).
    const long long delta = static_cast<long long>(text.size()) - static_cast<long long>(m_textSize);
    // The text before first is unchanged, so first must also be a line start in the old text. The
    // end is moved back by delta: when 100 bytes have grown to 103, an end at 60 is looked up
    // among the old starts as 57.
    const auto oldFirst = std::lower_bound(m_lineStarts.begin(), m_lineStarts.end(), first);
    if (oldFirst == m_lineStarts.end() || *oldFirst != first) {
        // The colouring already holds the new text, so its next changed range would leave this
        // change out. Forgetting the lines forces a whole parse.
        m_linesOf = nullptr;
        return false;
    }
    const auto oldEnd = end == text.size()
                            ? m_lineStarts.end()
                            : std::lower_bound(oldFirst, m_lineStarts.end(),
                                               static_cast<std::size_t>(static_cast<long long>(end) - delta));
    if (oldEnd != m_lineStarts.end() && *oldEnd != static_cast<std::size_t>(static_cast<long long>(end) - delta)) {
        m_linesOf = nullptr;
        return false;
    }
    MarkStop(editor, stop);
    std::vector<ColourSpan> reaching;
    m_dspColouring.GetSpansReaching(static_cast<int>(first), static_cast<int>(end), reaching);
    std::vector<std::size_t> starts;
    ColourSpanLines lines = BuildLineRunsIn(reaching, text, first, end, &starts);

    // What a comparison of every line would find: the first line that
    // differs and the last, counted from the end.
    const std::size_t at = static_cast<std::size_t>(oldFirst - m_lineStarts.begin());
    const std::size_t oldCount = static_cast<std::size_t>(oldEnd - oldFirst), newCount = lines.size();
    // The comparison has to come before the new lines are moved into spans, which overwrites the
    // old ones.
    std::size_t same = 0;
    while (same < std::min(oldCount, newCount) && spans[at + same] == lines[same])
        ++same;
    std::size_t tail = 0;
    // Stopping at same keeps a line from being counted from both ends when neighbouring lines are
    // equal.
    while (oldCount - tail > same && newCount - tail > same
           && spans[at + oldCount - 1 - tail] == lines[newCount - 1 - tail])
        ++tail;

    const auto atLines = spans.begin() + static_cast<std::ptrdiff_t>(at);
    // The lines both sides have are overwritten in place; only the surplus is inserted or erased,
    // so the lines around it keep their runs.
    const std::size_t common = std::min(oldCount, newCount);
    std::move(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(common), atLines);
    if (newCount > oldCount)
        spans.insert(atLines + static_cast<std::ptrdiff_t>(common),
                     std::make_move_iterator(lines.begin() + static_cast<std::ptrdiff_t>(common)),
                     std::make_move_iterator(lines.end()));
    else
        spans.erase(atLines + static_cast<std::ptrdiff_t>(newCount), atLines + static_cast<std::ptrdiff_t>(oldCount));

    // This index counts in the old starts, so the shift by delta must be done before the insert or
    // erase below moves the entries.
    const std::size_t after = at + oldCount;
    for (auto start = m_lineStarts.begin() + static_cast<std::ptrdiff_t>(after); start != m_lineStarts.end(); ++start)
        *start = static_cast<std::size_t>(static_cast<long long>(*start) + delta);
    const auto startsAt = m_lineStarts.begin() + static_cast<std::ptrdiff_t>(at);
    std::copy(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(common), startsAt);
    if (newCount > oldCount)
        m_lineStarts.insert(startsAt + static_cast<std::ptrdiff_t>(common),
                            starts.begin() + static_cast<std::ptrdiff_t>(common), starts.end());
    else
        m_lineStarts.erase(startsAt + static_cast<std::ptrdiff_t>(newCount),
                           startsAt + static_cast<std::ptrdiff_t>(oldCount));
    m_textSize = text.size();

    // With at 4, three old lines, four new ones, same 1 and tail 1, the changed lines are 5 to 6.
    if (same == oldCount && same == newCount)
        changed = {static_cast<int>(spans.size()), static_cast<int>(spans.size()) - 1};
    else
        changed = {static_cast<int>(at + same), static_cast<int>(at + std::max(oldCount, newCount) - tail) - 1};
    return true;
}

// A negative stop means the whole text parsed. Otherwise the offset is turned into a line by the
// editor, so it must be an offset into the editor's present text.
void CCodeParser::MarkStop(CMultiLineEditor& editor, int stop)
{
    if (stop < 0)
        editor.ClearMarks(-1);
    else
        editor.SetMark(editor.LineOfOffset(stop), 0, true);
}
