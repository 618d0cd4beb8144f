/*
 * Parses a text into GDI+ objects and arrays and keeps each result in a member, so that the caller
 * gets a plain pointer it must not free. Area, colour, pen, font and string format are parsed anew
 * on every call, while the three arrays are parsed only when their stale flag is set. The parsing
 * itself is left to the ValueText functions.
 */
#include "components/data/ports/TextValuePulls.h"

#include "components/data/ports/ValueTextForms.h"
#include "platform/Utf16.h"

CTextValuePulls::CTextValuePulls() = default;
CTextValuePulls::~CTextValuePulls() = default;

RectF* CTextValuePulls::Area(const CString& text)
{
    m_area = ValueText::ParseArea(text);
    return &m_area;
}

Gdiplus::Color* CTextValuePulls::Colour(const CString& text)
{
    m_colour = ValueText::ParseColour(text);
    return &m_colour;
}

// A text with a colour overwrites the shared one, so a later pen made from an empty text is drawn
// in it. With "RED,2" and a scale of 10 the pen is red and 20 wide.
Gdiplus::Pen* CTextValuePulls::Pen(const CString& text, float scale)
{
    const ValueText::PenForm form = ValueText::ParsePen(text, scale);
    if (form.colour)
        m_colour = *form.colour;
    m_pen = std::make_unique<Gdiplus::Pen>(m_colour, form.width);
    m_pen->SetDashStyle(static_cast<Gdiplus::DashStyle>(form.dashStyle));
    return m_pen.get();
}

Gdiplus::Font* CTextValuePulls::Font(const CString& text, float scale)
{
    const ValueText::FontForm form = ValueText::ParseFont(text);
    const std::u16string family = Cp1252ToUtf16(form.family);
    // The size is in pixels after scaling: "Arial,2" at a scale of 8 gives 16. Replacing the
    // pointer frees the previous font.
    m_font = std::make_unique<Gdiplus::Font>(family.c_str(), form.size * scale, form.style, Gdiplus::UnitPixel);
    return m_font.get();
}

Gdiplus::StringFormat* CTextValuePulls::StringFormat(const CString& text)
{
    const ValueText::StringFormatForm form = ValueText::ParseStringFormat(text);
    m_stringFormat = std::make_unique<Gdiplus::StringFormat>(form.flags);
    m_stringFormat->SetAlignment(static_cast<Gdiplus::StringAlignment>(form.alignment));
    m_stringFormat->SetLineAlignment(static_cast<Gdiplus::StringAlignment>(form.lineAlignment));
    return m_stringFormat.get();
}

FloatArray* CTextValuePulls::Floats(const CString& text)
{
    // While the flag is clear the text argument is ignored, so a changed text without MarkStale
    // still gets the old array. Each array type has its own flag, because a pull of one kind does
    // not refresh the others.
    if (m_floatsStale) {
        m_floatsStale = false;
        m_floats.reset();
        if (!text.IsEmpty()) {
            m_floats.emplace();
            for (const CString& item : ValueText::SplitList(text))
                m_floats->push_back(ValueText::ReadReal(item));
        }
    }
    return m_floats ? &*m_floats : nullptr;
}

IntArray* CTextValuePulls::Ints(const CString& text)
{
    if (m_intsStale) {
        m_intsStale = false;
        m_ints.reset();
        if (!text.IsEmpty()) {
            m_ints.emplace();
            for (const CString& item : ValueText::SplitList(text))
                m_ints->push_back(ValueText::ReadInteger(item));
        }
    }
    return m_ints ? &*m_ints : nullptr;
}

StringArray* CTextValuePulls::Strings(const CString& text)
{
    if (m_stringsStale) {
        m_stringsStale = false;
        m_strings.reset();
        if (!text.IsEmpty())
            m_strings = ValueText::SplitList(text);
    }
    return m_strings ? &*m_strings : nullptr;
}
