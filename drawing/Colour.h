#pragma once

// Colour arithmetic of the drawing layer. Alpha is ignored except by BlendColor.

#include "platform/GdiplusTypes.h"

// Each of alpha, red, green and blue moved from `from` towards `to` by t
// (which may lie outside 0 to 1), clamped to 0..255 and truncated.
Gdiplus::Color BlendColor(const Gdiplus::Color& from, const Gdiplus::Color& to, float t);

// Hue 0 to 360 (a hue just below 360 rounds to 360), saturation and value 0 to 255.
void ColorToHSV(const Gdiplus::Color& colour, int& hue, int& saturation, int& value);

// (0.3 red + 0.59 green + 0.11 blue) / 255.
float ColorLuminance(const Gdiplus::Color& colour);
