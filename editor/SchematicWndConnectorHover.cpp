// The connector under the pointer: a pulsing ring marks it where a link can
// start or end, and after 0.3 s of resting there its value readout fades in
// beside it (fully shown 0.1 s later), joined to it by an arrow. The phase
// counts the 20 ms ticks of the update timer, whose redraws keep the
// readout of a running engine's streams current. A hovered link shows its
// source's readout the same way. Also here: the window's list of modules
// whose panels are edited on their bodies.

#include "editor/SchematicWnd.h"

#include "model/ConnectorBase.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

constexpr float kPhaseStep = 0.02f;      // seconds per tick
constexpr float kPhaseLimit = 3600.0f;   // the phase wraps back by half of it
constexpr float kReadoutDelay = 0.3f;    // seconds before the readout shows
constexpr float kReadoutFadeRate = 10;   // opacity per second after that
constexpr float kNoSize = 1.1920929e-7f; // below this a rectangle has no area
// The readout box beside the connector (grid units).
constexpr float kReadoutWidth = 20, kReadoutHeight = 12;
constexpr float kOutputReadoutX = 4, kInputReadoutX = -24, kReadoutY = -6;
constexpr BYTE kRingAlpha = 0x96;

using Readout = Color (CSchematicWnd::*)(Graphics&, CConnectorBase&, float, const PointF&, RectF&) const;

// The readout that shows a connector type's values; null for none.
Readout ReadoutFor(int type)
{
    switch (type) {
    case ctString:
    case ctFloat:
    case ctInt:
    case ctTrigger:
    case ctBoolean:
    case ctFloatArray:
    case ctIntArray:
    case ctStringArray: return &CSchematicWnd::DrawValueReadout;
    case ctColour: return &CSchematicWnd::DrawColourReadout;
    case ctBitmap: return &CSchematicWnd::DrawBitmapReadout;
    case ctMono:
    case ctMono4: return &CSchematicWnd::DrawStreamScope;
    case ctMonoDouble:
    case ctMono4Double: return &CSchematicWnd::DrawStreamScopeDouble;
    case ctMonoBoolean: return &CSchematicWnd::DrawBoolStreamReadout;
    default: return nullptr;
    }
}

Rect UnionOf(const Rect& a, const Rect& b)
{
    if (a.Width <= 0 || a.Height <= 0)
        return b;
    if (b.Width <= 0 || b.Height <= 0)
        return a;
    const int left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    return Rect(left, top, std::max(a.X + a.Width, b.X + b.Width) - left,
                std::max(a.Y + a.Height, b.Y + b.Height) - top);
}

} // namespace

bool CSchematicWnd::IsPanelEditedModule(const CModuleRef& component) const
{
    return component.IsModule() && component.HasGuiComponent() && IsPanelEditOn(component)
           && m_model.IsSelected(component);
}

void CSchematicWnd::SetPanelEdit(const CModuleRef& module, bool on)
{
    const CInst* c = module.GetComponent();
    auto at = std::find(m_panelEditModules.begin(), m_panelEditModules.end(), c);
    if (on && c && at == m_panelEditModules.end())
        m_panelEditModules.push_back(c);
    else if (!on && at != m_panelEditModules.end())
        m_panelEditModules.erase(at);
}

bool CSchematicWnd::IsPanelEditOn(const CModuleRef& module) const
{
    const CInst* c = module.GetComponent();
    return c && std::find(m_panelEditModules.begin(), m_panelEditModules.end(), c) != m_panelEditModules.end();
}

bool CSchematicWnd::ToggleSelectedEditPanels()
{
    if (!m_editing)
        return false;
    m_model.ToggleEditPanels();
    RedrawSchematic();
    return true;
}

void CSchematicWnd::TrackConnectorHover(POINT point)
{
    const Rect old = m_connectorHover ? ConnectorHoverRect() : Rect();
    CConnectorBase* found = nullptr;
    const PointF p = ToSchematic(CPoint(point.x, point.y));
    const bool looking = (m_mouseMode == kMouseIdle || m_mouseMode == kMouseLinkDrag)
                         && (!m_editing || GetKeyState(VK_LMENU) >= 0) && m_model.HitTestCommandBar(p) < 0;
    if (looking) {
        const float z = m_model.GetZoom();
        const CModuleRef component = m_model.HitTestComponent(p);
        bool onPanel = component.HitTestResizeHandle(p, z);
        if (!onPanel && IsPanelEditedModule(component)) {
            CGuiEditState panel(component);
            panel.LoadItems(component);
            onPanel = panel.IsInClientArea(p, z);
        }
        if (!onPanel && !component.IsEmpty())
            found = component.ConnectorAt(p, z);
    }
    if (found && (!m_connectorHover || found != m_hoverConnector))
        SetHoveredConnector(found);
    else if (!found && m_connectorHover)
        ClearHoveredConnector();
    RedrawRect(UnionOf(old, ConnectorHoverRect()));
}

void CSchematicWnd::SetHoveredConnector(CConnectorBase* connector)
{
    m_connectorHover = connector != nullptr;
    m_hoverConnector = connector;
    m_connectorHoverLinkable = connector
                               && ((m_mouseMode == kMouseIdle && (connector->IsOutput() || connector->HasLinks()))
                                   || (m_mouseMode == kMouseLinkDrag && connector->IsInput()));
    m_connectorHoverPhase = 0;
}

