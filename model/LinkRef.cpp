/*
 * Answers questions about one link for the view and edits its bend points, and gives neutral
 * answers when there is no link. Bends are stored in grid units; callers mostly pass view
 * positions, which are grid units times zoom, so edits divide by zoom and geometry multiplies by
 * it. Drawing order is source, bends, target, and that single point list feeds hit testing,
 * segment search and the nearest-point search. The index of a segment in it doubles as the index
 * at which a new bend is inserted.
 */
#include "model/LinkRef.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/LinkPoints.h"
#include "model/ModelPreferences.h"
#include "platform/GdiplusPath.h"
#include "platform/GdiplusPen.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr short kMaxCoordinate = 32767;
constexpr float kNoDistance = 1.0e38f;
// Lower bound for squared lengths that are later divided by, so that coinciding points do not
// cause a division by zero.
constexpr float kTiny = 1.0e-12f;

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
short RoundToGrid(float value)
{
    return static_cast<short>(std::lround(value));
}

PointF ConnectorPos(CConnectorBase* connector)
{
    if (!connector)
        return PointF(0, 0);
    const CPoint p = connector->GetPos();
    return PointF(static_cast<float>(p.x), static_cast<float>(p.y));
}

std::vector<PointF> Scaled(std::vector<PointF> points, float zoom)
{
    for (PointF& p : points)
        p = PointF(p.X * zoom, p.Y * zoom);
    return points;
}

// The pen width is the click tolerance. It is 4.3 at zoom 1, about 2 to each side of the curve,
// and the constant part keeps a link clickable when zoomed far out.
Gdiplus::Pen HitPen(float zoom)
{
    return Gdiplus::Pen(Gdiplus::Color(0xFF000000), 0.3f * zoom + 4.0f);
}

} // namespace

// ---- Ends and attributes ----------------------------------------------------------------

CModuleRef CLinkRef::GetSource() const
{
    return CModuleRef(m_link && m_link->GetSource() ? m_link->GetSource()->GetOwner() : nullptr);
}

CModuleRef CLinkRef::GetTarget() const
{
    return CModuleRef(m_link && m_link->GetTarget() ? m_link->GetTarget()->GetOwner() : nullptr);
}

void CLinkRef::GetEnds(CModuleRef& source, CModuleRef& target) const
{
    source = GetSource();
    target = GetTarget();
}

int CLinkRef::GetSourceType() const
{
    return m_link && m_link->GetSource() ? m_link->GetSource()->GetType() : 0;
}

int CLinkRef::GetTargetType() const
{
    return m_link && m_link->GetTarget() ? m_link->GetTarget()->GetType() : 0;
}

PointF CLinkRef::GetSourcePos() const
{
    return ConnectorPos(m_link ? m_link->GetSource() : nullptr);
}

PointF CLinkRef::GetTargetPos() const
{
    return ConnectorPos(m_link ? m_link->GetTarget() : nullptr);
}

int CLinkRef::GetOutputPinNumber() const
{
    return m_link ? m_link->GetOutputPinNumber() : 0;
}

int CLinkRef::GetInputIndex() const
{
    return m_link ? m_link->GetInputIndex() : 0;
}

// Gives only the low byte, so order 300 reads as 44; -1 for no link cannot collide with a real
// answer.
int CLinkRef::GetOutputOrder() const
{
    return m_link ? m_link->GetSourceOrder() & 0xFF : -1;
}

int CLinkRef::GetInputOrder() const
{
    return m_link ? m_link->GetTargetOrder() & 0xFF : -1;
}

DWORD CLinkRef::GetColour(float intensity) const
{
    return m_link ? m_link->GetColour(intensity) : 0x80000000;
}

bool CLinkRef::IsStraight() const
{
    return m_link && m_link->IsStraight();
}

void CLinkRef::ToggleStraight() const
{
    if (m_link)
        m_link->SetStraight(!m_link->IsStraight());
}

bool CLinkRef::IsLoopMarked() const
{
    return m_link && (m_link->GetFlags() & CLink::kLimitFlags) != 0;
}

// Tension 0 makes AddCurve join the points with straight lines; larger values bend the curve more.
float CLinkRef::GetTension() const
{
    return IsStraight() ? 0.0f : GetModelPreferences().linkCurvature;
}

// ---- Bend points --------------------------------------------------------------------------

bool CLinkRef::HasBendPoints() const
{
    return m_link && m_link->GetPoints();
}

void CLinkRef::AppendBendPoints(std::vector<PointF>& points) const
{
    const CLinkPoints* bends = m_link ? m_link->GetPoints() : nullptr;
    if (!bends)
        return;
    for (int i = 0; i < bends->GetCount(); ++i)
        points.emplace_back(static_cast<float>(bends->GetX(i)), static_cast<float>(bends->GetY(i)));
}

