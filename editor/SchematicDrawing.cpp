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
#include "engine/Synth.h"
#include "model/InstCustom.h"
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
    for (float h = (std::trunc((offset.X + left) / e) + 1) * e - offset.X; h <= right; h += e)
        add(darker(offset.X + h), PointF(h, top), PointF(h, bottom));
    stroke();
    for (float v = (std::trunc((offset.Y + top) / e) + 1) * e - offset.Y; v <= bottom; v += e)
        add(darker(offset.Y + v), PointF(left, v), PointF(right, v));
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

RectF CSchematicModifier::GetSelectionExtent() const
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
    // The badge of a synchronised copy reached by Tab, with the text under it.
    if (m_synth && !m_synth->GetEditorNavigation().m_syncShown.IsEmpty()) {
        const RectF circle = BadgeCircle(m_selection.front().GetViewRect(z), z);
        RectF::Union(e, e, RectF(circle.X, circle.Y, circle.Width, circle.Height + 2 * z));
    }
    e = SchematicToView(e);
    return RectF(e.X - z / 4, e.Y - z / 4, e.Width + z, e.Height + 0.75f * z);
}

void CSchematicModifier::DrawOverlay(Graphics& g, const RectF& rect, bool drawSelection) const
{
    if (!m_synth || m_selection.empty())
        return;
    DrawSyncBadge(g);
    RectF extent = GetSelectionExtent();
    if (!extent.IntersectsWith(rect))
        return;
    const float z = GetZoom();
    const InstList selected = GetSelectedComponents();
    const bool flashing = m_selection.size() == 1 && m_selection.front().GetFlash();
    SolidBrush fill{Color(flashing ? kFlashFill : kSelectionFill)};
    Pen outline(Color(flashing ? kFlashOutline : kSelectionOutline), z * 0.25f);
    const bool single = m_selection.size() == 1;
    CClipRectScope clip(&g, rect);
    const CDrawingReachScope reach(g, rect);
    // The selected components with their links, the highlight over them,
    // then the components again on top of it without links.
    DrawContents(g, selected, {}, false);
    {
        CGraphicsQualityScope quality(&g, true);
        for (const CModuleRef& handle : m_selection) {
            const RectF r = SchematicToView(handle.GetViewRect(z));
            // The command bar joins a single selection at its bottom-left corner.
            if (single && drawSelection)
                FillRoundRectSquareCorner(&g, &fill, r, 2 * z);
            else
                FillRoundRect(&g, &fill, r, 2 * z);
        }
    }
    DrawContents(g, selected, {}, true);
    CGraphicsQualityScope quality(&g, true);
    for (const CModuleRef& handle : m_selection) {
        const RectF r = SchematicToView(handle.GetViewRect(z));
        if (single && drawSelection)
            DrawRoundRectSquareCorner(&g, &outline, r, 2 * z);
        else
            DrawRoundRect(&g, &outline, r, 2 * z);
    }
    if (!drawSelection || m_clearingSelection)
        return;
    const RectF bounds = SchematicToView(GetSelectionBounds(true, false));
    if (!single) {
        Pen dashed(Color(kDashedFrame), z * 0.25f);
        dashed.SetDashStyle(DashStyleDash);
        DrawRoundRectSquareCorner(&g, &dashed, bounds, 2 * z);
    }
    DrawCommandBar(g, bounds);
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
    CGraphicsQualityScope quality(&g, true);
    SolidBrush fill{Color(state.m_syncOutOfSync ? kBadgeOutOfSyncFill : kBadgeFill)};
    Pen outline(Color(kBadgeOutline), z * 0.25f);
    g.FillEllipse(&fill, circle);
    g.DrawEllipse(&outline, circle);
    CString counter;
    counter.Format("%d OF %d", state.m_syncIndex + 1, state.m_syncCount);
    const float size = z * 1.125f;
    const RectF measured = MeasureTextWithFace(&g, counter, kBadgeFace, size, FontStyleBold, 1000.0f);
    const float centre = circle.X + circle.Width / 2;
    const float textTop = circle.Y + 0.25f * z + circle.Height - measured.Height;
    const RectF box(centre - measured.Width / 2 - z, textTop - 0.25f * z, measured.Width + 2 * z,
                    measured.Height + 0.5f * z);
    SolidBrush boxFill{Color(kBadgeBoxFill)};
    Pen boxOutline(Color(kBadgeOutline), 1.0f);
    FillRoundRect(&g, &boxFill, box, box.Height);
    DrawRoundRect(&g, &boxOutline, box, box.Height);
    DrawTextInRectNamedFontW(&g, RectF(box.X, box.Y + 0.125f * z, box.Width, box.Height), counter, kBadgeFace, size,
                             FontStyleBold, Color(kBadgeText), StringAlignmentCenter, StringAlignmentCenter, false);
    if (state.m_syncOutOfSync)
        DrawTextAtNamedFontW(&g, PointF(centre, circle.Y + circle.Height), "OUT OF SYNC", kBadgeFace, z, FontStyleBold,
                             Color(kBadgeOutline), StringAlignmentCenter, StringAlignmentNear);
}

void CSchematicModifier::DrawCommandBar(Graphics& g, const RectF& bounds) const
{
    const std::vector<int> commands = GetCommands();
    const float z = GetZoom();
    const float n = static_cast<float>(commands.size());
    const float width = (2 * n + 1.5f) * z, height = 2 * z + 2;
    const float top = bounds.Y + bounds.Height;
    const RectF bar(bounds.X, top, width, height);
    SolidBrush fill{Color(kCommandBarFill)};
    Pen outline(Color(kSelectionOutline), z * 0.25f);
    // Square at the top, where the bar hangs from the selection.
    GraphicsPath path;
    const float d = 2 * z;
    path.AddLine(bar.X, bar.Y, bar.X + bar.Width, bar.Y);
    path.AddArc(bar.X + bar.Width - d, bar.Y + bar.Height - d, d, d, 0, 90);
    path.AddArc(bar.X, bar.Y + bar.Height - d, d, d, 90, 90);
    path.CloseFigure();
    g.DrawPath(&outline, &path);
    g.FillPath(&fill, &path);
    Pen icon(Color(kCommandIcon), z * 0.2f);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // A plain mark per command: the bar's layout, not the pictures, is what the window hit-tests.
        const float x = bounds.X + 0.5f * z + static_cast<float>(i) * 2 * z, y = top + 1;
        const float q = z / 2;
        g.DrawLine(&icon, x + q, y + q, x + 2 * z - q, y + 2 * z - q);
        g.DrawLine(&icon, x + q, y + 2 * z - q, x + 2 * z - q, y + q);
    }
}
