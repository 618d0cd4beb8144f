// What the editing model paints for the shown module: the static layer
// (background, schematic area, grid, frame, the unselected components and
// their links) and the overlay (the selected components with their
// highlight, the dashed frame around several and the command bar).

#include "editor/SchematicModifier.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingReach.h"
#include "drawing/DrawingScopes.h"
#include "drawing/PixelMemo.h"
#include "editor/SchematicWnd.h"
#include "engine/Preferences.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/LinkRef.h"
#include "model/ModelPreferences.h"
#include "model/RunMode.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Gdiplus;

namespace {

constexpr ARGB kWindowBackground = 0xFFD8D8D8;
constexpr ARGB kAreaBackground = 0xFFD7D7D7;
constexpr ARGB kGridLine = 0xFFCDCDCD;
constexpr ARGB kFifthGridLine = 0xFFC0C0C0;
constexpr ARGB kFrame = 0x32A4A4A4;
constexpr ARGB kSelectionFill = 0x964078FF;
constexpr ARGB kSelectionOutline = 0xFFFFFFFF;
constexpr ARGB kFlashFill = 0x46FFFFFF;
constexpr ARGB kFlashOutline = 0xC84078FF;
constexpr ARGB kDashedFrame = 0x64FFFFFF;
constexpr ARGB kCommandBarFill = 0xAAFFFFFF;
constexpr ARGB kCommandIcon = 0xFF404040;
constexpr ARGB kBadgeFill = 0x324078FF;
constexpr ARGB kBadgeOutOfSyncFill = 0x32FF0000;
constexpr ARGB kBadgeOutline = 0xFFFFFFFF;
constexpr ARGB kBadgeBoxFill = 0xFFDCDCDC;
constexpr ARGB kBadgeText = 0xFF404040;
constexpr ARGB kDimmedSelected = 0x4B808080;
constexpr ARGB kMultiplicityText = 0xC0FFFFFF;
constexpr ARGB kTabFillTop = 0xC8E6E6E6;
constexpr ARGB kTabFillBottom = 0xC8F0F0F0;
constexpr ARGB kTabOutline = 0xC8B4B4B4;
constexpr ARGB kTabText = 0xFF505050;
// Areas no larger than this are no area.
constexpr float kEpsilon = 1.1920929e-7f;
// The upward transmitter: shown by its module in the module around it.
constexpr short kUpwardTransmitterType = 419;
const WCHAR* const kBadgeFace = u"Arial";

// Whether filling rect on g sets every pixel that g can draw on, whatever
// it held: rect lies on whole pixels and holds the clip's bounds.
bool CoversDrawable(Graphics& g, const RectF& rect)
{
    double dx = 0, dy = 0;
    RectF visible;
    if (!g.GetDeviceTranslation(dx, dy) || g.GetVisibleClipBounds(&visible) != Ok)
        return false;
    const auto whole = [](double v) { return v == std::floor(v); };
    return whole(rect.X + dx) && whole(rect.Y + dy) && whole(rect.Width) && whole(rect.Height)
           && rect.Contains(visible);
}

// The circle of a badge around a component's rectangle.
RectF BadgeCircle(const RectF& r, float zoom)
{
    const float radius = std::max(r.Width, r.Height) * 0.5f + 5 * zoom;
    return RectF(r.X + r.Width / 2 - radius, r.Y + r.Height / 2 - radius, 2 * radius, 2 * radius);
}

} // namespace

void CSchematicModifier::DrawGrid(Graphics& g, const RectF& rect) const
{
    DrawGridAt(g, rect, GetViewOffset());
}

