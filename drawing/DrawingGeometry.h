#pragma once

// Scaling by the zoom (pixels per grid unit), alignment, unions and
// normalisation of rectangles and points. Plain arithmetic, no allocation.

#include "platform/Geometry.h"

#include <vector>

// Width and height times the factor, and x and y too when scalePosition.
RectF ScaleRect(const RectF& rect, float factor, bool scalePosition);
PointF ScalePoint(const PointF& point, float factor);
// Where a shape's rectangle is drawn: moved by the offset (none when null),
// then scaled by the zoom, position included.
RectF PlaceRect(const RectF& rect, float zoom, const PointF* offset);
// (a.X * b.X, a.Y * b.Y).
PointF ScalePointXY(const PointF& a, const PointF& b);
void ScalePoints(std::vector<PointF>& points, float factor);

// The item's width and height placed in the container: alignment 0 at the
// start, 2 at the end, anything else centred.
RectF AlignRectInRect(const RectF& item, const RectF& container, int hAlign, int vAlign);

RectF UnionRectPoint(const RectF& rect, const PointF& point);
// A rectangle with a width or height of exactly zero counts for nothing.
RectF UnionRectsF(const RectF& a, const RectF& b);
Gdiplus::Rect UnionRectsI(const Gdiplus::Rect& a, const Gdiplus::Rect& b);

// The same area with a non-negative width and height.
RectF NormalizeRectF(const RectF& rect);
Gdiplus::Rect NormalizeRectI(const Gdiplus::Rect& rect);
