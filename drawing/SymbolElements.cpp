/*
 * Sets up the text elements of a primitive's symbol and measures the room they need. Titles and
 * pin labels take the plain text width and add their own margin, while heights come from the
 * rectangle fixed at construction.
 */
#include "drawing/SymbolElements.h"

namespace {
constexpr float kTitleHeight = 1.5f;
constexpr float kCompactTitleMargin = 1.0f;
constexpr float kTitleMargin = 3.0f;
constexpr float kPinTabWidth = 1.75f;
constexpr float kLabelHeight = 1.6f;
constexpr float kLabelTop = 2.2f;
constexpr int kTitleFont = 14;
} // namespace

SizeF CGOSingleLineText::Measure(ITextMeasurer* measurer)
{
    // Without a measurer the stored width stands in, which is 0 for pin labels.
    if (!measurer)
        return SizeF(m_rect.Width, m_rect.Height);
    return SizeF(measurer->MeasureTextWidth(m_text, m_size), m_rect.Height);
}

// Ignores the height of the given rectangle and uses the fixed title height.
CGOStdPrimitiveTitle::CGOStdPrimitiveTitle(const RectF& rect, const CString& text, bool compact)
    : CGOSingleLineText(RectF(rect.X, rect.Y, rect.Width, kTitleHeight), text, kTitleFont, kSymbolLabelFontSize,
                        0xFFFFFFFF),
      m_compact(compact)
{}

SizeF CGOStdPrimitiveTitle::Measure(ITextMeasurer* measurer)
{
    const SizeF text = CGOSingleLineText::Measure(measurer);
    return SizeF(text.Width + (m_compact ? kCompactTitleMargin : kTitleMargin), m_rect.Height);
}

// Rows are 2 units apart: row 1 starts at 2 + 2.2 = 4.2.
CGOStdPrimitivePinLabel::CGOStdPrimitivePinLabel(int row, const CString& text, float gap, int alignment)
    : CGOSingleLineText(RectF(0.0f, 2.0f * row + kLabelTop, 0.0f, kLabelHeight), text, kTitleFont, kSymbolLabelFontSize,
                        0xFFFFFFFF, alignment),
      m_row(row), m_gap(gap)
{}

SizeF CGOStdPrimitivePinLabel::Measure(ITextMeasurer* measurer)
{
    const SizeF text = CGOSingleLineText::Measure(measurer);
    return SizeF(text.Width + kPinTabWidth, m_rect.Height);
}

// Spans whole rows less the 0.4 gap: first 1 and count 2 run from 4.2 to 7.8, where row 2's label
// ends.
CGOStdPrimitiveGroupLabel::CGOStdPrimitiveGroupLabel(int first, int count, const CString& text, int alignment)
    : CGOSingleLineText(RectF(0.0f, 2.0f * first + kLabelTop, 0.0f, 2.0f * count - 0.4f), text, kTitleFont,
                        kSymbolLabelFontSize, 0xFFFFFFFF, alignment),
      m_first(first), m_count(count)
{}
