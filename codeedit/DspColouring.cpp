#include "codeedit/DspColouring.h"

#include "dspcode/DspGrammer.h"
#include "platform/TextException.h"

#include <algorithm>

namespace {

using Actions = CDspColourActions;

// A kept piece must end this far before the first changed character. Every
// declaration and top-level statement ends with ";" or "}", which the
// grammar matches without looking at what follows; the margin covers a
// look-ahead of one character all the same.
constexpr int kMargin = 1;

} // namespace

int CDspColouring::Colour(std::string_view text)
{
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    if (m_coloured && text == m_text)
        return m_stop;
    std::vector<Piece> old = std::move(m_pieces);
    m_pieces.clear();
    std::size_t keep = 0;
    int oldEditEnd = 0;
    int delta = 0;
    if (m_coloured) {
        // The change: the longest common start and then end of the two texts.
        const std::size_t shorter = std::min(text.size(), m_text.size());
        const std::size_t prefix = static_cast<std::size_t>(
            std::mismatch(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(shorter), m_text.begin()).first
            - text.begin());
        std::size_t suffix = 0;
        while (suffix < shorter - prefix && text[text.size() - 1 - suffix] == m_text[m_text.size() - 1 - suffix])
            ++suffix;
        oldEditEnd = static_cast<int>(m_text.size() - suffix);
        delta = static_cast<int>(text.size()) - static_cast<int>(m_text.size());
        keep = 1;
        while (keep < old.size() && !old[keep].last && old[keep].end + kMargin <= static_cast<int>(prefix))
            ++keep;
    }
    m_text.assign(text);
    m_coloured = true;
    ColourFrom(keep, old, oldEditEnd, delta);
    return m_stop;
}

void CDspColouring::ColourFrom(std::size_t keep, std::vector<Piece>& old, int oldEditEnd, int delta)
{
    const char* first = m_text.data();
    const char* last = first + m_text.size();
    m_parsed = 1;
    Actions::ResetParseState();
    // The directives are parsed every time: they are few, and what they
    // match depends on the text up to the first token after them.
    m_pieces.push_back(ParseDirectives(first, last));
    // The mode the directives set decides the predefined names and the
    // reserved words: the old pieces parse alike only under the same mode.
    const bool compatibility = Actions::GetCompatibilityMode() != Actions::CompatibilityNone;
    const bool reuse = !old.empty() && old.front().end == m_pieces.front().end && compatibility == m_compatibility;
    m_compatibility = compatibility;
    if (!reuse)
        keep = 1;
    for (std::size_t i = 1; i < keep; ++i) {
        for (const DspDeclaredName& name : old[i].names)
            (name.array ? Actions::ArrayNames() : Actions::ScalarNames()).Add(name.name);
        m_pieces.push_back(std::move(old[i]));
    }

    // old[keep] is still whole: it is the first piece not kept.
    int position = keep > 1 ? old[keep].start : m_pieces.front().end;
    Phase phase = keep > 1 ? old[keep].phase : Phase::Declarations;
    const std::size_t firstParsed = m_pieces.size();
    std::size_t next = keep; // the old piece that may start where the parse stands
    for (;;) {
        Piece piece = ParsePiece(position, phase, first, last);
        ++m_parsed;
        const bool ended = piece.last;
        position = piece.end;
        phase = piece.phase == Phase::Declarations && piece.declaration ? Phase::Declarations : Phase::Statements;
        m_pieces.push_back(std::move(piece));
        if (ended)
            break;
        if (!reuse)
            continue;
        while (next < old.size() && (old[next].start < oldEditEnd || old[next].start + delta < position))
            ++next;
        if (next < old.size() && old[next].start + delta == position && old[next].phase == phase
            && SameNames(m_pieces, firstParsed, m_pieces.size(), old, keep, next)) {
            for (std::size_t i = next; i < old.size(); ++i) {
                Piece& moved = m_pieces.emplace_back(std::move(old[i]));
                moved.start += delta;
                moved.end += delta;
            }
            break;
        }
    }
    Actions::SetSink(nullptr, nullptr, nullptr);
    Actions::ResetParseState();

    const Piece& end = m_pieces.back();
    if (end.threw)
        m_stop = 0;
    else if (const char* stop = SkipDspBlanks(first + end.start, last); stop != last)
        m_stop = static_cast<int>(stop - first);
    else
        m_stop = -1;
}

CDspColouring::Piece CDspColouring::ParseDirectives(const char* first, const char* last)
{
    Piece piece;
    Actions::SetSink(&piece.spans, first, &piece.names);
    piece.end = static_cast<int>(ParseDspCodePiece<Actions>(DspGrammarEntry::Directives, first, last) - first);
    return piece;
}

CDspColouring::Piece CDspColouring::ParsePiece(int start, Phase phase, const char* first, const char* last)
{
    Piece piece;
    piece.start = start;
    piece.end = start;
    piece.phase = phase;
    const char* at = first + start;
    Actions::SetSink(&piece.spans, at, &piece.names);
    try {
        // As the program's loops try it: a declaration while declarations
        // may stand, else (and after the first declaration that fails) a
        // statement at the same place.
        const char* end = nullptr;
        if (phase == Phase::Declarations) {
            end = ParseDspCodePiece<Actions>(DspGrammarEntry::Declaration, at, last);
            piece.declaration = end != nullptr;
        }
        if (!end)
            end = ParseDspCodePiece<Actions>(DspGrammarEntry::Statement, at, last);
        if (end)
            piece.end = static_cast<int>(end - first);
        else
            piece.last = true;
    } catch (const CTextException&) {
        piece.last = true;
        piece.threw = true;
    }
    return piece;
}

bool CDspColouring::SameNames(const std::vector<Piece>& a, std::size_t aFrom, std::size_t aTo,
                              const std::vector<Piece>& b, std::size_t bFrom, std::size_t bTo)
{
    // The names of both runs of pieces, in declaration order.
    std::size_t ai = aFrom, an = 0, bi = bFrom, bn = 0;
    for (;;) {
        while (ai < aTo && an == a[ai].names.size()) {
            ++ai;
            an = 0;
        }
        while (bi < bTo && bn == b[bi].names.size()) {
            ++bi;
            bn = 0;
        }
        if (ai == aTo || bi == bTo)
            return ai == aTo && bi == bTo;
        if (!(a[ai].names[an] == b[bi].names[bn]))
            return false;
        ++an;
        ++bn;
    }
}

std::vector<ColourSpan> CDspColouring::GetSpans() const
{
    std::vector<ColourSpan> flat;
    for (const Piece& piece : m_pieces) {
        for (const ColourSpan& span : piece.spans)
            flat.push_back({span.first + piece.start, span.last + piece.start, span.colour});
    }
    return flat;
}