void CSchematicModifier::DrawGridAt(Graphics& g, const RectF& rect, const PointF& offset) const
{
    const float e = GetZoom();
    if (e <= 0)
        return;
    const float left = rect.X - 2, top = rect.Y - 2;
    const float right = rect.X + rect.Width + 2, bottom = rect.Y + rect.Height + 2;
    Pen line(Color(kGridLine), 1.0f);
    Pen fifth(Color(kFifthGridLine), 1.0f);
    // Every fifth line counted from the schematic's origin is darker. The
    // lines of one colour and direction are stroked as one path when they
    // lie 2 pixels apart or more: then no two share a pixel, even
    // smoothed, and both colours are opaque, so this gives the pixels of
    // drawing them one by one (the horizontal ones over the vertical ones)
    // at one stroke's cost instead of hundreds.
    const auto darker = [e](float schematic) { return static_cast<long>(std::trunc(schematic / e + 0.1f)) % 5 == 0; };
    const bool together = e >= 2;
    GraphicsPath lines, fifths;
    const auto add = [&](bool dark, const PointF& a, const PointF& b) {
        if (!together) {
            g.DrawLine(dark ? &fifth : &line, a, b);
            return;
        }
        GraphicsPath& path = dark ? fifths : lines;
        path.StartFigure();
        path.AddLine(a, b);
    };
    const auto stroke = [&] {
        if (!together)
            return;
        g.DrawPath(&line, &lines);
        g.DrawPath(&fifth, &fifths);
        lines.Reset();
        fifths.Reset();
    };
    // A line at h lights the pixel column h: the drawing layer's pixel h
    // spans h to h + 1, so the one-pixel stroke runs down its middle.
    constexpr float kPixelCentre = 0.5f;
    for (float h = (std::trunc((offset.X + left) / e) + 1) * e - offset.X; h <= right; h += e)
        add(darker(offset.X + h), PointF(h + kPixelCentre, top), PointF(h + kPixelCentre, bottom));
    stroke();
    for (float v = (std::trunc((offset.Y + top) / e) + 1) * e - offset.Y; v <= bottom; v += e)
        add(darker(offset.Y + v), PointF(left, v + kPixelCentre), PointF(right, v + kPixelCentre));
    stroke();
}

void CSchematicModifier::FillArea(Graphics& g, const RectF& rect, const PointF& offset) const
{
    // The part of rect that lies inside the schematic area.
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
    DrawGridAt(g, inside, offset);
}

void CSchematicModifier::DrawFrame(Graphics& g, const PointF& offset) const
{
    // A translucent band of width f just outside the schematic area.
    const float zoom = GetZoom();
    const float f = zoom * 1.5f + 4;
    const float limit = kGridLimit * zoom;
    const float x0 = -f - offset.X, y0 = -f - offset.Y;
    SolidBrush frame{Color(kFrame)};
    g.FillRectangle(&frame, RectF(x0, y0, limit + 2 * f, f));
    g.FillRectangle(&frame, RectF(x0, limit - offset.Y, limit + 2 * f, f));
    g.FillRectangle(&frame, RectF(x0, -offset.Y, f, limit));
    g.FillRectangle(&frame, RectF(limit - offset.X, -offset.Y, f, limit));
}

void CSchematicModifier::DrawContents(Graphics& g, const InstList& include, const InstList& exclude, bool noLinks) const
{
    DrawContentsAt(g, include, exclude, noLinks, GetViewOffset());
}

void CSchematicModifier::DrawContentsAt(Graphics& g, const InstList& include, const InstList& exclude, bool noLinks,
                                        const PointF& offset) const
{
    CInstCustom* module = GetShownModule();
    if (!module)
        return;
    const float zoom = GetZoom();
    CGraphicsQualityScope quality(&g, false);
    const CPixelMemoScope remembered(g, &m_paintMemo);
    if (GetRunMode() == 0) {
        module->DrawContentsAt(g, zoom, offset.X, offset.Y, include, exclude, true, 0, false,
                               GetModelPreferences().linksOnTop, noLinks);
        return;
    }
    // The plug-in's panel: each component draws what the run mode shows of it.
    g.TranslateTransform(-offset.X, -offset.Y);
    CModuleContents& contents = module->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* component = contents.GetComponent(i);
        if (include.empty() || std::find(include.begin(), include.end(), component) != include.end())
            component->Draw(g, zoom, 0);
    }
    g.TranslateTransform(offset.X, offset.Y);
}

