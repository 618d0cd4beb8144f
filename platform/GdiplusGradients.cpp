// The gradient brushes: where their colours lie, their own transforms, and
// the drawing library's patterns that paint them.

#include "platform/CairoGradients.h"
#include "platform/GdiplusPen.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Gdiplus {

namespace {

bool IsFiniteReal(REAL v)
{
    return std::isfinite(v);
}

// At least two positions, from 0 to 1 in order, all values finite.
bool AreStopPositions(const REAL* positions, INT count)
{
    // The count is tested before the last position is read. The ends are compared exactly, so a
    // last position of 0.999 is refused.
    if (!positions || count < 2 || positions[0] != 0 || positions[count - 1] != 1)
        return false;
    // Equal neighbours pass and make a sharp step: 0, 0.5, 0.5, 1 is accepted, while 0, 0.6, 0.5,
    // 1 is refused.
    for (INT i = 0; i < count; ++i)
        if (!IsFiniteReal(positions[i]) || (i > 0 && positions[i] < positions[i - 1]))
            return false;
    return true;
}

bool IsUnit(REAL v)
{
    // NaN fails both comparisons and so is refused as well.
    return v >= 0 && v <= 1;
}

BYTE Mix(BYTE a, BYTE b, double t)
{
    // The difference is taken as a signed int, so falling channels work too. For t from 0 to 1 the
    // result lies between a and b and fits a byte: 0 to 255 at t = 0.5 gives 127.5, rounded to
    // 128.
    return static_cast<BYTE>(std::lround(a + (b - a) * t));
}

Color Blend(const Color& a, const Color& b, double t)
{
    return Color(Mix(a.GetA(), b.GetA(), t), Mix(a.GetR(), b.GetR(), t), Mix(a.GetG(), b.GetG(), t),
                 Mix(a.GetB(), b.GetB(), t));
}

// The rise of a normal curve from 0 at t = 0 to 1 at t = 1, over two
// standard deviations either side of its middle.
double BellRise(double t)
{
    constexpr double kSpread = 2.0;
    // Since erf is odd, the sum is 0 at t = 0, erf(2) at t = 0.5 and twice erf(2) at t = 1; the
    // division makes these 0, 0.5 and 1, so the curve meets both ends without a jump.
    return (std::erf(kSpread * (2 * t - 1)) + std::erf(kSpread)) / (2 * std::erf(kSpread));
}

constexpr int kBellSteps = 16; // positions on each side of the focus

} // namespace

// ---- GradientStops ---------------------------------------------------------------------

Status GradientStops::SetBlend(const REAL* factors, const REAL* positions, INT count)
{
    // Checked in full before anything is stored, so a refused call leaves the earlier stops as
    // they were.
    if (!factors || !AreStopPositions(positions, count) || !std::all_of(factors, factors + count, IsFiniteReal))
        return InvalidParameter;
    m_positions.assign(positions, positions + count);
    m_factors.assign(factors, factors + count);
    // Factors and colours share m_positions, so setting one kind clears the other; otherwise Stops
    // would pair old colours with new positions.
    m_colors.clear();
    return Ok;
}

Status GradientStops::SetColors(const Color* colors, const REAL* positions, INT count)
{
    if (!colors || !AreStopPositions(positions, count))
        return InvalidParameter;
    m_positions.assign(positions, positions + count);
    m_colors.assign(colors, colors + count);
    m_factors.clear();
    return Ok;
}

// Samples a bell curve into ordinary blend factors: rising from 0 to scale at the focus, then
// falling back to 0. Focus 0.5 gives 16 + 1 + 16 = 33 stops; with scale 1, step 8 of the rise lies
// at 0.25 with factor 0.5, and its mirror on the fall at 0.75. A focus of 0 or 1 leaves out the
// side that has no length, which makes 17 stops.
Status GradientStops::SetBellShape(REAL focus, REAL scale)
{
    if (!IsUnit(focus) || !IsUnit(scale))
        return InvalidParameter;
    std::vector<REAL> positions, factors;
    const auto add = [&](double position, double factor) {
        positions.push_back(static_cast<REAL>(position));
        factors.push_back(static_cast<REAL>(factor * scale));
    };
    if (focus > 0)
        for (int i = 0; i < kBellSteps; ++i)
            add(focus * i / kBellSteps, BellRise(static_cast<double>(i) / kBellSteps));
    // The peak is added once here; both loops stop short of step 16, which would repeat it.
    add(focus, 1);
    if (focus < 1)
        for (int i = kBellSteps - 1; i >= 0; --i)
            add(1 - (1 - focus) * i / kBellSteps, BellRise(static_cast<double>(i) / kBellSteps));
    // AreStopPositions compares the ends exactly, so they are pinned to 0 and 1.
    positions.front() = 0;
    positions.back() = 1;
    return SetBlend(factors.data(), positions.data(), static_cast<INT>(positions.size()));
}

