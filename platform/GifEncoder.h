#pragma once

// A GIF writer for the drawing layer's images (the image library reads GIF
// but writes none). One frame in GIF89a: an image of at most 255 opaque
// colours keeps them exactly; one with more is mapped onto a fixed palette
// of 6 x 7 x 6 levels of red, green and blue. Pixels less than half opaque
// become the transparent colour; the others lose their alpha.

#include "platform/GdiplusTypes.h"

#include <vector>

namespace Gdiplus {

// pixels: width x height straight (not premultiplied) ARGB values, row by
// row. Empty for an empty image.
std::vector<BYTE> EncodeGif(const ARGB* pixels, int width, int height);

} // namespace Gdiplus