void CSchematicModifier::DrawStaticLayer(Graphics& g, const RectF& rect) const
{
    // What lies outside the layer's rectangle is left out.
    const CDrawingReachScope reach(g, rect);
    SolidBrush background{Color(kWindowBackground)};
    g.FillRectangle(&background, rect);
    FillArea(g, rect, GetViewOffset());
    DrawFrame(g, GetViewOffset());
    if (!m_synth)
        return;
    // When the opaque background covered every pixel that can be drawn on,
    // the layer's pixels now depend on the rectangle, the view and the
    // zoom alone: a repaint that draws the same contents draws each of them
    // over the pixels it found the time before.
    std::string layer;
    const PointF offset = GetViewOffset();
    for (const float value : {rect.X, rect.Y, rect.Width, rect.Height, offset.X, offset.Y, GetZoom()})
        DescribeValue(layer, value);
    const CPixelMemoFrame frame(g, CoversDrawable(g, rect) ? &m_paintMemo : nullptr, layer);
    DrawContents(g, {}, GetSelectedComponents(), false);
}

void CSchematicModifier::DrawModuleImage(Graphics& g, bool includeSelection) const
{
    const float side = kGridLimit * GetZoom();
    const PointF origin(0, 0);
    FillArea(g, RectF(0, 0, side, side), origin);
    DrawFrame(g, origin);
    if (m_synth)
        DrawContentsAt(g, {}, includeSelection ? InstList() : GetSelectedComponents(), false, origin);
}

void CSchematicModifier::RedrawComponentArea(Graphics& g, const RectF& rect, CInst* component) const
{
    FillArea(g, rect, GetViewOffset());
    if (!m_synth || !component || IsSelected(CModuleRef(component)))
        return;
    CClipRectScope clip(&g, rect);
    const CDrawingReachScope reach(g, rect);
    DrawContents(g, {component}, {}, true);
}

bool CSchematicModifier::SelectionLinksToItself() const
{
    if (m_selection.size() != 1)
        return false;
    CInst* only = m_selection.front().GetComponent();
    for (CLink* link : GetSelectionLinks())
        if (link->GetSource()->GetOwner() == only && link->GetTarget()->GetOwner() == only)
            return true;
    return false;
}

CModuleRef CSchematicModifier::WirelessBadgeTarget(bool& withText) const
{
    withText = false;
    CInstCustom* shown = GetShownModule();
    if (!m_synth || !shown || !IsPartnerNavigationActive())
        return CModuleRef();
    const CEditorNavigationState& state = m_synth->GetEditorNavigation();
    const auto inShown = [shown](const CModuleRef& c) { return shown->GetContents().Contains(c.GetComponent()); };
    // An upward transmitter is shown by its module in the module around it.
    const auto place = [&](const CModuleRef& c) {
        if (inShown(c))
            return c;
        if (c.GetTypeId() == kUpwardTransmitterType && inShown(c.GetParent()))
            return c.GetParent();
        return CModuleRef();
    };
    if (const CModuleRef partner = place(state.m_wirelessPartner); !partner.IsEmpty()) {
        withText = true;
        return partner;
    }
    return place(state.m_wirelessAnchor);
}

RectF CSchematicModifier::GetSelectionExtent(bool withLinks) const
{
    if (m_selection.empty())
        return RectF();
    const float z = GetZoom();
    RectF e = GetSelectionBounds(true, true);
    const RectF e2 = GetSelectionBounds(true, false);
    // Room for the command bar under the selection.
    const float n = static_cast<float>(GetCommands().size());
    const float left = std::min(e.X, e2.X);
    const float right = std::max(e.X + e.Width, e2.X + (2 * n + 2.5f) * z);
    const float bottom = std::max(e.Y + e.Height, e2.Y + e2.Height + 2 * z + 3);
    e = RectF(left, e.Y, right - left, bottom - e.Y);
    // The badges of the cycles, with the text under a synchronised copy's.
    bool withText = false;
    const bool syncBadge = m_synth && !m_synth->GetEditorNavigation().m_syncShown.IsEmpty();
    if (syncBadge || !WirelessBadgeTarget(withText).IsEmpty()) {
        const RectF circle = BadgeCircle(m_selection.front().GetViewRect(z), z);
        RectF::Union(e, e, RectF(circle.X, circle.Y, circle.Width, circle.Height + 2 * z));
    }
    if (withLinks)
        for (CLink* link : GetSelectionLinks())
            RectF::Union(e, e, CLinkRef(link).GetViewRect(z));
    if (m_selection.size() == 1)
        for (const RectF& tabs : {GetInputTabsBounds(m_selection.front()), GetOutputTabsBounds(m_selection.front())})
            if (tabs.Width > kEpsilon && tabs.Height > kEpsilon)
                RectF::Union(e, e, tabs);
    e = SchematicToView(e);
    return RectF(e.X - z / 4, e.Y - z / 4, e.Width + z, e.Height + 0.75f * z);
}

