// The front-panel editing overlay: the items' outlines, the single
// selection's edge-alignment handles and resize corners, the grouped views,
// the readout and, on the viewed module's own panel, its frame with the
// marks of items that lie outside it and the edge grips.

#include "editor/panel/GuiEditState.h"

#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingScopes.h"
#include "drawing/UiFont.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusPath.h"
#include "platform/GdiplusPen.h"
#include "platform/GdiplusRegion.h"

#include <algorithm>
#include <memory>

using namespace Gdiplus;

namespace {

// ARGB values carry the opacity in the top byte: 0x64 is 100 of 255, so unselected outlines let
// the panel show through, while 0xFF in the selected pen is opaque.
constexpr ARGB kItemPen = 0x64FFFFFF;
constexpr ARGB kSelectedPen = 0xFFFFFFFF;
constexpr ARGB kHandleBlue = 0xFF7896FF;
constexpr ARGB kCornerPen = 0x964064FA;
constexpr ARGB kGroupPen = 0x4BFFFFFF;
constexpr ARGB kBoundsPen = 0x96FFFFFF;
constexpr ARGB kReadoutShadow = 0x80000000;
constexpr ARGB kReadoutText = 0xFFFFFFFF;
constexpr ARGB kOutsideSubPanel = 0x40000000;
constexpr ARGB kFramePen = 0x5A404040;
constexpr ARGB kUnalignedSidePen = 0xC8404040;
constexpr ARGB kOutOfAreaPen = 0xFFFF0000;
constexpr ARGB kGripPen = 0xE6FFFFFF;
constexpr int kReadoutFont = 24;

RectF Scaled(const RectF& r, float zoom)
{
    return RectF(r.X * zoom, r.Y * zoom, r.Width * zoom, r.Height * zoom);
}

// Takes the rectangle by value, so the caller's own stays unchanged.
RectF Grown(RectF r, float by)
{
    r.Inflate(by, by);
    return r;
}

} // namespace

// Draws in panel pixels under a translation that is undone at the end. The clip is narrowed for
// the items, views and readout and restored before the frame, so the order of the steps matters.
void CGuiEditState::Draw(Graphics& g, float zoom, const PointF& scrollOffset) const
{
    CInstCustom* viewed = m_viewed.GetModule();
    if (!m_edited.GetModule() || m_hidden || zoom <= 0)
        return;
    const CGraphicsQualityScope quality(&g, true);
    const PointF origin = GetPanelOrigin(zoom);
    const float dx = origin.X - scrollOffset.X, dy = origin.Y - scrollOffset.Y;
    g.TranslateTransform(dx, dy);

    Region saved;
    // Read after the translation and put back before it is undone, so the saved region returns to
    // the same place on the surface.
    g.GetClip(&saved);
    RectF client = GetClientArea(zoom);
    // The translation already contains the panel's place on the body, so the area starts at zero
    // here.
    client.X = client.Y = 0;
    if (EditsViewedModule()) {
        g.SetClip(client, CombineModeIntersect);
    } else {
        // The viewed panel, with what lies outside the entered sub-panel dimmed.
        const PointF path = GetPathOffset();
        RectF outer = viewed ? Scaled(viewed->GetGuiRect(), zoom) : RectF();
        // Coordinates count from the entered sub-panel, so the viewed panel lies back by the path:
        // an offset of (10,4) at zoom 8 puts its corner at (-80,-32).
        outer.X = -path.X * zoom;
        outer.Y = -path.Y * zoom;
        g.SetClip(outer, CombineModeReplace);
        GraphicsPath subPanel;
        AddRoundRectPath(&subPanel, client, zoom, false);
        Region outside(outer);
        // With the rounded sub-panel cut out of the clip, one fill of the whole outer rectangle
        // dims just what surrounds it.
        outside.Exclude(&subPanel);
        g.SetClip(&outside, CombineModeIntersect);
        const SolidBrush dim{Color(kOutsideSubPanel)};
        g.FillRectangle(&dim, outer);
        // The dimming clip shuts out the sub-panel, where the items are drawn next, so it has to
        // be replaced before narrowing to the part of the sub-panel inside the viewed panel.
        g.SetClip(outer, CombineModeReplace);
        g.SetClip(client, CombineModeIntersect);
    }

    DrawItems(g, zoom);
    Pen group(Color(kGroupPen), 3.0f / 16 * zoom);
    group.SetDashStyle(DashStyleDot);
    for (const CGuiViewRef& view : m_views)
        if (view.IsGrouped())
            DrawRoundRect(&g, &group, Scaled(view.GetBounds(), zoom), zoom);
    // A single item gets handles and corners in DrawItems instead of a common dashed outline.
    if (m_selection.size() >= 2) {
        Pen bounds(Color(kBoundsPen), 0.2f * zoom);
        bounds.SetDashStyle(DashStyleDash);
        DrawRoundRect(&g, &bounds, GetSelectionBounds(zoom), zoom);
    }
    // Comes after the outlines so that the text stays on top of them.
    if (!m_selection.empty())
        DrawReadout(g, zoom);
    g.SetClip(&saved, CombineModeReplace);

    // The frame and grips lie just outside the client area, so they would be cut off if the clip
    // were still narrowed.
    if (EditsViewedModule())
        DrawClientFrame(g, zoom);
    g.TranslateTransform(-dx, -dy);
}

