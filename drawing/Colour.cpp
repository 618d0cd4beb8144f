/*
 * Blends colours and derives hue, saturation, value and luminance from their channels. The
 * functions are independent and keep no state; each works from its arguments alone.
 */
#include "drawing/Colour.h"

#include <algorithm>

using Gdiplus::Color;

Color BlendColor(const Color& from, const Color& to, float t)
{
    DWORD result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>((from.GetValue() >> shift) & 0xFF);
        const float b = static_cast<float>((to.GetValue() >> shift) & 0xFF);
        // Clamped before the cast, since a t outside 0 to 1 can leave the byte: 100 towards 200 at
        // t = 2 gives 300, held at 255.
        const float value = std::clamp((b - a) * t + a, 0.0f, 255.0f);
        result |= static_cast<DWORD>(value) << shift;
    }
    return Color(result);
}

void ColorToHSV(const Color& colour, int& hue, int& saturation, int& value)
{
    const double r = colour.GetR() / 255.0, g = colour.GetG() / 255.0, b = colour.GetB() / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double delta = max - min;
    const double s = max > 0 ? delta / max : 0;
    double h = 0;
    // Greys skip this, which avoids dividing by zero and leaves their hue at 0.
    if (delta > 0) {
        // Exactly one of the three holds.
        if (max == r && max != g)
            h += (g - b) / delta;
        if (max == g && max != b)
            h += (b - r) / delta + 2;
        if (max == b && max != r)
            h += (r - g) / delta + 4;
        h *= 60;
        // Magenta takes the red branch: (0 - 1) / 1 * 60 = -60, which becomes 300.
        while (h < 0)
            h += 360;
        while (h > 360)
            h -= 360;
    }
    hue = static_cast<int>(h + 0.5);
    saturation = static_cast<int>(s * 255 + 0.5);
    value = static_cast<int>(max * 255 + 0.5);
}

float ColorLuminance(const Color& colour)
{
    return (0.3f * colour.GetR() + 0.59f * colour.GetG() + 0.11f * colour.GetB()) / 255.0f;
}
