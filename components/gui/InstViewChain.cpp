/*
 * Sits between a panel's view and the views below it, and converts what passes in either
 * direction. Draws, mouse events and hit tests come down in the parent's coordinates and are
 * turned into the child's; area queries and redraw requests go up and are turned back, so both
 * directions must use the same scale or offset. The inputs are pulled afresh for each call instead
 * of being stored. The cache is the one component here that keeps a drawing between calls, and it
 * drops that drawing before passing on a change. Answers returned by pointer live in a member and
 * are overwritten by the next query.
 */
#include "components/gui/InstViewChain.h"

#include "components/gui/ViewGeometry.h"
#include "drawing/DrawingScopes.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/GuiItemList.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/ModelEngine.h"
#include "model/SchematicControlArea.h"
#include "model/ViewMouseEvent.h"
#include "platform/GdiplusGraphics.h"

#include <cmath>

REGISTER_COMPONENT_CLASS(CInstViewArea, CreateComponentOf<CInstViewArea>);
REGISTER_COMPONENT_CLASS(CInstViewSize, CreateComponentOf<CInstViewSize>);
REGISTER_COMPONENT_CLASS(CInstViewResize, CreateComponentOf<CInstViewResize>);
REGISTER_COMPONENT_CLASS(CInstViewScale, CreateComponentOf<CInstViewScale>);
REGISTER_COMPONENT_CLASS(CInstViewSection, CreateComponentOf<CInstViewSection>);
REGISTER_COMPONENT_CLASS(CInstViewCache, CreateComponentOf<CInstViewCache>);

namespace {

RectF Scaled(const RectF& r, float f)
{
    return RectF(r.X * f, r.Y * f, r.Width * f, r.Height * f);
}

// A cached picture larger than this on either side is not made: the views
// below are then drawn directly.
constexpr float kLargestCacheSide = 8192.0f;

} // namespace

// ---- View area and size ---------------------------------------------------------------------

