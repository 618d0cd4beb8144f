/*
 * Turns colour spans into gapless runs, for one line or for the lines of a text. The building
 * functions paint the spans into an array with one colour per byte, where a later span overwrites
 * an earlier one, and then read the runs back from it. SortAndFill works on the spans themselves
 * and leaves overlapping ones as they are. LineStartOf and LineEndOf follow the same line end
 * rules as BuildLineRunsIn, so their results can serve as its bounds.
 */
#include "codeedit/ColourSpanList.h"

#include <algorithm>

void ColourSpanList::AddSpan(int first, int last, DWORD colour)
{
    m_spans.push_back({first, last, colour});
}

// With length 8, the spans 2..3 and 6..6 become 0..1, 2..3, 4..5, 6..6 and 7..7.
void ColourSpanList::SortAndFill(int length)
{
    std::stable_sort(m_spans.begin(), m_spans.end(),
                     [](const ColourSpan& a, const ColourSpan& b) { return a.first < b.first; });
    std::vector<ColourSpan> filled;
    filled.reserve(m_spans.size() * 2 + 1);
    int next = 0; // the first column not covered yet
    for (const ColourSpan& span : m_spans) {
        if (span.first > next)
            filled.push_back({next, span.first - 1, 0});
        filled.push_back(span);
        // The maximum matters when a short span lies inside an earlier, longer one: next must not
        // fall back and open a gap that is covered.
        next = std::max(next, span.last + 1);
    }
    if (next <= length - 1)
        filled.push_back({next, length - 1, 0});
    m_spans = std::move(filled);
}

namespace {

// Paints the spans over the colours of the columns first .. first + size - 1.
void PaintSpans(const std::vector<ColourSpan>& flat, int first, std::vector<DWORD>& colours)
{
    const long long size = static_cast<long long>(colours.size());
    for (const ColourSpan& span : flat) {
        // Spans may reach beyond the part on either side. With first 10 and five columns, a span
        // 8..11 paints only the indexes 0 and 1.
        const long long from = std::max<long long>(span.first - static_cast<long long>(first), 0);
        const long long to = std::min<long long>(span.last - static_cast<long long>(first), size - 1);
        for (long long i = from; i <= to; ++i)
            colours[static_cast<std::size_t>(i)] = span.colour;
    }
}

// The runs of colours[from .. to], columns counted from from.
void AppendRuns(const std::vector<DWORD>& colours, std::size_t from, std::size_t to, ColourSpanList& list)
{
    // Needs from <= to, as the first colour is read at once. The loop adds a run only when the
    // colour changes, so the last run is added after it.
    std::size_t runStart = from;
    for (std::size_t i = from + 1; i <= to; ++i) {
        if (colours[i] != colours[runStart]) {
            list.AddSpan(static_cast<int>(runStart - from), static_cast<int>(i - 1 - from), colours[runStart]);
            runStart = i;
        }
    }
    list.AddSpan(static_cast<int>(runStart - from), static_cast<int>(to - from), colours[runStart]);
}

} // namespace

// The list is cleared before the length is checked, so an empty range leaves it empty.
void ColourSpanList::BuildRuns(const std::vector<ColourSpan>& flat, int start, int end)
{
    m_spans.clear();
    const long long count = static_cast<long long>(end) - start + 1;
    if (count <= 0)
        return;
    std::vector<DWORD> colours(static_cast<std::size_t>(count), 0);
    PaintSpans(flat, start, colours);
    AppendRuns(colours, 0, colours.size() - 1, *this);
}

ColourSpan ColourSpanList::GetSpan(int index) const
{
    if (index < 0 || index >= GetCount())
        return kNoColourSpan;
    return m_spans[static_cast<std::size_t>(index)];
}

ColourSpanLines BuildLineRuns(const std::vector<ColourSpan>& flat, std::string_view text)
{
    return BuildLineRunsIn(flat, text, 0, text.size(), nullptr);
}

ColourSpanLines BuildLineRunsIn(const std::vector<ColourSpan>& flat, std::string_view text, std::size_t first,
                                std::size_t end, std::vector<std::size_t>* starts)
{
    // Needs first <= end, as the difference is unsigned.
    std::vector<DWORD> colours(end - first, 0);
    PaintSpans(flat, static_cast<int>(first), colours);
    ColourSpanLines lines;
    std::size_t lineStart = first;
    // For "ab\r\nc" this gives two lines, starting at 0 and 4. An empty text still gives one line,
    // and "ab\n" gives one, not two.
    for (std::size_t i = first;; ++i) {
        if (i < end && text[i] != '\r' && text[i] != '\n')
            continue;
        ColourSpanList& line = lines.emplace_back();
        if (starts)
            starts->push_back(lineStart);
        // An empty line keeps an empty list, since AppendRuns needs at least one column.
        if (i > lineStart)
            AppendRuns(colours, lineStart - first, i - 1 - first, line);
        if (i >= text.size())
            break;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
        // A part that ends at a line end holds no line after it.
        if (lineStart >= end)
            break;
    }
    return lines;
}

// In "a\r\nb" the offset 2, on the "\n", still belongs to the line at 0, while 3 starts a line. An
// offset past the end counts as the end.
std::size_t LineStartOf(std::string_view text, std::size_t offset)
{
    std::size_t k = std::min(offset, text.size());
    while (k > 0) {
        const char c = text[k - 1];
        // After "\n", or after a "\r" that no "\n" follows, a line starts.
        if (c == '\n' || (c == '\r' && (k == text.size() || text[k] != '\n')))
            break;
        --k;
    }
    return k;
}

// In "a\r\nb" the offsets 0 to 2 all give 3.
std::size_t LineEndOf(std::string_view text, std::size_t offset)
{
    for (std::size_t k = offset; k < text.size(); ++k) {
        if (text[k] == '\n')
            return k + 1;
        if (text[k] == '\r')
            return k + 1 < text.size() && text[k + 1] == '\n' ? k + 2 : k + 1;
    }
    return text.size();
}
