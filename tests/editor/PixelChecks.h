#pragma once

// Rendering a headless schematic window into a picture and reading and
// comparing its pixels: a pixel's ARGB, a colour laid over an opaque one,
// and a match within a few steps.

#include "editor/SchematicWnd.h"
#include "platform/Gdiplus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace qmtest {

// The whole window as it paints, width x height pixels.
inline std::unique_ptr<Gdiplus::Bitmap> RenderWindow(CSchematicWnd& window, int width, int height)
{
    auto image = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(image.get());
    window.RebuildBackBuffers();
    window.Render(&g, nullptr);
    return image;
}

inline Gdiplus::ARGB PixelAt(const Gdiplus::Bitmap& image, int x, int y)
{
    Gdiplus::Color c;
    image.GetPixel(x, y, &c);
    return c.GetValue();
}

// src over an opaque dst, each channel rounded.
inline Gdiplus::ARGB Over(Gdiplus::ARGB src, Gdiplus::ARGB dst)
{
    const double a = ((src >> 24) & 0xFF) / 255.0;
    Gdiplus::ARGB out = 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const double s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= static_cast<Gdiplus::ARGB>(std::lround(s * a + d * (1 - a))) << shift;
    }
    return out;
}

// Each channel and alpha within tolerance.
inline ::testing::AssertionResult Near(Gdiplus::ARGB actual, Gdiplus::ARGB expected, int tolerance = 2)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF))
            > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    return ::testing::AssertionSuccess();
}

} // namespace qmtest
