// Geometry and drawing of the component base: the symbol's shadow pass and
// normal pass, the hatched frame of superseded components and of
// components in error, the connector icons and the label badge.

#include "drawing/DrawingSwitches.h"
#include "drawing/HatchFrame.h"
#include "drawing/ShortcutBadge.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "model/symbols/SymbolPictures.h"

namespace {
constexpr float kNoRect = -999.0f;
constexpr float kLabelWidthWithoutSymbol = 6.0f;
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
    if (!m_symbol || zoom == 0.0f)
        return;
    if (GetDrawShadowsFlag()) {
        DrawSymbolPicture(g, *m_symbol, zoom, position.X, position.Y, true);
        DrawConnectorsAt(g, position, zoom, true);
    }
    DrawSymbolPicture(g, *m_symbol, zoom, position.X, position.Y, false);
    const bool superseded = IsSuperseded();
    if (superseded || HasError()) {
        const RectF frame(position.X * zoom, position.Y * zoom, (m_symbol->GetWidth() - 2.0f) * zoom,
                          m_symbol->GetHeight() * zoom);
        DrawHatchedRoundRect(&g, superseded ? kSupersededHatch : kErrorHatch, frame, zoom, 2.0f * zoom);
    }
    DrawConnectorsAt(g, position, zoom, false);
    DrawLabel(g, position, zoom);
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
