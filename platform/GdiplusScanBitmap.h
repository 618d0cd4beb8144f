#pragma once

// A bitmap over pixels that the caller keeps (GdipCreateBitmapFromScan0):
// rows of stride bytes, top row first, in one of the formats below. The
// 32-bit RGB and premultiplied formats share the caller's pixels while the
// stride is a multiple of 4 and the rows are 4-byte aligned: drawing the
// bitmap draws them as they are then. 8-bit indexed (a grey ramp), 16-bit
// RGB 555, 24-bit RGB and straight-alpha rows are converted into pixels of
// the bitmap's own when it is made, since the drawing back end keeps 32-bit
// pixels only. A stride shorter than a row, a format outside these or no
// pixels leave the bitmap without pixels (InvalidParameter).

#include "platform/GdiplusImage.h"

namespace Gdiplus {

inline constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
inline constexpr PixelFormat PixelFormat16bppRGB555 = 0x00021005;

class ScanBitmap : public Bitmap {
public:
    ScanBitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
    // Whether the bitmap draws the caller's pixels (no copy was made).
    bool SharesPixels() const { return m_shared; }

private:
    bool m_shared = false;
};

} // namespace Gdiplus
