// The figures of a path that other parts build from points (closed curves,
// Bézier runs, polygons, pies, other paths), and asking a path where a
// point lies.

#include "platform/GdiplusPath.h"
#include "platform/GdiplusPen.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus {

namespace {

// The flattened figures: each a run of points and whether it is closed.
struct Figure {
    std::vector<PointF> points;
    bool closed = false;
};

// Works on a clone, so the path being asked keeps its curves; the unique_ptr frees the clone on
// return. A figure is created just before a point is added to it, so no returned figure is empty,
// and callers rely on that when they compute size() - 1.
std::vector<Figure> FiguresOf(const GraphicsPath& path, REAL flatness)
{
    std::unique_ptr<GraphicsPath> flat(path.Clone());
    flat->Flatten(nullptr, flatness);
    std::vector<Figure> figures;
    const auto& points = flat->Points();
    const auto& types = flat->Types();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The low three bits hold the point's kind and the close mark is a separate flag, so the
        // kind is masked out before comparing.
        if ((types[i] & 0x7) == PathPointTypeStart || figures.empty())
            figures.emplace_back();
        figures.back().points.push_back(points[i]);
        if (types[i] & PathPointTypeCloseSubpath)
            figures.back().closed = true;
    }
    return figures;
}

// Projects p onto the line and clamps the place to the segment's ends. For a (0,0), b (10,0) and p
// (13,4), t is 1.3, clamped to 1, and the distance is 5. A segment of no length uses t = 0, which
// gives the distance to a.
double DistanceToSegment(const PointF& p, const PointF& a, const PointF& b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

// The cubic segment between a and b of a cardinal spline with neighbours
// before and after.
void AddSplineSegment(std::vector<PointF>& points, std::vector<BYTE>& types, const PointF& before, const PointF& a,
                      const PointF& b, const PointF& after, REAL tension)
{
    // A Bézier's end tangent is three times the step to its control point, hence the third. With x
    // values 0, 30, 60, 90 and tension 0.5, k is 1/6 and the control points lie at 40 and 50. The
    // point a is not appended: the caller must have made it the path's last point.
    const double k = tension / 3.0;
    const PointF c1(static_cast<REAL>(a.X + k * (b.X - before.X)), static_cast<REAL>(a.Y + k * (b.Y - before.Y)));
    const PointF c2(static_cast<REAL>(b.X - k * (after.X - a.X)), static_cast<REAL>(b.Y - k * (after.Y - a.Y)));
    for (const PointF& p : {c1, c2, b}) {
        points.push_back(p);
        types.push_back(PathPointTypeBezier);
    }
}

} // namespace

Status GraphicsPath::AddCurve(const PointF* points, INT count, INT offset, INT segments, REAL tension)
{
    // The run's last point is points[offset + segments], so that index must be below count: with 4
    // points and offset 1, at most 2 segments fit.
    if (!points || count < 2 || offset < 0 || segments < 1 || offset + segments >= count)
        return Record(InvalidParameter);
    AddJoinPoint(points[offset]);
    // Neighbours may lie outside the run but not outside the array; at either end of the array the
    // end point stands in for the missing one.
    for (INT i = offset; i < offset + segments; ++i)
        AddSplineSegment(m_points, m_types, points[i > 0 ? i - 1 : 0], points[i], points[i + 1],
                         points[i + 2 < count ? i + 2 : count - 1], tension);
    return Ok;
}

Status GraphicsPath::AddClosedCurve(const PointF* points, INT count, REAL tension)
{
    if (!points || count < 3)
        return Record(InvalidParameter);
    StartFigure();
    AddJoinPoint(points[0]);
    // Indexes wrap around, so count points give count curves. With 4 points the last curve runs
    // from points[3] to points[0], with points[2] and points[1] as neighbours.
    for (INT i = 0; i < count; ++i)
        AddSplineSegment(m_points, m_types, points[(i + count - 1) % count], points[i], points[(i + 1) % count],
                         points[(i + 2) % count], tension);
    return CloseFigure();
}

Status GraphicsPath::AddBeziers(const PointF* points, INT count)
{
    // One start point plus three per curve: 4, 7 and 10 points pass, 5 and 6 do not.
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return Record(InvalidParameter);
    AddJoinPoint(points[0]);
    // Appended directly rather than through AddJoinPoint, which leaves out repeated points: a
    // control point may equal the one before it, and dropping it would break the groups of three.
    for (INT i = 1; i < count; ++i) {
        m_points.push_back(points[i]);
        m_types.push_back(PathPointTypeBezier);
    }
    return Ok;
}

Status GraphicsPath::AddPolygon(const PointF* points, INT count)
{
    if (!points || count < 3)
        return Record(InvalidParameter);
    // Without a new figure here, the first corner would be joined to whatever figure was open.
    StartFigure();
    AddLines(points, count);
    return CloseFigure();
}

