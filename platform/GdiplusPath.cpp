/*
 * Builds a path as two parallel arrays, points and type bytes, and measures, transforms, flattens
 * or copies it. Lines, arcs and curves enter through AddJoinPoint, which either continues the open
 * figure or, when m_newFigure is set, starts another. Rectangles and ellipses use the line and arc
 * methods to make closed figures of their own. A curve is stored as three Bezier entries whose
 * start is the entry before them, a layout that GetBounds and Flatten depend on.
 */
#include "platform/GdiplusPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Gdiplus {

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
// The control-point factor of a quarter-turn cubic: 4/3 tan(90° / 4).
const double kQuarter = 4.0 / 3.0 * std::tan(std::numbers::pi / 8);

// Cosine and sine of an angle in degrees, exact at the quarter turns that
// rounded corners and tabs use.
void CosSin(double degrees, double& c, double& s)
{
    const double quarters = degrees / 90;
    if (quarters == std::floor(quarters)) {
        static constexpr double kCos[4] = {1, 0, -1, 0};
        // fmod keeps the sign, so 4 is added before the final remainder: -90 degrees gives -1,
        // then index 3, with cosine 0 and sine -1.
        const int q = static_cast<int>(std::fmod(quarters, 4.0) + 4) % 4;
        c = kCos[q];
        // The sine is the cosine a quarter turn earlier, so one table serves both.
        s = kCos[(q + 3) % 4];
        return;
    }
    c = std::cos(degrees * kRadians);
    s = std::sin(degrees * kRadians);
}

// The parameter t (degrees) of the ellipse point (rx cos t, ry sin t) that
// lies in the direction of the angle, in the same turn as the angle.
double EllipseParameter(double angle, double rx, double ry)
{
    if (rx == ry)
        return angle;
    // atan2 answers within one turn only, so whole turns are set aside here and added back at the
    // end: 450 degrees is one turn plus 90 and comes out as 450.
    const double turns = std::floor(angle / 360);
    double c, s;
    CosSin(angle, c, s);
    // The direction of the point has the tangent ry sin t / (rx cos t), which is solved for t
    // here. With rx = 200 and ry = 100, a direction of 45 degrees gives t of about 63.4.
    double t = std::atan2(rx * s, ry * c) / kRadians;
    if (t < 0)
        t += 360;
    return t + turns * 360;
}

// The coordinates where a cubic curve along one axis reaches its extremes.
void CurveExtremes(double p0, double p1, double p2, double p3, double& low, double& high)
{
    low = std::min(p0, p3);
    high = std::max(p0, p3);
    // Derivative / 3: a t^2 + b t + c.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    double roots[2];
    int count = 0;
    // Without a squared term the root formula would divide by about zero, so the linear equation
    // is solved instead. If b vanishes as well, the ends are the extremes.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            roots[count++] = -c / b;
    } else {
        const double disc = b * b - 4 * a * c;
        if (disc >= 0) {
            const double s = std::sqrt(disc);
            roots[count++] = (-b + s) / (2 * a);
            roots[count++] = (-b - s) / (2 * a);
        }
    }
    for (int i = 0; i < count; ++i) {
        const double t = roots[i];
        // Only turning points strictly inside the curve matter, as the ends are counted already.
        // Coordinates 0, 10, 10, 0 give a = 0, b = -20 and c = 10, so t = 0.5 and the high is 7.5,
        // below the control points' 10.
        if (t <= 0 || t >= 1)
            continue;
        const double u = 1 - t;
        const double v = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
        low = std::min(low, v);
        high = std::max(high, v);
    }
}

} // namespace

// Gives a shape its first point. In an open figure it becomes a line from the last point, or
// nothing when it equals that point, so shapes that meet get no zero-length line between them.
void GraphicsPath::AddJoinPoint(const PointF& p)
{
    if (m_newFigure || m_points.empty()) {
        m_points.push_back(p);
        m_types.push_back(PathPointTypeStart);
        m_newFigure = false;
        return;
    }
    if (m_points.back().Equals(p))
        return;
    m_points.push_back(p);
    m_types.push_back(PathPointTypeLine);
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    AddJoinPoint(PointF(x1, y1));
    // The end point is stored even when it equals the start, so a zero-length line stays in the
    // path.
    m_points.emplace_back(x2, y2);
    m_types.push_back(PathPointTypeLine);
    return Ok;
}

