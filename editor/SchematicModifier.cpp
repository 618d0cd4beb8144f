#include "editor/SchematicModifier.h"

#include "drawing/DrawingScopes.h"
#include "engine/Synth.h"
#include "model/InstCustom.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

constexpr ARGB kWindowBackground = 0xFFD8D8D8;
constexpr ARGB kAreaBackground = 0xFFD7D7D7;
constexpr ARGB kGridLine = 0xFFCDCDCD;
constexpr ARGB kFifthGridLine = 0xFFC0C0C0;
constexpr ARGB kFrame = 0x32A4A4A4;
constexpr float kDefaultGridSpacing = 8.0f;

} // namespace

CInstCustom* CSchematicModifier::GetShownModule() const
{
    return m_synth ? m_synth->GetViewedModule() : nullptr;
}

float CSchematicModifier::GetZoom() const
{
    CInstCustom* module = GetShownModule();
    return module ? module->GetZoom() : kDefaultGridSpacing;
}

PointF CSchematicModifier::GetViewOffset() const
{
    CInstCustom* module = GetShownModule();
    return module ? module->GetViewOffset() : PointF();
}

CInst* CSchematicModifier::HitTestComponent(const PointF& point) const
{
    CInstCustom* module = GetShownModule();
    if (!module)
        return nullptr;
    const float zoom = GetZoom();
    CModuleContents& contents = module->GetContents();
    for (int i = contents.GetComponentCount() - 1; i >= 0; --i) {
        CInst* component = contents.GetComponent(i);
        const RectF r = component->GetRect(zoom);
        if (point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height)
            return component;
    }
    return nullptr;
}

void CSchematicModifier::DrawGrid(Graphics& g, const RectF& rect) const
{
    const float e = m_synth ? GetZoom() : kDefaultGridSpacing;
    if (e <= 0)
        return;
    const PointF offset = GetViewOffset();
    const float left = rect.X - 2, top = rect.Y - 2;
    const float right = rect.X + rect.Width + 2, bottom = rect.Y + rect.Height + 2;
    Pen line(Color(kGridLine), 1.0f);
    Pen fifth(Color(kFifthGridLine), 1.0f);
    const auto darker = [e](float schematic) { return static_cast<long>(std::trunc(schematic / e + 0.1f)) % 5 == 0; };
    for (float h = (std::trunc((offset.X + left) / e) + 1) * e - offset.X; h <= right; h += e)
        g.DrawLine(darker(offset.X + h) ? &fifth : &line, h, top, h, bottom);
    for (float v = (std::trunc((offset.Y + top) / e) + 1) * e - offset.Y; v <= bottom; v += e)
        g.DrawLine(darker(offset.Y + v) ? &fifth : &line, left, v, right, v);
}

void CSchematicModifier::FillArea(Graphics& g, const RectF& rect) const
{
    // The part of rect that lies inside the schematic area.
    const PointF offset = GetViewOffset();
    const float limit = kGridLimit * GetZoom();
    const float left = std::clamp(rect.X + offset.X, 0.0f, limit) - offset.X;
    const float top = std::clamp(rect.Y + offset.Y, 0.0f, limit) - offset.Y;
    const float right = std::clamp(rect.X + rect.Width + offset.X, 0.0f, limit) - offset.X;
    const float bottom = std::clamp(rect.Y + rect.Height + offset.Y, 0.0f, limit) - offset.Y;
    if (right <= left || bottom <= top)
        return;
    const RectF inside(left, top, right - left, bottom - top);
    SolidBrush area{Color(kAreaBackground)};
    g.FillRectangle(&area, inside);
    CClipRectScope clip(&g, inside);
    DrawGrid(g, inside);
}

void CSchematicModifier::DrawComponents(Graphics& g, CInst* only) const
{
    CInstCustom* module = GetShownModule();
    if (!module)
        return;
    const PointF offset = GetViewOffset();
    const float zoom = GetZoom();
    CGraphicsQualityScope quality(&g, false);
    g.TranslateTransform(-offset.X, -offset.Y);
    CModuleContents& contents = module->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* component = contents.GetComponent(i);
        if (!only || component == only)
            component->Draw(g, zoom, 0);
    }
    g.TranslateTransform(offset.X, offset.Y);
}

void CSchematicModifier::DrawStaticLayer(Graphics& g, const RectF& rect) const
{
    SolidBrush background{Color(kWindowBackground)};
    g.FillRectangle(&background, rect);
    FillArea(g, rect);
    const PointF offset = GetViewOffset();
    const float zoom = GetZoom();
    // A translucent band of width f just outside the schematic area.
    const float f = zoom * 1.5f + 4;
    const float limit = kGridLimit * zoom;
    const float x0 = -f - offset.X, y0 = -f - offset.Y;
    SolidBrush frame{Color(kFrame)};
    g.FillRectangle(&frame, RectF(x0, y0, limit + 2 * f, f));
    g.FillRectangle(&frame, RectF(x0, limit - offset.Y, limit + 2 * f, f));
    g.FillRectangle(&frame, RectF(x0, -offset.Y, f, limit));
    g.FillRectangle(&frame, RectF(limit - offset.X, -offset.Y, f, limit));
    if (m_synth)
        DrawComponents(g, nullptr);
}

void CSchematicModifier::RedrawComponentArea(Graphics& g, const RectF& rect, CInst* component) const
{
    FillArea(g, rect);
    if (!m_synth || !component)
        return;
    CClipRectScope clip(&g, rect);
    DrawComponents(g, component);
}
