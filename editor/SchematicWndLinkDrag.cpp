// Dragging links in the schematic window (mouse mode 3). A press on an
// output draws a band from it to the pointer; released over an input that
// may take it, it becomes a new link. A press on an input with links picks
// up the input's top link (the last added) and carries its input end:
// dropped on another input it moves there, on its own input it goes to the
// bottom of the input's order, on empty space it is deleted. With Ctrl over
// empty space a component that suits the connector's type is made under
// the pointer and takes the link (with Shift inside a module: an output
// port of that type). While dragging, the band's end snaps to an input the
// link may go to. While Ctrl is held over empty space, the component the
// release would make is shown at the band's end, at half opacity.

#include "editor/SchematicWnd.h"

#include "editor/actions/ActionCreateNewLink.h"
#include "editor/actions/LinkActions.h"
#include "editor/toolbox/Toolbox.h"
#include "engine/Synth.h"
#include "model/ConnectorTypeId.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

constexpr ARGB kBandColour = 0x64000000;
constexpr int kPortPlacement = -2000;

bool Held(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

// What a Ctrl-drop makes for a connector type: a placement id, 0 for nothing.
int DropPlacementFor(int type)
{
    switch (type) {
    case ctString: return 88;
    case ctFloat: return 11;
    case ctInt: return 29;
    case ctPoly: return -5;
    case ctMono: return -6;
    case ctView: return -7;
    case ctArea: return 130;
    case ctTrigger: return -9;
    case ctBoolean: return 406;
    case ctBitmap: return -16;
    case ctFloatArray:
    case ctIntArray:
    case ctStringArray: return 236;
    case ctStream: return -39;
    case ctValue: return -51;
    default: return 0;
    }
}

// What the release makes for a connector type: with Shift an output port
// of that type, else what a Ctrl-drop makes.
int LinkDropPlacement(int type, bool shift)
{
    return shift ? -type + kPortPlacement : DropPlacementFor(type);
}

RectF Spanned(const PointF& a, const PointF& b)
{
    return RectF(std::min(a.X, b.X), std::min(a.Y, b.Y), std::fabs(b.X - a.X), std::fabs(b.Y - a.Y));
}

Rect Rounded(const RectF& r)
{
    const int left = static_cast<int>(std::floor(r.X)), top = static_cast<int>(std::floor(r.Y));
    return Rect(left, top, static_cast<int>(std::ceil(r.X + r.Width)) - left,
                static_cast<int>(std::ceil(r.Y + r.Height)) - top);
}

// The area (window pixels) that the preview picture at the band's end
// covers, with room for its outline.
RectF PreviewArea(const Bitmap& preview, const PointF& end, float z)
{
    return RectF(end.X - 4 * z, end.Y - 4 * z, static_cast<REAL>(preview.GetWidth()) + 2 * z,
                 static_cast<REAL>(preview.GetHeight()) + 4 * z);
}

// How many zooms the made component's top lies above the band's end.
float PreviewRise(const CModuleRef& made, int placementId)
{
    if (made.IsModule())
        return 2;
    switch (placementId) {
    case 88:
    case 29:
    case 11:
    case 406:
    case 236:
    case 1110: return 3;
    default: return placementId < 1 ? 3 : 1;
    }
}

} // namespace

bool CSchematicWnd::StartLinkDragAt(const CModuleRef& component, int n, CPoint point)
{
    const float z = m_model.GetZoom();
    PointF fixed;
    if (component.IsOutputIndex(n)) {
        m_linkDrag.source = component;
        m_linkDrag.pin = n;
        fixed = component.GetConnectorViewPos(n, z);
    } else if (component.IsInputIndex(n) && component.InputHasLinks(n)) {
        const CLinkRef top = component.GetLastInputLink(n);
        m_linkDrag.source = top.GetSource();
        m_linkDrag.pin = top.GetOutputPinNumber();
        const PointF s = top.GetSourcePos();
        fixed = PointF(s.X * z, s.Y * z);
    } else {
        return false;
    }
    BeginLinkDrag(m_model.SchematicToView(fixed), PointF(static_cast<REAL>(point.x), static_cast<REAL>(point.y)));
    return true;
}

void CSchematicWnd::BeginLinkDrag(const PointF& fixedEnd, const PointF& start)
{
    if (m_rebuildOnPaint) {
        RebuildBackBuffers();
        m_rebuildOnPaint = false;
    }
    // The screen under the band must be clean.
    m_toolTip.Hide();
    m_mouseMode = kMouseLinkDrag;
    m_linkDrag.fixedEnd = fixedEnd;
    m_linkDrag.start = start;
    m_linkDrag.current = start;
    TrackLinkDrag(start, start);
    UpdateLinkDropPreview();
}

