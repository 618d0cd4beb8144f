#pragma once

// How an image's colours change when it is drawn: a colour matrix applied
// to each pixel's straight (not premultiplied) red, green, blue and alpha.

#include "platform/GdiplusTypes.h"

#include <optional>

namespace Gdiplus {

class ImageAttributes : public StatusRecord {
public:
    ImageAttributes() = default;

    // Bitmaps use the matrix set for ColorAdjustTypeBitmap, else the default one.
    Status SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    ImageAttributes* Clone() const { return new ImageAttributes(*this); }

    // The matrix that applies to bitmaps, if any.
    const ColorMatrix* BitmapMatrix() const;
    // One straight ARGB pixel through the matrix, each result rounded and
    // clamped to 0..255.
    static ARGB Apply(const ColorMatrix& matrix, ARGB pixel);

private:
    std::optional<ColorMatrix> m_default;
    std::optional<ColorMatrix> m_bitmap;
};

} // namespace Gdiplus
