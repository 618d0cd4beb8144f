/*
 * Divides a font's size or a pen's width by the scale it was made at and multiplies by another on
 * creation, so size 24 taken at scale 2 is kept as 12 and comes back as 36 at scale 3. The scale
 * passed to the constructors must not be zero. Load and Save have to keep the same field order, as
 * no field names are written.
 */
#include "drawing/FontPenDesc.h"

#include "drawing/DrawText.h"
#include "platform/Archive.h"
#include "platform/Cp1252.h"
#include "platform/Utf16.h"

CFontDesc::CFontDesc(const Gdiplus::Font* font, float scale)
{
    if (!font)
        return;
    Gdiplus::FontFamily fontFamily;
    WCHAR name[32] = {};
    // If either call fails, family keeps its default while size and style are still taken.
    if (font->GetFamily(&fontFamily) == Gdiplus::Ok && fontFamily.GetFamilyName(name) == Gdiplus::Ok)
        family = Utf16ToCp1252(std::u16string_view(name, Utf16Length(name)));
    size = font->GetSize() / scale;
    style = font->GetStyle();
}

Gdiplus::Font* CFontDesc::CreateFont(float scale) const
{
    return CreateGdiplusFont(family, size * scale, style);
}

bool CFontDesc::Differs(const CFontDesc& other) const
{
    // Exact comparison: sizes that differ by rounding alone count as different.
    return family.Compare(other.family) != 0 || size != other.size || style != other.style;
}

void CFontDesc::Load(CArchive& ar)
{
    ar >> family >> size >> style;
}

void CFontDesc::Save(CArchive& ar) const
{
    ar << family << size << style;
}

CPenDesc::CPenDesc(const Gdiplus::Pen* pen, float scale)
{
    if (!pen)
        return;
    width = pen->GetWidth() / scale;
    Gdiplus::Color penColour;
    pen->GetColor(&penColour);
    colour = penColour.GetValue();
    dashStyle = pen->GetDashStyle();
}

Gdiplus::Pen* CPenDesc::CreatePen(float scale) const
{
    auto* pen = new Gdiplus::Pen(Gdiplus::Color(colour), width * scale);
    pen->SetDashStyle(static_cast<Gdiplus::DashStyle>(dashStyle));
    return pen;
}

bool CPenDesc::Differs(const CPenDesc& other) const
{
    return width != other.width || colour != other.colour || dashStyle != other.dashStyle;
}

void CPenDesc::Load(CArchive& ar)
{
    ar >> width >> colour >> dashStyle;
}

void CPenDesc::Save(CArchive& ar) const
{
    ar << width << colour << dashStyle;
}