CInstViewArea::CInstViewArea(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

RectF* CInstViewArea::R2L_GetArea(int id, short /*index*/)
{
    CConnectorIn* view = GetInput(0);
    const RectF* area = view ? view->GetViewArea(id) : nullptr;
    if (!area)
        return nullptr;
    m_area = RectF(0, 0, area->Width, area->Height);
    return &m_area;
}

// The trigger carries no area; it makes readers pull, and the pull asks the view for its current
// area.
void CInstViewArea::L2R_ViewAreaChanged(int /*id*/, short /*index*/)
{
    if (CConnectorOut* out = GetOutput(0))
        out->Trigger(NewTriggerId());
}

CInstViewSize::CInstViewSize(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInst(typeId, engine, parent, x, y)
{}

float CInstViewSize::R2L_GetFloat(int id, short index)
{
    CConnectorIn* view = GetInput(0);
    const RectF* area = view ? view->GetViewArea(id) : nullptr;
    if (!area)
        return 0.0f;
    return index == 0 ? area->Width : index == 1 ? area->Height : 0.0f;
}

// Both outputs are triggered even if one dimension stayed the same, since the notification does
// not say what changed.
void CInstViewSize::L2R_ViewAreaChanged(int /*id*/, short /*index*/)
{
    for (int i = 0; i < 2; ++i)
        if (CConnectorOut* out = GetOutput(i))
            out->Trigger(NewTriggerId());
}

// ---- Resize -----------------------------------------------------------------------------------

CInstViewResize::CInstViewResize(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstViewBase(typeId, engine, parent, x, y)
{}

bool CInstViewResize::IsInputActive(int /*index*/)
{
    return false;
}

// Works on the panel found by asking up through the view link on input 0. Without a panel, or with
// a width or height that is infinite or NaN, nothing changes.
void CInstViewResize::L2R_TriggerId(int /*id*/, short index)
{
    if (index != 3)
        return;
    const int id = NewTriggerId();
    CInstModuleGui* port = R2L_GetModuleGui(id, 0);
    if (!port)
        return;
    const float width = GetInput(1)->GetFloat(id);
    const float height = GetInput(2)->GetFloat(id);
    if (!std::isfinite(width) || !std::isfinite(height))
        return;
    // The panel keeps its position; only the size is replaced.
    const RectF now = port->GetViewArea();
    port->SetViewArea(false, RectF(now.X, now.Y, width, height));
    port->R2L_Redraw(id, 0);
    IModelEngine* engine = GetEngine();
    CInstCustom* module = port->GetParent();
    // The panel also appears on the schematic when the module holding its own module is the one
    // being viewed, so that display is asked to refresh too.
    if (engine && module && module->GetParent() && module->GetParent() == engine->GetViewedModule())
        engine->AddDirtyRect(nullptr, RectF(), false);
}

void CInstViewTransform::L2R_GetGuiItems(int id, CGuiItemList* items, short index)
{
    if (!items)
        return;
    // Collected in a list of its own, so that this transform is added only to items from below and
    // not to those the caller already gathered. Nested transforms finish first, which leaves each
    // item with its innermost transform ahead of the outer ones.
    CGuiItemList below;
    CInstViewBase::L2R_GetGuiItems(id, &below, index);
    below.AppendTransformToAll(this);
    items->AppendAll(below);
}

// ---- Scale ------------------------------------------------------------------------------------

CInstViewScale::CInstViewScale(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstViewTransform(typeId, engine, parent, x, y)
{}

// The result is positive and finite, so callers may divide by it. An input of -2 gives 2; 0, NaN
// and infinity give 1.
float CInstViewScale::Factor()
{
    const float f = std::fabs(GetInput(1)->GetFloat(NewTriggerId()));
    return f == 0.0f || !std::isfinite(f) ? 1.0f : f;
}

// Only the zoom changes: the offsets and the update rectangle are in pixels, which scaling the
// views below does not move. With zoom 8 and factor 2 they draw at zoom 16.
void CInstViewScale::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                              const RectF* update)
{
    CInstViewBase::L2R_Draw(id, g, x, y, zoom * Factor(), index, update);
}

void CInstViewScale::L2R_MouseEvent(int id, CViewMouseEvent& event, short index)
{
    // The event is shared with the caller, so its point is converted for the views below and put
    // back afterwards.
    const PointF point = event.m_point;
    const float f = Factor();
    event.m_point = PointF(point.X / f, point.Y / f);
    CInstViewBase::L2R_MouseEvent(id, event, index);
    event.m_point = point;
}

CHitRecord* CInstViewScale::L2R_GetMousePositionInfo(int id, const PointF& point, short index)
{
    const float f = 1.0f / Factor();
    return CInstViewBase::L2R_GetMousePositionInfo(id, PointF(point.X * f, point.Y * f), index);
}

// The inverse of the draw: at factor 2 a parent view 100 wide is 50 wide to the views below, which
// fill it again when drawn.
RectF* CInstViewScale::R2L_GetViewArea(int id, short index)
{
    const RectF* parent = CInstViewBase::R2L_GetViewArea(id, index);
    if (!parent)
        return nullptr;
    m_area = Scaled(*parent, 1.0f / Factor());
    return &m_area;
}

// The area is brought into parent units and the factor is multiplied into the scale, so nested
// scales accumulate on the way up to the window.
CWndArea* CInstViewScale::R2L_GetWndArea(int id, const RectF& area, float scale, short index)
{
    const float f = Factor();
    return CInstViewBase::R2L_GetWndArea(id, Scaled(area, f), scale * f, index);
}

void CInstViewScale::R2L_RedrawArea(int id, const RectF& area, short index)
{
    CInstViewBase::R2L_RedrawArea(id, Scaled(area, Factor()), index);
}

// A new factor affects everything drawn below, so the whole view is asked to repaint, not a single
// area.
void CInstViewScale::L2R_TriggerId(int id, short index)
{
    CInstViewBase::R2L_Redraw(id, index);
}

RectF CInstViewScale::ToParent(const RectF& child)
{
    return Scaled(child, Factor());
}

RectF CInstViewScale::ToChild(const RectF& parent)
{
    return Scaled(parent, 1.0f / Factor());
}

// ---- Section ----------------------------------------------------------------------------------

CInstViewSection::CInstViewSection(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstViewTransform(typeId, engine, parent, x, y)
{}

// The limits depend on links, not on values: a linked width of 0 limits the section to nothing,
// while an unlinked one sets no limit.
CInstViewSection::Placement CInstViewSection::Read(int id)
{
    Placement p{};
    p.x = GetInput(1)->GetFloat(id);
    p.y = GetInput(2)->GetFloat(id);
    p.limitWidth = GetInput(3)->HasLinks();
    p.limitHeight = GetInput(4)->HasLinks();
    p.width = p.limitWidth ? GetInput(3)->GetFloat(id) : 0.0f;
    p.height = p.limitHeight ? GetInput(4)->GetFloat(id) : 0.0f;
    return p;
}

// A child at (5, 5) sized 100 x 20, with offset (10, 0) and a width limit of 40, becomes (15, 5)
// sized 40 x 20. A limit larger than the child changes nothing.
RectF CInstViewSection::ToParent(const Placement& p, const RectF& child)
{
    RectF r(child.X + p.x, child.Y + p.y, child.Width, child.Height);
    if (p.limitWidth && p.width < r.Width)
        r.Width = p.width;
    if (p.limitHeight && p.height < r.Height)
        r.Height = p.height;
    return r;
}

void CInstViewSection::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                                const RectF* update)
{
    // Asks the base, not this class's own override, because the uncut area of the view above is
    // wanted; the limits are applied just below.
    const RectF* area = CInstViewBase::R2L_GetViewArea(id, 0);
    if (!area)
        return;
    const Placement p = Read(id);
    const float width = zoom * (p.limitWidth ? p.width : area->Width);
    const float height = zoom * (p.limitHeight ? p.height : area->Height);
    Gdiplus::Matrix world;
    g.GetTransform(&world);
    Gdiplus::REAL m[6];
    world.GetElements(m);
    const PointF origin(p.x * zoom, p.y * zoom);
    // The translation is appended, so it acts after the existing transform and must be given in
    // that transform's output units. Only the matrix's linear part is applied, since its own
    // translation is already in place. With an offset of 10, zoom 8 and a world scale of 2, the
    // origin is 80 and the move 160.
    const PointF moved(m[0] * origin.X + m[2] * origin.Y, m[1] * origin.X + m[3] * origin.Y);
    if (!std::isfinite(moved.X) || !std::isfinite(moved.Y))
        return;
    // The views below are told the part of their view that the section
    // shows: its box from their origin, within what the caller asked for
    // (the caller's pixels lie the section's offset further on).
    RectF box(0, 0, width, height);
    if (update) {
        // With an origin at 80, an update starting at 100 starts at 20 for the views below.
        const RectF asked(update->X - origin.X, update->Y - origin.Y, update->Width, update->Height);
        RectF::Intersect(box, box, asked);
    }
    g.TranslateTransform(moved.X, moved.Y, Gdiplus::MatrixOrderAppend);
    CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, &box);
    // Later drawing on the same graphics relies on the caller's transform being back.
    g.SetTransform(&world);
}

// Unlike the hit test, this passes on points outside the section's box as well, so a drag that
// leaves the box still reaches the views below.
void CInstViewSection::L2R_MouseEvent(int id, CViewMouseEvent& event, short index)
{
    const PointF point = event.m_point;
    const Placement p = Read(id);
    event.m_point = PointF(point.X - p.x, point.Y - p.y);
    CInstViewBase::L2R_MouseEvent(id, event, index);
    event.m_point = point;
}

CHitRecord* CInstViewSection::L2R_GetMousePositionInfo(int id, const PointF& point, short index)
{
    const Placement p = Read(id);
    const PointF inside(point.X - p.x, point.Y - p.y);
    // The far edges count as inside. With x = 10 and a width limit of 20, a point at 30 hits and
    // one at 31 does not.
    if (inside.X < 0 || inside.Y < 0 || (p.limitWidth && inside.X > p.width) || (p.limitHeight && inside.Y > p.height))
        return nullptr;
    return CInstViewBase::L2R_GetMousePositionInfo(id, inside, index);
}

// The limits can only shrink the view: with a parent 100 wide, a limit of 40 gives 40 and a limit
// of 150 gives 100.
RectF* CInstViewSection::R2L_GetViewArea(int id, short index)
{
    const RectF* parent = CInstViewBase::R2L_GetViewArea(id, index);
    if (!parent)
        return nullptr;
    const Placement p = Read(id);
    m_area = *parent;
    if (p.limitWidth && p.width < m_area.Width)
        m_area.Width = p.width;
    if (p.limitHeight && p.height < m_area.Height)
        m_area.Height = p.height;
    return &m_area;
}

CWndArea* CInstViewSection::R2L_GetWndArea(int id, const RectF& area, float scale, short index)
{
    return CInstViewBase::R2L_GetWndArea(id, ToParent(Read(id), area), scale, index);
}

void CInstViewSection::R2L_RedrawArea(int id, const RectF& area, short index)
{
    CInstViewBase::R2L_RedrawArea(id, ToParent(Read(id), area), index);
}

void CInstViewSection::R2L_Redraw(int id, short index)
{
    const Placement p = Read(id);
    if (p.limitWidth && p.limitHeight)
        CInstViewBase::R2L_RedrawArea(id, ToParent(p, RectF(0, 0, p.width, p.height)), index);
    else
        CInstViewBase::R2L_Redraw(id, index);
}

// Only moves the rectangle, without the limits, so that ToChild is its exact counterpart for GUI
// items.
RectF CInstViewSection::ToParent(const RectF& child)
{
    const Placement p = Read(NewTriggerId());
    return RectF(child.X + p.x, child.Y + p.y, child.Width, child.Height);
}

RectF CInstViewSection::ToChild(const RectF& parent)
{
    const Placement p = Read(NewTriggerId());
    return RectF(parent.X - p.x, parent.Y - p.y, parent.Width, parent.Height);
}

// ---- Cache ------------------------------------------------------------------------------------

CInstViewCache::CInstViewCache(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstViewBase(typeId, engine, parent, x, y)
{}

CInstViewCache::~CInstViewCache() = default;

// Replays the bitmap when it matches the zoom exactly; otherwise it draws the views below once
// into a new one. Without a view area nothing is drawn.
void CInstViewCache::L2R_Draw(int id, Gdiplus::Graphics& g, float x, float y, float zoom, short index,
                              const RectF* update)
{
    if (!m_bitmap || m_zoom != zoom) {
        const RectF* area = CInstViewBase::R2L_GetViewArea(id, 0);
        if (!area)
            return;
        m_bitmap.reset();
        const float width = std::trunc(area->Width * zoom), height = std::trunc(area->Height * zoom);
        // Written as a negated test so that a NaN size is refused too. The old bitmap is already
        // gone, so a refused call leaves the cache empty.
        if (!gui::IsDrawableCall(x, y, zoom) || !(width >= 1 && height >= 1))
            return;
        if (width > kLargestCacheSide || height > kLargestCacheSide) {
            // No bitmap is kept on this path, so each later draw of such a view comes back here
            // and draws directly.
            CInstViewBase::L2R_Draw(id, g, x, y, zoom, index, update);
            return;
        }
        m_bitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<Gdiplus::INT>(width),
                                                     static_cast<Gdiplus::INT>(height), Gdiplus::PixelFormat32bppARGB);
        m_zoom = zoom;
        Gdiplus::Graphics canvas(m_bitmap.get());
        const CGraphicsQualityScope quality(&canvas, false);
        // Drawn at offset 0 and without an update rectangle: the bitmap must hold the whole view,
        // as later draws may show it at other offsets or need other parts.
        CInstViewBase::L2R_Draw(id, canvas, 0.0f, 0.0f, zoom, index, nullptr);
    }
    // The offsets say how far the view is scrolled, so the picture moves the opposite way: x = 30
    // puts its left edge at -30.
    g.DrawImage(m_bitmap.get(), -x, -y);
}

// Only discards the picture and asks for no repaint; the next draw makes a new one.
void CInstViewCache::L2R_TriggerId(int /*id*/, short index)
{
    if (index == 1)
        m_bitmap.reset();
}

void CInstViewCache::L2R_ViewAreaChanged(int id, short index)
{
    m_bitmap.reset();
    CInstViewBase::L2R_ViewAreaChanged(id, index);
}

// The bitmap must go before the request is passed up, or a draw that answers it would replay the
// old picture.
void CInstViewCache::R2L_Redraw(int id, short index)
{
    m_bitmap.reset();
    CInstViewBase::R2L_Redraw(id, index);
}

// A request for one area discards the whole bitmap as well, since the cache keeps no record of
// which parts are valid.
void CInstViewCache::R2L_RedrawArea(int id, const RectF& area, short index)
{
    m_bitmap.reset();
    CInstViewBase::R2L_RedrawArea(id, area, index);
}
