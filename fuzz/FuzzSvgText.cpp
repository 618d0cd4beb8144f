// An SVG document as the SVG component takes it: parsed, then drawn fitted
// into a small bitmap within the component's filter budget.

#include "fuzz/FuzzTargets.h"
#include "platform/GdiplusImage.h"
#include "platform/SvgImage.h"

#include <algorithm>

void FuzzSvgText(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<CSvgImage> image = CSvgImage::Parse(data, size);
    if (!image)
        return;
    constexpr int kSide = 64;
    const float sx = kSide / std::max(image->Width(), 1.0f), sy = kSide / std::max(image->Height(), 1.0f);
    Gdiplus::Bitmap target(kSide, kSide, Gdiplus::PixelFormat32bppARGB);
    image->Render(target, sx, sy, 0.0f, 0.0f);
}
