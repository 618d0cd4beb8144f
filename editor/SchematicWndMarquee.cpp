// The schematic window's rubber band (marquee) selection and the resize of
// the one selected component by its handle.

#include "editor/SchematicWnd.h"

#include "drawing/DrawingGeometry.h"
#include "editor/actions/ActionResizeSelected.h"
#include "engine/Synth.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

// Around each band redrawn, for its outline.
constexpr float kBandMargin = 2.0f;
// The band's outline: a dashed translucent line, grey-black when the band
// was dragged rightwards (it takes what lies inside), dark green with a
// dash-dot rhythm leftwards (it takes what it touches).
constexpr float kBandPen = 1.3f;
constexpr ARGB kBandRightwards = 0x64000000;
constexpr ARGB kBandLeftwards = 0x64003200;

Rect Rounded(const RectF& r)
{
    const int left = static_cast<int>(std::lround(r.X)), top = static_cast<int>(std::lround(r.Y));
    return Rect(left, top, static_cast<int>(std::lround(r.X + r.Width)) - left,
                static_cast<int>(std::lround(r.Y + r.Height)) - top);
}

RectF Band(CPoint from, CPoint to)
{
    return RectF(static_cast<REAL>(from.x), static_cast<REAL>(from.y), static_cast<REAL>(to.x - from.x),
                 static_cast<REAL>(to.y - from.y));
}

// The selection the band began with, then what the band holds (width
// positive) or touches (width negative); with Shift added to it.
void SelectByBand(CSchematicModifier& model, const std::vector<CModuleRef>& base, const RectF& band)
{
    const bool additive = GetKeyState(VK_SHIFT) < 0;
    // Back to the base: a module of it keeps a properties panel it shows.
    model.ClearSelection();
    model.AddToSelection(base, true);
    if (band.Width < 0)
        model.SelectTouchingRect(band, additive);
    else
        model.SelectInRect(band, additive);
}

} // namespace

// ---- Marquee -------------------------------------------------------------------------------

void CSchematicWnd::BeginMarquee()
{
    if (!(m_editing || m_navigation))
        return;
    if (GetKeyState(VK_SHIFT) >= 0 && !m_model.GetSelection().empty()) {
        m_model.ClearSelection(true);
        m_model.ClearPartnerState();
        RefreshPanelHost(false);
        RedrawSchematic();
    }
    RebuildBackBuffers();
    m_mouseMode = kMouseMarquee;
    m_marqueeBase = m_model.GetSelection();
    m_marqueeRect = m_model.ViewToSchematic(Band(m_dragAnchor, m_dragAnchor));
    m_captured = CModuleRef();
}

void CSchematicWnd::TrackMarquee(CPoint point)
{
    if (m_mouseMode != kMouseMarquee)
        return;
    CViewLock lock(m_model.GetSynth());
    const RectF band = Band(m_dragAnchor, point);
    const RectF previousBand = Band(m_dragAnchor, m_prevMousePoint);
    m_marqueeRect = m_model.ViewToSchematic(band);
    const RectF oldExtent = m_model.GetSelectionExtent();
    // Each step selects afresh from the selection the band began with, so
    // that moving back gives up what the band no longer covers. While the
    // band is drawn its modules do not look for their copies.
    for (const CModuleRef& selected : m_model.GetSelection())
        ResumeSyncUpdates(selected);
    SelectByBand(m_model, m_marqueeBase, m_marqueeRect);
    for (const CModuleRef& selected : m_model.GetSelection())
        SuspendSyncUpdates(selected);
    RedrawMarqueeStep(oldExtent, band, previousBand);
}

void CSchematicWnd::RedrawMarqueeStep(const RectF& oldExtent, const RectF& band, const RectF& previousBand)
{
    RectF area = UnionRectsF(oldExtent, m_model.GetSelectionExtent());
    for (const RectF& b : {band, previousBand}) {
        const RectF n = NormalizeRectF(b);
        area = UnionRectsF(
            area, RectF(n.X - kBandMargin, n.Y - kBandMargin, n.Width + 2 * kBandMargin, n.Height + 2 * kBandMargin));
    }
    RedrawRect(Rounded(area));
}

