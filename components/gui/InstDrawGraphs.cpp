/*
 * Plots lists of values or points inside a device rectangle as dots, lines or curves. Each Paint
 * checks its data, maps the values to device coordinates and then draws. The dots are independent,
 * so a value that is not finite costs only its own dot, whereas the line primitives collect all
 * points first and draw nothing if one is not finite. ValueY is the shared vertical scale of the
 * two value graphs.
 */
#include "components/gui/InstDrawGraphs.h"

#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "platform/GdiplusGraphics.h"

#include <cmath>
#include <vector>

REGISTER_COMPONENT_CLASS(CInstDrawGraphDots, CreateComponentOf<CInstDrawGraphDots>);
REGISTER_COMPONENT_CLASS(CInstDrawGraphLines, CreateComponentOf<CInstDrawGraphLines>);
REGISTER_COMPONENT_CLASS(CInstDrawPALines, CreateComponentOf<CInstDrawPALines>);

namespace {

float ValueY(const RectF& r, float v, bool bipolar)
{
    // In a rectangle at Y 0 with height 100, a value of 1 gives 0 in both modes; 0 gives 100
    // unipolar and 50 bipolar, and -1 gives 100 bipolar. Values are not clamped, so 1.5 lies above
    // the rectangle.
    return r.Y + r.Height * (1 - v) * (bipolar ? 0.5f : 1.0f);
}

void AddLineOrCurve(Gdiplus::GraphicsPath& path, const std::vector<PointF>& points, bool curve)
{
    // The curve is a spline that passes through the points, so both forms touch the same
    // positions.
    if (curve)
        path.AddCurve(points.data(), static_cast<Gdiplus::INT>(points.size()));
    else
        path.AddLines(points.data(), static_cast<Gdiplus::INT>(points.size()));
}

// The points form one joined path, so a single NaN or infinity rejects the whole list.
bool AllFinite(const std::vector<PointF>& points)
{
    for (const PointF& p : points)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y))
            return false;
    return true;
}

} // namespace

void CInstDrawGraphDots::Paint(const DrawCall& call)
{
    const FloatArray* values = GetInput(1)->GetFloatArray(call.id);
    // Two values are the minimum because the spacing divides by n - 1.
    if (!values || values->size() < 2)
        return;
    const std::optional<RectF> rect = call.Device(*this, 2);
    const std::unique_ptr<Gdiplus::SolidBrush> brush = BrushOf(call, 3);
    if (!rect || !brush)
        return;
    // The dot size acts as a radius: 0.5 at zoom 8 draws a dot 8 pixels wide.
    const float r = GetInput(4)->GetFloat(call.id) * call.zoom;
    CConnectorIn* bipolarIn = GetInput(5);
    const bool bipolar = bipolarIn->HasLinks() ? bipolarIn->GetBoolean(call.id) : true;
    const std::size_t n = values->size();
    for (std::size_t i = 0; i < n; ++i) {
        // The first dot sits on the left edge and the last on the right: five values over a width
        // of 100 fall at 0, 25, 50, 75 and 100.
        const float cx = rect->X + rect->Width * static_cast<float>(i) / static_cast<float>(n - 1);
        const float cy = ValueY(*rect, (*values)[i], bipolar);
        if (std::isfinite(cx) && std::isfinite(cy))
            call.g.FillEllipse(brush.get(), RectF(cx - r, cy - r, 2 * r, 2 * r));
    }
}

