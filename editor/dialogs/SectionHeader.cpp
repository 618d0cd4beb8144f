/*
 * Draws a dialog text as a heading: the font is made once, when the control is taken over, and
 * each paint reads the text from the dialog again, so a changed text shows at the next repaint.
 */
#include "editor/dialogs/SectionHeader.h"

#include "platform/Utf16.h"

using namespace Gdiplus;

namespace {

constexpr float kHeaderHeight = 13.0f;

} // namespace

void CSectionHeader::PreSubclassWindow()
{
    m_font = std::make_unique<Font>(u"Tahoma", kHeaderHeight, m_bold ? FontStyleBold : FontStyleRegular, UnitPixel);
}

void CSectionHeader::Paint(Graphics& g, const RectF& box)
{
    if (!m_transparent) {
        SolidBrush back{ColorOfColorref(m_backColor)};
        g.FillRectangle(&back, box);
    }
    // No font exists until PreSubclassWindow has run; a background that is not transparent is
    // filled even then.
    if (!m_font)
        return;
    const std::u16string text = Cp1252ToUtf16(GetWindowText());
    SolidBrush ink{ColorOfColorref(m_textColor)};
    g.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<INT>(text.size()), m_font.get(), box,
                 nullptr, &ink);
}
