#include "codeedit/ColourSpanList.h"

#include <algorithm>

void ColourSpanList::AddSpan(int first, int last, DWORD colour)
{
    m_spans.push_back({first, last, colour});
}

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
        next = std::max(next, span.last + 1);
    }
    if (next <= length - 1)
        filled.push_back({next, length - 1, 0});
    m_spans = std::move(filled);
}
