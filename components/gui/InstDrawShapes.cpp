/*
 * Draws simple shapes into the device rectangle of an Area, as outlines or filled. The Paint
 * methods of CInstPenShape and CInstFillShape do the shared work of getting the rectangle and the
 * pen or brush, then call Outline or Fill, where each shape adds its own drawing call. The arc has
 * a Paint of its own. Without a rectangle, pen or brush nothing is drawn.
 */
#include "components/gui/InstDrawShapes.h"

#include "drawing/DrawPaths.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/GdiplusGraphics.h"

#include <cmath>

REGISTER_COMPONENT_CLASS(CInstViewDrawRect, CreateComponentOf<CInstViewDrawRect>);
REGISTER_COMPONENT_CLASS(CInstViewFillRect, CreateComponentOf<CInstViewFillRect>);
REGISTER_COMPONENT_CLASS(CInstDrawEllipse, CreateComponentOf<CInstDrawEllipse>);
REGISTER_COMPONENT_CLASS(CInstDrawFEllipse, CreateComponentOf<CInstDrawFEllipse>);
REGISTER_COMPONENT_CLASS(CInstDrawLine, CreateComponentOf<CInstDrawLine>);
REGISTER_COMPONENT_CLASS(CInstDrawRRect, CreateComponentOf<CInstDrawRRect>);
REGISTER_COMPONENT_CLASS(CInstDrawFRRect, CreateComponentOf<CInstDrawFRRect>);
REGISTER_COMPONENT_CLASS(CInstViewDrawArc, CreateComponentOf<CInstViewDrawArc>);

void CInstPenShape::Paint(const DrawCall& call)
{
    const std::optional<RectF> rect = call.Device(*this, 1);
    if (!rect)
        return;
    // The pen is owned by this if statement and destroyed after it, so an Outline must not keep
    // its address.
    if (const std::unique_ptr<Gdiplus::Pen> pen = PenTimesZoom(call, 2))
        Outline(call, *pen, *rect);
}

void CInstFillShape::Paint(const DrawCall& call)
{
    const std::optional<RectF> rect = call.Device(*this, 1);
    if (!rect)
        return;
    // The brush is made only once there is a rectangle, and lives just for the Fill call.
    if (const std::unique_ptr<Gdiplus::SolidBrush> brush = BrushOf(call, 2))
        Fill(call, *brush, *rect);
}

void CInstViewDrawRect::Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect)
{
    // GDI+ centres the stroke on the edge unless the pen is set otherwise, so a pen 4 wide reaches
    // 2 outside the rectangle.
    call.g.DrawRectangle(&pen, rect);
}

void CInstViewFillRect::Fill(const DrawCall& call, const Gdiplus::Brush& brush, const RectF& rect)
{
    call.g.FillRectangle(&brush, rect);
}

void CInstDrawEllipse::Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect)
{
    call.g.DrawEllipse(&pen, rect);
}

void CInstDrawFEllipse::Fill(const DrawCall& call, const Gdiplus::Brush& brush, const RectF& rect)
{
    call.g.FillEllipse(&brush, rect);
}

void CInstDrawLine::Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect)
{
    // The line is the diagonal of the area: 10, 20, 30, 40 runs from (10, 20) to (40, 60).
    call.g.DrawLine(&pen, rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height);
}

void CInstDrawRRect::Outline(const DrawCall& call, const Gdiplus::Pen& pen, const RectF& rect)
{
    // The corner scales with the view like the shape itself: 0.5 at zoom 8 gives 4.
    const float corner = FloatOr(call.id, 3, 1.0f) * call.zoom;
    // A corner that is not finite drops the whole shape, not just the rounding.
    if (std::isfinite(corner))
        DrawRoundRect(&call.g, &pen, rect, corner);
}

void CInstDrawFRRect::Fill(const DrawCall& call, const Gdiplus::Brush& brush, const RectF& rect)
{
    // Same input and scaling as CInstDrawRRect, so a fill and an outline given equal values get
    // equal corners.
    const float corner = FloatOr(call.id, 3, 1.0f) * call.zoom;
    if (std::isfinite(corner))
        FillRoundRect(&call.g, &brush, rect, corner);
}

void CInstViewDrawArc::Paint(const DrawCall& call)
{
    const std::optional<RectF> rect = call.Device(*this, 1);
    if (!rect)
        return;
    // The input supplies this pen for the zoom as a plain pointer; it is not owned or deleted
    // here.
    const Gdiplus::Pen* pen = GetInput(2)->GetPen(call.id, call.zoom);
    if (!pen)
        return;
    // GDI+ takes degrees clockwise from the x axis: start 0 with sweep 90 draws the lower right
    // quarter.
    const float start = GetInput(3)->GetFloat(call.id), sweep = GetInput(4)->GetFloat(call.id);
    if (std::isfinite(start) && std::isfinite(sweep))
        call.g.DrawArc(pen, *rect, start, sweep);
}
