/*
 * Keeps a per-thread stack of scopes, linked through m_outer, and answers a query from the
 * innermost one that matches the graphics. Each rectangle is stored with the translation of its
 * moment added, and a query subtracts the current one.
 */
#include "drawing/DrawingReach.h"

namespace {

thread_local const CDrawingReachScope* t_innermost = nullptr;

// The world transform's offset when the transform only translates.
bool Translation(const Gdiplus::Graphics& g, PointF& offset)
{
    Gdiplus::Matrix world;
    g.GetTransform(&world);
    Gdiplus::REAL e[6];
    world.GetElements(e);
    if (e[0] != 1 || e[1] != 0 || e[2] != 0 || e[3] != 1)
        return false;
    offset = PointF(e[4], e[5]);
    return true;
}

} // namespace

CDrawingReachScope::CDrawingReachScope(const Gdiplus::Graphics& g, const RectF& rect)
    : m_graphics(&g), m_page(rect), m_outer(t_innermost)
{
    PointF offset;
    if (Translation(g, offset))
        m_page.Offset(offset.X, offset.Y);
    else
        m_graphics = nullptr; // a rectangle under a turning or scaling transform bounds nothing here
    t_innermost = this;
}

CDrawingReachScope::~CDrawingReachScope()
{
    // Unlinks by restoring the outer scope, so scopes must end in the reverse order of their
    // creation.
    t_innermost = m_outer;
}

bool GetDrawingReach(const Gdiplus::Graphics& g, RectF& reach)
{
    const CDrawingReachScope* scope = t_innermost;
    // A scope made under a turning or scaling transform has a null graphics and is passed over
    // here.
    while (scope && scope->m_graphics != &g)
        scope = scope->m_outer;
    PointF offset;
    if (!scope || !Translation(g, offset))
        return false;
    reach = scope->m_page;
    // A rectangle at X 0 set under translation 100 is kept at 100; under translation 130 it now
    // lies at -30.
    reach.Offset(-offset.X, -offset.Y);
    RectF clip;
    g.GetClipBounds(&clip);
    if (!RectF::Intersect(reach, reach, clip))
        reach = RectF();
    return true;
}
