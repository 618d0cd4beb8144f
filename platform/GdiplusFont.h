#pragma once

// Font families, fonts and string formats of the drawing layer, served by
// the system's text library and its installed fonts.
//
// A family name resolves to an installed family of that name (letter case
// aside); the faces the system's drawing names and that Linux machines lack
// resolve to their metric-compatible substitutes where those are installed
// ("Arial" to "Liberation Sans", "Times New Roman" to "Liberation Serif",
// "Courier New" to "Liberation Mono"). Any other name is not found.

#include "platform/GdiplusTypes.h"

#include <string>

namespace Gdiplus {

class FontCollection {
public:
    virtual ~FontCollection() = default;
    INT GetFamilyCount() const;
    Status GetFamilies(INT numSought, class FontFamily* families, INT* numFound) const;
    Status GetLastStatus() const { return m_lastStatus; }

protected:
    FontCollection() = default;
    Status m_lastStatus = Ok;
};

class InstalledFontCollection : public FontCollection {
public:
    InstalledFontCollection() = default;
};

class FontFamily {
public:
    FontFamily() = default;
    explicit FontFamily(const WCHAR* name, const FontCollection* fontCollection = nullptr);

    // The name the family was asked for (or listed by), null-terminated and
    // cut to 31 characters.
    Status GetFamilyName(WCHAR name[32], LANGID language = LANG_NEUTRAL) const;
    BOOL IsAvailable() const { return !m_resolved.empty(); }
    FontFamily* Clone() const { return new FontFamily(*this); }
    Status GetLastStatus() const { return m_lastStatus; }

    // The installed family that draws, in UTF-8; empty when none.
    const std::string& ResolvedName() const { return m_resolved; }

private:
    friend class FontCollection;
    std::u16string m_name;
    std::string m_resolved;
    Status m_lastStatus = Ok;
};

class Font {
public:
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const FontCollection* fontCollection = nullptr);

    Font* Clone() const { return new Font(*this); }
    BOOL IsAvailable() const { return !m_family.ResolvedName().empty() && m_lastStatus == Ok; }
    Status GetFamily(FontFamily* family) const;
    REAL GetSize() const { return m_emSize; }
    INT GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }
    Status GetLastStatus() const { return m_lastStatus; }

    // The em size in pixels of the drawing surface, and the installed family
    // that draws (UTF-8).
    REAL PixelSize() const;
    const std::string& ResolvedFamily() const { return m_family.ResolvedName(); }

private:
    void Check();

    FontFamily m_family;
    REAL m_emSize;
    INT m_style;
    Unit m_unit;
    Status m_lastStatus = Ok;
};

class StringFormat {
public:
    explicit StringFormat(INT formatFlags = 0, LANGID language = LANG_NEUTRAL)
        : m_flags(formatFlags), m_language(language)
    {}

    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const { return m_alignment; }
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return m_lineAlignment; }
    Status SetFormatFlags(INT flags);
    INT GetFormatFlags() const { return m_flags; }
    // InvalidParameter for a value outside the enumeration.
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return m_trimming; }
    StringFormat* Clone() const { return new StringFormat(*this); }
    Status GetLastStatus() const { return m_lastStatus; }

private:
    INT m_flags;
    LANGID m_language;
    StringAlignment m_alignment = StringAlignmentNear;
    StringAlignment m_lineAlignment = StringAlignmentNear;
    StringTrimming m_trimming = StringTrimmingCharacter;
    Status m_lastStatus = Ok;
};

} // namespace Gdiplus
