/*
 * Builds and combines clip areas without computing outlines: intersections append figures to
 * m_areas, and what such a list can't express becomes an entry in m_steps holding its own copy of
 * the operand. Once a step exists, later combinations are appended as steps too, since the figures
 * are applied first and the steps in order after them. The special cases for infinite and empty
 * regions come before that, so that simple results stay plain figures. Transform and GetBounds
 * walk the figures and then recurse into the step operands.
 */
#include "platform/GdiplusRegion.h"

#include "platform/GdiplusMatrix.h"

#include <cfloat>

namespace Gdiplus {

namespace {

// The corners run clockwise from the top left, and closing the figure supplies the fourth side.
GraphicsPath RectPath(const RectF& rect)
{
    GraphicsPath path;
    const PointF corners[] = {
        {rect.X, rect.Y}, {rect.GetRight(), rect.Y}, {rect.GetRight(), rect.GetBottom()}, {rect.X, rect.GetBottom()}};
    path.AddLines(corners, 4);
    path.CloseFigure();
    return path;
}

} // namespace

// The offset is added in double precision and narrowed only at the end; a move leaves width and
// height alone.
RectF Region::Area::GetBounds() const
{
    RectF bounds;
    path.GetBounds(&bounds);
    bounds.X = static_cast<REAL>(bounds.X + dx);
    bounds.Y = static_cast<REAL>(bounds.Y + dy);
    return bounds;
}

// Only figures still at -1 are marked, so a second call with the other value changes nothing
// already fixed.
void Region::MarkClipEdges(bool smoothed)
{
    for (Area& area : m_areas)
        if (area.smoothed < 0)
            area.smoothed = smoothed ? 1 : 0;
}

// A region starts out infinite through its member defaults, so intersecting it with the rectangle
// leaves just the rectangle, or an empty region if a side is zero or negative.
Region::Region(const RectF& rect)
{
    Intersect(rect);
}

// A null path records InvalidParameter and leaves the region infinite.
Region::Region(const GraphicsPath* path)
{
    Intersect(path);
}

Status Region::MakeInfinite()
{
    m_areas.clear();
    m_steps.clear();
    m_empty = false;
    return Ok;
}

Status Region::MakeEmpty()
{
    m_areas.clear();
    m_steps.clear();
    m_empty = true;
    return Ok;
}

// The operand is copied, so changing the caller's region afterwards doesn't alter the step, and a
// region can be combined with itself.
Status Region::AddStep(CombineMode mode, const Region& operand)
{
    m_steps.push_back({mode, std::make_shared<const Region>(operand)});
    return Ok;
}

Status Region::Intersect(const RectF& rect)
{
    // With steps present the rectangle must come after them: for (A or B) and C, adding C to the
    // figures would give (A and C) or B instead.
    if (!m_steps.empty())
        return AddStep(CombineModeIntersect, Region(rect));
    if (m_empty)
        return Ok;
    if (rect.Width <= 0 || rect.Height <= 0)
        return MakeEmpty();
    // The new figure starts with no offset and with smoothing undecided.
    m_areas.push_back({RectPath(rect)});
    return Ok;
}

Status Region::Translate(REAL dx, REAL dy)
{
    Matrix shift;
    shift.Translate(dx, dy);
    return Transform(&shift);
}

Status Region::Intersect(const GraphicsPath* path)
{
    if (!path)
        return Record(InvalidParameter);
    if (!m_steps.empty())
        return AddStep(CombineModeIntersect, Region(path));
    if (!m_empty)
        m_areas.push_back({*path});
    return Ok;
}

Status Region::Intersect(const Region* region)
{
    if (!region)
        return Record(InvalidParameter);
    if (!m_steps.empty() || !region->m_steps.empty()) {
        // Everything intersected with a region is that region, so its figures and steps are taken
        // over and no extra step is made.
        if (IsInfinite(nullptr)) {
            *this = *region;
            return Ok;
        }
        return AddStep(CombineModeIntersect, *region);
    }
    if (region->m_empty)
        return MakeEmpty();
    // The common part of two common parts is the common part of all their figures, so joining the
    // lists is enough.
    if (!m_empty)
        m_areas.insert(m_areas.end(), region->m_areas.begin(), region->m_areas.end());
    return Ok;
}

Status Region::Exclude(const RectF& rect)
{
    if (rect.Width <= 0 || rect.Height <= 0)
        return Ok;
    const GraphicsPath path = RectPath(rect);
    return Exclude(&path);
}

Status Region::Exclude(const GraphicsPath* path)
{
    if (!path)
        return Record(InvalidParameter);
    return ExcludeArea({*path});
}

Status Region::ExcludeArea(const Area& area)
{
    // The figure is wrapped in a region of its own to serve as operand. That region starts
    // infinite, so it holds exactly one area, at index 0, which then takes over the offset and
    // smoothing.
    if (!m_steps.empty()) {
        Region figure(&area.path);
        figure.m_areas[0].dx = area.dx;
        figure.m_areas[0].dy = area.dy;
        figure.m_areas[0].smoothed = area.smoothed;
        return AddStep(CombineModeExclude, figure);
    }
    if (m_empty)
        return Ok;
    // The outside of the figure: a frame far beyond every surface with the
    // figure's outline inside it, filled alternately. The frame stays well
    // inside the drawing library's fixed-point range, whose clipping fails
    // for figures that reach its ends.
    constexpr REAL kFrame = 262144.0f;
    GraphicsPath outside = RectPath(RectF(-kFrame, -kFrame, 2 * kFrame, 2 * kFrame));
    GraphicsPath figure = area.path;
    // Flattening turns curves into line points, so the loop can copy the outline point by point
    // with AddLines.
    figure.Flatten();
    const std::vector<PointF>& points = figure.Points();
    const std::vector<BYTE>& types = figure.Types();
    // Starting a new figure at each start point keeps separate outlines from being joined by a
    // line; the low three bits of the type hold the point kind, the close flag lies above them.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if ((types[i] & 0x07) == PathPointTypeStart)
            outside.StartFigure();
        outside.AddLines(&points[i], 1);
        if (types[i] & PathPointTypeCloseSubpath)
            outside.CloseFigure();
    }
    outside.CloseFigure();
    // With alternate filling, a point between frame and outline is enclosed once and counts as
    // inside, while a point within a simple outline is enclosed twice and drops out.
    outside.SetFillMode(FillModeAlternate);
    m_areas.push_back({std::move(outside), area.dx, area.dy, area.smoothed});
    return Ok;
}

