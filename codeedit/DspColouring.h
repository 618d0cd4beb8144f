#pragma once

// CDspColouring: the colours of a DSP code text, kept between changes of
// the text so that a change re-colours only the pieces it touches. A
// program is a sequence of pieces (the compatibility directives, the
// declarations, the top-level statements); the colouring keeps each
// piece's spans and the names it declared. After a change it keeps the
// pieces that end before the change, parses again from there with the
// name tables those pieces built, and stops as soon as a parsed piece ends
// where an old piece behind the change began with the same names declared:
// from there the old pieces parse as before, moved by the change's length.
// The spans and the stop offset are those FormatDspCode gives for the same
// text, span for span.
//
// GUI thread only: the grammar's parse state is process-wide.

#include "codeedit/ColourSpanList.h"
#include "codeedit/DspColourActions.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDspColouring {
public:
    // Colours text (up to its first NUL) and returns what FormatDspCode
    // returns for it: -1 when it all parses, else where the parse stopped.
    int Colour(std::string_view text);

    // The spans of the text last coloured, in the order a whole parse
    // pushes them, offsets from the text's start.
    std::vector<ColourSpan> GetSpans() const;
    int GetStop() const { return m_stop; }
    // Where the last Colour may have changed the spans or the text, in
    // offsets of the text it coloured: outside first .. end - 1 the spans
    // that reach a character are those of the colouring before, in the same
    // order, before it at the same offsets and after it moved with the text
    // behind the change (first == end: nothing changed). A first colouring,
    // or one that parsed everything anew, changed the whole text.
    std::pair<int, int> GetChangedRange() const { return m_changed; }
    // The spans, in the order of GetSpans, of the pieces whose spans may
    // reach into first .. end - 1: every span that reaches there is among them.
    void GetSpansReaching(int first, int end, std::vector<ColourSpan>& spans) const;
    // The text last coloured (up to its first NUL).
    const std::string& GetText() const { return m_text; }

    // How many pieces the last Colour parsed, and how many the colouring
    // holds; a first colouring parses them all.
    int GetParsedPieces() const { return m_parsed; }
    int GetPieceCount() const { return static_cast<int>(m_pieces.size()); }

private:
    enum class Phase { Declarations, Statements };
    struct Piece {
        int start = 0;                     // where the piece's parse began
        int end = 0;                       // just past it; for the last piece where the parse stopped
        Phase phase = Phase::Declarations; // which loop of the program it stands in
        bool declaration = false;          // a declaration matched
        bool last = false;                 // the attempts that failed and ended the parse
        bool threw = false;                // ...by nesting too deep
        std::vector<ColourSpan> spans;     // counted from start
        int reachFirst = 0;                // start and end, and the columns of every span
        int reachEnd = 0;                  // (just past them)
        std::vector<DspDeclaredName> names;
    };

    void ColourFrom(std::size_t keep, std::vector<Piece>& old, int prefixEnd, int oldEditEnd, int delta);
    Piece ParseDirectives(const char* first, const char* last);
    Piece ParsePiece(int start, Phase phase, const char* first, const char* last);
    static void SetReach(Piece& piece);
    static bool SameNames(const std::vector<Piece>& a, std::size_t aFrom, std::size_t aTo, const std::vector<Piece>& b,
                          std::size_t bFrom, std::size_t bTo);

    std::string m_text;
    std::vector<Piece> m_pieces; // the directives first, the failed attempts last
    std::vector<Piece> m_old;    // empty between changes; keeps its storage for the next
    int m_stop = -1;
    std::pair<int, int> m_changed{0, 0};
    int m_parsed = 0;
    bool m_coloured = false;
    bool m_compatibility = false; // the directives set the compatibility mode
};
