/*
 * Converts what a panel control reads from its component (a colour input, an area in grid units, a
 * font) into what windows and draw calls take; nothing is kept between calls.
 */
#include "components/gui/PanelControls.h"

#include "model/ConnectorIn.h"
#include "platform/Gdiplus.h"
#include "platform/Cp1252.h"

namespace gui {

COLORREF InputColorRef(CInst& owner, int input, int id, COLORREF otherwise)
{
    const Gdiplus::Color* colour = owner.GetInput(input)->GetColor(id);
    return colour ? ArgbToColorRef(colour->GetValue()) : otherwise;
}

RectF TextRect(const RectF& area, float zoom, float x, float y)
{
    // The bottom edge stays put: at zoom 16 the top moves down 2 pixels and the height loses 2.
    return RectF(area.X * zoom - x, area.Y * zoom - y + zoom / 8, area.Width * zoom, area.Height * zoom - zoom / 8);
}

CString FaceOf(const Gdiplus::Font* font)
{
    if (!font)
        return CString("Arial");
    Gdiplus::FontFamily family;
    // GetFamilyName takes no length and may fill LF_FACESIZE (32) characters, closing zero
    // included.
    WCHAR name[32] = {};
    if (font->GetFamily(&family) != Gdiplus::Ok || family.GetFamilyName(name) != Gdiplus::Ok || !name[0])
        return CString("Arial");
    return Utf16ToCp1252(std::u16string_view(name));
}

int StyleOf(const Gdiplus::Font* font)
{
    return font ? font->GetStyle() : 0;
}

} // namespace gui
