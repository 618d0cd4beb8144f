#pragma once

// ColourSpanList: the colour spans of one line of a code editor, each a run
// of columns first .. last (inclusive) in one Windows colour value
// (0x00BBGGRR). A colouring parser adds spans in any order; SortAndFill then
// orders them and covers every column of the line, the gaps in the default
// colour 0.

#include "platform/WinTypes.h"

#include <vector>

struct ColourSpan {
    int first = 0;
    int last = 0;
    DWORD colour = 0;

    friend bool operator==(const ColourSpan&, const ColourSpan&) = default;
};

class ColourSpanList {
public:
    void AddSpan(int first, int last, DWORD colour);
    // Sorts by first column, fills the gaps with colour 0 and adds a span of
    // colour 0 from after the last span to length - 1 (an empty list with a
    // positive length gets one span over the whole line).
    void SortAndFill(int length);
    void Clear() { m_spans.clear(); }

    const std::vector<ColourSpan>& GetSpans() const { return m_spans; }

    friend bool operator==(const ColourSpanList&, const ColourSpanList&) = default;

private:
    std::vector<ColourSpan> m_spans;
};

// The colourings of a text, one list per line.
using ColourSpanLines = std::vector<ColourSpanList>;
