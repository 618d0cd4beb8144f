#include "platform/GdiplusFont.h"

#include "platform/Cp1252.h"
#include "platform/GdiplusTextEngine.h"
#include "platform/Utf16.h"

#include <algorithm>

namespace Gdiplus {

namespace {

// Faces that the system's drawing names, with their metric-compatible
// substitutes on machines without them.
struct SubstituteRow {
    const char* face;
    const char* substitute;
};

constexpr SubstituteRow kSubstitutes[] = {
    {"arial", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The installed family that a name asks for, or empty.
std::string ResolveFamily(const std::string& name)
{
    const std::vector<std::string>& families = InstalledFamilyNames();
    const auto installed = [&](const std::string& wanted) {
        const std::string lower = Lower(wanted);
        for (const std::string& family : families)
            if (Lower(family) == lower)
                return family;
        return std::string();
    };
    std::string found = installed(name);
    if (!found.empty())
        return found;
    for (const SubstituteRow& row : kSubstitutes)
        if (Lower(name) == row.face)
            return installed(row.substitute);
    return {};
}

} // namespace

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
    const INT count = std::min<INT>(numSought, static_cast<INT>(names.size()));
    for (INT i = 0; i < count; ++i) {
        FontFamily family;
        family.m_resolved = names[i];
        const CString cp1252 = Utf8ToCp1252(names[i]);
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
    m_resolved = ResolveFamily(Utf16ToUtf8(m_name));
    if (m_resolved.empty())
        m_lastStatus = FontFamilyNotFound;
}

Status FontFamily::GetFamilyName(WCHAR name[32], LANGID /*language*/) const
{
    if (!name)
        return InvalidParameter;
    const std::size_t n = std::min<std::size_t>(m_name.size(), 31);
    std::copy_n(m_name.begin(), n, name);
    name[n] = 0;
    return Ok;
}

// ---- Font --------------------------------------------------------------------------

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : m_family(family ? *family : FontFamily()), m_emSize(emSize), m_style(style), m_unit(unit)
{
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
    case UnitPoint: return m_emSize * 96.0f / 72.0f;
    case UnitInch: return m_emSize * 96.0f;
    case UnitDocument: return m_emSize * 96.0f / 300.0f;
    case UnitMillimeter: return m_emSize * 96.0f / 25.4f;
    default: return m_emSize;
    }
}

// ---- StringFormat ------------------------------------------------------------------

Status StringFormat::SetAlignment(StringAlignment align)
{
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

} // namespace Gdiplus