// Appends n + 2 points for n bends, in grid units. Without a link it appends nothing, which the
// geometry methods detect as fewer than two points.
void CLinkRef::GetPathPoints(std::vector<PointF>& points) const
{
    if (!m_link)
        return;
    points.push_back(GetSourcePos());
    AppendBendPoints(points);
    points.push_back(GetTargetPos());
}

std::vector<PointF> CLinkRef::GetBendPoints(float zoom) const
{
    std::vector<PointF> points;
    AppendBendPoints(points);
    return Scaled(std::move(points), zoom);
}

void CLinkRef::SetBendPoints(const std::vector<PointF>& points, float zoom) const
{
    if (!m_link || zoom <= 0)
        return;
    // The list object is deleted, not just emptied, because HasBendPoints tests only whether it
    // exists.
    if (points.empty()) {
        m_link->DeletePoints();
        return;
    }
    CLinkPoints& bends = m_link->EnsurePoints();
    bends.Clear();
    for (const PointF& p : points)
        bends.AddPoint(RoundToGrid(p.X / zoom), RoundToGrid(p.Y / zoom));
}

void CLinkRef::OffsetBendPoints(float dx, float dy) const
{
    // Fractions are cut toward zero, so 0.9 moves nothing and -1.7 moves by -1. The offsets are
    // grid units; no zoom is applied.
    if (CLinkPoints* bends = m_link ? m_link->GetPoints() : nullptr)
        bends->Offset(static_cast<int>(std::trunc(dx)), static_cast<int>(std::trunc(dy)));
}

void CLinkRef::MoveBendPoint(int index, const PointF& point, float zoom) const
{
    CLinkPoints* bends = m_link ? m_link->GetPoints() : nullptr;
    if (!bends || index < 0 || index >= bends->GetCount() || zoom <= 0)
        return;
    // Clamps before narrowing to short, so 40000 becomes 32767 and -5 becomes 0 instead of
    // wrapping.
    const auto clamp = [](float v) {
        return static_cast<short>(std::clamp(std::lround(v), 0L, static_cast<long>(kMaxCoordinate)));
    };
    bends->SetPoint(index, clamp(point.X / zoom), clamp(point.Y / zoom));
}

// Segment k starts at path point k, and the source is point 0, so the new bend belongs before bend
// k. With two bends, a click on segment 1 inserts before bend 1, while segment 2 equals the count
// and appends. A link is certain after the segment test, since no link yields -1.
int CLinkRef::AddBendPoint(const PointF& point, float zoom) const
{
    const int segment = FindSegmentAt(point, zoom);
    if (segment < 0)
        return -1;
    CLinkPoints& bends = m_link->EnsurePoints();
    const short x = RoundToGrid(point.X / zoom), y = RoundToGrid(point.Y / zoom);
    if (segment < bends.GetCount())
        bends.InsertPoint(segment, x, y);
    else
        bends.AddPoint(x, y);
    // GetKeyState is negative while a key is down: placing the first bend with Shift and Ctrl both
    // held also makes the link straight.
    if (bends.GetCount() == 1 && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) < 0)
        m_link->SetStraight(true);
    return segment;
}

void CLinkRef::RemoveBendPoint(int index) const
{
    CLinkPoints* bends = m_link ? m_link->GetPoints() : nullptr;
    if (!bends || index < 0 || index >= bends->GetCount())
        return;
    bends->RemovePoint(index);
    if (bends->GetCount() == 0)
        m_link->DeletePoints();
}

