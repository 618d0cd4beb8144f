#pragma once

// What the panel fixtures share: a module's front panel drawn into a bitmap
// filled with a background first, and the colour of one of its pixels.

#include "model/InstModuleGui.h"
#include "platform/GdiplusGraphics.h"

#include <memory>

namespace qmtest {

// The panel of the port drawn at the zoom into a bitmap of width x height
// pixels (the panel's size at the zoom where either is 0).
inline std::unique_ptr<Gdiplus::Bitmap> RenderPanel(CInstModuleGui& port, float zoom, Gdiplus::ARGB background,
                                                    int width = 0, int height = 0)
{
    const RectF area = port.GetArea();
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(width ? width : static_cast<int>(area.Width * zoom),
                                                    height ? height : static_cast<int>(area.Height * zoom),
                                                    Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(background));
    port.DrawPanel(0, 0, g, zoom, nullptr, false);
    return bitmap;
}

inline Gdiplus::ARGB PixelOf(const Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color c;
    bitmap.GetPixel(x, y, &c);
    return c.GetValue();
}

} // namespace qmtest
