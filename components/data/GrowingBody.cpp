/*
 * Draws the shadow pass, then the background, then the title, so each later piece covers the
 * earlier ones; the connectors get only their shadow pass here.
 */
#include "components/data/GrowingBody.h"

#include "drawing/DrawingSwitches.h"
#include "drawing/SymbolPieces.h"
#include "model/Inst.h"

#include <algorithm>

namespace {
constexpr float kBodyWidth = 6.0f;
}

void DrawGrowingBody(CInst& component, Gdiplus::Graphics& g, const PointF& position, float zoom, const CString& title)
{
    const int rows = std::max(component.GetInputCount(), component.GetOutputCount());
    // Height is 3 plus 2 per row: 4 inputs and 2 outputs make 4 rows, 11 units high.
    CGOStdPrimitiveBackground background(RectF(0.0f, 0.0f, kBodyWidth, 3.0f + 2.0f * static_cast<float>(rows)));
    if (GetDrawShadowsFlag()) {
        background.DrawShadow(&g, zoom, &position);
        component.DrawConnectorsAt(g, position, zoom, true);
    }
    background.Draw(&g, zoom, &position);
    CGOStdPrimitiveTitle heading(RectF(0.0f, 0.0f, kBodyWidth, 0.0f), title, true);
    heading.Draw(&g, zoom, &position);
}

RectF GrowingComponentLabelRect(const PointF& position)
{
    return RectF(position.X, position.Y - 1.5f, 8.0f, 2.0f);
}