void CGuiEditState::DrawItems(Graphics& g, float zoom) const
{
    Pen item(Color(kItemPen), 3.0f / 16 * zoom);
    item.SetDashStyle(DashStyleDash);
    Pen selected(Color(kSelectedPen), zoom / 4);
    // Goes in collection order, so the topmost item is also painted last. Pen widths follow the
    // zoom, which keeps the outlines in proportion to the panel.
    for (const CViewUpdate& entry : m_items) {
        const RectF rect = Scaled(entry.GetRect(), zoom);
        if (!IsSelected(entry))
            DrawRoundRect(&g, &item, rect, zoom);
        else if (m_selection.size() > 1)
            DrawRoundRect(&g, &selected, rect, zoom);
        else
            DrawSingleSelection(g, rect, zoom);
    }
}

void CGuiEditState::DrawSingleSelection(Graphics& g, const RectF& rect, float zoom) const
{
    const float w = zoom / 4;
    // Relies on DrawItems calling this only for a selection of exactly one item; front() would be
    // invalid on an empty one. The rectangle passed in is that item's, so it matches the bounds
    // GetEdgeHandles works from.
    const CViewUpdate& item = m_selection.front();
    const SolidBrush blue{Color(kHandleBlue)};
    const SolidBrush white{Color(kSelectedPen)};
    Region kept;
    g.GetClip(&kept);
    // The clip is read twice: one copy is restored later, the other gets a hole for each handle so
    // that the outline does not run through it.
    Region outline;
    g.GetClip(&outline);
    for (const EdgeHandle& handle : GetEdgeHandles(zoom)) {
        if (handle.square.Width <= 0)
            continue;
        // A set flag gives a blue disc with a white arrow to the right or down, a clear one a
        // white disc with a blue arrow to the left or up. Bits 1 and 4 are the left and right
        // edges, hence the horizontal arrows.
        const bool set = item.TestFlag(handle.bit);
        g.FillEllipse(set ? &blue : &white, handle.square);
        const bool horizontal = handle.bit == 1 || handle.bit == 4;
        const int direction = horizontal ? (set ? ArrowRight : ArrowLeft) : (set ? ArrowDown : ArrowUp);
        FillArrow(&g, set ? &white : &blue, handle.square, direction, 0.65f, 0.35f);
        // The hole is wider than the handle by one pen width on each side: at zoom 8 the square of
        // 8 leaves a gap of 12.
        outline.Exclude(Grown(handle.square, w));
    }
    g.SetClip(&outline, CombineModeReplace);
    Pen pen(Color(kSelectedPen), w);
    DrawRoundRect(&g, &pen, rect, zoom);
    g.SetClip(&kept, CombineModeReplace);
    Pen corner(Color(kCornerPen), w);
    const float d = zoom;
    // GDI+ angles run clockwise from the positive x axis, so 180 with a sweep of 90 is the
    // top-left quarter. The arcs come after the full clip is back, so the handles' holes do not
    // cut them, and they mark the corners HitTestCorner tests.
    g.DrawArc(&corner, RectF(rect.X, rect.Y, d, d), 180, 90);
    g.DrawArc(&corner, RectF(rect.GetRight() - d, rect.Y, d, d), 270, 90);
    g.DrawArc(&corner, RectF(rect.GetRight() - d, rect.GetBottom() - d, d, d), 0, 90);
    g.DrawArc(&corner, RectF(rect.X, rect.GetBottom() - d, d, d), 90, 90);
}

