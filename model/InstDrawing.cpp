// Geometry and drawing of the component base: the symbol's shadow pass and
// normal pass, the hatched frame of superseded components and of
// components in error, the connector icons and the label badge.

#include "drawing/DrawingGeometry.h"
#include "drawing/DrawingReach.h"
#include "drawing/DrawingSwitches.h"
#include "drawing/HatchFrame.h"
#include "drawing/ShortcutBadge.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorType.h"
#include "model/Inst.h"
#include "model/InstBodyDrawing.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "model/symbols/SymbolPictures.h"

#include <algorithm>

namespace {
constexpr float kNoRect = -999.0f;
constexpr float kLabelWidthWithoutSymbol = 6.0f;

// Where a connector icon draws in either pass, in grid units about the
// connector's point: its unit square and its elements' boxes, with their
// pens, the shadow's offset and room for caps and antialiasing.
RectF IconBounds(const CConnectorType& type)
{
    RectF bounds(-1.0f, -1.0f, 2.0f, 2.0f);
    float pen = 0.0f;
    for (const ConnectorIconElement& e : type.GetIcon()) {
        RectF::Union(bounds, bounds, NormalizeRectF(RectF(e.x, e.y, e.w, e.h)));
        pen = std::max(pen, e.penWidth);
    }
    bounds.Inflate(pen + 1.5f, pen + 1.5f);
    return bounds;
}

// Whether what CInst::DrawAt draws of the component's symbol, connectors
// and label at position reaches the part of g that can still be drawn on;
// asking changes nothing that is drawn.
bool ReachesDrawableArea(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    RectF reachable;
    if (!GetDrawingReach(g, reachable))
        return true;
    const auto reaches = [&](const RectF& units, float x, float y) {
        return reachable.IntersectsWith(
            RectF((units.X + x) * zoom, (units.Y + y) * zoom, units.Width * zoom, units.Height * zoom));
    };
    RectF symbol;
    if (GetSymbolDrawingBounds(*component.GetSymbol(), symbol) && reaches(symbol, position.X, position.Y))
        return true;
    // The hatched frame, with a unit of room for its pen.
    if (reaches(RectF(-1.0f, -1.0f, component.GetSymbol()->GetWidth(), component.GetSymbol()->GetHeight() + 2.0f),
                position.X, position.Y))
        return true;
    const auto iconReaches = [&](CConnectorBase& connector) {
        const CConnectorType* type = connector.GetTypeRecord();
        return type
               && reaches(IconBounds(*type), position.X + connector.GetXOffset(), position.Y + connector.GetYOffset());
    };
    for (int i = 0; i < component.GetOutputCount(); ++i)
        if (component.GetOutput(i) && iconReaches(*component.GetOutput(i)))
            return true;
    for (int i = 0; i < component.GetInputCount(); ++i)
        if (component.GetInput(i) && iconReaches(*component.GetInput(i)))
            return true;
    // Only the label is left to measure.
    const RectF label = component.GetLabelRect(position);
    return reachable.IntersectsWith(
        ShortcutBadgeBounds(&g, component.GetLabel(), PointF(label.X, label.Y), label.Width, zoom));
}
} // namespace

RectF CInst::GetRect(float zoom)
{
    if (!m_symbol)
        return RectF(kNoRect, kNoRect, kNoRect, kNoRect);
    return RectF((m_symbol->GetX() + m_x) * zoom, (m_symbol->GetY() + m_y) * zoom, m_symbol->GetWidth() * zoom,
                 m_symbol->GetHeight() * zoom);
}

RectF CInst::GetLabelRect(const PointF& position)
{
    const float width = m_symbol ? m_symbol->GetWidth() : kLabelWidthWithoutSymbol;
    return RectF(position.X, position.Y - 1.5f, width, 2.0f);
}

void CInst::Draw(Gdiplus::Graphics& g, float zoom, int value)
{
    DrawAt(g, PointF(m_x, m_y), zoom, value);
}

void CInst::DrawConnectors(Gdiplus::Graphics& g, float zoom)
{
    DrawConnectorsAt(g, PointF(m_x, m_y), zoom, false);
}

void CInst::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    if (!DrawInstBody(*this, g, position, zoom))
        return;
    DrawConnectorsAt(g, position, zoom, false);
    DrawLabel(g, position, zoom);
}

bool DrawInstBody(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    CPrimitiveSymbol* symbol = component.GetSymbol();
    if (!symbol || zoom == 0.0f || !ReachesDrawableArea(component, g, position, zoom))
        return false;
    if (GetDrawShadowsFlag()) {
        DrawSymbolPicture(g, *symbol, zoom, position.X, position.Y, true);
        component.DrawConnectorsAt(g, position, zoom, true);
    }
    DrawSymbolPicture(g, *symbol, zoom, position.X, position.Y, false);
    const bool superseded = component.IsSuperseded();
    if (superseded || component.HasError()) {
        const RectF frame(position.X * zoom, position.Y * zoom, (symbol->GetWidth() - 2.0f) * zoom,
                          symbol->GetHeight() * zoom);
        DrawHatchedRoundRect(&g, superseded ? kSupersededHatch : kErrorHatch, frame, zoom, 2.0f * zoom);
    }
    return true;
}

void CInst::DrawConnectorsAt(Gdiplus::Graphics& g, const PointF& position, float zoom, bool shadowPass)
{
    for (const auto& output : m_outputs)
        output->DrawTypeIcon(g, zoom, position.X, position.Y, shadowPass);
    for (const auto& input : m_inputs)
        input->DrawTypeIcon(g, zoom, position.X, position.Y, shadowPass);
}

void CInst::DrawLabel(Gdiplus::Graphics& g, const PointF& position, float zoom)
{
    const RectF rect = GetLabelRect(position);
    DrawShortcutBadge(&g, m_label, PointF(rect.X, rect.Y), rect.Width, zoom);
}
