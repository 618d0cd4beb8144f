#pragma once

// What the panel controls (edit box, list box) share: colours of the Colour
// inputs as the window layer's COLORREF (0x00BBGGRR, alpha dropped) and
// back, the text rectangle of an area in a draw call, the face and style of
// a Font input, and the place of an area in its window.

#include "model/Inst.h"
#include "platform/CString.h"
#include "platform/DC.h"
#include "platform/GdiplusTypes.h"

namespace Gdiplus {
class Font;
}

namespace gui {

constexpr COLORREF ArgbToColorRef(DWORD argb)
{
    return RGB(static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb));
}

constexpr Gdiplus::Color ColorRefToColor(COLORREF c)
{
    return Gdiplus::Color(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The colour at the input as a COLORREF, or the default without one.
COLORREF InputColorRef(CInst& owner, int input, int id, COLORREF otherwise);

// The text rectangle of an area (grid units) in a draw call: an eighth of a
// grid unit is taken off its top.
RectF TextRect(const RectF& area, float zoom, float x, float y);

// The face of a font ("Arial" without a font or a readable name) and its style.
CString FaceOf(const Gdiplus::Font* font);
int StyleOf(const Gdiplus::Font* font);

} // namespace gui
