/*
 * Works out rectangles and points by value; only ScalePoints changes its argument in place. The
 * float and integer unions and normalisations share one template each, so both types follow the
 * same rules.
 */
#include "drawing/DrawingGeometry.h"

#include <algorithm>

using Gdiplus::Rect;

namespace {

template <typename R>
R Union(const R& a, const R& b)
{
    // An empty side contributes nothing, not even its position; with both empty the result is b.
    // Otherwise (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0, 30, 15).
    if (a.Width == 0 || a.Height == 0)
        return b;
    if (b.Width == 0 || b.Height == 0)
        return a;
    const auto left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const auto right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return R(left, top, right - left, bottom - top);
}

template <typename R>
R Normalize(R r)
{
    if (r.Width < 0) {
        // The edge moves before the sign flips, as it needs the negative width: X 10 with width -4
        // becomes X 6 with width 4.
        r.X += r.Width;
        r.Width = -r.Width;
    }
    if (r.Height < 0) {
        r.Y += r.Height;
        r.Height = -r.Height;
    }
    return r;
}

float Align(float start, float length, float size, int alignment)
{
    if (alignment == 0)
        return start;
    if (alignment == 2)
        return start + length - size;
    // Start 10, length 100 and size 20 give 50 here, against 10 and 90 above; an item longer than
    // the container overhangs both ends equally.
    return start + (length - size) * 0.5f;
}

} // namespace

RectF ScaleRect(const RectF& rect, float factor, bool scalePosition)
{
    if (!scalePosition)
        return RectF(rect.X, rect.Y, rect.Width * factor, rect.Height * factor);
    return RectF(rect.X * factor, rect.Y * factor, rect.Width * factor, rect.Height * factor);
}

PointF ScalePoint(const PointF& point, float factor)
{
    return PointF(point.X * factor, point.Y * factor);
}

PointF ScalePointXY(const PointF& a, const PointF& b)
{
    return PointF(a.X * b.X, a.Y * b.Y);
}

void ScalePoints(std::vector<PointF>& points, float factor)
{
    for (PointF& p : points)
        p = ScalePoint(p, factor);
}

RectF AlignRectInRect(const RectF& item, const RectF& container, int hAlign, int vAlign)
{
    return RectF(Align(container.X, container.Width, item.Width, hAlign),
                 Align(container.Y, container.Height, item.Height, vAlign), item.Width, item.Height);
}

// Unlike Union, an empty rectangle still counts with its position: (0, 0, 0, 0) and the point (5,
// 5) give (0, 0, 5, 5).
RectF UnionRectPoint(const RectF& rect, const PointF& point)
{
    const float left = std::min(point.X, rect.X), top = std::min(point.Y, rect.Y);
    return RectF(left, top, std::max(rect.X + rect.Width, point.X) - left,
                 std::max(rect.Y + rect.Height, point.Y) - top);
}

RectF UnionRectsF(const RectF& a, const RectF& b)
{
    return Union(a, b);
}

Rect UnionRectsI(const Rect& a, const Rect& b)
{
    return Union(a, b);
}

RectF NormalizeRectF(const RectF& rect)
{
    return Normalize(rect);
}

Rect NormalizeRectI(const Rect& rect)
{
    return Normalize(rect);
}

RectF PlaceRect(const RectF& rect, float zoom, const PointF* offset)
{
    const PointF at = offset ? *offset : PointF();
    // The offset is in unscaled units, so it is added first: X 2, offset 3 and zoom 10 give 50,
    // not 23.
    return ScaleRect(RectF(rect.X + at.X, rect.Y + at.Y, rect.Width, rect.Height), zoom, true);
}
