#pragma once

// A path of figures, kept as points with point types: lines, and cubic
// Bézier curves for arcs (at most a quarter of the ellipse per curve).
// Adding to an open figure joins its last point to the new part's first
// point with a straight line, as the system's drawing code expects.

#include "platform/GdiplusMatrix.h"

#include <vector>

namespace Gdiplus {

class Pen;

class GraphicsPath : public StatusRecord {
public:
    explicit GraphicsPath(FillMode fillMode = FillModeAlternate) : m_fillMode(fillMode) {}

    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
    Status AddLines(const PointF* points, INT count);
    // Angles in degrees, clockwise from the x axis (y points down), to the
    // point of the ellipse in that direction; a sweep of 360 or more is the
    // whole ellipse.
    Status AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle);
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
    {
        return AddArc(RectF(x, y, width, height), startAngle, sweepAngle);
    }
    // The whole ellipse in the rectangle as a closed figure of its own.
    Status AddEllipse(const RectF& rect);
    Status AddRectangle(const RectF& rect);
    // A cardinal spline through the points: between each pair of points a
    // cubic curve whose tangents at its ends are tension times the chords of
    // the neighbouring points (the end points are their own neighbours);
    // tension 0 gives straight lines.
    Status AddCurve(const PointF* points, INT count, REAL tension = 0.5f);
    // The curve over points[offset] .. points[offset + segments], with the
    // points around that run as its neighbours.
    Status AddCurve(const PointF* points, INT count, INT offset, INT segments, REAL tension);
    // A closed cardinal spline through the points, a figure of its own.
    Status AddClosedCurve(const PointF* points, INT count, REAL tension = 0.5f);
    // Cubic curves: the first point, then three points per curve.
    Status AddBeziers(const PointF* points, INT count);
    // A closed figure of its own through the points.
    Status AddPolygon(const PointF* points, INT count);
    // The centre of the ellipse, the arc, and back: a closed figure.
    Status AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle);
    // The other path's figures; with connect, its first figure continues the
    // current open figure.
    Status AddPath(const GraphicsPath* path, BOOL connect);
    Status StartFigure();
    Status CloseFigure();
    Status Reset();

    // The smallest rectangle holding the curves after the matrix; the pen is
    // not counted.
    Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    Status Transform(const Matrix* matrix);
    // Transforms the path by the matrix and replaces every curve by lines no
    // farther than flatness from it.
    Status Flatten(const Matrix* matrix = nullptr, REAL flatness = 0.25f);
    GraphicsPath* Clone() const;

    // Whether the point lies inside the filled figures (by the fill mode),
    // and whether it lies on the outline as the pen would draw it (at least
    // one unit wide). Curves are flattened first.
    BOOL IsVisible(const PointF& point) const;
    BOOL IsOutlineVisible(const PointF& point, const Pen* pen) const;
    // Replaces the path by the area that the pen's strokes of it cover: a
    // band of the pen's width along every flattened line, filled by the
    // winding rule.
    Status Widen(const Pen* pen, const Matrix* matrix = nullptr, REAL flatness = 0.25f);

    FillMode GetFillMode() const { return m_fillMode; }
    Status SetFillMode(FillMode fillMode);
    INT GetPointCount() const { return static_cast<INT>(m_points.size()); }
    Status GetPathPoints(PointF* points, INT count) const;
    Status GetPathTypes(BYTE* types, INT count) const;

    const std::vector<PointF>& Points() const { return m_points; }
    const std::vector<BYTE>& Types() const { return m_types; }

private:
    // Appends p as the next point of the current figure, or as the start of a
    // new figure; a point equal to the figure's last point is left out.
    void AddJoinPoint(const PointF& p);

    std::vector<PointF> m_points;
    std::vector<BYTE> m_types;
    FillMode m_fillMode;
    bool m_newFigure = true;
};

} // namespace Gdiplus