Status Region::Exclude(const Region* region)
{
    if (!region)
        return Record(InvalidParameter);
    if (region->m_steps.empty()) {
        if (region->m_empty)
            return Ok;
        // No figures, no steps and not empty means infinite, and taking everything away leaves
        // nothing.
        if (region->m_areas.empty())
            return MakeEmpty();
        // The outside of one figure is again one figure, but the outside of a common part of
        // several is a union, which needs a step.
        if (region->m_areas.size() == 1)
            return ExcludeArea(region->m_areas[0]);
    }
    return AddStep(CombineModeExclude, *region);
}

Status Region::Union(const Region* region)
{
    if (!region)
        return Record(InvalidParameter);
    // This test comes first because an infinite side decides the result whatever the other holds.
    if (IsInfinite(nullptr) || region->IsInfinite(nullptr))
        return MakeInfinite();
    if (m_empty && m_steps.empty()) {
        *this = *region;
        return Ok;
    }
    return AddStep(CombineModeUnion, *region);
}

Status Region::Xor(const Region* region)
{
    if (!region)
        return Record(InvalidParameter);
    if (m_empty && m_steps.empty()) {
        *this = *region;
        return Ok;
    }
    return AddStep(CombineModeXor, *region);
}

Status Region::Complement(const Region* region)
{
    if (!region)
        return Record(InvalidParameter);
    // Nothing lies outside an infinite region, so no part of the other one remains.
    if (IsInfinite(nullptr))
        return MakeEmpty();
    if (m_empty && m_steps.empty()) {
        *this = *region;
        return Ok;
    }
    return AddStep(CombineModeComplement, *region);
}

