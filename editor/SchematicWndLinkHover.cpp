// Link hover and bend points in the schematic window. A link resting under
// the idle pointer pulses, shows its bend points as square handles and,
// after 0.3 s, fades in a readout of its source's value beside the pointer.
// Ctrl turns the mark into a round delete mark (a click deletes the link),
// Shift shows the straight line between the link's ends (a click
// straightens it). Pressing on the link grabs the bend point there, or a
// new one put into the curve; dragging moves it live (mouse mode 4) and the
// release makes the change one step to undo.

#include "editor/SchematicWnd.h"

#include "drawing/DrawingGeometry.h"
#include "editor/actions/LinkActions.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

constexpr float kPhaseStep = 0.02f;    // seconds per tick of the 20 ms timer
constexpr float kPhaseWrap = 3600.0f;  // the phase runs on, folded back by
constexpr float kPhaseFold = 1800.0f;  // half an hour, a multiple of the pulse
constexpr float kReadoutDelay = 0.3f;  // the readout starts to show after this
constexpr float kReadoutFadeRate = 10; // and is opaque 0.1 s later
constexpr ARGB kDarkHandle = 0xFF606060;
constexpr ARGB kLightHandle = 0xFFFFFFFF;

bool Held(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

Rect Rounded(const RectF& r)
{
    const int left = static_cast<int>(std::floor(r.X)), top = static_cast<int>(std::floor(r.Y));
    return Rect(left, top, static_cast<int>(std::ceil(r.X + r.Width)) - left,
                static_cast<int>(std::ceil(r.Y + r.Height)) - top);
}

// Dark handles on a light wire, white ones on a dark wire.
Color HandleColourOn(const Color& wire)
{
    const float luminance = (0.299f * wire.GetR() + 0.587f * wire.GetG() + 0.114f * wire.GetB()) / 255.0f;
    return Color(luminance > 0.5f ? kDarkHandle : kLightHandle);
}

} // namespace

bool CSchematicWnd::IsShownLink(CLink* link) const
{
    CInstCustom* module = m_model.GetShownModule();
    if (!module || !link)
        return false;
    const std::vector<CLink*>& links = module->GetContents().GetLinks();
    return std::find(links.begin(), links.end(), link) != links.end();
}

CLink* CSchematicWnd::HoveredLink() const
{
    return m_linkHover && IsShownLink(m_hoverLink.GetLink()) ? m_hoverLink.GetLink() : nullptr;
}

CLink* CSchematicWnd::LinkUnderPoint(const PointF& p) const
{
    CInstCustom* module = m_model.GetShownModule();
    if (!module)
        return nullptr;
    const float z = m_model.GetZoom();
    if (HoveredLink() && m_hoverLink.HitTest(p, z))
        return m_hoverLink.GetLink();
    return m_model.HitTestLink(p);
}

void CSchematicWnd::TrackLinkHover(CPoint point)
{
    const PointF p = ToSchematic(point);
    const float z = m_model.GetZoom();
    const CModuleRef under = m_model.HitTestComponent(p);
    const bool onSelected = !under.IsEmpty() && m_model.IsSelected(under);
    const bool onHandle = !under.IsEmpty() && under.CanResize() && under.HitTestResizeHandle(p, z);
    CModuleRef owner;
    int connector = -1;
    // A connector under the pointer is hovered itself, not the link at it.
    const bool onConnector = m_model.HitTestConnector(p, owner, connector);
    CLink* found = nullptr;
    if (m_mouseMode == kMouseIdle && !(m_editing && Held(VK_LMENU)) && !onSelected && !onHandle
        && m_model.HitTestCommandBar(p) < 0 && !onConnector)
        found = LinkUnderPoint(p);
    if (m_linkHover && !HoveredLink()) {
        // Its link went (an undo, another module shown): nothing to redraw of it.
        m_linkHover = false;
        m_hoverLink = CLinkRef();
        m_linkHoverPhase = 0;
    }
    if (!found) {
        if (m_linkHover) {
            const Rect old = LinkHoverRect();
            m_linkHover = false;
            m_hoverLink = CLinkRef();
            m_linkHoverPhase = 0;
            RedrawRect(old);
        }
        return;
    }
    if (m_rebuildOnPaint) {
        RebuildBackBuffers();
        m_rebuildOnPaint = false;
    }
    if (!m_linkHover || m_hoverLink.GetLink() != found) {
        if (m_linkHover)
            RedrawRect(LinkHoverRect());
        m_linkHover = true;
        m_hoverLink = CLinkRef(found);
        m_linkHoverPhase = 0;
    }
    Rect area = LinkHoverRect();
    PointF nearest, normal;
    m_hoverLink.FindNearestPoint(p, z, nearest, normal);
    const float length = std::hypot(normal.X, normal.Y);
    const PointF direction = length > 0 ? PointF(-normal.Y / length, normal.X / length) : PointF(1, 0);
    if (!(nearest.Equals(m_linkHoverPoint) && direction.Equals(m_linkHoverDirection))) {
        m_linkHoverPoint = nearest;
        m_linkHoverDirection = direction;
        area = UnionRectsI(area, LinkHoverRect());
    }
    RedrawRect(area);
}