void CSchematicWnd::TrackLinkDrag(const PointF& previous, const PointF& current)
{
    if (m_mouseMode != kMouseLinkDrag)
        return;
    m_linkDrag.current = current;
    m_linkDrag.dropAllowed = true;
    const float z = m_model.GetZoom();
    const PointF start = m_model.ViewToSchematic(m_linkDrag.start);
    CModuleRef from;
    int s = -1;
    const bool onStart = m_model.HitTestConnector(start, from, s);
    CModuleRef target;
    int j = -1;
    if (m_model.HitTestConnector(m_model.ViewToSchematic(current), target, j)) {
        if (target.IsInputIndex(j)) {
            // A carried link may go back to its own input; elsewhere a
            // second link between the same two connectors is refused.
            const bool own = onStart && from == target && s == j;
            const bool allowed = m_model.CanLink(m_linkDrag.source, m_linkDrag.pin, target, j)
                                 && (own || !target.FindInputLink(j, m_linkDrag.source, m_linkDrag.pin));
            if (allowed)
                m_linkDrag.current = m_model.SchematicToView(target.GetConnectorViewPos(j, z));
            else
                m_linkDrag.dropAllowed = false;
        } else {
            m_linkDrag.dropAllowed = false;
        }
    }
    UpdateLinkDropPreview();
    // The connector the drag began on went (a component removed it): the
    // drag ends as a release there would.
    if (!onStart) {
        EndLinkDrag(m_linkDrag.current);
        return;
    }
    RectF area = Spanned(m_linkDrag.fixedEnd, previous);
    RectF::Union(area, area, Spanned(m_linkDrag.fixedEnd, m_linkDrag.current));
    if (from.IsInputIndex(s)) {
        // The carried link's curve through its bend points.
        const RectF curve = m_model.SchematicToView(from.GetLastInputLink(s).GetViewRect(z));
        RectF::Union(area, area, curve);
    }
    area.Inflate(2 * z, 2 * z);
    if (m_previewBitmap) {
        RectF::Union(area, area, PreviewArea(*m_previewBitmap, previous, z));
        RectF::Union(area, area, PreviewArea(*m_previewBitmap, m_linkDrag.current, z));
    }
    RedrawRect(Rounded(area));
}

void CSchematicWnd::EndLinkDrag(const PointF& current)
{
    if (m_mouseMode != kMouseLinkDrag)
        return;
    m_mouseMode = kMouseIdle;
    UpdateLinkDropPreview();
    if (m_linkDrag.dropAllowed)
        FinishLinkDrag(m_linkDrag.start, current);
    m_linkDrag = LinkDrag();
    // The connector hover forgets its connector here.
    RedrawSchematic();
}

void CSchematicWnd::FinishLinkDrag(const PointF& start, const PointF& end)
{
    const float z = m_model.GetZoom();
    const PointF a = m_model.ViewToSchematic(start), b = m_model.ViewToSchematic(end);
    CModuleRef from, to;
    int s = -1, e = -1;
    if (!m_model.HitTestConnector(a, from, s))
        return;
    m_model.HitTestConnector(b, to, e);
    const bool ctrl = Held(VK_CONTROL);
    std::unique_ptr<CAction> action;
    if (from.IsInputIndex(s)) {
        if (e < 0 && ctrl) {
            const CModuleRef& source = m_linkDrag.source;
            if (source.IsOutputIndex(m_linkDrag.pin))
                CreateAtLinkDrop(b, z, source.GetConnectorType(m_linkDrag.pin), to, e,
                                 source.GetConnectorName(m_linkDrag.pin));
        }
        if (e < 0)
            action = std::make_unique<CActionDeleteTopLink>(&m_model, from, s);
        else if (to == from && e == s)
            action = std::make_unique<CActionMoveLinkPos>(&m_model, from, s, -1, 0);
        else
            action = std::make_unique<CActionMoveLink>(&m_model, from, s, to, e);
    } else if (from.IsOutputIndex(s)) {
        if (e < 0 && ctrl)
            CreateAtLinkDrop(b, z, from.GetConnectorType(s), to, e, from.GetConnectorName(s));
        if (e < 0)
            return;
        action = std::make_unique<CActionCreateNewLink>(&m_model, from, s, false, to, e, false);
    } else {
        return;
    }
    DoAction(std::move(action));
}

void CSchematicWnd::CreateAtLinkDrop(const PointF& end, float zoom, int connectorType, CModuleRef& component,
                                     int& connector, const CString& name)
{
    const int id = LinkDropPlacement(connectorType, Held(VK_SHIFT));
    if (id == 0)
        return;
    const CModuleRef made = PlaceComponent(PointF(end.X, end.Y - zoom), id, nullptr);
    // Nothing made: no link and no step either.
    if (made.IsEmpty())
        return;
    component = made;
    connector = 0;
    if (!name.IsEmpty())
        if (CInst* c = made.GetComponent())
            c->SetLabel(name);
    // Its own step, before the link's.
    CommitPlacedItems({made});
}