void CInstDrawGraphLines::Paint(const DrawCall& call)
{
    const FloatArray* values = GetInput(1)->GetFloatArray(call.id);
    if (!values || values->size() < 2)
        return;
    const std::optional<RectF> rect = call.Device(*this, 2);
    if (!rect)
        return;
    const std::unique_ptr<Gdiplus::Pen> pen = PenTimesZoom(call, 3);
    if (!pen)
        return;
    // Round joins avoid the long spikes that mitred corners make where the graph turns sharply.
    pen->SetLineJoin(Gdiplus::LineJoinRound);
    const bool bipolar = GetInput(4)->GetBoolean(call.id);
    const bool logarithmic = GetInput(5)->GetBoolean(call.id);
    const bool curve = GetInput(6)->GetBoolean(call.id);
    const int fill = GetInput(7)->GetInt(call.id);

    const std::size_t n = values->size();
    std::vector<PointF> points(n);
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        // Ten octaves across the width, the last value at the right edge.
        if (logarithmic && i > 0)
            t = 1 + 0.1f * std::log2(t);
        // The first point is set to the left edge directly, as log2 has no finite value at 0. On
        // the logarithmic scale the middle of the list, t = 0.5, moves to 0.9 of the width, and t
        // = 1/1024 to the left edge.
        points[i] = PointF(i == 0 ? rect->X : rect->X + rect->Width * t, ValueY(*rect, (*values)[i], bipolar));
    }
    if (!AllFinite(points))
        return;
    if (fill == 1 || fill == 2) {
        // The zero line is the middle of the rectangle for bipolar values and its bottom edge for
        // unipolar ones.
        const float zeroY = bipolar ? rect->Y + rect->Height * 0.5f : rect->Y + rect->Height;
        Gdiplus::GraphicsPath region;
        AddLineOrCurve(region, points, curve);
        // The region follows the graph, drops to the zero line at the right, runs back along it,
        // and closing the figure joins it to the first point.
        region.AddLine(points.back(), PointF(points.back().X, zeroY));
        region.AddLine(PointF(points.back().X, zeroY), PointF(points.front().X, zeroY));
        region.CloseFigure();
        Gdiplus::Color colour(0xFF000000);
        // The fill takes the pen's colour so that area and line match.
        pen->GetColor(&colour);
        if (fill == 1) {
            const Gdiplus::SolidBrush solid(colour);
            call.g.FillPath(&solid, &region);
        } else {
            Gdiplus::PathGradientBrush gradient(&region);
            Gdiplus::INT count = 1;
            gradient.SetSurroundColors(&colour, &count);
            // The pen's colour at the boundary fades to alpha 30 of 255 at the centre, which is
            // moved to the left end of the zero line below.
            gradient.SetCenterColor(Gdiplus::Color(30, colour.GetR(), colour.GetG(), colour.GetB()));
            gradient.SetFocusScales(1.0f, 0.2f);
            gradient.SetCenterPoint(PointF(points.front().X, zeroY));
            call.g.FillPath(&gradient, &region);
        }
    }
    // A second path is needed because stroking region would also draw its sides and the zero line.
    // Drawn last, the line lies on top of the fill.
    Gdiplus::GraphicsPath line;
    AddLineOrCurve(line, points, curve);
    call.g.DrawPath(pen.get(), &line);
}

void CInstDrawPALines::Paint(const DrawCall& call)
{
    const std::optional<RectF> rect = call.Device(*this, 1);
    const PointArray* array = GetInput(2)->GetPointArray(call.id);
    // The count is checked before it is cast to an unsigned size below, where a negative one would
    // turn huge.
    if (!rect || !array || array->count <= 0 || !array->x || !array->y)
        return;
    const std::unique_ptr<Gdiplus::Pen> pen = PenTimesZoom(call, 3);
    if (!pen)
        return;
    const bool bipolar = GetInput(4)->GetBoolean(call.id);
    const bool curve = GetInput(5)->GetBoolean(call.id);
    std::vector<PointF> points(static_cast<std::size_t>(array->count));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const float px = array->x[i], py = array->y[i];
        // Here x is data too, and points are joined in array order, so x need not rise. Over a
        // width of 200, bipolar x values -1, 0 and 1 fall at 0, 100 and 200 from the left edge.
        points[i] = bipolar ? PointF(rect->X + rect->Width / 2 * (1 + px), rect->Y + rect->Height / 2 * (1 - py))
                            : PointF(rect->X + rect->Width * px, rect->Y + rect->Height * (1 - py));
    }
    if (!AllFinite(points))
        return;
    Gdiplus::GraphicsPath path;
    AddLineOrCurve(path, points, curve);
    call.g.DrawPath(pen.get(), &path);
}