void CSchematicWnd::ClearHoveredConnector()
{
    m_connectorHover = false;
    m_hoverConnector = nullptr;
    m_connectorHoverLinkable = false;
    m_connectorHoverPhase = 0;
}

Rect CSchematicWnd::TickConnectorHover()
{
    if (!m_connectorHover)
        return Rect();
    m_connectorHoverPhase += kPhaseStep;
    if (m_connectorHoverPhase > kPhaseLimit)
        m_connectorHoverPhase -= kPhaseLimit / 2;
    return ConnectorHoverRect();
}

RectF CSchematicWnd::ConnectorHitRect() const
{
    if (!m_hoverConnector)
        return RectF();
    const float z = m_model.GetZoom();
    const RectF r = m_hoverConnector->GetHitRect();
    return m_model.SchematicToView(RectF(r.X * z, r.Y * z, r.Width * z, r.Height * z));
}

RectF CSchematicWnd::ConnectorReadoutRect() const
{
    if (!m_hoverConnector)
        return RectF();
    const float z = m_model.GetZoom();
    const CPoint at = m_hoverConnector->GetPos();
    const float x = static_cast<float>(at.x) + (m_hoverConnector->IsOutput() ? kOutputReadoutX : kInputReadoutX);
    const float y = static_cast<float>(at.y) + kReadoutY;
    return m_model.SchematicToView(RectF(x * z, y * z, kReadoutWidth * z, kReadoutHeight * z));
}

Rect CSchematicWnd::ConnectorHoverRect() const
{
    const RectF hit = ConnectorHitRect();
    if (hit.IsEmptyArea())
        return Rect();
    RectF u;
    RectF::Union(u, hit, ConnectorReadoutRect());
    const float z = m_model.GetZoom();
    u.Inflate(z, z);
    const int left = static_cast<int>(u.X), top = static_cast<int>(u.Y);
    return Rect(left, top, static_cast<int>(u.X + u.Width) - left, static_cast<int>(u.Y + u.Height) - top);
}

void CSchematicWnd::DrawConnectorHover(Graphics& g) const
{
    const RectF r = ConnectorHitRect();
    if (r.Width <= kNoSize || r.Height <= kNoSize)
        return;
    const float z = m_model.GetZoom();
    if (m_connectorHoverLinkable) {
        const float width = z * 0.25f;
        const float b = std::fmod(m_connectorHoverPhase, 2.0f);
        const BYTE grey = static_cast<BYTE>(25 + static_cast<int>(std::fabs(1 - b) * 200));
        const Pen ring(Color(kRingAlpha, grey, grey, grey), width);
        RectF around = r;
        around.Inflate(width, width);
        g.DrawEllipse(&ring, around);
    }
    if (m_mouseMode == kMouseIdle && m_connectorHoverPhase > kReadoutDelay)
        DrawValueReadout(g, std::min((m_connectorHoverPhase - kReadoutDelay) * kReadoutFadeRate, 1.0f));
}

void CSchematicWnd::DrawValueReadout(Graphics& g, float opacity) const
{
    // A hovered link shows its source's value, beside the point on the link;
    // else the hovered connector shows its own.
    const CLink* link = HoveredLink();
    CConnectorBase* source = link ? link->GetSource() : nullptr;
    const bool fromLink = source != nullptr;
    CConnectorBase* connector = fromLink ? source : m_hoverConnector;
    if (!connector)
        return;
    const Readout readout = ReadoutFor(connector->GetType());
    if (!readout)
        return;
    const float z = m_model.GetZoom();
    PointF anchor;
    RectF box;
    if (fromLink) {
        anchor = m_model.SchematicToView(m_linkHoverPoint);
        box = LinkReadoutRect();
    } else {
        const RectF hit = ConnectorHitRect();
        anchor = PointF(hit.X + hit.Width / 2, hit.Y + hit.Height / 2);
        box = ConnectorReadoutRect();
    }
    const Color colour = (this->*readout)(g, *connector, opacity, anchor, box);
    Pen arrow(colour, z * 0.2f);
    arrow.SetEndCap(LineCapArrowAnchor);
    // From the box's edge nearer the anchor: to a link in a curve that
    // leaves the box level, to a connector straight and just short of it.
    const bool rightEdge = anchor.X > box.X;
    const float edge = rightEdge ? box.X + box.Width : box.X;
    const PointF start(edge, box.Y + box.Height / 2);
    if (fromLink) {
        const PointF control(rightEdge ? edge + 2 * z : edge - 2 * z, start.Y);
        const PointF end(control.X + 0.8f * (anchor.X - control.X), control.Y + 0.8f * (anchor.Y - control.Y));
        const PointF curve[] = {start, control, control, end};
        GraphicsPath path;
        path.AddBeziers(curve, 4);
        g.DrawPath(&arrow, &path);
    } else {
        g.DrawLine(&arrow, start, PointF(rightEdge ? anchor.X - 1.25f * z : anchor.X + 1.25f * z, anchor.Y));
    }
}