Status Region::Transform(const Matrix* matrix)
{
    if (!matrix)
        return Record(InvalidParameter);
    REAL e[6];
    matrix->GetElements(e);
    // A matrix whose linear part is exactly the identity only moves, so the figures' points stay
    // untouched and the offsets add up.
    const bool moves = e[0] == 1 && e[1] == 0 && e[2] == 0 && e[3] == 1;
    for (Area& area : m_areas) {
        if (moves) {
            area.dx += e[4];
            area.dy += e[5];
            continue;
        }
        // The pending offset has to be applied before the matrix, hence the append order: with an
        // offset of 10 and a scale of 2, x = 1 becomes (1 + 10) * 2 = 22. The offset is then part
        // of the points and goes back to zero.
        Matrix whole(1, 0, 0, 1, static_cast<REAL>(area.dx), static_cast<REAL>(area.dy));
        whole.Multiply(matrix, MatrixOrderAppend);
        area.path.Transform(&whole);
        area.dx = area.dy = 0;
    }
    for (Step& step : m_steps) {
        // Copies of a region share their operands, so a copy is transformed and the pointer
        // swapped; changing the operand in place would move the other regions too.
        auto moved = std::make_shared<Region>(*step.operand);
        moved->Transform(matrix);
        step.operand = std::move(moved);
    }
    return Ok;
}

// The graphics argument is unused, which is why callers here pass nullptr.
BOOL Region::IsInfinite(const Graphics* /*g*/) const
{
    return !m_empty && m_areas.empty() && m_steps.empty();
}

BOOL Region::IsEmpty(const Graphics* g) const
{
    RectF bounds;
    GetBounds(&bounds, g);
    return m_empty || bounds.Width <= 0 || bounds.Height <= 0;
}

Status Region::GetBounds(RectF* rect, const Graphics* g) const
{
    if (!rect)
        return InvalidParameter;
    RectF bounds;
    if (m_empty) {
        bounds = RectF();
    } else if (m_areas.empty()) {
        // As large as single-precision coordinates reach with room to spare.
        constexpr REAL kFar = 4194304.0f;
        bounds = RectF(-kFar, -kFar, 2 * kFar, 2 * kFar);
    } else {
        bounds = m_areas[0].GetBounds();
        for (std::size_t i = 1; i < m_areas.size(); ++i) {
            const RectF next = m_areas[i].GetBounds();
            // As soon as two bounds don't overlap the common part is empty, and further figures
            // can't bring it back.
            if (!RectF::Intersect(bounds, bounds, next)) {
                bounds = RectF();
                break;
            }
        }
    }
    // The steps' bounds hold the combined region, not always tightly: an
    // exclusion keeps the bounds it takes from.
    for (const Step& step : m_steps) {
        RectF other;
        step.operand->GetBounds(&other, g);
        // Sides without area are kept out of the union, which would otherwise stretch the bounds
        // to an empty rectangle's position.
        const bool none = bounds.Width <= 0 || bounds.Height <= 0;
        const bool otherNone = other.Width <= 0 || other.Height <= 0;
        switch (step.mode) {
        case CombineModeUnion:
        case CombineModeXor:
            if (none)
                bounds = other;
            else if (!otherNone)
                RectF::Union(bounds, bounds, other);
            break;
        case CombineModeIntersect:
            if (none || otherNone || !RectF::Intersect(bounds, bounds, other))
                bounds = RectF();
            break;
        // A complement lies within the operand, so the operand's bounds replace those gathered so
        // far.
        case CombineModeComplement: bounds = other; break;
        default: break;
        }
    }
    *rect = bounds;
    return Ok;
}

} // namespace Gdiplus
