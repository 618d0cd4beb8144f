/*
 * Turns family names into installed fonts and holds the settings that text drawing reads. A family
 * keeps two names, the one asked for and the installed one that draws; a font copies its family
 * and adds size, style and unit. Errors found while constructing stay in the object's status
 * instead of being thrown, so callers check GetLastStatus or IsAvailable before drawing.
 */
#include "platform/GdiplusFont.h"

#include "platform/Cp1252.h"
#include "platform/GdiplusTextEngine.h"
#include "platform/Utf16.h"

#include <algorithm>
#include <string>

namespace Gdiplus {

// ---- FontCollection ------------------------------------------------------------------

INT FontCollection::GetFamilyCount() const
{
    return static_cast<INT>(InstalledFamilyNames().size());
}

Status FontCollection::GetFamilies(INT numSought, FontFamily* families, INT* numFound) const
{
    if (!families || !numFound || numSought < 0)
        return InvalidParameter;
    const std::vector<std::string>& names = InstalledFamilyNames();
    // Fills no more entries than the caller has room for; numFound then tells how many were
    // written, not how many are installed.
    const INT count = std::min<INT>(numSought, static_cast<INT>(names.size()));
    for (INT i = 0; i < count; ++i) {
        FontFamily family;
        family.m_resolved = names[i];
        const CString cp1252 = Utf8ToCp1252(names[i]);
        // The listed name passes through CP1252, while m_resolved keeps the installed UTF-8 name.
        family.m_name = Cp1252ToUtf16(cp1252);
        families[i] = family;
    }
    *numFound = count;
    return Ok;
}

// ---- FontFamily --------------------------------------------------------------------

FontFamily::FontFamily(const WCHAR* name, const FontCollection* /*fontCollection*/)
{
    if (!name) {
        m_lastStatus = InvalidParameter;
        return;
    }
    m_name = name;
    m_resolved = ResolvedFamilyName(Utf16ToUtf8(m_name));
    if (m_resolved.empty())
        m_lastStatus = FontFamilyNotFound;
}

Status FontFamily::GetFamilyName(WCHAR name[32], LANGID /*language*/) const
{
    if (!name)
        return InvalidParameter;
    // At most 31 characters are copied, which leaves the last of the 32 places for the terminator.
    const std::size_t n = std::min<std::size_t>(m_name.size(), 31);
    std::copy_n(m_name.begin(), n, name);
    name[n] = 0;
    return Ok;
}

// ---- Font --------------------------------------------------------------------------

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : m_family(family ? *family : FontFamily()), m_emSize(emSize), m_style(style), m_unit(unit)
{
    // Recorded before Check, which keeps an earlier error; a null family thus reports
    // InvalidParameter rather than FontFamilyNotFound.
    if (!family)
        m_lastStatus = InvalidParameter;
    Check();
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const FontCollection* fontCollection)
    : m_family(familyName, fontCollection), m_emSize(emSize), m_style(style), m_unit(unit)
{
    Check();
}

void Font::Check()
{
    if (m_lastStatus != Ok)
        return;
    // A missing family is reported ahead of a bad size or unit. The size test is written as a
    // negated comparison so that NaN is refused along with zero and negative sizes.
    if (!m_family.IsAvailable())
        m_lastStatus = FontFamilyNotFound;
    else if (!(m_emSize > 0) || m_unit == UnitDisplay || m_unit < UnitWorld || m_unit > UnitMillimeter)
        m_lastStatus = InvalidParameter;
}

Status Font::GetFamily(FontFamily* family) const
{
    if (!family)
        return InvalidParameter;
    *family = m_family;
    return Ok;
}

REAL Font::PixelSize() const
{
    // The drawing surfaces have 96 pixels per inch.
    switch (m_unit) {
    // A point is 1/72 inch, so 12 points give 12 * 96 / 72 = 16 pixels.
    case UnitPoint: return m_emSize * 96.0f / 72.0f;
    case UnitInch: return m_emSize * 96.0f;
    case UnitDocument: return m_emSize * 96.0f / 300.0f;
    case UnitMillimeter: return m_emSize * 96.0f / 25.4f;
    // World and pixel sizes are taken as pixels already.
    default: return m_emSize;
    }
}

// ---- StringFormat ------------------------------------------------------------------

Status StringFormat::SetAlignment(StringAlignment align)
{
    // A value outside the enumeration is refused and recorded, and the alignment set before it
    // stays.
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return m_lastStatus = InvalidParameter;
    m_alignment = align;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align)
{
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return m_lastStatus = InvalidParameter;
    m_lineAlignment = align;
    return Ok;
}

Status StringFormat::SetFormatFlags(INT flags)
{
    m_flags = flags;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming)
{
    if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath) {
        m_lastStatus = InvalidParameter;
        return InvalidParameter;
    }
    m_trimming = trimming;
    return Ok;
}

} // namespace Gdiplus