RectF CSchematicWnd::LinkReadoutRect() const
{
    const float z = m_model.GetZoom();
    const PointF d = m_linkHoverDirection;
    const float dx = d.X < 0 ? -22.0f : 2.0f;
    const PointF corner(m_linkHoverPoint.X + (d.X * 2 + dx) * z, m_linkHoverPoint.Y + (d.Y * 2 - 6) * z);
    return m_model.SchematicToView(RectF(corner.X, corner.Y, 20 * z, 12 * z));
}

Rect CSchematicWnd::LinkHoverRect() const
{
    if (!HoveredLink())
        return Rect();
    const float z = m_model.GetZoom();
    RectF area = m_model.SchematicToView(m_hoverLink.GetViewRect(z));
    RectF::Union(area, area, LinkReadoutRect());
    area.Inflate(z, z);
    return Rounded(area);
}

Rect CSchematicWnd::TickLinkHover()
{
    if (!HoveredLink())
        return Rect();
    m_linkHoverPhase += kPhaseStep;
    if (m_linkHoverPhase > kPhaseWrap)
        m_linkHoverPhase -= kPhaseFold;
    return LinkHoverRect();
}

void CSchematicWnd::DeleteHoveredLink()
{
    // The link whose menu is open is not always the one the pointer is on.
    const CLinkRef link(IsShownLink(m_hoverLink.GetLink()) ? m_hoverLink.GetLink() : nullptr);
    const Rect old = LinkHoverRect();
    m_linkHover = false;
    m_hoverLink = CLinkRef();
    m_linkHoverPhase = 0;
    RedrawRect(old);
    CLink* l = link.GetLink();
    if (l && l->GetSource() && l->GetTarget())
        DoAction(std::make_unique<CActionDeleteLink>(&m_model, link.GetSource(), link.GetOutputPinNumber(),
                                                     link.GetTarget(), link.GetInputIndex()));
    RedrawSchematic();
}

bool CSchematicWnd::StraightenLink(const CLinkRef& link)
{
    if (!link.HasBendPoints())
        return false;
    const float z = m_model.GetZoom();
    DoAction(std::make_unique<CActionChangeLinkPoints>(&m_model, link, link.GetBendPoints(z), std::vector<PointF>()));
    RedrawSchematic();
    return true;
}

void CSchematicWnd::DrawLinkHover(Graphics& g)
{
    CLink* link = HoveredLink();
    if (!link)
        return;
    const float z = m_model.GetZoom();
    const PointF o = m_model.GetViewOffset();
    const float e = 1.0f - std::fabs(1.0f - std::fmod(m_linkHoverPhase, 2.0f));
    g.TranslateTransform(-o.X, -o.Y);
    link->DrawWire(g, z, false, 0, 0, e);
    g.TranslateTransform(o.X, o.Y);
    const Color wire(m_hoverLink.GetColour(e));
    const Color handle = HandleColourOn(wire);
    const bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT);
    if (shift && !ctrl && m_hoverLink.HasBendPoints()) {
        const PointF a = m_hoverLink.GetSourcePos(), b = m_hoverLink.GetTargetPos();
        Pen line(Color(0x40, wire.GetR(), wire.GetG(), wire.GetB()), z * 0.25f);
        line.SetDashStyle(DashStyleDash);
        g.DrawLine(&line, m_model.SchematicToView(PointF(a.X * z, a.Y * z)),
                   m_model.SchematicToView(PointF(b.X * z, b.Y * z)));
    } else if (!(ctrl && !shift)) {
        SolidBrush fill(handle);
        const float side = z * 0.375f;
        for (const PointF& b : m_hoverLink.GetBendPoints(z)) {
            const PointF c = m_model.SchematicToView(b);
            g.FillRectangle(&fill, c.X - side / 2, c.Y - side / 2, side, side);
        }
        // The source's readout, of the kind its type shows, with its arrow.
        if (m_linkHoverPhase > kReadoutDelay)
            DrawValueReadout(g, std::min((m_linkHoverPhase - kReadoutDelay) * kReadoutFadeRate, 1.0f));
    }
    if (ctrl && !shift) {
        // The delete mark: a disc in the link's colour with an X.
        const float d = z * 1.25f + 1;
        const PointF c = m_model.SchematicToView(m_linkHoverPoint);
        const RectF disc(c.X - d / 2, c.Y - d / 2, d, d);
        SolidBrush fill(wire);
        // Filled twice: the edge of one fill alone is too faint.
        g.FillEllipse(&fill, disc);
        g.FillEllipse(&fill, disc);
        Pen rim(wire, z * 0.375f);
        g.DrawEllipse(&rim, disc);
        const float inset = z * 0.375f;
        Pen cross(handle, z * 0.2f);
        const float r = d / 2 - inset;
        g.DrawLine(&cross, c.X - r, c.Y - r, c.X + r, c.Y + r);
        g.DrawLine(&cross, c.X - r, c.Y + r, c.X + r, c.Y - r);
    }
}