Status GraphicsPath::AddLines(const PointF* points, INT count)
{
    if (!points || count <= 0)
        return Record(InvalidParameter);
    AddJoinPoint(points[0]);
    for (INT i = 1; i < count; ++i) {
        m_points.push_back(points[i]);
        m_types.push_back(PathPointTypeLine);
    }
    return Ok;
}

Status GraphicsPath::AddArc(const RectF& rect, REAL startAngle, REAL sweepAngle)
{
    if (rect.Width <= 0 || rect.Height <= 0)
        return Record(InvalidParameter);
    const double rx = rect.Width / 2.0, ry = rect.Height / 2.0;
    const double cx = rect.X + rx, cy = rect.Y + ry;
    // A sweep beyond a full turn is cut to one turn in the same direction.
    const double sweep = std::clamp(static_cast<double>(sweepAngle), -360.0, 360.0);
    const double start = startAngle;

    // Pieces of at most a quarter turn of the direction angle, each one cubic
    // curve over its span of the ellipse parameter. A quarter turn of the
    // angle is less than half a turn of the parameter, so the nearest
    // parameter of each piece's end is the right one. Angles are degrees.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90 - 1e-9)));
    double t0 = EllipseParameter(start, rx, ry);
    double c0, s0;
    CosSin(t0, c0, s0);
    const PointF first(static_cast<REAL>(cx + rx * c0), static_cast<REAL>(cy + ry * s0));
    AddJoinPoint(first);
    // An empty sweep still leaves its start point in the path.
    if (sweep == 0)
        return Ok;
    PointF p0 = first;
    // The sweep is shared out evenly: 100 degrees makes two pieces of 50, and 360 makes four of
    // 90.
    for (int i = 1; i <= pieces; ++i) {
        const double step = std::remainder(EllipseParameter(start + sweep * i / pieces, rx, ry) - t0, 360.0);
        // k carries the sign of the step, so the same control-point formulas serve both
        // directions. For a quarter turn it is about 0.5523, which puts the control points of a
        // circle of radius 100 about 55.23 from the ends.
        const double k =
            std::fabs(step) == 90 ? std::copysign(kQuarter, step) : 4.0 / 3.0 * std::tan(step * kRadians / 4);
        const double t = t0 + step;
        double c1, s1;
        CosSin(t, c1, s1);
        const PointF p3(static_cast<REAL>(cx + rx * c1), static_cast<REAL>(cy + ry * s1));
        // The tangent at t is (-rx sin t, ry cos t). p1 lies forward along it from the piece's
        // start, p2 backward from its end.
        const PointF p1(static_cast<REAL>(p0.X - k * rx * s0), static_cast<REAL>(p0.Y + k * ry * c0));
        const PointF p2(static_cast<REAL>(p3.X + k * rx * s1), static_cast<REAL>(p3.Y - k * ry * c1));
        for (const PointF& p : {p1, p2, p3}) {
            m_points.push_back(p);
            m_types.push_back(PathPointTypeBezier);
        }
        // Each piece starts from the end values of the one before, so the pieces join without a
        // gap or a kink.
        t0 = t;
        c0 = c1;
        s0 = s1;
        p0 = p3;
    }
    return Ok;
}

Status GraphicsPath::AddEllipse(const RectF& rect)
{
    // Checked here, before StartFigure, so that a refused rectangle does not break off the figure
    // being built.
    if (rect.Width <= 0 || rect.Height <= 0)
        return Record(InvalidParameter);
    StartFigure();
    AddArc(rect, 0, 360);
    return CloseFigure();
}