Status GradientStops::SetTriangularShape(REAL focus, REAL scale)
{
    if (!IsUnit(focus) || !IsUnit(scale))
        return InvalidParameter;
    std::vector<REAL> positions, factors;
    // A corner at factor 0 is added only on a side that has length. Focus 0.25 with scale 0.8
    // gives positions 0, 0.25, 1 and factors 0, 0.8, 0; focus 0 gives positions 0, 1 and factors
    // 0.8, 0.
    if (focus > 0) {
        positions.push_back(0);
        factors.push_back(0);
    }
    positions.push_back(focus);
    factors.push_back(scale);
    if (focus < 1) {
        positions.push_back(1);
        factors.push_back(0);
    }
    if (positions.size() < 2) {
        // Focus 0 or 1 with a single corner: the line runs to the far end.
        positions = {0, 1};
        factors = focus == 0 ? std::vector<REAL>{scale, 0} : std::vector<REAL>{0, scale};
    }
    return SetBlend(factors.data(), positions.data(), static_cast<INT>(positions.size()));
}

Status GradientStops::GetBlend(REAL* factors, REAL* positions, INT count) const
{
    // The arrays must hold all stored factors; a larger count is fine, and the entries beyond them
    // stay untouched.
    if (!factors || !positions || count < GetBlendCount())
        return InvalidParameter;
    std::copy(m_factors.begin(), m_factors.end(), factors);
    // Without factors the positions belong to the preset colours, so they are not handed out here;
    // the call still returns Ok.
    if (!m_factors.empty())
        std::copy(m_positions.begin(), m_positions.end(), positions);
    return Ok;
}

Status GradientStops::GetColors(Color* colors, REAL* positions, INT count) const
{
    if (!colors || !positions || count < GetColorCount())
        return InvalidParameter;
    std::copy(m_colors.begin(), m_colors.end(), colors);
    // Without preset colours the positions belong to the blend factors and are left out.
    if (!m_colors.empty())
        std::copy(m_positions.begin(), m_positions.end(), positions);
    return Ok;
}

// Gives the colours along the gradient from first (position 0) to second (position 1). Preset
// colours win and ignore both arguments; else the factors mix them, 0 being first and 1 second;
// with neither, the two stand at the ends. From black to white, a factor of 0.25 gives channels of
// 64.
std::vector<GradientStops::Stop> GradientStops::Stops(const Color& first, const Color& second) const
{
    std::vector<Stop> stops;
    if (!m_colors.empty()) {
        for (std::size_t i = 0; i < m_colors.size(); ++i)
            stops.push_back({m_positions[i], m_colors[i]});
    } else if (!m_factors.empty()) {
        // SetBlend accepts any finite factor, so each is clamped here to keep Mix within a byte.
        for (std::size_t i = 0; i < m_factors.size(); ++i)
            stops.push_back({m_positions[i], Blend(first, second, std::clamp(m_factors[i], 0.0f, 1.0f))});
    } else {
        stops.push_back({0, first});
        stops.push_back({1, second});
    }
    return stops;
}

// ---- BrushTransform -------------------------------------------------------------------

Status BrushTransform::RotateTransform(REAL angle, MatrixOrder order)
{
    return m_transform.Rotate(angle, order);
}

Status BrushTransform::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return m_transform.Scale(sx, sy, order);
}

Status BrushTransform::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return m_transform.Translate(dx, dy, order);
}

Status BrushTransform::ResetTransform()
{
    m_transform = Matrix();
    return Ok;
}

