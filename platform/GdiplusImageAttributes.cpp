/*
 * Holds up to two colour matrices, a default one and one for bitmaps, and runs single pixels
 * through a matrix. Setting and clearing act on the slot named by the type, and BitmapMatrix picks
 * the slot that counts for bitmaps.
 */
#include "platform/GdiplusImageAttributes.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus {

Status ImageAttributes::SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode, ColorAdjustType type)
{
    if (!colorMatrix || mode != ColorMatrixFlagsDefault
        || (type != ColorAdjustTypeDefault && type != ColorAdjustTypeBitmap))
        return Record(InvalidParameter);
    (type == ColorAdjustTypeBitmap ? m_bitmap : m_default) = *colorMatrix;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType type)
{
    if (type != ColorAdjustTypeDefault && type != ColorAdjustTypeBitmap)
        return Record(InvalidParameter);
    (type == ColorAdjustTypeBitmap ? m_bitmap : m_default).reset();
    return Ok;
}

const ColorMatrix* ImageAttributes::BitmapMatrix() const
{
    // The pointer refers to this object's own storage, so it must not be used once that matrix is
    // cleared or the object is gone.
    if (m_bitmap)
        return &*m_bitmap;
    return m_default ? &*m_default : nullptr;
}

ARGB ImageAttributes::Apply(const ColorMatrix& matrix, ARGB pixel)
{
    const Color c(pixel);
    // The constant fifth input makes the last matrix row an offset: 0.2 there adds 51 to a
    // channel.
    const float in[5] = {c.GetR() / 255.0f, c.GetG() / 255.0f, c.GetB() / 255.0f, c.GetA() / 255.0f, 1.0f};
    BYTE out[4];
    for (int column = 0; column < 4; ++column) {
        float v = 0;
        for (int row = 0; row < 5; ++row)
            v += in[row] * matrix.m[row][column];
        out[column] = static_cast<BYTE>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }
    return Color::MakeARGB(out[3], out[0], out[1], out[2]);
}

} // namespace Gdiplus
