#include "components/data/InstGrowing.h"

#include "drawing/DrawingSwitches.h"
#include "drawing/SymbolPieces.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>

namespace {
constexpr float kBodyWidth = 6.0f;
}

CInstGrowing::CInstGrowing(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int leastRows)
    : CInst(typeId, engine, parent, x, y), m_leastRows(leastRows)
{}

RectF CInstGrowing::GetRect(float zoom)
{
    const int rows = std::max({m_leastRows, GetInputCount() + 1, GetOutputCount() + 1});
    return RectF((static_cast<float>(GetX()) - 1.0f) * zoom, static_cast<float>(GetY()) * zoom, 8.0f * zoom,
                 (static_cast<float>(rows) * 2.0f + 1.0f) * zoom);
}

RectF CInstGrowing::GetLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, 8.0f, 2.0f);
}

void CInstGrowing::DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int /*value*/)
{
    if (zoom == 0.0f)
        return;
    const int rows = std::max(GetInputCount(), GetOutputCount());
    CGOStdPrimitiveBackground background(RectF(0.0f, 0.0f, kBodyWidth, 3.0f + 2.0f * static_cast<float>(rows)));
    if (GetDrawShadowsFlag()) {
        background.DrawShadow(&g, zoom, &position);
        DrawConnectorsAt(g, position, zoom, true);
    }
    background.Draw(&g, zoom, &position);
    CGOStdPrimitiveTitle heading(RectF(0.0f, 0.0f, kBodyWidth, 0.0f), m_symbol ? m_symbol->GetTitle() : GetName(),
                                 true);
    heading.Draw(&g, zoom, &position);
    DrawInside(g, position, zoom);
    DrawConnectorsAt(g, position, zoom, false);
    DrawLabel(g, position, zoom);
}