Status GraphicsPath::AddRectangle(const RectF& rect)
{
    if (rect.Width <= 0 || rect.Height <= 0)
        return Record(InvalidParameter);
    const PointF corners[] = {
        {rect.X, rect.Y}, {rect.GetRight(), rect.Y}, {rect.GetRight(), rect.GetBottom()}, {rect.X, rect.GetBottom()}};
    // Keeps the corners from being joined to an open figure. Only three sides are stored as lines;
    // the close flag supplies the fourth.
    StartFigure();
    AddLines(corners, 4);
    return CloseFigure();
}

Status GraphicsPath::AddCurve(const PointF* points, INT count, REAL tension)
{
    if (!points || count < 2)
        return Record(InvalidParameter);
    AddJoinPoint(points[0]);
    // Each control point lies off its end by k times the vector between that end's two neighbours.
    // At tension 0.5, k is 1/6: for points at x = 0, 30, 60 the first segment gets controls at 5
    // and 20. Tension 0 puts the controls on the ends, which gives straight lines.
    const double k = tension / 3.0;
    for (INT i = 0; i + 1 < count; ++i) {
        // The first and last points have a neighbour on one side only and stand in for the missing
        // one.
        const PointF& before = points[i > 0 ? i - 1 : 0];
        const PointF& a = points[i];
        const PointF& b = points[i + 1];
        const PointF& after = points[i + 2 < count ? i + 2 : count - 1];
        const PointF c1(static_cast<REAL>(a.X + k * (b.X - before.X)), static_cast<REAL>(a.Y + k * (b.Y - before.Y)));
        const PointF c2(static_cast<REAL>(b.X - k * (after.X - a.X)), static_cast<REAL>(b.Y - k * (after.Y - a.Y)));
        for (const PointF& p : {c1, c2, b}) {
            m_points.push_back(p);
            m_types.push_back(PathPointTypeBezier);
        }
    }
    return Ok;
}

Status GraphicsPath::StartFigure()
{
    // Stores no point, so repeated calls leave no empty figures behind.
    m_newFigure = true;
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    // With no point added since the last start or close there is nothing to close, and the flag
    // must not land on the figure before.
    if (!m_newFigure && !m_types.empty())
        m_types.back() |= PathPointTypeCloseSubpath;
    m_newFigure = true;
    return Ok;
}

Status GraphicsPath::Reset()
{
    // Both arrays are emptied together; the fill mode is kept.
    m_points.clear();
    m_types.clear();
    m_newFigure = true;
    return Ok;
}

Status GraphicsPath::SetFillMode(FillMode fillMode)
{
    m_fillMode = fillMode;
    return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* /*pen*/) const
{
    if (!bounds)
        return InvalidParameter;
    if (m_points.empty()) {
        *bounds = RectF();
        return Ok;
    }
    // Works on a copy, so the path itself stays untransformed. An affine map of a curve is the
    // curve of its mapped points, so the extremes can be sought after the transform.
    std::vector<PointF> points = m_points;
    if (matrix)
        matrix->TransformPoints(points.data(), static_cast<INT>(points.size()));
    double left = points[0].X, right = left, top = points[0].Y, bottom = top;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The mask removes flags such as the close flag from the type. The index checks make sure
        // that the start point and all three curve points exist.
        if ((m_types[i] & 0x07) == PathPointTypeBezier && i + 2 < points.size() && i > 0) {
            double low, high;
            CurveExtremes(points[i - 1].X, points[i].X, points[i + 1].X, points[i + 2].X, low, high);
            left = std::min(left, low);
            right = std::max(right, high);
            CurveExtremes(points[i - 1].Y, points[i].Y, points[i + 1].Y, points[i + 2].Y, low, high);
            top = std::min(top, low);
            bottom = std::max(bottom, high);
            // Together with the loop's own step this passes the whole curve, so its control points
            // do not widen the bounds.
            i += 2;
            continue;
        }
        left = std::min<double>(left, points[i].X);
        right = std::max<double>(right, points[i].X);
        top = std::min<double>(top, points[i].Y);
        bottom = std::max<double>(bottom, points[i].Y);
    }
    *bounds = RectF(static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(right - left),
                    static_cast<REAL>(bottom - top));
    return Ok;
}

