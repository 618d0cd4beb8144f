/*
 * Paints a small red tab with white text at the lower left of a component's body, tests points
 * against it and asks for redraws. Sizes are constants in grid units: drawing multiplies them by
 * the zoom, while the hit test compares them unscaled with a point measured from the component's
 * corner.
 */
#include "components/hardware/GrisboxAttentionMarker.h"

#include "drawing/DrawText.h"
#include "engine/Synth.h"
#include "model/Inst.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Gdiplus.h"

#include <memory>

namespace {

constexpr Gdiplus::ARGB kTabFill = 0xFFA01414;    // ARGB (255, 160, 20, 20)
constexpr Gdiplus::ARGB kTabOutline = 0xC4FFFFFF; // ARGB (196, 255, 255, 255)
constexpr float kTabLeft = 1.0f, kTabWidth = 5.5f, kTabHeight = 2.0f;
constexpr float kLowerLeftRadius = 0.5f, kUpperRightRadius = 1.5f;
constexpr float kHitWidth = 4.5f;

} // namespace

void DrawAttentionMarker(Gdiplus::Graphics& g, const CPrimitiveSymbol& symbol, const PointF& position, float z)
{
    using namespace Gdiplus;
    const RectF body(position.X * z, position.Y * z, (symbol.GetWidth() - 2.0f) * z, symbol.GetHeight() * z);
    // The clip is saved before it is narrowed and put back at the end; a return between the two
    // would leave the caller's later drawing cut to this body.
    Region saved;
    g.GetClip(&saved);
    g.SetClip(body, CombineModeIntersect);

    const float left = body.X + kTabLeft * z, right = left + kTabWidth * z;
    const float bottom = body.GetBottom(), top = bottom - kTabHeight * z;
    const float r1 = kLowerLeftRadius * z, r2 = kUpperRightRadius * z;
    GraphicsPath tab;
    tab.AddLine(PointF(left, top), PointF(right - r2, top));
    tab.AddArc(RectF(right - 2 * r2, top, 2 * r2, 2 * r2), -90, 90);
    tab.AddLine(PointF(right, top + r2), PointF(right, bottom));
    tab.AddLine(PointF(right, bottom), PointF(left + r1, bottom));
    tab.AddArc(RectF(left, bottom - 2 * r1, 2 * r1, 2 * r1), 90, 90);
    tab.CloseFigure();
    const SolidBrush fill(kTabFill);
    g.FillPath(&fill, &tab);

    // This second path stays open: it leaves out the left and bottom sides, so the outline runs
    // along the top, round the corner and down the right.
    GraphicsPath edges;
    edges.AddLine(PointF(left, top), PointF(right - r2, top));
    edges.AddArc(RectF(right - 2 * r2, top, 2 * r2, 2 * r2), -90, 90);
    edges.AddLine(PointF(right, top + r2), PointF(right, bottom));
    const Pen outline(kTabOutline, 0.2f * z);
    g.DrawPath(&outline, &edges);

    const std::unique_ptr<Font> font(CreateGdiplusFont("Arial", 1.1f * z, FontStyleBold));
    if (font)
        DrawTextInRect(&g, RectF(left + 0.75f * z, bottom - 1.625f * z, kHitWidth * z, kTabHeight * z), "! Click",
                       font.get(), 0xFFFFFFFF, 0, 0, true);
    g.SetClip(&saved);
}

bool IsOnAttentionMarker(const PointF& point, float height)
{
    // Lower bounds count and upper ones do not: with a height of 10, Y hits from 8 up to but not
    // including 10.
    return point.X >= 0.0f && point.X < kHitWidth && point.Y >= height - kTabHeight && point.Y < height;
}

void RedrawMarkerOf(CInst& component)
{
    if (!component.IsInViewedModule())
        return;
    if (CSynth* synth = SynthOf(component.GetEngine()))
        synth->InvalidateView(&component);
}
