// CLink::DrawWire: a link as a wire between its connectors, in pixels of
// the zoom. The wire keeps clear of the two connector icons, ends in an
// arrowhead before the target and carries one tick per earlier link at
// each end, so that a connector's link order can be read off the wires.

#include "drawing/DrawingReach.h"
#include "platform/ThreadLocal.h"
#include "drawing/PixelMemo.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Link.h"
#include "model/ModelPreferences.h"
#include "model/OrderMarks.h"
#include "platform/Gdiplus.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

// What the drawing below reuses on each thread.
CThreadLocal<std::string> g_wireDescription;

constexpr ARGB kDraggedColour = 0x64000000;
constexpr ARGB kLimitColour = 0x80FF0000;
constexpr ARGB kOrderMarkColour = 0x80000000;

PointF Scaled(const CPoint& p, float zoom)
{
    return PointF(p.x * zoom, p.y * zoom);
}

float Distance(const PointF& a, const PointF& b)
{
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

// The unit vector from a towards b; zero when they meet.
PointF Towards(const PointF& a, const PointF& b)
{
    const float d = Distance(a, b);
    return d > 0 ? PointF((b.X - a.X) / d, (b.Y - a.Y) / d) : PointF(0, 0);
}

// Grows box to hold the point.
void Hold(RectF& box, const PointF& p)
{
    const float left = std::min(box.X, p.X), top = std::min(box.Y, p.Y);
    const float right = std::max(box.GetRight(), p.X), bottom = std::max(box.GetBottom(), p.Y);
    box = RectF(left, top, right - left, bottom - top);
}

// How far from its end the last of count order ticks reaches.
float TicksReach(int count, float zoom, float start)
{
    return count > 0 ? (zoom / 10.0f + zoom / 3.0f) * (count - 1) + 1.0f + start + zoom / 3.0f : 0.0f;
}

// The link's position among the connector's links, found without a search
// while its order index holds it.
int LinksBefore(CConnectorBase* connector, const CLink* link)
{
    return std::max(connector->FindLink(link), 0);
}

} // namespace