void CSchematicWnd::DrawLinkPointHandles(Graphics& g)
{
    CLink* link = m_linkPointDrag.link.GetLink();
    if (!IsShownLink(link))
        return;
    const float z = m_model.GetZoom();
    const PointF o = m_model.GetViewOffset();
    g.TranslateTransform(-o.X, -o.Y);
    link->DrawWire(g, z, true, -1.0f, -1.0f, 0);
    g.TranslateTransform(o.X, o.Y);
    SolidBrush fill(HandleColourOn(Color(m_linkPointDrag.link.GetColour(0))));
    const float side = z * 0.375f;
    for (const PointF& b : m_linkPointDrag.link.GetBendPoints(z)) {
        const PointF c = m_model.SchematicToView(b);
        g.FillRectangle(&fill, c.X - side / 2, c.Y - side / 2, side, side);
    }
}

void CSchematicWnd::BeginLinkPointDrag(CLink* link, CPoint point)
{
    if (!link)
        return;
    if (m_rebuildOnPaint) {
        RebuildBackBuffers();
        m_rebuildOnPaint = false;
    }
    m_model.ClearSelection();
    RedrawSchematic();
    const float z = m_model.GetZoom();
    m_mouseMode = kMouseLinkPoint;
    m_linkPointDrag.link = CLinkRef(link);
    m_linkPointDrag.before = m_linkPointDrag.link.GetBendPoints(z);
    const PointF p = ToSchematic(point);
    PointF grabbed;
    int index = m_linkPointDrag.link.HitTestBendPoint(p, z * 0.5f, z, grabbed);
    if (index < 0) {
        // A new bend point where the press met the curve: the segment's
        // index is the new point's place among the bend points.
        index = m_linkPointDrag.link.AddBendPoint(p, z);
        const std::vector<PointF> bends = m_linkPointDrag.link.GetBendPoints(z);
        if (index >= 0 && index < static_cast<int>(bends.size()))
            grabbed = bends[static_cast<std::size_t>(index)];
    }
    m_linkPointDrag.index = index;
    if (index >= 0) {
        const PointF at = m_model.SchematicToView(grabbed);
        MoveLinkPoint(CPoint(static_cast<LONG>(std::lround(at.X)), static_cast<LONG>(std::lround(at.Y))));
    }
}

void CSchematicWnd::MoveLinkPoint(CPoint point)
{
    const CLinkRef& link = m_linkPointDrag.link;
    if (m_mouseMode != kMouseLinkPoint || m_linkPointDrag.index < 0 || !IsShownLink(link.GetLink()))
        return;
    const float z = m_model.GetZoom();
    RectF area = link.GetViewRect(z);
    link.MoveBendPoint(m_linkPointDrag.index, ToSchematic(point), z);
    RectF::Union(area, area, link.GetViewRect(z));
    area.Inflate(z, z);
    RedrawRect(Rounded(m_model.SchematicToView(area)));
}

void CSchematicWnd::EndLinkPointDrag()
{
    if (m_mouseMode != kMouseLinkPoint)
        return;
    m_mouseMode = kMouseIdle;
    LinkPointDrag drag = std::move(m_linkPointDrag);
    m_linkPointDrag = LinkPointDrag();
    if (IsShownLink(drag.link.GetLink())) {
        const float z = m_model.GetZoom();
        DoAction(std::make_unique<CActionChangeLinkPoints>(&m_model, drag.link, std::move(drag.before),
                                                           drag.link.GetBendPoints(z)));
    }
    RedrawSchematic();
}