// The box is half open: with radius 4, a bend at 100 is hit from 96 up to but not including 104.
// Where boxes overlap the lowest index wins, and pos is written only on a hit.
int CLinkRef::HitTestBendPoint(const PointF& point, float radius, float zoom, PointF& pos) const
{
    const std::vector<PointF> bends = GetBendPoints(zoom);
    for (std::size_t i = 0; i < bends.size(); ++i) {
        const PointF& b = bends[i];
        if (point.X >= b.X - radius && point.X < b.X + radius && point.Y >= b.Y - radius && point.Y < b.Y + radius) {
            pos = b;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- Geometry -----------------------------------------------------------------------------

std::vector<PointF> CLinkRef::ScaledPathPoints(float zoom) const
{
    std::vector<PointF> points;
    GetPathPoints(points);
    return Scaled(std::move(points), zoom);
}

bool CLinkRef::HitTest(const PointF& point, float zoom) const
{
    const std::vector<PointF> points = ScaledPathPoints(zoom);
    if (points.size() < 2)
        return false;
    Gdiplus::GraphicsPath curve;
    curve.AddCurve(points.data(), static_cast<Gdiplus::INT>(points.size()), GetTension());
    const Gdiplus::Pen pen = HitPen(zoom);
    return curve.IsOutlineVisible(point, &pen) != FALSE;
}

int CLinkRef::FindSegmentAt(const PointF& point, float zoom) const
{
    const std::vector<PointF> points = ScaledPathPoints(zoom);
    if (points.size() < 2)
        return -1;
    const Gdiplus::Pen pen = HitPen(zoom);
    for (int k = 0; k + 1 < static_cast<int>(points.size()); ++k) {
        Gdiplus::GraphicsPath segment;
        // All points are passed although one segment is added, because a curve segment's shape
        // depends on its neighbours. This way the pieces match the whole curve used by HitTest.
        segment.AddCurve(points.data(), static_cast<Gdiplus::INT>(points.size()), k, 1, GetTension());
        if (segment.IsOutlineVisible(point, &pen))
            return k;
    }
    return -1;
}

// Computed in grid units and scaled at the end; pen width is not included. Without bends the curve
// through two points is a straight line, so the rectangle spanned by the ends is enough.
RectF CLinkRef::GetViewRect(float zoom) const
{
    if (!m_link)
        return RectF();
    RectF bounds;
    if (HasBendPoints()) {
        std::vector<PointF> points;
        GetPathPoints(points);
        Gdiplus::GraphicsPath curve;
        curve.AddCurve(points.data(), static_cast<Gdiplus::INT>(points.size()), GetTension());
        curve.GetBounds(&bounds);
    } else {
        const PointF a = GetSourcePos(), b = GetTargetPos();
        bounds = RectF(std::min(a.X, b.X), std::min(a.Y, b.Y), std::fabs(b.X - a.X), std::fabs(b.Y - a.Y));
    }
    return RectF(bounds.X * zoom, bounds.Y * zoom, bounds.Width * zoom, bounds.Height * zoom);
}

// Flattens the curve to short lines, takes the nearer end as first candidate, then lets any line
// with a closer perpendicular foot replace it. Returns the distance in view units, with a unit
// normal at the point found.
float CLinkRef::FindNearestPoint(const PointF& point, float zoom, PointF& nearest, PointF& normal) const
{
    nearest = PointF(0, 0);
    normal = PointF(0, 1);
    const std::vector<PointF> points = ScaledPathPoints(zoom);
    if (points.size() < 2)
        return kNoDistance;
    Gdiplus::GraphicsPath curve;
    curve.AddCurve(points.data(), static_cast<Gdiplus::INT>(points.size()), GetTension());
    // The tolerance grows with zoom, so the flattening error stays at an eighth of a grid unit.
    curve.Flatten(nullptr, 0.125f * zoom);
    std::vector<PointF> q(static_cast<std::size_t>(curve.GetPointCount()));
    if (!q.empty())
        curve.GetPathPoints(q.data(), static_cast<Gdiplus::INT>(q.size()));
    // A link whose ends meet flattens to one point: it stands for itself.
    if (q.size() < 2)
        q = {points.front(), points.back()};
    const auto squared = [](const PointF& a, const PointF& b) {
        return (a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y);
    };
    const std::size_t m = q.size();
    const float d0 = squared(point, q[0]), d1 = squared(point, q[m - 1]);
    PointF v;
    float best;
    if (d0 < d1) {
        nearest = q[0];
        best = d0;
        v = PointF(q[1].X - q[0].X, q[1].Y - q[0].Y);
    } else {
        nearest = q[m - 1];
        best = d1;
        v = PointF(q[m - 1].X - q[m - 2].X, q[m - 1].Y - q[m - 2].Y);
    }
    // The direction turned by a right angle: (3, 4) gives (4, -3). The variable length holds its
    // squared length and must be updated together with normal.
    normal = PointF(v.Y, -v.X);
    float length = std::max(v.X * v.X + v.Y * v.Y, kTiny);
    for (std::size_t i = 0; i + 1 < m; ++i) {
        const PointF s(q[i + 1].X - q[i].X, q[i + 1].Y - q[i].Y);
        const float len2 = std::max(s.X * s.X + s.Y * s.Y, kTiny);
        const PointF r(point.X - q[i].X, point.Y - q[i].Y);
        // t is the projection times the line's length, so it runs from 0 to len2. For a line from
        // (0, 0) to (10, 0) and the point (4, 3), t is 40, len2 is 100 and cross is -30; the
        // squared distance is 900 / 100 = 9 and the foot is (4, 0).
        const float t = r.X * s.X + r.Y * s.Y;
        if (t < -1 || t > len2 + 1)
            continue;
        const float cross = r.X * s.Y - r.Y * s.X;
        const float distance = cross * cross / len2;
        if (distance < best) {
            best = distance;
            nearest = PointF(q[i].X + s.X * t / len2, q[i].Y + s.Y * t / len2);
            normal = PointF(s.Y, -s.X);
            length = len2;
        }
    }
    // Distances and lengths stay squared through the loop, so roots are taken only here.
    const float unit = std::sqrt(length);
    normal = PointF(normal.X / unit, normal.Y / unit);
    return std::sqrt(best);
}