void CSchematicModifier::DrawOverlay(Graphics& g, const RectF& rect, bool drawSelection, bool dimNonModules,
                                     bool showConnectorTabs, bool outlineOnly) const
{
    if (!m_synth)
        return;
    DrawWirelessBadge(g);
    if (m_selection.empty())
        return;
    DrawSyncBadge(g);
    const float z = GetZoom();
    const bool single = m_selection.size() == 1;
    const bool selfLinked = SelectionLinksToItself();
    CClipRectScope clip(&g, rect);
    const CDrawingReachScope reach(g, rect);
    if (GetSelectionExtent(true).IntersectsWith(rect)) {
        const InstList selected = GetSelectedComponents();
        const bool flashing = single && m_selection.front().GetFlash();
        SolidBrush fill{Color(flashing ? kFlashFill : kSelectionFill)};
        Pen outline(Color(flashing ? kFlashOutline : kSelectionOutline), z * 0.25f);
        // The selected components with their links, the highlight over them,
        // then the components again on top of it without links.
        DrawContents(g, selected, {}, false);
        if (!m_clearingSelection) {
            CGraphicsQualityScope quality(&g, true);
            for (const CModuleRef& handle : m_selection) {
                if (outlineOnly || (dimNonModules && !handle.IsModule()))
                    continue;
                // The command bar joins a single selection at its bottom-left corner.
                const RectF r = SchematicToView(handle.GetViewRect(z));
                const bool square = single && drawSelection && !selfLinked;
                Region kept;
                g.GetClip(&kept);
                const bool panelFree = ExcludeGuiPanel(g, handle);
                if (square)
                    FillRoundRectSquareCorner(&g, &fill, r, 2 * z);
                else
                    FillRoundRect(&g, &fill, r, 2 * z);
                g.SetClip(&kept);
                // The panel's own pixels show over the area, not over the
                // module drawn before the highlight.
                if (panelFree)
                    RepaintUnderPanel(g, handle);
            }
        }
        DrawContents(g, selected, {}, true);
        if (!m_clearingSelection) {
            CGraphicsQualityScope quality(&g, true);
            for (const CModuleRef& handle : m_selection) {
                const RectF r = SchematicToView(handle.GetViewRect(z));
                DrawMultiplicityLabel(g, handle, r);
                if (single && drawSelection)
                    DrawRoundRectSquareCorner(&g, &outline, r, 2 * z);
                else
                    DrawRoundRect(&g, &outline, r, 2 * z);
                if (single && drawSelection && handle.CanResize())
                    DrawResizeMark(g, outline, r, z);
                DrawPanelDecorations(g, handle, false);
            }
            if (dimNonModules && drawSelection) {
                SolidBrush dim{Color(kDimmedSelected)};
                for (const CModuleRef& handle : m_selection)
                    if (!handle.IsModule())
                        FillRoundRect(&g, &dim, SchematicToView(handle.GetViewRect(z)), 2 * z);
            }
        }
    }
    if (m_clearingSelection)
        return;
    if (drawSelection) {
        CGraphicsQualityScope quality(&g, true);
        const RectF bounds = SchematicToView(GetSelectionBounds(true, false));
        if (!single || selfLinked) {
            Pen dashed(Color(kDashedFrame), z * 0.25f);
            dashed.SetDashStyle(DashStyleDash);
            DrawRoundRectSquareCorner(&g, &dashed, bounds, 2 * z);
        }
        if (showConnectorTabs && single)
            DrawConnectorTabs(g);
        DrawCommandBar(g, bounds);
    }
    if (m_wnd) {
        const CModuleRef edited = m_wnd->GetGuiEditState().GetViewedModule();
        if (IsSelected(edited))
            DrawPanelDecorations(g, edited, true);
    }
}