Status GraphicsPath::AddPie(const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    StartFigure();
    AddJoinPoint(PointF(rect.X + rect.Width / 2, rect.Y + rect.Height / 2));
    // The arc must continue the figure begun at the centre, so that a straight line joins the two;
    // a set flag would make it start another figure.
    m_newFigure = false;
    AddArc(rect, startAngle, sweepAngle);
    return CloseFigure();
}

Status GraphicsPath::AddPath(const GraphicsPath* path, BOOL connect)
{
    if (!path)
        return Record(InvalidParameter);
    const std::vector<PointF> points = path->m_points; // the path may be this one
    const std::vector<BYTE> types = path->m_types;
    for (std::size_t i = 0; i < points.size(); ++i) {
        BYTE type = types[i];
        // Turning the first point's start type into a line joins it to the open figure, and its
        // close flag is kept. Later start points in the added path stay as they are.
        if (i == 0 && connect && !m_newFigure && !m_points.empty())
            type = PathPointTypeLine | (type & PathPointTypeCloseSubpath);
        m_points.push_back(points[i]);
        m_types.push_back(type);
    }
    // The added path's last point decides whether its final figure is still open for further
    // parts. An empty path leaves the state alone.
    if (!points.empty())
        m_newFigure = (types.back() & PathPointTypeCloseSubpath) != 0;
    return Ok;
}

// Casts a ray from the point towards larger x and counts the edges it meets. An open figure is
// treated as closed, since its last point is paired with its first.
BOOL GraphicsPath::IsVisible(const PointF& point) const
{
    int winding = 0, crossings = 0;
    for (const Figure& figure : FiguresOf(*this, 0.25f)) {
        const auto& p = figure.points;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const PointF& a = p[i];
            const PointF& b = p[(i + 1) % p.size()];
            // An end exactly at the point's height counts with the smaller y values, so a corner
            // shared by two edges is not counted twice as the outline passes through it.
            // Horizontal edges are skipped too, which keeps the division below from having a zero
            // divisor.
            if ((a.Y <= point.Y) == (b.Y <= point.Y))
                continue;
            const double x = a.X + (point.Y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
            if (x > point.X) {
                ++crossings;
                winding += b.Y > a.Y ? 1 : -1;
            }
        }
    }
    return m_fillMode == FillModeWinding ? winding != 0 : (crossings & 1) != 0;
}

BOOL GraphicsPath::IsOutlineVisible(const PointF& point, const Pen* pen) const
{
    if (!pen)
        return FALSE;
    // Half the width on either side of the line: a width of 6 reaches 3 units, a width of 0
    // reaches 0.5.
    const double reach = std::max(1.0, static_cast<double>(pen->GetWidth())) / 2;
    for (const Figure& figure : FiguresOf(*this, 0.25f)) {
        const auto& p = figure.points;
        // A closed figure has one more segment, from the last point back to the first.
        const std::size_t segments = figure.closed ? p.size() : p.size() - 1;
        // An open figure of one point has no segments, so the loop below would miss it.
        if (p.size() == 1 && DistanceToSegment(point, p[0], p[0]) <= reach)
            return TRUE;
        for (std::size_t i = 0; i < segments; ++i)
            if (DistanceToSegment(point, p[i], p[(i + 1) % p.size()]) <= reach)
                return TRUE;
    }
    return FALSE;
}

Status GraphicsPath::Widen(const Pen* pen, const Matrix* matrix, REAL flatness)
{
    if (!pen)
        return Record(InvalidParameter);
    // Transforming before flattening makes flatness a distance in the transformed units.
    if (matrix)
        Transform(matrix);
    const double half = std::max(1.0, static_cast<double>(pen->GetWidth())) / 2;
    // The figures must be taken before Reset empties the path.
    const std::vector<Figure> figures = FiguresOf(*this, flatness);
    Reset();
    // Neighbouring bands overlap at corners; the alternate rule would leave holes where two of
    // them cover the same place.
    m_fillMode = FillModeWinding;
    for (const Figure& figure : figures) {
        const auto& p = figure.points;
        const std::size_t segments = figure.closed ? p.size() : p.size() - 1;
        for (std::size_t i = 0; i < segments && p.size() > 1; ++i) {
            const PointF& a = p[i];
            const PointF& b = p[(i + 1) % p.size()];
            const double length = std::hypot(b.X - a.X, b.Y - a.Y);
            // Repeated points have no direction, and dividing by their length would fail.
            if (length <= 0)
                continue;
            // The segment's normal, scaled to half the width. From (0,0) to (10,0) with half 1 it
            // is (0,1), giving the corners (0,1), (10,1), (10,-1) and (0,-1).
            const auto nx = static_cast<REAL>(-(b.Y - a.Y) / length * half);
            const auto ny = static_cast<REAL>((b.X - a.X) / length * half);
            // Clockwise on a y-down surface, so that the bands wind alike.
            const PointF band[] = {
                {a.X + nx, a.Y + ny}, {b.X + nx, b.Y + ny}, {b.X - nx, b.Y - ny}, {a.X - nx, a.Y - ny}};
            AddPolygon(band, 4);
        }
    }
    return Ok;
}

} // namespace Gdiplus
