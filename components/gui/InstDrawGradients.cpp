/*
 * Fills a rectangle or ellipse with a linear or a radial GDI+ gradient. Each Paint gets its device
 * rectangle, pulls shape and colours, builds a brush over the enlarged rectangle and lets
 * FillShape fill the original one. A missing rectangle or colour draws nothing.
 */
#include "components/gui/InstDrawGradients.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/GdiplusGraphics.h"

#include <cmath>

REGISTER_COMPONENT_CLASS(CInstFillLinearGradRect, CreateComponentOf<CInstFillLinearGradRect>);
REGISTER_COMPONENT_CLASS(CInstFillRadialGradRect, CreateComponentOf<CInstFillRadialGradRect>);

namespace {

RectF Enlarged(const RectF& r)
{
    // The centre stays put: 10, 10, 100, 50 becomes 9, 9, 102, 52.
    return RectF(r.X - 1, r.Y - 1, r.Width + 2, r.Height + 2);
}

// Whether the lower-cased shape text holds the word part.
bool ShapeHas(CConnectorIn* input, int id, const char* part)
{
    CString shape = input->GetString(id);
    shape.MakeLower();
    return shape.Find(part) >= 0;
}

void FillShape(Gdiplus::Graphics& g, const Gdiplus::Brush& brush, const RectF& rect, bool ellipse)
{
    if (ellipse)
        g.FillEllipse(&brush, rect);
    else
        g.FillRectangle(&brush, rect);
}

} // namespace

void CInstFillLinearGradRect::Paint(const DrawCall& call)
{
    const std::optional<RectF> rect = call.Device(*this, 1);
    if (!rect)
        return;
    // The defaults differ: empty shape text means a rectangle here but an ellipse in the radial
    // fill.
    const bool ellipse = ShapeHas(GetInput(2), call.id, "ell");
    const Gdiplus::Color* start = GetInput(3)->GetColor(call.id);
    const Gdiplus::Color* end = GetInput(4)->GetColor(call.id);
    const float angle = GetInput(5)->GetFloat(call.id);
    if (!start || !end || !std::isfinite(angle))
        return;
    // A linear brush tiles outside its rectangle by default, so without the margin an edge pixel
    // could show the opposite colour.
    const Gdiplus::LinearGradientBrush brush(Enlarged(*rect), *start, *end, angle);
    FillShape(call.g, brush, *rect, ellipse);
}

void CInstFillRadialGradRect::Paint(const DrawCall& call)
{
    const std::optional<RectF> rect = call.Device(*this, 1);
    if (!rect)
        return;
    const bool ellipse = !ShapeHas(GetInput(2), call.id, "rect");
    const Gdiplus::Color* centre = GetInput(3)->GetColor(call.id);
    const Gdiplus::Color* surround = GetInput(4)->GetColor(call.id);
    if (!centre || !surround)
        return;
    // A path gradient paints nothing outside its path, so the path has to reach past the filled
    // shape.
    Gdiplus::GraphicsPath path;
    if (ellipse)
        path.AddEllipse(Enlarged(*rect));
    else
        path.AddRectangle(Enlarged(*rect));
    path.CloseFigure();
    Gdiplus::PathGradientBrush brush(&path);
    Gdiplus::Color colours[] = {*surround};
    // Passed by address because GDI+ writes back how many colours it used; one colour serves the
    // whole boundary.
    Gdiplus::INT count = 1;
    brush.SetSurroundColors(colours, &count);
    brush.SetCenterColor(*centre);
    // With 0 the centre colour is a single point; with 0.5 it fills a half-size copy of the shape.
    brush.SetFocusScales(GetInput(7)->GetFloat(call.id), GetInput(8)->GetFloat(call.id));
    // One link is enough to replace the brush's own centre, and then both inputs are read. An
    // input of 5 at zoom 8 with call.x 16 lands at 24.
    if (GetInput(5)->HasLinks() || GetInput(6)->HasLinks()) {
        const PointF at(GetInput(5)->GetFloat(call.id) * call.zoom - call.x,
                        GetInput(6)->GetFloat(call.id) * call.zoom - call.y);
        if (std::isfinite(at.X) && std::isfinite(at.Y))
            brush.SetCenterPoint(at);
    }
    FillShape(call.g, brush, *rect, ellipse);
}
