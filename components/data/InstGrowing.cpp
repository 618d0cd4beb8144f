/*
 * Measures and draws components whose body grows with the longer of two connector lists. DrawAt
 * works from back to front: shadows, background, title, the derived class's DrawInside, connectors
 * and label. GetRect counts rows by its own formula, which has to agree with the body height that
 * DrawAt computes. DrawIndexTabs stands apart from the class and uses the same spacing of two grid
 * units per row.
 */
#include "components/data/InstGrowing.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingSwitches.h"
#include "drawing/SymbolPieces.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
constexpr float kBodyWidth = 6.0f;
constexpr float kTabHeight = 1.6f;
constexpr DWORD kTabColour = 0xFF808080;
constexpr DWORD kTabTextColour = 0xFFFFFFFF;

// Adds 0.4 per digit after the first: index 7 gives 3.0, 12 gives 3.4 and 100 gives 3.8. Index 0
// is handled apart because log10(0) is minus infinity.
float TabWidth(int index)
{
    return index == 0 ? 3.0f : 3.0f + 0.4f * std::floor(std::log10(static_cast<float>(index)));
}

// A rectangle in grid units in pixels, its position scaled too.
RectF Pixels(const RectF& rect, float zoom)
{
    return RectF(rect.X * zoom, rect.Y * zoom, rect.Width * zoom, rect.Height * zoom);
}

} // namespace

void DrawIndexTabs(Gdiplus::Graphics& g, const PointF& position, float zoom, int count, bool roundRight, float edge,
                   float textShift)
{
    if (count <= 0)
        return;
    std::unique_ptr<Gdiplus::Font> font(CreateGdiplusFont("Arial", 1.1f * zoom, 0));
    Gdiplus::SolidBrush fill{Gdiplus::Color(kTabColour)};
    const float radius = kTabHeight / 2.0f;
    for (int i = 0; i < count; ++i) {
        const float width = TabWidth(i);
        // The square end stays on edge whatever the width: with edge 6 and index 12, a tab with
        // its round end on the left runs from 2.6 to 6.
        const float left = roundRight ? edge : edge - width;
        // Rows are 2 apart and tabs 1.6 high, which leaves a gap of 0.4 between neighbours.
        const float top = position.Y + 2.2f + 2.0f * static_cast<float>(i);
        const float right = left + width;
        Gdiplus::GraphicsPath path;
        if (roundRight) {
            path.AddLine(left * zoom, top * zoom, (right - radius) * zoom, top * zoom);
            // GDI+ angles run clockwise from the x axis, so 270 is the top of the circle and a
            // sweep of 180 passes the right side to the bottom, where the next line begins.
            path.AddArc((right - kTabHeight) * zoom, top * zoom, kTabHeight * zoom, kTabHeight * zoom, 270.0f, 180.0f);
            path.AddLine((right - radius) * zoom, (top + kTabHeight) * zoom, left * zoom, (top + kTabHeight) * zoom);
        } else {
            path.AddLine((left + radius) * zoom, (top + kTabHeight) * zoom, right * zoom, (top + kTabHeight) * zoom);
            path.AddLine(right * zoom, (top + kTabHeight) * zoom, right * zoom, top * zoom);
            path.AddLine(right * zoom, top * zoom, (left + radius) * zoom, top * zoom);
            // The negative sweep goes from the top through the left side to the bottom, back to
            // where the first line began.
            path.AddArc(left * zoom, top * zoom, kTabHeight * zoom, kTabHeight * zoom, 270.0f, -180.0f);
        }
        path.CloseFigure();
        g.FillPath(&fill, &path);
        RectF text = Pixels(RectF(left, top, width, kTabHeight), zoom);
        text.X += textShift * zoom;
        text.Y += 0.1f * zoom;
        text.Width -= 1.5f * zoom;
        CString number;
        number.Format("%d", i);
        DrawTextInRect(&g, text, number, font.get(), Gdiplus::Color(kTabTextColour), 1, 1, false);
    }
}

CInstGrowing::CInstGrowing(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int leastRows)
    : CInst(typeId, engine, parent, x, y), m_leastRows(leastRows)
{}

RectF CInstGrowing::GetRect(float zoom)
{
    // The extra row makes the height equal the drawn body's: 4 inputs give 5 x 2 + 1 = 11, as does
    // 3 + 2 x 4. A larger m_leastRows makes the rectangle taller than the body.
    const int rows = std::max({m_leastRows, GetInputCount() + 1, GetOutputCount() + 1});
    return RectF((static_cast<float>(GetX()) - 1.0f) * zoom, static_cast<float>(GetY()) * zoom, 8.0f * zoom,
                 (static_cast<float>(rows) * 2.0f + 1.0f) * zoom);
}

RectF CInstGrowing::GetLabelRect(const PointF& position)
{
    // In grid units, unlike GetRect, whose result is already multiplied by zoom.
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
    // Without a symbol the heading falls back to the component's own name.
    CGOStdPrimitiveTitle heading(RectF(0.0f, 0.0f, kBodyWidth, 0.0f), m_symbol ? m_symbol->GetTitle() : GetName(),
                                 true);
    heading.Draw(&g, zoom, &position);
    DrawInside(g, position, zoom);
    DrawConnectorsAt(g, position, zoom, false);
    DrawLabel(g, position, zoom);
}