void CSchematicWnd::DrawBand(Graphics& g, const RectF& band, float z)
{
    const bool rightwards = band.Width >= 0;
    Pen pen(Color(rightwards ? kBandRightwards : kBandLeftwards), kBandPen);
    // Dash lengths are in pen widths.
    const REAL right[] = {z * 0.5f / kBandPen, z * 0.25f / kBandPen};
    const REAL left[] = {z / 3 / kBandPen, z / 6 / kBandPen, z / 3 / kBandPen, z * 0.5f / kBandPen};
    if (rightwards)
        pen.SetDashPattern(right, 2);
    else
        pen.SetDashPattern(left, 4);
    g.DrawRectangle(&pen, NormalizeRectF(band));
}

void CSchematicWnd::DrawMarquee(Graphics& g) const
{
    if (m_mouseMode != kMouseMarquee)
        return;
    const PointF offset = m_model.GetViewOffset();
    RectF band = m_marqueeRect;
    band.Offset(-offset.X, -offset.Y);
    DrawBand(g, band, m_model.GetZoom());
}

void CSchematicWnd::EndMarquee()
{
    if (m_mouseMode != kMouseMarquee)
        return;
    CViewLock lock(m_model.GetSynth());
    // A press and release without a move leaves a band of no width: it
    // takes in nothing, and without Shift the selection stays cleared.
    SelectByBand(m_model, m_marqueeBase, m_marqueeRect);
    ResumeAllSyncUpdates();
    m_marqueeBase.clear();
    m_marqueeRect = RectF();
    m_mouseMode = kMouseIdle;
}

// ---- Selection resize ----------------------------------------------------------------------

void CSchematicWnd::BeginSelectionResize()
{
    if (m_model.GetSelection().size() != 1)
        return;
    RedrawSchematic();
    if (m_rebuildOnPaint) {
        RebuildBackBuffers();
        m_rebuildOnPaint = false;
    }
    m_mouseMode = kMouseResize;
    m_resizeStartRect = m_model.GetSelection().front().GetGridRect();
}

namespace {

// The window point on the zoom grid, kept inside the client area and the
// module's area.
CPoint SnappedPoint(const CSchematicModifier& model, const RECT& client, CPoint point)
{
    const float z = model.GetZoom();
    PointF p = model.ViewToSchematic(PointF(static_cast<REAL>(point.x), static_cast<REAL>(point.y)));
    p = model.SchematicToView(PointF(std::round(p.X / z) * z, std::round(p.Y / z) * z));
    const PointF areaEnd =
        model.SchematicToView(PointF(CSchematicModifier::kGridLimit * z, CSchematicModifier::kGridLimit * z));
    const float x = std::min(std::max(p.X, 0.0f), std::min(static_cast<float>(client.right), areaEnd.X));
    const float y = std::min(std::max(p.Y, 0.0f), std::min(static_cast<float>(client.bottom), areaEnd.Y));
    return CPoint(static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y)));
}

} // namespace

void CSchematicWnd::TrackSelectionResize(CPoint previous, CPoint current)
{
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    if (m_mouseMode != kMouseResize || selection.empty())
        return;
    const float z = m_model.GetZoom();
    const RectF r = m_model.SchematicToView(selection.front().GetViewRect(z));
    // Growing waits until the pointer is past the edge; shrinking does not.
    if (current.x > previous.x && static_cast<float>(current.x) < r.X + r.Width)
        current.x = previous.x;
    if (current.y > previous.y && static_cast<float>(current.y) < r.Y + r.Height)
        current.y = previous.y;
    RECT client{};
    GetClientRect(&client);
    const CPoint a = SnappedPoint(m_model, client, previous), b = SnappedPoint(m_model, client, current);
    const RectF before = m_model.GetSelectionExtent();
    m_model.ResizeComponents(selection, static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y));
    RedrawRect(Rounded(UnionRectsF(before, m_model.GetSelectionExtent())));
}

void CSchematicWnd::EndSelectionResize()
{
    if (m_mouseMode != kMouseResize)
        return;
    m_mouseMode = kMouseIdle;
    const std::vector<CModuleRef>& selection = m_model.GetSelection();
    if (selection.empty())
        return;
    DoAction(std::make_unique<CActionResizeSelected>(&m_model, m_resizeStartRect, selection.front().GetGridRect(),
                                                     selection));
    RefreshPanelHost(false);
}