void CSchematicModifier::DrawPanelDecorations(Graphics& g, const CModuleRef& module, bool windowState) const
{
    if (!m_wnd || !module.IsModule() || !module.HasGuiComponent() || !m_wnd->IsPanelEditOn(module))
        return;
    CGuiEditState& own = m_wnd->GetGuiEditState();
    if (windowState) {
        own.LoadItems(own.GetEditedModule());
        own.Draw(g, GetZoom(), GetViewOffset());
        return;
    }
    // The window's own state draws its module last (above); any other
    // selected module with its edit panel on gets a state of its own.
    if (own.GetViewedModule() == module)
        return;
    CGuiEditState panel(module);
    panel.LoadItems(module);
    panel.Draw(g, GetZoom(), GetViewOffset());
}

RectF CSchematicModifier::GuiPanelViewRect(const CModuleRef& component) const
{
    CInstCustom* module = component.GetModule();
    if (!module || !module->GetCurrentGui())
        return RectF();
    const float z = GetZoom();
    const RectF area = module->GetGuiRect();
    return SchematicToView(RectF((static_cast<float>(module->GetX()) + area.X) * z,
                                 (static_cast<float>(module->GetY()) + area.Y) * z, area.Width * z, area.Height * z));
}

bool CSchematicModifier::ExcludeGuiPanel(Graphics& g, const CModuleRef& component) const
{
    const RectF panel = GuiPanelViewRect(component);
    if (panel.Width <= kEpsilon || panel.Height <= kEpsilon)
        return false;
    g.SetClip(panel, CombineModeExclude);
    return true;
}

void CSchematicModifier::RepaintUnderPanel(Graphics& g, const CModuleRef& component) const
{
    const RectF panel = GuiPanelViewRect(component);
    CClipRectScope clip(&g, panel);
    FillArea(g, panel, GetViewOffset());
}

void CSchematicModifier::DrawResizeMark(Graphics& g, const Pen& pen, const RectF& r, float z)
{
    // Two short strokes across the corner and a quarter arc inside them.
    const float right = r.X + r.Width, bottom = r.Y + r.Height;
    g.DrawLine(&pen, PointF(right - 1.5f * z, bottom - 0.25f * z), PointF(right - 0.25f * z, bottom - 1.5f * z));
    g.DrawLine(&pen, PointF(right - 0.9f * z, bottom - 0.25f * z), PointF(right - 0.25f * z, bottom - 0.9f * z));
    g.DrawArc(&pen, RectF(right - 2.5f * z, bottom - 2.5f * z, 2 * z, 2 * z), 0, 90);
}

void CSchematicModifier::DrawMultiplicityLabel(Graphics& g, const CModuleRef& component, const RectF& r) const
{
    CInstCustom* module = component.GetModule();
    const int n = module ? module->CountSyncedCopies() : 0;
    const bool statistics = CPreferences::Get().m_showModuleStatistics;
    if (n <= 1 && !statistics)
        return;
    CString text;
    if (n > 1)
        text.Format("x%d ", n);
    if (statistics && module && module->GetContents().GetComponentCount() > 0) {
        int components = 0, links = 0;
        component.CountContents(components, links);
        CString counts;
        counts.Format("(%d/%d)", components, links);
        text += counts;
    }
    if (text.IsEmpty())
        return;
    const float z = GetZoom();
    float o = n < 2 ? 1.25f : 3.0f;
    if (component.HasError() && !(module && module->GetCurrentGui()))
        o += 2;
    if (r.Width >= 15 * z)
        o += 12;
    const float width = r.Width - (o + 1) * z;
    if (width <= 0)
        return;
    DrawTextInRectNamedFontW(&g, RectF(r.X + o * z, r.Y, width, r.Height), text, kBadgeFace, z, FontStyleRegular,
                             Color(kMultiplicityText), StringAlignmentNear, StringAlignmentFar, false);
}