Status GraphicsPath::Transform(const Matrix* matrix)
{
    // A null matrix counts as no transform and is not an error.
    if (!matrix)
        return Ok;
    return matrix->TransformPoints(m_points.data(), static_cast<INT>(m_points.size()));
}

namespace {

// Lines along the cubic curve p0..p3 to out, without p0: halves the curve
// until its control points lie within flatness of its chord.
void FlattenCurve(const PointF& p0, const PointF& p1, const PointF& p2, const PointF& p3, double flatness, int depth,
                  std::vector<PointF>& out)
{
    const double dx = p3.X - p0.X, dy = p3.Y - p0.Y;
    const double length = std::hypot(dx, dy);
    // Measures how far a point lies from the line through the chord. When the curve ends where it
    // began there is no such line, and the distance from p0 is used.
    const auto distance = [&](const PointF& p) {
        return length > 0 ? std::fabs((p.X - p0.X) * dy - (p.Y - p0.Y) * dx) / length
                          : std::hypot(p.X - p0.X, p.Y - p0.Y);
    };
    // The depth limit ends the halving even if the flatness is never reached, at no more than
    // 65536 lines for a curve.
    if (depth >= 16 || std::max(distance(p1), distance(p2)) <= flatness) {
        out.push_back(p3);
        return;
    }
    const auto mid = [](const PointF& a, const PointF& b) { return PointF((a.X + b.X) / 2, (a.Y + b.Y) / 2); };
    // Repeated midpoints split the curve at t = 0.5: m lies on it, p0, a, d, m describe the first
    // half and m, e, c, p3 the second.
    const PointF a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const PointF d = mid(a, b), e = mid(b, c), m = mid(d, e);
    // The first half goes first, as out must receive the points in drawing order.
    FlattenCurve(p0, a, d, m, flatness, depth + 1, out);
    FlattenCurve(m, e, c, p3, flatness, depth + 1, out);
}

} // namespace

Status GraphicsPath::Flatten(const Matrix* matrix, REAL flatness)
{
    // Transforming first means the flatness is measured in the units of the result.
    Transform(matrix);
    const double tolerance = flatness > 0 ? flatness : 0.25;
    std::vector<PointF> points;
    std::vector<BYTE> types;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const BYTE kind = m_types[i] & 0x07;
        if (kind == PathPointTypeBezier && i > 0 && i + 2 < m_points.size()) {
            std::vector<PointF> lines;
            FlattenCurve(m_points[i - 1], m_points[i], m_points[i + 1], m_points[i + 2], tolerance, 0, lines);
            for (const PointF& p : lines) {
                points.push_back(p);
                types.push_back(PathPointTypeLine);
            }
            // The close flag sits on the curve's last point and has to move to the last line made
            // from it. FlattenCurve adds at least p3, so there is an entry to take it.
            types.back() |= m_types[i + 2] & PathPointTypeCloseSubpath;
            i += 2;
            continue;
        }
        points.push_back(m_points[i]);
        types.push_back(m_types[i]);
    }
    // Replaced only after the loop, which reads the old arrays throughout.
    m_points = std::move(points);
    m_types = std::move(types);
    return Ok;
}

GraphicsPath* GraphicsPath::Clone() const
{
    auto* copy = new GraphicsPath(m_fillMode);
    copy->m_points = m_points;
    copy->m_types = m_types;
    // Copied too, so that adding to the copy continues or starts a figure just as it would in the
    // original. The caller owns the copy.
    copy->m_newFigure = m_newFigure;
    return copy;
}

Status GraphicsPath::GetPathPoints(PointF* points, INT count) const
{
    // count is the room in the buffer and may exceed the number of points; nothing is copied when
    // it is too small.
    if (!points || count < GetPointCount())
        return InsufficientBuffer;
    std::copy(m_points.begin(), m_points.end(), points);
    return Ok;
}

Status GraphicsPath::GetPathTypes(BYTE* types, INT count) const
{
    if (!types || count < GetPointCount())
        return InsufficientBuffer;
    std::copy(m_types.begin(), m_types.end(), types);
    return Ok;
}

} // namespace Gdiplus
