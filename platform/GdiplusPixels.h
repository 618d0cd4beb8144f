#pragma once

// Pixel arithmetic of the drawing layer's 32-bit formats: premultiplied
// ARGB keeps each colour channel multiplied by alpha / 255, rounded to the
// nearest integer.

#include "platform/GdiplusTypes.h"

namespace Gdiplus {

// v * a / 255 rounded to nearest, exact for all byte pairs.
constexpr BYTE MultiplyByAlpha(BYTE v, BYTE a)
{
    const unsigned t = static_cast<unsigned>(v) * a + 128;
    return static_cast<BYTE>((t + (t >> 8)) >> 8);
}

constexpr ARGB Premultiply(ARGB argb)
{
    const Color c(argb);
    const BYTE a = c.GetA();
    return Color::MakeARGB(a, MultiplyByAlpha(c.GetR(), a), MultiplyByAlpha(c.GetG(), a), MultiplyByAlpha(c.GetB(), a));
}

constexpr ARGB Unpremultiply(ARGB argb)
{
    const Color c(argb);
    const unsigned a = c.GetA();
    if (a == 0)
        return 0;
    const auto channel = [a](unsigned v) { return static_cast<BYTE>(v >= a ? 255 : (v * 255 + a / 2) / a); };
    return Color::MakeARGB(static_cast<BYTE>(a), channel(c.GetR()), channel(c.GetG()), channel(c.GetB()));
}

// One pixel from one of the 32-bit formats into another.
constexpr ARGB ConvertPixel(ARGB pixel, PixelFormat from, PixelFormat to)
{
    if (from == to)
        return pixel;
    ARGB straight = from == PixelFormat32bppPARGB  ? Unpremultiply(pixel)
                    : from == PixelFormat32bppARGB ? pixel
                                                   : (pixel | 0xFF000000);
    if (to == PixelFormat32bppPARGB)
        return Premultiply(straight);
    if (to == PixelFormat32bppRGB)
        return straight | 0xFF000000;
    return straight;
}

} // namespace Gdiplus
