#pragma once

// A 3 x 2 affine matrix applied to row vectors: x' = m11 x + m21 y + dx,
// y' = m12 x + m22 y + dy. A prepended operation applies to the points
// before the matrix, an appended one after it.

#include "platform/GdiplusTypes.h"

namespace Gdiplus {

class Matrix : public StatusRecord {
public:
    Matrix() = default;
    Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) : m_m{m11, m12, m21, m22, dx, dy} {}

    Status Translate(REAL offsetX, REAL offsetY, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL scaleX, REAL scaleY, MatrixOrder order = MatrixOrderPrepend);
    // Degrees, clockwise on a y-down surface.
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status Multiply(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    // A matrix that cannot be inverted stays as it is and answers InvalidParameter.
    Status Invert();
    BOOL IsInvertible() const;
    BOOL IsIdentity() const;
    Status TransformPoints(PointF* points, INT count = 1) const;
    // m11, m12, m21, m22, dx, dy.
    Status GetElements(REAL* elements) const;

    PointF Apply(const PointF& p) const
    {
        return {m_m[0] * p.X + m_m[2] * p.Y + m_m[4], m_m[1] * p.X + m_m[3] * p.Y + m_m[5]};
    }

private:
    // first applied, then second.
    static Matrix Product(const Matrix& first, const Matrix& second);

    REAL m_m[6] = {1, 0, 0, 1, 0, 0};
};

} // namespace Gdiplus