void CSchematicModifier::DrawConnectorTabs(Graphics& g) const
{
    if (m_selection.size() != 1)
        return;
    const CModuleRef& one = m_selection.front();
    const float z = GetZoom();
    CGraphicsQualityScope quality(&g, true);
    Pen pen(Color(kTabOutline), z * 0.1f);
    for (int i = 0; i < one.GetConnectorCount(); ++i) {
        const CString name = one.GetConnectorName(i);
        if (name.IsEmpty())
            continue;
        const RectF t = SchematicToView(GetConnectorTabRect(one, i));
        const float h = t.Height;
        const bool input = one.IsInputIndex(i);
        // The side facing the component stays open.
        GraphicsPath body, outline;
        if (input) {
            const RectF arc(t.X, t.Y, h, h);
            body.AddArc(arc, 90, 180);
            body.AddLine(t.X + h / 2, t.Y, t.X + t.Width, t.Y);
            body.AddLine(t.X + t.Width, t.Y + h, t.X + h / 2, t.Y + h);
            outline.AddLine(t.X + t.Width, t.Y + h, t.X + h / 2, t.Y + h);
            outline.AddArc(arc, 90, 180);
            outline.AddLine(t.X + h / 2, t.Y, t.X + t.Width, t.Y);
        } else {
            const RectF arc(t.X + t.Width - h, t.Y, h, h);
            body.AddLine(t.X, t.Y, t.X + t.Width - h / 2, t.Y);
            body.AddArc(arc, -90, 180);
            body.AddLine(t.X + t.Width - h / 2, t.Y + h, t.X, t.Y + h);
            outline.AddLine(t.X, t.Y, t.X + t.Width - h / 2, t.Y);
            outline.AddArc(arc, -90, 180);
            outline.AddLine(t.X + t.Width - h / 2, t.Y + h, t.X, t.Y + h);
        }
        body.CloseFigure();
        LinearGradientBrush gradient(t, Color(kTabFillTop), Color(kTabFillBottom), 90.0f);
        g.FillPath(&gradient, &body);
        g.DrawPath(&pen, &outline);
        CString text = name;
        if (const int split = text.Find(CModuleRef::kEditTextSeparator); split >= 0)
            text = text.Mid(split + 2);
        const RectF box(t.X + (input ? h / 4 : 0), t.Y + z / 7, t.Width - h / 4, t.Height);
        DrawTextInRectNamedFontW(&g, box, text, kBadgeFace, z * 1.1f, FontStyleRegular, Color(kTabText),
                                 StringAlignmentCenter, StringAlignmentCenter, false);
    }
}

// A badge's counter in its box at the bottom of the circle.
void CSchematicModifier::DrawBadge(Graphics& g, const RectF& circle, ARGB fillColour, const CString& counter,
                                   float textSize) const
{
    const float z = GetZoom();
    CGraphicsQualityScope quality(&g, true);
    SolidBrush fill{Color(fillColour)};
    Pen outline(Color(kBadgeOutline), z * 0.25f);
    g.FillEllipse(&fill, circle);
    g.DrawEllipse(&outline, circle);
    if (counter.IsEmpty())
        return;
    const RectF measured = MeasureTextWithFace(&g, counter, kBadgeFace, textSize, FontStyleBold, 1000.0f);
    const float centre = circle.X + circle.Width / 2;
    const float textTop = circle.Y + 0.25f * z + circle.Height - measured.Height;
    const RectF box(centre - measured.Width / 2 - z, textTop - 0.25f * z, measured.Width + 2 * z,
                    measured.Height + 0.5f * z);
    SolidBrush boxFill{Color(kBadgeBoxFill)};
    Pen boxOutline(Color(kBadgeOutline), 1.0f);
    FillRoundRect(&g, &boxFill, box, box.Height);
    DrawRoundRect(&g, &boxOutline, box, box.Height);
    DrawTextInRectNamedFontW(&g, RectF(box.X, box.Y + 0.125f * z, box.Width, box.Height), counter, kBadgeFace, textSize,
                             FontStyleBold, Color(kBadgeText), StringAlignmentCenter, StringAlignmentCenter, false);
}

