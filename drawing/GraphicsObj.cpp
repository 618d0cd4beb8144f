/*
 * Shapes draw through a virtual Draw that is empty here; Paint and DrawShadow check visibility and
 * then call it, so a subclass gets both by overriding Draw alone. Draw must take its colour from
 * m_colour for the shadow to come out grey.
 */
#include "drawing/GraphicsObj.h"

#include "drawing/DrawingGeometry.h"

using namespace Gdiplus;

namespace {

template <typename T>
bool Change(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

bool CGraphicsObj::SetVisible(bool visible)
{
    return Change(m_visible, visible);
}

SizeF CGraphicsObj::Measure(Graphics* /*graphics*/, const SizeF* /*minSize*/, const SizeF* /*maxSize*/)
{
    return SizeF(m_rect.Width, m_rect.Height);
}

bool CGraphicsObj::SetColor(const Color& colour)
{
    return Change(m_colour, colour);
}

bool CGraphicsObj::SetSecondColor(const Color& colour)
{
    return Change(m_secondColour, colour);
}

bool CGraphicsObj::SetShadowOffset(float offset)
{
    return Change(m_shadowOffset, offset);
}

void CGraphicsObj::Draw(Graphics* /*graphics*/, float /*zoom*/, const PointF* /*offset*/) {}

void CGraphicsObj::Paint(Graphics* graphics, float zoom, const PointF* offset)
{
    if (m_visible)
        Draw(graphics, zoom, offset);
}

void CGraphicsObj::DrawShadow(Graphics* graphics, float zoom, const PointF* offset)
{
    if (!m_visible)
        return;
    // Draw takes no colour argument, so the object's own colour is swapped for the call and put
    // back afterwards.
    const Color kept = m_colour;
    m_colour = GetShadowColour();
    // The shift is in grid units and grows with the zoom: 0.4 at zoom 10 comes to 4 pixels.
    const PointF moved = OffsetOf(offset) + PointF(m_shadowOffset, m_shadowOffset);
    Draw(graphics, zoom, &moved);
    m_colour = kept;
}

Color CGraphicsObj::GetShadowColour() const
{
    // Alpha 255 halves to 127, giving 0x7F808080; the shift drops the low bit, so alpha 1 gives 0.
    return Color((static_cast<ARGB>(m_colour.GetA()) >> 1) << 24 | 0x808080);
}

CGraphicsObj* CGraphicsObj::HitTest(const PointF* point)
{
    if (!m_visible || !point)
        return nullptr;
    return m_rect.Contains(*point) ? this : nullptr;
}

RectF CGraphicsObj::PixelRect(float zoom, const PointF* offset) const
{
    const PointF at = OffsetOf(offset);
    return ScaleRect(RectF(m_rect.X + at.X, m_rect.Y + at.Y, m_rect.Width, m_rect.Height), zoom, true);
}
