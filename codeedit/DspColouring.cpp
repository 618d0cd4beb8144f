#include "codeedit/DspColouring.h"

#include "dspcode/DspGrammer.h"
#include "platform/TextException.h"

#include <algorithm>
#include <cstring>

namespace {

using Actions = CDspColourActions;

// A kept piece must end this far before the first changed character. Every
// declaration and top-level statement ends with ";" or "}", which the
// grammar matches without looking at what follows; the margin covers a
// look-ahead of one character all the same.
constexpr int kMargin = 1;

// How many characters a and b have in common from their start (at most
// count), and from their ends backwards: compared a block at a time, then
// a character at a time in the block that differs.
constexpr std::size_t kCompareBlock = 256;

std::size_t CommonStart(const char* a, const char* b, std::size_t count)
{
    std::size_t n = 0;
    while (n + kCompareBlock <= count && std::memcmp(a + n, b + n, kCompareBlock) == 0)
        n += kCompareBlock;
    while (n < count && a[n] == b[n])
        ++n;
    return n;
}

std::size_t CommonEnd(const char* aEnd, const char* bEnd, std::size_t count)
{
    std::size_t n = 0;
    while (n + kCompareBlock <= count
           && std::memcmp(aEnd - n - kCompareBlock, bEnd - n - kCompareBlock, kCompareBlock) == 0)
        n += kCompareBlock;
    while (n < count && aEnd[-1 - static_cast<std::ptrdiff_t>(n)] == bEnd[-1 - static_cast<std::ptrdiff_t>(n)])
        ++n;
    return n;
}

} // namespace

int CDspColouring::Colour(std::string_view text)
{
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    if (m_coloured && text == m_text) {
        m_changed = {0, 0};
        return m_stop;
    }
    // The pieces of the last colouring, and room for the new ones: the two
    // lists keep their storage from one change to the next.
    std::vector<Piece>& old = m_old;
    old.swap(m_pieces);
    m_pieces.clear();
    m_pieces.reserve(old.size() + 1);
    std::size_t keep = 0;
    int prefixEnd = 0;
    int oldEditEnd = 0;
    int delta = 0;
    if (m_coloured) {
        // The change: the longest common start and then end of the two texts.
        const std::size_t shorter = std::min(text.size(), m_text.size());
        const std::size_t prefix = CommonStart(text.data(), m_text.data(), shorter);
        const std::size_t suffix =
            CommonEnd(text.data() + text.size(), m_text.data() + m_text.size(), shorter - prefix);
        prefixEnd = static_cast<int>(prefix);
        oldEditEnd = static_cast<int>(m_text.size() - suffix);
        delta = static_cast<int>(text.size()) - static_cast<int>(m_text.size());
        keep = 1;
        while (keep < old.size() && !old[keep].last && old[keep].end + kMargin <= static_cast<int>(prefix))
            ++keep;
    }
    m_text.assign(text);
    m_coloured = true;
    ColourFrom(keep, old, prefixEnd, oldEditEnd, delta);
    old.clear();
    return m_stop;
}

void CDspColouring::ColourFrom(std::size_t keep, std::vector<Piece>& old, int prefixEnd, int oldEditEnd, int delta)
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
    std::size_t firstMoved = 0;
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
            firstMoved = m_pieces.size();
            for (std::size_t i = next; i < old.size(); ++i) {
                Piece& moved = m_pieces.emplace_back(std::move(old[i]));
                moved.start += delta;
                moved.end += delta;
                moved.reachFirst += delta;
                moved.reachEnd += delta;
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

    if (!reuse) {
        m_changed = {0, static_cast<int>(m_text.size())};
        return;
    }
    // The change's part of the new text, then every piece whose spans may
    // differ or stand over text that moved: the pieces parsed anew and
    // those they replaced, and the kept and moved pieces that reach over
    // the change.
    const int newEditEnd = oldEditEnd + delta;
    const auto newFirst = [&](int x) { return x < prefixEnd ? x : x >= oldEditEnd ? x + delta : prefixEnd; };
    const auto newEnd = [&](int x) { return x <= prefixEnd ? x : x >= oldEditEnd ? x + delta : newEditEnd; };
    int low = prefixEnd, high = newEditEnd;
    const auto hold = [&](int a, int b) {
        low = std::min(low, a);
        high = std::max(high, b);
    };
    // A piece at the same offsets before and after: its spans stand at its
    // offsets now and stood at theirs in the old text.
    const auto holdInPlace = [&](const Piece& piece) {
        if (piece.reachEnd > prefixEnd) {
            hold(piece.reachFirst, piece.reachEnd);
            hold(newFirst(piece.reachFirst), newEnd(piece.reachEnd));
        }
    };
    const Piece& directives = m_pieces.front();
    if (directives.spans == old.front().spans) {
        holdInPlace(directives);
    } else {
        hold(directives.reachFirst, directives.reachEnd);
        hold(newFirst(old.front().reachFirst), newEnd(old.front().reachEnd));
    }
    for (std::size_t i = 1; i < firstParsed; ++i)
        holdInPlace(m_pieces[i]);
    const std::size_t parsedEnd = firstMoved ? firstMoved : m_pieces.size();
    for (std::size_t i = firstParsed; i < parsedEnd; ++i)
        hold(m_pieces[i].reachFirst, m_pieces[i].reachEnd);
    for (std::size_t i = keep; i < (firstMoved ? next : old.size()); ++i)
        hold(newFirst(old[i].reachFirst), newEnd(old[i].reachEnd));
    for (std::size_t i = parsedEnd; i < m_pieces.size(); ++i) {
        const Piece& moved = m_pieces[i];
        if (moved.reachFirst - delta < oldEditEnd) {
            hold(moved.reachFirst, moved.reachEnd);
            hold(newFirst(moved.reachFirst - delta), newEnd(moved.reachEnd - delta));
        }
    }
    m_changed = {std::max(low, 0), std::min(high, static_cast<int>(m_text.size()))};
}

void CDspColouring::SetReach(Piece& piece)
{
    piece.reachFirst = piece.start;
    piece.reachEnd = piece.end;
    for (const ColourSpan& span : piece.spans) {
        piece.reachFirst = std::min(piece.reachFirst, piece.start + span.first);
        piece.reachEnd = std::max(piece.reachEnd, piece.start + span.last + 1);
    }
}

void CDspColouring::GetSpansReaching(int first, int end, std::vector<ColourSpan>& spans) const
{
    for (const Piece& piece : m_pieces)
        if (piece.reachFirst < end && piece.reachEnd > first)
            for (const ColourSpan& span : piece.spans)
                spans.push_back({span.first + piece.start, span.last + piece.start, span.colour});
}

CDspColouring::Piece CDspColouring::ParseDirectives(const char* first, const char* last)
{
    Piece piece;
    Actions::SetSink(&piece.spans, first, &piece.names);
    piece.end = static_cast<int>(ParseDspCodePiece<Actions>(DspGrammarEntry::Directives, first, last) - first);
    SetReach(piece);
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
    SetReach(piece);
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
