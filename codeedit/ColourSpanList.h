#pragma once

// ColourSpanList: the colour spans of one line of a code editor, each a run
// of columns first .. last (inclusive) in one Windows colour value
// (0x00BBGGRR). A colouring parser adds spans in any order; SortAndFill then
// orders them and covers every column of the line, the gaps in the default
// colour 0.

#include "platform/WinTypes.h"

#include <cstddef>
#include <string_view>
#include <vector>

// A Windows colour value from its three parts; each counts by its low byte.
constexpr DWORD SpanColour(int red, int green, int blue)
{
    return static_cast<DWORD>(red & 0xFF) | static_cast<DWORD>(green & 0xFF) << 8
           | static_cast<DWORD>(blue & 0xFF) << 16;
}

struct ColourSpan {
    int first = 0;
    int last = 0;
    DWORD colour = 0;

    friend bool operator==(const ColourSpan&, const ColourSpan&) = default;
};

// What GetSpan answers for an index outside the list.
constexpr ColourSpan kNoColourSpan{-1, -1, 0xFFFFFF};

class ColourSpanList {
public:
    void AddSpan(int first, int last, DWORD colour);
    // Sorts by first column, fills the gaps with colour 0 and adds a span of
    // colour 0 from after the last span to length - 1 (an empty list with a
    // positive length gets one span over the whole line).
    void SortAndFill(int length);
    void Clear() { m_spans.clear(); }
    // Replaces the list by the runs of columns start .. end of a text that
    // a flat list of spans over the whole text gives: the spans are painted
    // in their order (a later one wins where they overlap), columns no span
    // covers are colour 0, and the runs cover every column once, offsets
    // counted from start. Empty when end < start.
    void BuildRuns(const std::vector<ColourSpan>& flat, int start, int end);

    ColourSpan GetSpan(int index) const;
    int GetCount() const { return static_cast<int>(m_spans.size()); }

    const std::vector<ColourSpan>& GetSpans() const { return m_spans; }

    friend bool operator==(const ColourSpanList&, const ColourSpanList&) = default;

private:
    std::vector<ColourSpan> m_spans;
};

// The colourings of a text, one list per line.
using ColourSpanLines = std::vector<ColourSpanList>;

// Cuts a flat list of spans over a whole text into the runs of its lines,
// as BuildRuns does line by line, in one pass over the text: the lines end
// at "\r" (a "\n" after it belongs to the line end) or at a lone "\n".
ColourSpanLines BuildLineRuns(const std::vector<ColourSpan>& flat, std::string_view text);

// The same for the lines of a part of the text: from first, where a line
// starts, to end, just past a line's end (or text.size(), which takes in
// the text's last line). flat may be any part of a whole text's list, in
// its order, that holds every span reaching into first .. end - 1; the
// runs are those BuildLineRuns gives for those lines. starts, when given,
// gets each line's start.
ColourSpanLines BuildLineRunsIn(const std::vector<ColourSpan>& flat, std::string_view text, std::size_t first,
                                std::size_t end, std::vector<std::size_t>* starts);

// Where the line that holds offset starts, and just past its end (its
// "\r\n", "\r" or "\n" included; text.size() for the last line). A line's
// end belongs to it.
std::size_t LineStartOf(std::string_view text, std::size_t offset);
std::size_t LineEndOf(std::string_view text, std::size_t offset);