void CLink::DrawWire(Graphics& g, float zoom, bool dragging, float dragX, float dragY, float intensity)
{
    if (!m_source || !m_target)
        return;
    PointF start = Scaled(m_source->GetPos(), zoom);
    PointF end = Scaled(m_target->GetPos(), zoom);
    if (dragging && dragX > 0 && dragY > 0)
        end = PointF(dragX, dragY);
    if (start.Equals(end))
        return;
    // Drawn from the whole pixel of its start, everything in pixels from
    // there: the same wire elsewhere at the same fraction of a pixel, over
    // the same background, draws the same pixels and is remembered once.
    const CWholePixelOrigin origin(g, start);
    const PointF shift(start.X - origin.GetRest().X, start.Y - origin.GetRest().Y);
    const auto fromOrigin = [&](const PointF& p) { return PointF(p.X - shift.X, p.Y - shift.Y); };
    start = origin.GetRest();
    end = fromOrigin(end);
    const float tension = IsStraight() ? 0.0f : GetModelPreferences().linkCurvature;

    // The points after the start and before the end, along the curve.
    PointF head = end, tail = start;
    std::vector<PointF> through, flat;
    const int bends = m_points ? m_points->GetCount() : 0;
    if (bends > 0) {
        // In hundredths of a grid unit, as the curve is flattened.
        std::vector<PointF> curve;
        curve.emplace_back(start.X * 100 / zoom, start.Y * 100 / zoom);
        for (int i = 0; i < bends; ++i)
            through.push_back(fromOrigin(PointF(m_points->GetX(i) * zoom, m_points->GetY(i) * zoom)));
        for (const PointF& p : through)
            curve.emplace_back(p.X * 100 / zoom, p.Y * 100 / zoom);
        curve.emplace_back(end.X * 100 / zoom, end.Y * 100 / zoom);
        GraphicsPath path;
        path.AddCurve(curve.data(), static_cast<INT>(curve.size()), tension);
        path.Flatten(nullptr, 1.0f);
        flat = path.Points();
        for (PointF& p : flat)
            p = PointF(p.X * zoom / 100, p.Y * zoom / 100);
        const std::size_t m = flat.size();
        if (m > 1) {
            head = flat[1];
            tail = flat[m - 2];
            // The last flattened point at least 2 grid units away from the end.
            std::size_t k = m - 2;
            while (k > 0 && Distance(flat[k], end) < 2 * zoom)
                --k;
            tail = flat[k];
        }
        through.insert(through.begin(), start);
        through.push_back(end);
    }
    const PointF unit = Towards(tail, end);
    const PointF dir(unit.X * 0.85f * zoom, unit.Y * 0.85f * zoom);

    const bool triggerLimit = m_flags & lfTriggerLimit, valueLimit = m_flags & lfValueLimit;
    Color colour = dragging                     ? Color(kDraggedColour)
                   : triggerLimit || valueLimit ? Color(kLimitColour)
                                                : Color(m_source->GetColour(intensity));
    Pen pen(colour, 0.3f * zoom);
    if (dragging) {
        pen.SetDashStyle(DashStyleDash);
        pen.SetWidth(0.25f * zoom);
    } else if (triggerLimit && valueLimit) {
        pen.SetDashStyle(DashStyleDashDot);
    } else if (triggerLimit) {
        pen.SetDashStyle(DashStyleDash);
    } else if (valueLimit) {
        pen.SetDashStyle(DashStyleDot);
    }

    // Everything the link draws lies in reach: the curve through its
    // flattened points (or the straight line), the arrowhead and the end's
    // icon clearance within 2.5 grid units of the end, the ticks along their
    // directions, and the widest pen's half width with a pixel to spare.
    const int ticksAtStart = LinksBefore(m_source, this), ticksAtEnd = LinksBefore(m_target, this);
    const PointF startTicks = Towards(start, head), endTicks = Towards(end, tail);
    RectF curve(start.X, start.Y, 0, 0);
    Hold(curve, end);
    for (const PointF& p : through)
        Hold(curve, p);
    for (const PointF& p : flat)
        Hold(curve, p);
    RectF reach = curve;
    const float s = TicksReach(ticksAtStart, zoom, 1.2f * zoom), t = TicksReach(ticksAtEnd, zoom, 2.2f * zoom);
    Hold(reach, PointF(start.X + startTicks.X * s, start.Y + startTicks.Y * s));
    Hold(reach, PointF(end.X + endTicks.X * t, end.Y + endTicks.Y * t));
    Hold(reach, PointF(end.X - 2.5f * zoom, end.Y - 2.5f * zoom));
    Hold(reach, PointF(end.X + 2.5f * zoom, end.Y + 2.5f * zoom));
    reach.Inflate(0.5f * zoom + 2.0f, 0.5f * zoom + 2.0f);
    RectF reachable;
    if (GetDrawingReach(g, reachable) && !reachable.IntersectsWith(reach))
        return;

    // What the wire's pixels depend on besides the pixels under it, for the
    // memo of the graphics (when it keeps one). The wire is remembered in
    // four pieces drawn in turn (the line, the arrowhead, the ticks at
    // either end), each with a box of its own, so that a short wire's boxes
    // stay small however far apart its pieces lie.
    std::string& description = g_wireDescription.Get();
    description.assign("wire");
    DescribeValue(description, zoom);
    DescribeValue(description, start);
    DescribeValue(description, end);
    DescribeValue(description, tension);
    for (const PointF& p : through)
        DescribeValue(description, p);
    DescribeValue(description, colour.GetValue());
    DescribeValue(description, dragging);
    DescribeValue(description, static_cast<BYTE>(m_flags & kLimitFlags));
    DescribeValue(description, ticksAtStart);
    DescribeValue(description, ticksAtEnd);
    const std::size_t common = description.size();

    // The wire, clear of both connector icons; the clip kept to the curve's
    // own box (its pen, or a straight polyline's mitred corners, to either
    // side), so that the icons' cut-outs cost no more than the wire's area
    // however far its order ticks reach.
    RectF stroke = curve;
    const float side = (bends > 0 && tension == 0.0f ? 1.5f : 0.5f) * zoom + 2.0f;
    stroke.Inflate(side, side);
    description.push_back('w');
    DrawRemembered(
        g, description, [&] { return stroke; },
        [&] {
            Region saved;
            g.GetClip(&saved);
            g.SetClip(stroke, CombineModeIntersect);
            GraphicsPath around;
            around.AddEllipse(RectF(start.X - 1.2f * zoom, start.Y - 1.2f * zoom, 2.4f * zoom, 2.4f * zoom));
            g.SetClip(&around, CombineModeExclude);
            GraphicsPath aroundEnd;
            aroundEnd.AddEllipse(RectF(end.X - 2.05f * zoom, end.Y - 2.05f * zoom, 4.1f * zoom, 4.1f * zoom));
            g.SetClip(&aroundEnd, CombineModeExclude);
            if (bends > 0)
                g.DrawCurve(&pen, through.data(), static_cast<INT>(through.size()), tension);
            else
                g.DrawLine(&pen, start, end);
            g.SetClip(&saved);
        });

    // The arrowhead before the target: its tip lies a pen width beyond the
    // line's end and its corners a pen width to either side of the point a
    // pen width before it.
    description.resize(common);
    description.push_back('a');
    const PointF arrowFrom(end.X - 2.4f * dir.X, end.Y - 2.4f * dir.Y);
    const PointF arrowTo(end.X - 1.4f * dir.X, end.Y - 1.4f * dir.Y);
    DrawRemembered(
        g, description,
        [&] {
            RectF box(arrowFrom.X, arrowFrom.Y, 0, 0);
            Hold(box, arrowTo);
            box.Inflate(zoom + 2.0f, zoom + 2.0f);
            return box;
        },
        [&] {
            Pen arrow(colour, 0.5f * zoom);
            arrow.SetEndCap(LineCapArrowAnchor);
            g.DrawLine(&arrow, arrowFrom, arrowTo);
        });

    // One tick per link before this one, at each end: along the ticks'
    // direction, with half their pen and a pixel to spare.
    const Pen marks(kOrderMarkColour, 0.5f * zoom);
    const auto drawTicks = [&](char which, const PointF& from, const PointF& direction, int count, float length,
                               float first) {
        if (count <= 0)
            return;
        description.resize(common);
        description.push_back(which);
        // Past the ticks drawn one by one, which ticks are stroked together
        // depends on what the graphics can reach.
        if (count > kSeparateTicks) {
            RectF visible;
            g.GetVisibleClipBounds(&visible);
            DescribeValue(description, visible);
        }
        DrawRemembered(
            g, description,
            [&] {
                RectF box(from.X, from.Y, 0, 0);
                Hold(box, PointF(from.X + direction.X * length, from.Y + direction.Y * length));
                box.Inflate(0.5f * zoom + 2.0f, 0.5f * zoom + 2.0f);
                return box;
            },
            [&] { DrawOrderMarks(g, marks, from, direction, count, zoom, first); });
    };
    drawTicks('s', start, startTicks, ticksAtStart, s, 1.2f * zoom);
    drawTicks('e', end, endTicks, ticksAtEnd, t, 2.2f * zoom);
}
