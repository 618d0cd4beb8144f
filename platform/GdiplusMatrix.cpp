/*
 * Combines, inverts and applies affine matrices held as six floats. Translate, Scale and Rotate
 * each build a small matrix and hand it to Multiply, which replaces this matrix with a product in
 * the order asked for.
 */
#include "platform/GdiplusMatrix.h"

#include <cmath>
#include <numbers>

namespace Gdiplus {

// The first matrix's shift passes through the second's linear part before the second's shift is
// added. A shift of 10 followed by a scale of 2 gives dx = 20; the scale first gives dx = 10.
Matrix Matrix::Product(const Matrix& a, const Matrix& b)
{
    const REAL* p = a.m_m;
    const REAL* q = b.m_m;
    return Matrix(p[0] * q[0] + p[1] * q[2], p[0] * q[1] + p[1] * q[3], p[2] * q[0] + p[3] * q[2],
                  p[2] * q[1] + p[3] * q[3], p[4] * q[0] + p[5] * q[2] + q[4], p[4] * q[1] + p[5] * q[3] + q[5]);
}

Status Matrix::Multiply(const Matrix* matrix, MatrixOrder order)
{
    if (!matrix)
        return Record(InvalidParameter);
    *this = order == MatrixOrderPrepend ? Product(*matrix, *this) : Product(*this, *matrix);
    return Ok;
}

Status Matrix::Translate(REAL offsetX, REAL offsetY, MatrixOrder order)
{
    const Matrix by(1, 0, 0, 1, offsetX, offsetY);
    return Multiply(&by, order);
}

Status Matrix::Scale(REAL scaleX, REAL scaleY, MatrixOrder order)
{
    const Matrix by(scaleX, 0, 0, scaleY, 0, 0);
    return Multiply(&by, order);
}

Status Matrix::Rotate(REAL angle, MatrixOrder order)
{
    const double radians = angle * std::numbers::pi / 180;
    const auto c = static_cast<REAL>(std::cos(radians)), s = static_cast<REAL>(std::sin(radians));
    // Sends (1, 0) to (0, 1) for 90 degrees, apart from rounding.
    const Matrix by(c, s, -s, c, 0, 0);
    return Multiply(&by, order);
}

BOOL Matrix::IsInvertible() const
{
    // Doubles keep small scales usable: 1e-30 on both axes gives 1e-60, which would be zero in a
    // float.
    const double det = static_cast<double>(m_m[0]) * m_m[3] - static_cast<double>(m_m[1]) * m_m[2];
    return std::isfinite(det) && det != 0.0;
}

BOOL Matrix::IsIdentity() const
{
    return m_m[0] == 1 && m_m[1] == 0 && m_m[2] == 0 && m_m[3] == 1 && m_m[4] == 0 && m_m[5] == 0;
}

Status Matrix::Invert()
{
    if (!IsInvertible())
        return Record(InvalidParameter);
    // Copies in double keep the precision up to the final casts. A scale of 2 with dx = 10 inverts
    // to a scale of 0.5 with dx = -5.
    const double a = m_m[0], b = m_m[1], c = m_m[2], d = m_m[3], e = m_m[4], f = m_m[5];
    const double det = a * d - b * c;
    *this = Matrix(static_cast<REAL>(d / det), static_cast<REAL>(-b / det), static_cast<REAL>(-c / det),
                   static_cast<REAL>(a / det), static_cast<REAL>((c * f - d * e) / det),
                   static_cast<REAL>((b * e - a * f) / det));
    return Ok;
}

Status Matrix::TransformPoints(PointF* points, INT count) const
{
    if (!points || count < 0)
        return InvalidParameter;
    for (INT i = 0; i < count; ++i)
        points[i] = Apply(points[i]);
    return Ok;
}

Status Matrix::GetElements(REAL* elements) const
{
    if (!elements)
        return InvalidParameter;
    for (int i = 0; i < 6; ++i)
        elements[i] = m_m[i];
    return Ok;
}

} // namespace Gdiplus
