/*
 * Paints a primitive and then passes the draw on, so the views below come out on top of it. The
 * helpers pull areas, pens, colours and numbers from the inputs with the id of the current draw,
 * and report a missing one as null, an empty optional or a default that Paint must handle.
 */
#include "components/gui/InstViewPrimitive.h"

#include "components/gui/ViewGeometry.h"
#include "model/ConnectorIn.h"
#include "platform/GdiplusGraphics.h"

void CInstViewPrimitive::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                                  const RectF* update)
{
    // A call with unusable offsets or zoom skips the painting but still goes on to the views
    // below.
    if (gui::IsDrawableCall(x, y, zoom))
        Paint(DrawCall{id, g, x, y, zoom});
    CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
}

std::optional<RectF> CInstViewPrimitive::DrawCall::Device(CInstViewPrimitive& self, int input) const
{
    CConnectorIn* in = self.GetInput(input);
    const RectF* area = in ? in->GetArea(id) : nullptr;
    if (!area)
        return std::nullopt;
    const RectF device = gui::ToDevice(*area, zoom, x, y);
    // Checked after the conversion, because a finite area can still overflow when multiplied by
    // the zoom.
    if (!gui::IsFinite(device))
        return std::nullopt;
    return device;
}

std::unique_ptr<Gdiplus::Pen> CInstViewPrimitive::PenTimesZoom(const DrawCall& call, int input)
{
    CConnectorIn* in = GetInput(input);
    const Gdiplus::Pen* pen = in ? in->GetPen(call.id, 1.0f) : nullptr;
    if (!pen)
        return nullptr;
    // The pulled pen is not this component's to change, so the width is set on a copy: 1.5 at zoom
    // 8 becomes 12.
    std::unique_ptr<Gdiplus::Pen> clone(pen->Clone());
    clone->SetWidth(pen->GetWidth() * call.zoom);
    return clone;
}

std::unique_ptr<Gdiplus::SolidBrush> CInstViewPrimitive::BrushOf(const DrawCall& call, int input)
{
    CConnectorIn* in = GetInput(input);
    const Gdiplus::Color* colour = in ? in->GetColor(call.id) : nullptr;
    if (!colour)
        return nullptr;
    return std::make_unique<Gdiplus::SolidBrush>(*colour);
}

float CInstViewPrimitive::FloatOr(int id, int input, float otherwise)
{
    CConnectorIn* in = GetInput(input);
    // The default stands in for a missing link only; a linked input that delivers 0 gives 0.
    return in && in->HasLinks() ? in->GetFloat(id) : otherwise;
}