void CSchematicWnd::UpdateLinkDropPreview()
{
    m_previewShown = false;
    const float z = m_model.GetZoom();
    if (m_mouseMode == kMouseLinkDrag) {
        const PointF b = m_model.ViewToSchematic(m_linkDrag.current);
        CModuleRef over;
        int o = -1;
        // Over a connector the release links there; without Ctrl it makes nothing.
        if (!m_model.HitTestConnector(b, over, o) && Held(VK_CONTROL)) {
            m_previewShown = true;
            const bool shift = Held(VK_SHIFT);
            if (shift != m_previewShift) {
                m_previewShift = shift;
                if (m_previewBitmap) {
                    RedrawRect(Rounded(PreviewArea(*m_previewBitmap, m_linkDrag.current, z)));
                    m_previewBitmap.reset();
                }
            }
            if (!m_previewBitmap)
                MakeLinkDropPreview(b, shift);
        }
    }
    if (!m_previewShown && m_previewBitmap && m_mouseMode != kMouseLinkDrag)
        m_previewBitmap.reset();
}

void CSchematicWnd::MakeLinkDropPreview(const PointF& end, bool shift)
{
    // The type comes from the output the link leaves: the one at the fixed
    // end, which a carried link's input has the type of as well.
    const CModuleRef& giver = m_linkDrag.source;
    const int n = m_linkDrag.pin;
    if (!giver.IsOutputIndex(n))
        return;
    const int type = giver.GetConnectorType(n);
    if (type == 0)
        return;
    const int id = LinkDropPlacement(type, shift);
    CSynth* synth = m_model.GetSynth();
    if (id == 0 || !synth)
        return;
    // The top module takes no port: the release makes nothing there, so
    // nothing is shown either.
    if (id < kPortPlacement && m_model.GetShownModule() == synth->GetRootModule())
        return;
    const float z = m_model.GetZoom();
    // Made where the release would make it, in a module of its own outside
    // the schematic, and gone with it.
    CInstCustom scratch(CInstCustom::kTypeId, synth, nullptr, 0, 0);
    scratch.SetZoom(z);
    const CModuleRef made = PlaceComponent(PointF(end.X, end.Y - z), id, &scratch);
    CInst* component = made.GetComponent();
    if (!component)
        return;
    const CString name = giver.GetConnectorName(n);
    if (!name.IsEmpty())
        component->SetLabel(name);
    const Rect r = Rounded(made.GetViewRect(z));
    const int extra = static_cast<int>(4 * z);
    m_previewBitmap = std::make_unique<Bitmap>(r.Width + extra, r.Height + extra, PixelFormat32bppARGB);
    Graphics g(m_previewBitmap.get());
    // The component's top left lands 3 zooms left of the band's end and
    // its rise above it; the picture begins 4 zooms above and left of it.
    const float rise = PreviewRise(made, id);
    scratch.DrawContentsAt(g, z, static_cast<REAL>(r.X) - z, static_cast<REAL>(r.Y) - (4 - rise) * z, {}, {}, true, 0,
                           false, false, true);
}

void CSchematicWnd::DrawLinkDrag(Graphics& g)
{
    const float z = m_model.GetZoom();
    if (m_previewShown && m_previewBitmap) {
        // Half opacity: alpha scaled by 0.5.
        ColorMatrix half{};
        for (int i = 0; i < 5; ++i)
            half.m[i][i] = 1.0f;
        half.m[3][3] = 0.5f;
        ImageAttributes attributes;
        attributes.SetColorMatrix(&half, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
        const REAL w = static_cast<REAL>(m_previewBitmap->GetWidth());
        const REAL h = static_cast<REAL>(m_previewBitmap->GetHeight());
        g.DrawImage(m_previewBitmap.get(), RectF(m_linkDrag.current.X - 4 * z, m_linkDrag.current.Y - 4 * z, w, h), 0,
                    0, w, h, UnitPixel, &attributes);
    }
    CModuleRef from;
    int s = -1;
    m_model.HitTestConnector(m_model.ViewToSchematic(m_linkDrag.start), from, s);
    if (from.IsInputIndex(s)) {
        if (CLink* link = from.GetLastInputLink(s).GetLink()) {
            const PointF o = m_model.GetViewOffset();
            const PointF end = m_model.ViewToSchematic(m_linkDrag.current);
            const bool replace = end.X > 0 && end.Y > 0;
            g.TranslateTransform(-o.X, -o.Y);
            link->DrawWire(g, z, true, replace ? end.X : -1.0f, replace ? end.Y : -1.0f, 0);
            g.TranslateTransform(o.X, o.Y);
            return;
        }
    }
    Pen band(Color(kBandColour), z * 2 * 0.125f);
    band.SetDashStyle(DashStyleDash);
    g.DrawLine(&band, m_linkDrag.fixedEnd, m_linkDrag.current);
}