Status BrushTransform::SetTransform(const Matrix* matrix)
{
    // Painting needs the inverse, so a matrix without one is refused and the current transform
    // stays.
    if (!matrix || !matrix->IsInvertible())
        return InvalidParameter;
    m_transform = *matrix;
    return Ok;
}

// ---- LinearGradientBrush ---------------------------------------------------------------

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& color1, const Color& color2, REAL angle,
                                         BOOL isAngleScalable)
    : GradientBrush(BrushTypeLinearGradient), m_rect(rect), m_colors{color1, color2}, m_angleScalable(isAngleScalable)
{
    // The gradient line runs through the rectangle's centre in the given direction, just long
    // enough for the perpendiculars at its ends to touch the outermost corners. A rectangle at (0,
    // 0) of 100 x 50 at 45 degrees has a half length of about 53.03, so the line runs from (12.5,
    // -12.5) to (87.5, 62.5); at 90 degrees it runs from (50, 0) to (50, 50).
    const double radians = angle * std::numbers::pi / 180;
    const double dx = std::cos(radians), dy = std::sin(radians);
    // Half the rectangle's extent along the direction, about its centre.
    const double half = (std::fabs(rect.Width * dx) + std::fabs(rect.Height * dy)) / 2;
    const double cx = rect.X + rect.Width / 2.0, cy = rect.Y + rect.Height / 2.0;
    m_start = PointF(static_cast<REAL>(cx - half * dx), static_cast<REAL>(cy - half * dy));
    m_end = PointF(static_cast<REAL>(cx + half * dx), static_cast<REAL>(cy + half * dy));
    // The negated comparison also catches NaN extents. The object exists all the same, with the
    // error in its status.
    if (!(rect.Width > 0 && rect.Height > 0) || !std::isfinite(angle))
        Record(InvalidParameter);
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const
{
    if (!colors)
        return InvalidParameter;
    colors[0] = m_colors[0];
    colors[1] = m_colors[1];
    return Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const
{
    if (!rect)
        return InvalidParameter;
    *rect = m_rect;
    return Ok;
}

Status LinearGradientBrush::SetWrapMode(WrapMode wrapMode)
{
    // Clamping is refused for linear gradients, while the path gradient's SetWrapMode accepts it.
    if (wrapMode < WrapModeTile || wrapMode >= WrapModeClamp)
        return Record(InvalidParameter);
    m_wrapMode = wrapMode;
    return Ok;
}

// ---- PathGradientBrush -----------------------------------------------------------------

namespace {

constexpr int kCurveSteps = 16; // straight pieces per curve of the boundary

PointF BezierPoint(const PointF* p, double t)
{
    // The weights of a cubic curve, which add up to 1: t = 0 gives p[0], t = 1 gives p[3], and t =
    // 0.5 weighs the four points 1/8, 3/8, 3/8, 1/8.
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return PointF(static_cast<REAL>(a * p[0].X + b * p[1].X + c * p[2].X + d * p[3].X),
                  static_cast<REAL>(a * p[0].Y + b * p[1].Y + c * p[2].Y + d * p[3].Y));
}

} // namespace

// Flattens the path into figures of straight edges. Each corner also keeps its place among the
// path's own points, as a fraction inside a curve, so that SurroundColorAt can find its colour
// after flattening.
void PathGradientBrush::TakeOutline(const GraphicsPath& path)
{
    const std::vector<PointF>& points = path.Points();
    const std::vector<BYTE>& types = path.Types();
    // Counts the path's own points, control points included, not the flattened corners;
    // SetSurroundColors takes its limit from it.
    m_pointCount = static_cast<INT>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The low three bits hold the kind of point; the higher bits are flags, such as the one
        // that closes a figure.
        const BYTE kind = types[i] & 0x07;
        // The second test opens a figure even when the first point is not marked as a start, so
        // that back() below has one to return.
        if (kind == PathPointTypeStart || m_outline.empty())
            m_outline.emplace_back();
        // A curve needs the point before it and three points from i on. With fewer left, the point
        // is taken as a plain corner below.
        if (kind == PathPointTypeBezier && i + 2 < points.size() && !m_outline.back().empty()) {
            const PointF curve[] = {points[i - 1], points[i], points[i + 1], points[i + 2]};
            // Step 0 is left out because the curve's start is already in the outline. For a curve
            // whose first control point is i = 1, step 8 gets index 1.5 and step 16 gets index 3,
            // the end point's own.
            for (int step = 1; step <= kCurveSteps; ++step) {
                const double t = static_cast<double>(step) / kCurveSteps;
                m_outline.back().push_back({BezierPoint(curve, t), static_cast<REAL>(i - 1 + 3 * t)});
            }
            // Together with the loop's own increment this moves past both control points and the
            // end point.
            i += 2;
            continue;
        }
        m_outline.back().push_back({points[i], static_cast<REAL>(i)});
    }
}

PathGradientBrush::PathGradientBrush(const GraphicsPath* path) : GradientBrush(BrushTypePathGradient)
{
    // The null test must come first, as the others read the path. On failure the outline stays
    // empty, so PathGradientPattern has nothing to add to its mesh.
    if (!path || path->GetBounds(&m_bounds) != Ok || path->GetPointCount() == 0) {
        Record(InvalidParameter);
        return;
    }
    TakeOutline(*path);
    // The default centre is the middle of the bounding box, not the mean of the points;
    // SetCenterPoint can move it.
    m_centre = PointF(m_bounds.X + m_bounds.Width / 2, m_bounds.Y + m_bounds.Height / 2);
}

PathGradientBrush::PathGradientBrush(const PointF* points, INT count, WrapMode wrapMode)
    : GradientBrush(BrushTypePathGradient), m_wrapMode(wrapMode)
{
    GraphicsPath path;
    if (!points || count < 1 || wrapMode < WrapModeTile || wrapMode > WrapModeClamp) {
        Record(InvalidParameter);
        return;
    }
    // Every point of the polygon is a boundary point, repeated ones too.
    m_outline.emplace_back();
    for (INT i = 0; i < count; ++i)
        m_outline.back().push_back({points[i], static_cast<REAL>(i)});
    m_pointCount = count;
    // The path serves only to measure the bounds; the outline comes from the given points
    // directly.
    path.AddLines(points, count);
    path.GetBounds(&m_bounds);
    m_centre = PointF(m_bounds.X + m_bounds.Width / 2, m_bounds.Y + m_bounds.Height / 2);
}

Status PathGradientBrush::SetCenterColor(const Color& color)
{
    m_centreColour = color;
    return Ok;
}

Status PathGradientBrush::GetCenterColor(Color* color) const
{
    if (!color)
        return InvalidParameter;
    *color = m_centreColour;
    return Ok;
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, INT* count)
{
    // At most one colour per boundary point is accepted; a brush without points still takes one. A
    // refused call keeps the earlier colours.
    if (!colors || !count || *count < 1 || *count > std::max(m_pointCount, 1))
        return Record(InvalidParameter);
    m_surround.assign(colors, colors + *count);
    return Ok;
}

Status PathGradientBrush::GetSurroundColors(Color* colors, INT* count) const
{
    if (!colors || !count || *count < GetSurroundColorCount())
        return InvalidParameter;
    // On entry count is the room in the array; on return it is the number of colours written.
    std::copy(m_surround.begin(), m_surround.end(), colors);
    *count = GetSurroundColorCount();
    return Ok;
}

Color PathGradientBrush::SurroundColorAt(REAL index) const
{
    const auto at = [this](long i) {
        // An index past the last colour gets the last one: with red and blue set, point 5 is blue.
        // The list must not be empty, which SetSurroundColors ensures by refusing a count below 1.
        return m_surround[static_cast<std::size_t>(std::clamp<long>(i, 0, static_cast<long>(m_surround.size()) - 1))];
    };
    const double below = std::floor(index);
    const long i = static_cast<long>(below);
    const double t = index - below;
    // Whole indices are the path's own points and take their colour unmixed.
    if (t == 0)
        return at(i);
    // Between two points of a curve: blended along the curve.
    return Blend(at(i), at(i + 1), t);
}

Status PathGradientBrush::SetCenterPoint(const PointF& point)
{
    m_centre = point;
    return Ok;
}

Status PathGradientBrush::GetCenterPoint(PointF* point) const
{
    if (!point)
        return InvalidParameter;
    *point = m_centre;
    return Ok;
}

Status PathGradientBrush::SetFocusScales(REAL xScale, REAL yScale)
{
    m_focus[0] = xScale;
    m_focus[1] = yScale;
    return Ok;
}

Status PathGradientBrush::SetWrapMode(WrapMode wrapMode)
{
    if (wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
        return Record(InvalidParameter);
    m_wrapMode = wrapMode;
    return Ok;
}

// ---- Patterns ---------------------------------------------------------------------------

namespace {

void AddStop(cairo_pattern_t* pattern, double position, const Color& c)
{
    // The drawing library takes channels from 0 to 1, not multiplied by alpha, in the order red,
    // green, blue, alpha.
    cairo_pattern_add_color_stop_rgba(pattern, position, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                      c.GetA() / 255.0);
}

void SetCornerColour(cairo_pattern_t* mesh, unsigned corner, const Color& c)
{
    // Corners are numbered in the order the patch's outline visits them, so corner 0 is the point
    // of move_to.
    cairo_mesh_pattern_set_corner_color_rgba(mesh, corner, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                             c.GetA() / 255.0);
}

// The pattern's space is the brush's: user space reaches it through the
// inverse of the brush's transform.
void SetBrushMatrix(cairo_pattern_t* pattern, const Matrix& transform)
{
    REAL t[6];
    transform.GetElements(t);
    cairo_matrix_t matrix;
    // Both matrix types list their six elements in the same order, with the translation last, so
    // they pass straight across.
    cairo_matrix_init(&matrix, t[0], t[1], t[2], t[3], t[4], t[5]);
    // When there is no inverse, the pattern keeps its initial identity matrix.
    if (cairo_matrix_invert(&matrix) == CAIRO_STATUS_SUCCESS)
        cairo_pattern_set_matrix(pattern, &matrix);
}

PointF Between(const PointF& a, const PointF& b, double t)
{
    return PointF(static_cast<REAL>(a.X + (b.X - a.X) * t), static_cast<REAL>(a.Y + (b.Y - a.Y) * t));
}

// A fan of patches from the centre point to each edge of the outline: the
// inner part (the outline shrunk by the focus scales about the centre) in
// the centre colour, and between it and the outline one ring of patches per
// pair of neighbouring stops, each blended straight along every ray from
// the centre. Transparent outside.
cairo_pattern_t* PathGradientPattern(const PathGradientBrush& gradient)
{
    cairo_pattern_t* mesh = cairo_pattern_create_mesh();
    PointF centre;
    gradient.GetCenterPoint(&centre);
    Color inner;
    gradient.GetCenterColor(&inner);
    const PointF focus = gradient.FocusScales();
    // A scale of 0 on either axis flattens the focus outline to a line or a point, so there is no
    // inner area to fill.
    const bool hasInner = focus.X != 0 && focus.Y != 0;
    // With both scales 0 this gives the centre itself, so the rings reach all the way in.
    const auto shrunk = [&](const PointF& p) {
        return PointF(centre.X + (p.X - centre.X) * focus.X, centre.Y + (p.Y - centre.Y) * focus.Y);
    };
    const GradientStops& stops = gradient.GetStops();
    for (const std::vector<PathGradientBrush::Corner>& figure : gradient.Outline()) {
        const std::size_t n = figure.size();
        // A figure of one point has no edge and adds nothing.
        for (std::size_t i = 0; i < n && n > 1; ++i) {
            const PathGradientBrush::Corner& a = figure[i];
            // The last corner joins the first, so an open figure is painted as if closed.
            const PathGradientBrush::Corner& b = figure[i + 1 < n ? i + 1 : 0];
            const PointF fa = shrunk(a.point), fb = shrunk(b.point);
            // The colours from the boundary (0) to the centre (1) on the rays
            // through a and b.
            const std::vector<GradientStops::Stop> alongA = stops.Stops(gradient.SurroundColorAt(a.index), inner);
            const std::vector<GradientStops::Stop> alongB = stops.Stops(gradient.SurroundColorAt(b.index), inner);
            if (hasInner) {
                // Inside the focus outline: the colour at the centre's end.
                cairo_mesh_pattern_begin_patch(mesh);
                cairo_mesh_pattern_move_to(mesh, centre.X, centre.Y);
                cairo_mesh_pattern_line_to(mesh, fa.X, fa.Y);
                cairo_mesh_pattern_line_to(mesh, fb.X, fb.Y);
                // Only three points are given, and ending the patch closes it back to the first.
                // Corners 0 and 3 therefore both lie at the centre, and each takes the colour of
                // its own ray.
                SetCornerColour(mesh, 0, alongA.back().colour);
                SetCornerColour(mesh, 1, alongA.back().colour);
                SetCornerColour(mesh, 2, alongB.back().colour);
                SetCornerColour(mesh, 3, alongB.back().colour);
                cairo_mesh_pattern_end_patch(mesh);
            }
            for (std::size_t s = 0; s + 1 < alongA.size(); ++s) {
                const double p0 = alongA[s].position, p1 = alongA[s + 1].position;
                // Two stops at one position enclose no area; the sharp colour step appears where
                // the rings on either side meet.
                if (p1 <= p0)
                    continue;
                // Positions run from the boundary inward to the focus outline. With the centre at
                // (0, 0), a corner at (100, 0) and a focus scale of 0.2, the ray ends at (20, 0);
                // a ring from 0 to 0.5 then spans (100, 0) to (60, 0).
                const PointF outerA = Between(a.point, fa, p0), outerB = Between(b.point, fb, p0);
                const PointF innerB = Between(b.point, fb, p1), innerA = Between(a.point, fa, p1);
                cairo_mesh_pattern_begin_patch(mesh);
                cairo_mesh_pattern_move_to(mesh, innerA.X, innerA.Y);
                cairo_mesh_pattern_line_to(mesh, outerA.X, outerA.Y);
                cairo_mesh_pattern_line_to(mesh, outerB.X, outerB.Y);
                cairo_mesh_pattern_line_to(mesh, innerB.X, innerB.Y);
                // The corners follow the drawing order innerA, outerA, outerB, innerB, so the
                // inner ones take stop s + 1 and the outer ones stop s.
                SetCornerColour(mesh, 0, alongA[s + 1].colour);
                SetCornerColour(mesh, 1, alongA[s].colour);
                SetCornerColour(mesh, 2, alongB[s].colour);
                SetCornerColour(mesh, 3, alongB[s + 1].colour);
                cairo_mesh_pattern_end_patch(mesh);
            }
        }
    }
    // The patches were laid out in the brush's own space; the matrix now places the whole mesh.
    SetBrushMatrix(mesh, gradient.Transform());
    return mesh;
}

cairo_pattern_t* LinearGradientPattern(const LinearGradientBrush& gradient)
{
    const PointF a = gradient.StartPoint(), b = gradient.EndPoint();
    Color colors[2];
    gradient.GetLinearColors(colors);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(a.X, a.Y, b.X, b.Y);
    for (const GradientStops::Stop& stop : gradient.GetStops().Stops(colors[0], colors[1]))
        AddStop(pattern, stop.position, stop.colour);
    const WrapMode wrap = gradient.GetWrapMode();
    // The colours vary along one line only, so the pattern can either mirror or repeat along it.
    // Flipping in X, alone or with Y, mirrors every second span; plain tiling and flipping in Y
    // alone repeat.
    cairo_pattern_set_extend(pattern, wrap == WrapModeTileFlipX || wrap == WrapModeTileFlipXY ? CAIRO_EXTEND_REFLECT
                                                                                              : CAIRO_EXTEND_REPEAT);
    SetBrushMatrix(pattern, gradient.Transform());
    return pattern;
}

} // namespace

// Makes a new pattern on each call for a gradient brush, which the caller must release with
// cairo_pattern_destroy; a brush of another type gives null. The casts rely on GetType matching
// the brush's real class, as the gradient constructors set it.
cairo_pattern_t* GradientPattern(const Brush& brush)
{
    if (brush.GetType() == BrushTypeLinearGradient)
        return LinearGradientPattern(static_cast<const LinearGradientBrush&>(brush));
    if (brush.GetType() == BrushTypePathGradient)
        return PathGradientPattern(static_cast<const PathGradientBrush&>(brush));
    return nullptr;
}

} // namespace Gdiplus
