// The schematic window's mouse-move road: each move is first heard by the
// components (the one under the pointer, the one that held it before, the
// one that holds the mouse), then followed by the gesture of the window's
// mouse mode, then by the hover trackers. The overlay drawn over the
// rendered schematic shows what the gestures and the hover found.

#include "editor/SchematicWnd.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawingScopes.h"
#include "engine/Synth.h"
#include "model/Inst.h"
#include "model/RunMode.h"
#include "model/ViewMouseEvent.h"
#include "platform/Cursor.h"
#include "platform/WindowInput.h"

using namespace Gdiplus;

namespace {

// Areas no larger than this are no area.
constexpr float kEpsilon = 1.1920929e-7f;
constexpr ARGB kHotCommandFill = 0x32404040;
constexpr ARGB kHotCommandLine = 0xFFBEBEBE;
constexpr ARGB kRenameFill = 0x20FFFFFF;
constexpr ARGB kRenameLine = 0x40404040;

void AddRoundedRect(GraphicsPath& path, const RectF& r, float radius)
{
    const float d = 2 * radius;
    path.AddArc(r.X, r.Y, d, d, 180, 90);
    path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path.CloseFigure();
}

} // namespace

void CSchematicWnd::ProcessMouseMove(UINT /*flags*/, int x, int y, bool skipRepeat)
{
    const CPoint point(x, y);
    // A repeat is a move to where this window last knew the pointer (the
    // buttons note it too); a move in another window at the same
    // coordinates is a move here all the same.
    if (skipRepeat && m_moveSeen && point == m_mousePoint)
        return;
    m_moveSeen = true;
    if (m_labelEdit.GetSafeHwnd())
        return; // the in-place edit has the mouse
    CViewLock lock(m_model.GetSynth());
    if (!m_leaveTracked) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        m_leaveTracked = TrackMouseEvent(&track) != FALSE;
    }
    const CPoint previous = m_mousePoint;
    m_prevMousePoint = m_mousePoint;
    m_mousePoint = point;
    const PointF p = ToSchematic(point);

    // Each component hears of one move once, however many roads lead to it.
    CInst* told = nullptr;
    if (!m_captured.GetComponent() && m_hovered.GetComponent()) {
        told = m_hovered.GetComponent();
        Send(m_hovered, CViewMouseEvent::mouseMoved, point);
    }
    CInst* under = m_model.HitTestComponent(p).GetComponent();
    // While the selection is dragged nothing under it hears the pointer;
    // on the plug-in's panel only modules do.
    if (m_mouseMode == kMouseSelectionDrag || !under) {
        m_hovered = CModuleRef();
    } else if (under != m_hovered.GetComponent() && (m_editing || under->IsModule())) {
        m_hovered = CModuleRef(under);
        if (under != told) {
            told = under;
            Send(m_hovered, CViewMouseEvent::mouseMoved, point);
        }
    }
    if (m_captured.GetComponent()) {
        m_toolTip.Hide();
        Send(m_captured, CViewMouseEvent::moved, point);
        UpdateHoverFeedback(point);
        RelayToToolTip(WM_MOUSEMOVE);
        return;
    }

    const PointF last(static_cast<REAL>(x), static_cast<REAL>(y));
    const PointF before(static_cast<REAL>(previous.x), static_cast<REAL>(previous.y));
    switch (m_mouseMode) {
    case kMousePan: PanTo(point); break;
    case kMouseSelectionDrag: TrackSelectionDrag(before, last); break;
    case kMouseLinkDrag: TrackLinkDrag(before, last); break;
    case kMouseLinkPoint: MoveLinkPoint(point); break;
    case kMouseMarquee: TrackMarquee(point); break;
    case kMouseResize: TrackSelectionResize(previous, point); break;
    default:
        if (IsPanelMouseMode())
            FrontPanelMouseMove(before, last);
        break;
    }

    SendIdleMove(point);
    if (GetRunMode() == 0) {
        if (m_editing || m_navigation)
            TrackCommandBarHover(point);
        if (m_editing) {
            TrackConnectorHover(POINT{x, y});
            TrackLinkHover(point);
            TrackLabelHover(point);
        }
    }
    UpdateHoverFeedback(point);
    RelayToToolTip(WM_MOUSEMOVE);
}

void CSchematicWnd::DrawOverlay(Graphics& g)
{
    if (GetRunMode() != 0)
        return;
    const float z = m_model.GetZoom();
    if (m_hotCommandRect.Width > kEpsilon && m_hotCommandRect.Height > kEpsilon) {
        GraphicsPath path;
        AddRoundedRect(path, m_hotCommandRect, z * 0.25f);
        SolidBrush fill{Color(kHotCommandFill)};
        Pen line(Color(kHotCommandLine), z * 0.125f);
        g.FillPath(&fill, &path);
        g.DrawPath(&line, &path);
    }
    switch (m_mouseMode) {
    case kMouseLinkDrag: DrawLinkDrag(g); break;
    case kMouseLinkPoint: DrawLinkPointHandles(g); break;
    case kMouseMarquee: DrawMarquee(g); break;
    case kMousePanelMarquee: DrawPanelBand(g); break;
    case kMouseSyncPainter: break;
    default:
        if (m_connectorHover)
            DrawConnectorHover(g);
        else if (m_linkHover)
            DrawLinkHover(g);
        else if (m_labelEdit.GetSafeHwnd())
            DrawRenameHighlight(g, true);
        else if (m_labelHover)
            DrawRenameHighlight(g, false);
        break;
    }
    DrawAutoLinkProposals(g);
}

void CSchematicWnd::DrawRenameHighlight(Graphics& g, bool editing) const
{
    int connector = -1;
    const RectF r = RenameHighlightRect(connector);
    const CModuleRef& target = editing ? m_labelEditTarget : m_labelHoverTarget;
    if (target.IsEmpty() || r.Width <= 0 || r.Height <= 0)
        return;
    const float z = m_model.GetZoom();
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    CGraphicsQualityScope quality(&g, true);
    SolidBrush white{Color(0xFFFFFFFF)};
    SolidBrush translucent{Color(kRenameFill)};
    Pen pen(Color(kRenameLine), z * 0.15f);
    const float d = 2 * z * 0.2f; // rounding radius 0.2 zooms
    if (connector < 0) {
        if (editing)
            FillRoundRect(&g, &white, r, d);
        else if (target.GetLabel().IsEmpty() && ctrl)
            FillRoundRect(&g, &translucent, r, d);
        DrawRoundRect(&g, &pen, r, d);
        return;
    }
    if (editing || (target.GetConnectorName(connector).IsEmpty() && ctrl)) {
        FillRoundRect(&g, editing ? static_cast<Brush*>(&white) : &translucent, r, d);
        DrawRoundRect(&g, &pen, r, d);
        return;
    }
    // The tab's outline, open on the side facing the component.
    const float h = r.Height;
    GraphicsPath tab;
    if (target.IsInputIndex(connector)) {
        tab.AddLine(r.X + r.Width, r.Y + h, r.X + h / 2, r.Y + h);
        tab.AddArc(RectF(r.X, r.Y, h, h), 90, 180);
        tab.AddLine(r.X + h / 2, r.Y, r.X + r.Width, r.Y);
    } else {
        tab.AddLine(r.X, r.Y, r.X + r.Width - h / 2, r.Y);
        tab.AddArc(RectF(r.X + r.Width - h, r.Y, h, h), -90, 180);
        tab.AddLine(r.X + r.Width - h / 2, r.Y + h, r.X, r.Y + h);
    }
    g.DrawPath(&pen, &tab);
}