void CGuiEditState::DrawReadout(Graphics& g, float zoom) const
{
    // HitTestReadout measures with the same font, so a change to the size or the font number has
    // to be made in both places.
    const std::unique_ptr<Font> font(CreateUiFont(kReadoutFont, 1.2f * zoom));
    const CString text = GetReadoutText(zoom);
    const RectF rect = GetReadoutRect(zoom);
    g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    const PointF shifts[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Four translucent copies, each one pixel off at whatever zoom, form a dark rim; the text
    // itself must follow them to lie on top.
    for (const PointF& shift : shifts) {
        RectF moved = rect;
        moved.Offset(shift);
        DrawTextInRect(&g, moved, text, font.get(), Color(kReadoutShadow), StringAlignmentNear, StringAlignmentCenter,
                       true);
    }
    DrawTextInRect(&g, rect, text, font.get(), Color(kReadoutText), StringAlignmentNear, StringAlignmentCenter, true);
}

void CGuiEditState::DrawClientFrame(Graphics& g, float zoom) const
{
    const float w = zoom / 4;
    RectF client = GetClientArea(zoom);
    client.X = client.Y = 0;
    // Growing by half the pen width puts the stroke wholly outside the area. At zoom 8 the pen is
    // 2 wide, so a client of 160 by 80 gives a frame from (-1,-1) to (161,81), and the stroke's
    // inner edge meets the client's.
    const RectF frame = Grown(client, w / 2);
    {
        const CGraphicsSharpScope sharp(&g, false);
        Pen pen(Color(kFramePen), w);
        g.DrawRectangle(&pen, frame);
        Pen unaligned(Color(kUnalignedSidePen), w);
        // The sides of the panel that do not follow the module's body.
        CInstModuleGui* gui = m_edited.GetModule() ? m_edited.GetModule()->GetCurrentGui() : nullptr;
        // Without a panel the flags are 0, so all four sides count as not aligned.
        const BYTE aligned = gui ? gui->GetEdgeFlags() : 0;
        const struct {
            int bit;
            PointF a, b;
        } sides[] = {
            {1, {frame.X, frame.Y}, {frame.X, frame.GetBottom()}},
            {2, {frame.X, frame.Y}, {frame.GetRight(), frame.Y}},
            {4, {frame.GetRight(), frame.Y}, {frame.GetRight(), frame.GetBottom()}},
            {8, {frame.X, frame.GetBottom()}, {frame.GetRight(), frame.GetBottom()}},
        };
        // The darker line goes over the frame already drawn. With flags 5, left and right are
        // aligned, so the top and bottom get it. The bits are those of GetEdgeHandles.
        for (const auto& side : sides)
            if (!(aligned & side.bit))
                g.DrawLine(&unaligned, side.a, side.b);
        DrawOutOfAreaMarks(g, frame, zoom);
    }
    // The grips across the ring around the area, at the middle of each side.
    Pen grip(Color(kGripPen), w / 2);
    // Four lines one pen width apart, centred on the middle of the side: at zoom 8 they stand at
    // -3, -1, 1 and 3. Each reaches from the client's edge outwards by w.
    const float offsets[] = {-1.5f * w, -0.5f * w, 0.5f * w, 1.5f * w};
    const float midX = client.X + client.Width / 2, midY = client.Y + client.Height / 2;
    for (float o : offsets) {
        g.DrawLine(&grip, midX + o, client.Y - w, midX + o, client.Y);
        g.DrawLine(&grip, midX + o, client.GetBottom(), midX + o, client.GetBottom() + w);
        g.DrawLine(&grip, client.X - w, midY + o, client.X, midY + o);
        g.DrawLine(&grip, client.GetRight(), midY + o, client.GetRight() + w, midY + o);
    }
}

void CGuiEditState::DrawOutOfAreaMarks(Graphics& g, const RectF& f, float zoom) const
{
    Pen pen(Color(kOutOfAreaPen), zoom / 4);
    const float z = zoom;
    for (const CViewUpdate& item : m_items) {
        const RectF r = Scaled(item.GetRect(), zoom);
        // An item that merely touches the frame from outside counts as outside, since the
        // comparisons include equality.
        const bool left = r.GetRight() <= f.GetLeft(), right = r.GetLeft() >= f.GetRight();
        const bool above = r.GetBottom() <= f.GetTop(), below = r.GetTop() >= f.GetBottom();
        if (!left && !right && !above && !below)
            continue; // it overlaps the frame
        if ((left || right) && !above && !below) {
            const float x = left ? f.GetLeft() : f.GetRight();
            // The mark covers the item's extent cut to the frame, but starts no nearer than one
            // zoom to the far corner and ends no nearer than one zoom to the near one. With the
            // frame from -1 to 81 and zoom 8, an item from 78 to 100 gives 73 to 81 instead of a
            // sliver of 3.
            const float start = std::min(std::max(r.GetTop(), f.GetTop()), f.GetBottom() - z);
            const float end = std::max(std::min(r.GetBottom(), f.GetBottom()), f.GetTop() + z);
            g.DrawLine(&pen, x, start, x, end);
        } else if ((above || below) && !left && !right) {
            const float y = above ? f.GetTop() : f.GetBottom();
            // The same limits as for the side marks, along the horizontal edge.
            const float start = std::min(std::max(r.GetLeft(), f.GetLeft()), f.GetRight() - z);
            const float end = std::max(std::min(r.GetRight(), f.GetRight()), f.GetLeft() + z);
            g.DrawLine(&pen, start, y, end, y);
        } else {
            // Beyond a corner: an L along both sides from it.
            const float x = left ? f.GetLeft() : f.GetRight(), y = above ? f.GetTop() : f.GetBottom();
            // Both arms point back along the frame: beyond the top right corner, one runs left and
            // the other down, each one zoom long.
            g.DrawLine(&pen, x, y, x + (left ? z : -z), y);
            g.DrawLine(&pen, x, y, x, y + (above ? z : -z));
        }
    }
}
