#include "platform/GdiplusRegion.h"

#include "platform/GdiplusMatrix.h"

#include <cfloat>

namespace Gdiplus {

namespace {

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

Region::Region(const RectF& rect)
{
    Intersect(rect);
}

Region::Region(const GraphicsPath* path)
{
    Intersect(path);
}

Status Region::MakeInfinite()
{
    m_areas.clear();
    m_empty = false;
    return Ok;
}

Status Region::MakeEmpty()
{
    m_areas.clear();
    m_empty = true;
    return Ok;
}

Status Region::Intersect(const RectF& rect)
{
    if (m_empty)
        return Ok;
    if (rect.Width <= 0 || rect.Height <= 0)
        return MakeEmpty();
    m_areas.push_back(RectPath(rect));
    return Ok;
}

Status Region::Translate(REAL dx, REAL dy)
{
    Matrix shift;
    shift.Translate(dx, dy);
    for (GraphicsPath& area : m_areas)
        area.Transform(&shift);
    return Ok;
}

Status Region::Intersect(const GraphicsPath* path)
{
    if (!path)
        return Record(InvalidParameter);
    if (!m_empty)
        m_areas.push_back(*path);
    return Ok;
}

Status Region::Intersect(const Region* region)
{
    if (!region)
        return Record(InvalidParameter);
    if (region->m_empty)
        return MakeEmpty();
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
    if (m_empty)
        return Ok;
    // The outside of the figure: a frame far beyond every surface with the
    // figure's outline inside it, filled alternately. The frame stays well
    // inside the drawing library's fixed-point range, whose clipping fails
    // for figures that reach its ends.
    constexpr REAL kFrame = 262144.0f;
    GraphicsPath outside = RectPath(RectF(-kFrame, -kFrame, 2 * kFrame, 2 * kFrame));
    GraphicsPath figure = *path;
    figure.Flatten();
    const std::vector<PointF>& points = figure.Points();
    const std::vector<BYTE>& types = figure.Types();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if ((types[i] & 0x07) == PathPointTypeStart)
            outside.StartFigure();
        outside.AddLines(&points[i], 1);
        if (types[i] & PathPointTypeCloseSubpath)
            outside.CloseFigure();
    }
    outside.CloseFigure();
    outside.SetFillMode(FillModeAlternate);
    m_areas.push_back(std::move(outside));
    return Ok;
}

Status Region::Exclude(const Region* region)
{
    if (!region)
        return Record(InvalidParameter);
    if (region->m_empty)
        return Ok;
    if (region->m_areas.empty())
        return MakeEmpty();
    if (region->m_areas.size() != 1)
        return Record(NotImplemented);
    return Exclude(&region->m_areas[0]);
}

Status Region::Transform(const Matrix* matrix)
{
    for (GraphicsPath& area : m_areas)
        area.Transform(matrix);
    return Ok;
}

BOOL Region::IsInfinite(const Graphics* /*g*/) const
{
    return !m_empty && m_areas.empty();
}

BOOL Region::IsEmpty(const Graphics* g) const
{
    RectF bounds;
    GetBounds(&bounds, g);
    return m_empty || bounds.Width <= 0 || bounds.Height <= 0;
}

Status Region::GetBounds(RectF* rect, const Graphics* /*g*/) const
{
    if (!rect)
        return InvalidParameter;
    if (m_empty) {
        *rect = RectF();
        return Ok;
    }
    if (m_areas.empty()) {
        // As large as single-precision coordinates reach with room to spare.
        constexpr REAL kFar = 4194304.0f;
        *rect = RectF(-kFar, -kFar, 2 * kFar, 2 * kFar);
        return Ok;
    }
    RectF bounds;
    m_areas[0].GetBounds(&bounds);
    for (std::size_t i = 1; i < m_areas.size(); ++i) {
        RectF next;
        m_areas[i].GetBounds(&next);
        if (!RectF::Intersect(bounds, bounds, next)) {
            *rect = RectF();
            return Ok;
        }
    }
    *rect = bounds;
    return Ok;
}

} // namespace Gdiplus