// The wireless partner a Tab cycle shows, or the component it started from
// (without the counter): "SOURCE" for the start, else "2 OF 3".
void CSchematicModifier::DrawWirelessBadge(Graphics& g) const
{
    bool withText = false;
    const CModuleRef target = WirelessBadgeTarget(withText);
    if (target.IsEmpty())
        return;
    const float z = GetZoom();
    CString counter;
    if (withText) {
        int count = 0;
        bool anchorIsInput = false;
        const int index = GetPartnerIndex(count, anchorIsInput);
        if (index < 1)
            counter = "SOURCE";
        else
            counter.Format("%d OF %d", index, count);
    }
    DrawBadge(g, BadgeCircle(SchematicToView(target.GetViewRect(z)), z), kBadgeFill, counter, z * 1.1f);
}

// The synchronised copy a Tab cycle shows: a circle around it, red when it
// has drifted from the copy the cycle started from, with the counter in a
// box at its bottom and "OUT OF SYNC" under it then.
void CSchematicModifier::DrawSyncBadge(Graphics& g) const
{
    const CEditorNavigationState& state = m_synth->GetEditorNavigation();
    CInstCustom* shown = GetShownModule();
    if (state.m_syncShown.IsEmpty() || !shown || !shown->GetContents().Contains(state.m_syncShown.GetComponent()))
        return;
    const float z = GetZoom();
    const RectF circle = BadgeCircle(SchematicToView(state.m_syncShown.GetViewRect(z)), z);
    CString counter;
    counter.Format("%d OF %d", state.m_syncIndex + 1, state.m_syncCount);
    DrawBadge(g, circle, state.m_syncOutOfSync ? kBadgeOutOfSyncFill : kBadgeFill, counter, z * 1.125f);
    if (state.m_syncOutOfSync) {
        CGraphicsQualityScope quality(&g, true);
        DrawTextAtNamedFontW(&g, PointF(circle.X + circle.Width / 2, circle.Y + circle.Height), "OUT OF SYNC",
                             kBadgeFace, z, FontStyleBold, Color(kBadgeOutline), StringAlignmentCenter,
                             StringAlignmentNear);
    }
}

void CSchematicModifier::DrawCommandBar(Graphics& g, const RectF& bounds) const
{
    const std::vector<int> commands = GetCommands();
    const float z = GetZoom();
    const float n = static_cast<float>(commands.size());
    const float width = (2 * n + 1.5f) * z, height = 2 * z + 2;
    const float left = bounds.X, top = bounds.Y + bounds.Height, right = left + width, bottom = top + height;
    const bool flashing = m_selection.size() == 1 && m_selection.front().GetFlash();
    SolidBrush fill{Color(kCommandBarFill)};
    Pen outline(Color(flashing ? kFlashOutline : kSelectionOutline), z * 0.25f);
    // Square at the top left, where the bar hangs from the selection; its
    // right end rounds off where it reaches past the selection, else it
    // sweeps down from the selection's edge.
    GraphicsPath path;
    const float d = 2 * z;
    if (width > bounds.Width) {
        path.AddLine(left, top, right - d / 2, top);
        path.AddArc(right - d, top, d, d, -90, 90);
        path.AddArc(right - d, bottom - d, d, d, 0, 90);
    } else {
        const float big = 2 * height;
        path.AddLine(left, top, right, top);
        path.AddArc(right - big, bottom - big, big, big, 0, 90);
    }
    // Where the right end's arc meets the bottom edge.
    const float end = width > bounds.Width ? right - d / 2 : right - height;
    if (commands.size() > 1)
        path.AddLine(end, bottom, left + d, bottom);
    path.AddArc(left, bottom - d, d, d, 90, 90);
    path.AddLine(left, bottom - d / 2, left, top);
    path.CloseFigure();
    g.DrawPath(&outline, &path);
    g.FillPath(&fill, &path);
    Pen icon(Color(kCommandIcon), z * 0.2f);
    for (std::size_t i = 0; i < commands.size(); ++i)
        DrawCommandIcon(g, commands[i], left + 0.5f * z + static_cast<float>(i) * 2 * z, top + 1, 2 * z, 2 * z, icon);
}

void CSchematicModifier::DrawComponents(Graphics& g, const std::vector<CModuleRef>& components) const
{
    if (components.empty() || !m_synth)
        return;
    InstList listed;
    for (const CModuleRef& handle : components)
        if (CInst* c = handle.GetComponent())
            listed.push_back(c);
    CGraphicsQualityScope quality(&g, true);
    DrawContents(g, listed, {}, true);
}
