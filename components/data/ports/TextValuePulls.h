#pragma once

// CTextValuePulls: the answers of a text component to the typed pulls of
// its String output (area, colour, pen, font, string format, arrays), read
// from its text in the forms of ValueTextForms.h. It owns what it hands
// out, each valid until the next pull of its kind; the arrays are built
// once per text (MarkStale after each change of the text), the rest on
// every pull. The colour is shared: a pen's colour is kept as the colour
// and an empty pen text keeps the last one.

#include "engine/TextUtils.h"
#include "model/InstTypes.h"
#include "platform/CString.h"
#include "platform/GdiplusFont.h"
#include "platform/GdiplusPen.h"
#include "platform/GdiplusTypes.h"

#include <memory>
#include <optional>

class CTextValuePulls {
public:
    CTextValuePulls();
    ~CTextValuePulls();

    void MarkStale() { m_floatsStale = m_intsStale = m_stringsStale = true; }

    RectF* Area(const CString& text);
    Gdiplus::Color* Colour(const CString& text);
    Gdiplus::Pen* Pen(const CString& text, float scale);
    Gdiplus::Font* Font(const CString& text, float scale);
    Gdiplus::StringFormat* StringFormat(const CString& text);
    // Null for an empty text.
    FloatArray* Floats(const CString& text);
    IntArray* Ints(const CString& text);
    StringArray* Strings(const CString& text);

private:
    RectF m_area;
    Gdiplus::Color m_colour{255, 0, 0, 0};
    std::unique_ptr<Gdiplus::Pen> m_pen;
    std::unique_ptr<Gdiplus::Font> m_font;
    std::unique_ptr<Gdiplus::StringFormat> m_stringFormat;
    std::optional<FloatArray> m_floats;
    std::optional<IntArray> m_ints;
    std::optional<StringArray> m_strings;
    bool m_floatsStale = true;
    bool m_intsStale = true;
    bool m_stringsStale = true;
};
