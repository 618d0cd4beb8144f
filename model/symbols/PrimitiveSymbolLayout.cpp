// CPrimitiveSymbol::Layout: sizes a titled box to its title and pin labels.
// Row index k covers the pins at y = 2k + 3; A and B sum the label widths
// of row k on the input and output side, G its gaps.

#include "drawing/SymbolPieces.h"
#include "model/RunMode.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>
#include <cmath>

namespace {

// Fits a titled box around its text in two passes over the elements. The first measures the labels
// and adds their widths to the rows they occupy; the box width is then the largest need of the
// title, the rows and the width already set. The second pass uses that width to right-align the
// output side and stretch the group labels. Body, title, record size and output pins are updated
// last from the same width, so drawing and connectors agree.
constexpr int kBadLayoutRecord = 42;

bool IsPinLabel(DWORD flags)
{
    return flags & (sefInputLabel | sefOutputLabel);
}

bool IsGroupLabel(DWORD flags)
{
    return flags & (sefInputGroupLabel | sefOutputGroupLabel);
}

bool IsOutputSide(DWORD flags)
{
    return flags & (sefOutputLabel | sefOutputGroupLabel);
}

float Ceil(float value)
{
    return std::ceil(value);
}

} // namespace

// Run this once, after the last pin and label: it adds margins to m_width and m_height, so a
// second run would start from the enlarged size and grow the box again.
void CPrimitiveSymbol::Layout(Gdiplus::Graphics* context)
{
    if (!context || GetRunMode() != 0)
        return;
    if (m_elements.size() < 2 || !(m_elements[0].first & sefBackground) || !(m_elements[1].first & sefTitle))
        throw kBadLayoutRecord;

    float height = m_height;
    for (const CSymbolPin& pin : m_inputPins)
        height = std::max(height, pin.row);
    for (const CSymbolPin& pin : m_outputPins)
        height = std::max(height, pin.row);
    // With pins down to y = 7, 7 / 2 gives three rows, k = 0 to 2, and the body becomes 9 high.
    const int rows = static_cast<int>(height) / 2;
    std::vector<float> a(rows, 0.0f), b(rows, 0.0f), gaps(rows, 0.0f);

    for (std::size_t e = 2; e < m_elements.size(); ++e) {
        const DWORD flags = m_elements[e].first;
        if (!IsPinLabel(flags) && !IsGroupLabel(flags))
            continue;
        CGraphicsObj& element = *m_elements[e].second;
        RectF rect = element.GetRect();
        rect.Width = element.Measure(context, nullptr, nullptr).Width;
        element.SetRect(rect);
        std::vector<float>& side = IsOutputSide(flags) ? b : a;
        if (IsPinLabel(flags)) {
            const auto& label = static_cast<CGOStdPrimitiveLabel&>(element);
            const int k = static_cast<int>(label.GetRow());
            if (k >= 0 && k < rows) {
                side[k] += rect.Width;
                gaps[k] += label.GetExtraWidth();
            }
        } else {
            const auto& group = static_cast<CGOStdPrimitiveGroupLabel&>(element);
            if (group.GetText().IsEmpty())
                continue;
            // A group label stands beside the pin labels of its rows, so its width is added to
            // each of them.
            for (int k = static_cast<int>(group.GetFirstRow());
                 k < static_cast<int>(group.GetFirstRow() + group.GetCount()); ++k)
                if (k >= 0 && k < rows)
                    side[k] += rect.Width;
        }
    }

    float width = std::max(m_width, Ceil(m_elements[1].second->Measure(context, nullptr, nullptr).Width));
    for (int k = 0; k < rows; ++k) {
        // Keeps a strip as wide as the gap free in the middle of the row. With a = 3, b = 5 and a
        // gap of 2, the output side needs 2 * 5 + 2 + 2 = 14, although the labels alone would fit
        // in 10.
        if (gaps[k] > 0.0f)
            width = std::max({width, Ceil(2.0f * a[k] + gaps[k] + 2.0f), Ceil(2.0f * b[k] + gaps[k] + 2.0f)});
        width = std::max(width, Ceil(a[k] + b[k] + 2.0f));
    }

    for (std::size_t e = 2; e < m_elements.size(); ++e) {
        const DWORD flags = m_elements[e].first;
        CGraphicsObj& element = *m_elements[e].second;
        RectF rect = element.GetRect();
        if (flags & sefOutputLabel) {
            rect.X = width - rect.Width;
        } else if (IsGroupLabel(flags)) {
            const auto& group = static_cast<CGOStdPrimitiveGroupLabel&>(element);
            const bool output = IsOutputSide(flags);
            if (group.GetText().IsEmpty()) {
                rect.Width = width;
                if (output)
                    rect.X = 0.0f;
            } else {
                // The row sums already include the group label, so the widest row gives room for
                // the group text plus its longest pin label.
                float widest = 0.0f;
                for (int k = static_cast<int>(group.GetFirstRow());
                     k < static_cast<int>(group.GetFirstRow() + group.GetCount()); ++k)
                    if (k >= 0 && k < rows)
                        widest = std::max(widest, output ? b[k] : a[k]);
                rect.Width = widest;
                if (output)
                    rect.X = width - widest;
            }
        } else {
            continue;
        }
        element.SetRect(rect);
    }

    RectF body = m_elements[0].second->GetRect();
    m_elements[0].second->SetRect(RectF(body.X, body.Y, width, height + 2.0f));
    RectF title = m_elements[1].second->GetRect();
    m_elements[1].second->SetRect(RectF(title.X, title.Y, width, title.Height));

    m_width = width + 2.0f;
    m_height = height + 2.0f;
    for (CSymbolPin& pin : m_outputPins)
        pin.column = width;
}
