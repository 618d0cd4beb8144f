// The gestures that edit a module's front panel on its body: a press picks
// one of them from what lies under the pointer (an edge of the panel's
// client area, the measurement readout, an edge-alignment handle, a resize
// corner of the selected item, an item, or empty panel space), the moves
// drive it (modes 7 to 12) and the release turns it into a step to undo.

#include "editor/SchematicWnd.h"

#include "drawing/DrawingGeometry.h"
#include "editor/actions/GuiPanelActions.h"
#include "engine/Preferences.h"
#include "platform/Cursor.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {

// Turns presses, moves and releases on a module's panel into changes of its client area, its items
// and their selection. FrontPanelMouseDown sets m_mouseMode and stores the gesture's start values,
// FrontPanelMouseMove applies a live preview worked out from them, and FrontPanelMouseUp puts
// area, item or selection back to the start before handing the total change to DoAction.
// m_guiEditState carries the loaded items and the selection from one call to the next, so items
// must be loaded before a hit test. The functions at the end test mode and position first and lead
// from the mouse handlers into the gestures.
enum PanelMode : int {
    kBand = 7,
    kClientResize = 8,
    kReadoutUnit = 9,
    kEdgeAlign = 10,
    kItemResize = 11,
    kItemMove = 12,
};

constexpr int kViewMenu = 108;
constexpr int kClientResizeVertical = 5023;   // top and bottom edges
constexpr int kClientResizeHorizontal = 5022; // left and right edges

// GetKeyState returns a signed value whose top bit is set while the key is down, hence the test
// for a negative number.
bool Held(int virtualKey)
{
    return GetKeyState(virtualKey) < 0;
}

PointF ToPointF(POINT p)
{
    return PointF(static_cast<REAL>(p.x), static_cast<REAL>(p.y));
}

// An empty rectangle counts as nothing here. RectF::Union would stretch the result to its
// position: an empty one at (0, 0) joined with a 10 by 10 one at (100, 100) would give 110 by 110
// to redraw.
RectF UnionOf(const RectF& a, const RectF& b)
{
    if (a.Width <= 0 || a.Height <= 0)
        return b;
    if (b.Width <= 0 || b.Height <= 0)
        return a;
    RectF u;
    RectF::Union(u, a, b);
    return u;
}

RECT Rounded(const RectF& r)
{
    return RECT{static_cast<LONG>(std::floor(r.X)), static_cast<LONG>(std::floor(r.Y)),
                static_cast<LONG>(std::ceil(r.X + r.Width)), static_cast<LONG>(std::ceil(r.Y + r.Height))};
}

Rect ToRect(const RectF& r)
{
    const RECT n = Rounded(r);
    return Rect(n.left, n.top, n.right - n.left, n.bottom - n.top);
}

} // namespace

// ---- Entry points ----------------------------------------------------------------------------

void CSchematicWnd::FrontPanelMouseDown(const CModuleRef& module, POINT point)
{
    // The tests below ask the edit state, so it must hold this module's items first. They run in
    // order of priority: the first hit takes the press, and an item under a handle or an edge
    // isn't reached.
    m_guiEditState.LoadItems(module);
    const float z = m_model.GetZoom();
    const PointF w = ToPointF(point);
    const PointF p = m_model.ViewToSchematic(w);
    // HitTestReadout needs a Graphics; one on a single-pixel bitmap serves without touching the
    // window.
    Bitmap measure(1, 1, PixelFormat32bppARGB);
    Graphics g(&measure);
    const int edge = m_guiEditState.HitTestClientEdge(p, z);
    if (edge != CGuiEditState::NoEdge) {
        m_mouseMode = kClientResize;
        m_panelResize.edge = edge;
        // Kept in window coordinates, because the moves snap this point and the current one in the
        // same way before taking the difference.
        m_panelResize.start = w;
        m_panelResize.startArea = m_guiEditState.GetEditedModule().GetGuiViewRect(z);
        // The release writes these flags back before it records the step.
        m_panelResize.startEdges = m_guiEditState.GetEditedModule().GetGuiEdgeFlags();
        return;
    }
    // Without Ctrl a press on the readout falls through to the tests below.
    if (m_guiEditState.HitTestReadout(p, z, g) && Held(VK_CONTROL)) {
        m_mouseMode = kReadoutUnit;
        // The unit flips at the press; the mode merely lasts until the release, which has nothing
        // left to do but go idle.
        CPreferences::Get().m_showMeasurementsInPixels = !CPreferences::Get().m_showMeasurementsInPixels;
        RedrawSchematic();
        return;
    }
    if (const int flag = m_guiEditState.HitTestEdgeHandle(p, z)) {
        m_mouseMode = kEdgeAlign;
        // The mode is set even with nothing selected, so the release ends the gesture either way.
        // With several items selected, the flag is toggled on the first one.
        if (!m_guiEditState.GetSelection().empty()) {
            const CViewUpdate item = m_guiEditState.GetSelection().front();
            DoAction(std::make_unique<CActionToggleGuiItemEdgeAlignement>(&m_model, item, flag, !item.TestFlag(flag)));
        }
        RedrawSchematic();
        return;
    }
    if (const int corner = m_guiEditState.HitTestCorner(p, z)) {
        if (m_guiEditState.GetSelection().empty())
            return;
        m_mouseMode = kItemResize;
        m_panelItemResize.item = m_guiEditState.GetSelection().front();
        m_panelItemResize.corner = corner;
        // Two start rectangles in different units: the item's own area in grid units and the
        // selection's bounds in window pixels. PanelItemResizeRect measures the drag against the
        // second and applies it to the first.
        m_panelItemResize.startArea = m_panelItemResize.item.GetRect();
        m_panelItemResize.startBounds = m_model.SchematicToView(m_guiEditState.GetSelectionBoundsInSchematic(z));
        return;
    }
    if (m_guiEditState.SelectByClick(p, z)) {
        m_mouseMode = kItemMove;
        m_panelDrag.startBounds = m_panelDrag.bounds = m_guiEditState.GetSelectionBoundsInSchematic(z);
        // Where in the selection the pointer took hold. Without it the selection's top left corner
        // would jump to the pointer at the first move.
        m_panelDrag.grab = PointF(p.X - m_panelDrag.bounds.X, p.Y - m_panelDrag.bounds.Y);
        RedrawSchematic();
        return;
    }
    // With Shift the old selection survives and becomes the base that the band works on.
    if (!Held(VK_SHIFT))
        m_guiEditState.SetSelection({});
    m_mouseMode = kBand;
    m_panelMarquee.start = p;
    m_panelMarquee.rect = RectF(p.X, p.Y, 0, 0);
    m_panelMarquee.base = m_guiEditState.GetSelection();
    RedrawSchematic();
}

void CSchematicWnd::FrontPanelDoubleClick(const CModuleRef& module, POINT point)
{
    m_guiEditState.LoadItems(module);
    const float z = m_model.GetZoom();
    const PointF p = m_model.ViewToSchematic(ToPointF(point));
    Bitmap measure(1, 1, PixelFormat32bppARGB);
    Graphics g(&measure);
    // Windows sends the second press of a quick pair as a double click, so on these two targets it
    // is passed on as an ordinary press and two fast clicks on a handle toggle it twice.
    if (m_guiEditState.HitTestReadout(p, z, g) || m_guiEditState.HitTestEdgeHandle(p, z)) {
        FrontPanelMouseDown(module, point);
        return;
    }
    // A double click that meets no item leaves the level being edited, as does one whose item has
    // no component.
    if (!m_guiEditState.SelectSingle(p, z)) {
        m_guiEditState.GoBack();
        RedrawSchematic();
        return;
    }
    const CModuleRef item = m_guiEditState.GetSelectedItemComponent();
    if (item.IsEmpty() || !module.IsModule()) {
        m_guiEditState.GoBack();
    } else if (Held(VK_SHIFT)) {
        // The item's own module, selected in the schematic that holds it.
        const CModuleRef owner = item.GetParent();
        // The selection is cleared after the other module is shown, leaving the owner as the one
        // selected component there.
        m_model.ShowModule(owner.GetParent());
        m_model.ClearSelection();
        m_model.SetSelected(owner, true);
    } else {
        m_guiEditState.LoadItems(item.GetParent());
    }
    RedrawSchematic();
}

bool CSchematicWnd::FrontPanelRightClick(const CModuleRef& module, POINT point)
{
    m_guiEditState.LoadItems(module);
    const float z = m_model.GetZoom();
    // False tells the caller that no view was hit and that the click is still unhandled.
    if (!m_guiEditState.SelectByView(m_model.ViewToSchematic(ToPointF(point)), z))
        return false;
    RedrawSchematic();
    // Entries that can't apply stay in the menu but greyed. The raise state governs the first two,
    // the lower state the last two.
    const UINT raise = m_guiEditState.CanRaiseContextView() ? MF_STRING : MF_STRING | MF_GRAYED;
    const UINT lower = m_guiEditState.CanLowerContextView() ? MF_STRING : MF_STRING | MF_GRAYED;
    auto menu = std::make_unique<CMenu>();
    menu->AppendMenu(raise, 17005, "Bring Forward");
    menu->AppendMenu(raise, 17006, "Bring to Front");
    menu->AppendMenu(lower, 17007, "Send Backward");
    menu->AppendMenu(lower, 17008, "Send to Back");
    ShowMenu(kViewMenu, std::move(menu), CPoint(point.x, point.y), false);
    return true;
}

// The previous point goes unused: each gesture works from values stored at the press or, for an
// item move, from the bounds reached so far, so a skipped move loses nothing.
void CSchematicWnd::FrontPanelMouseMove(const PointF& /*previous*/, const PointF& current)
{
    const float z = m_model.GetZoom();
    const PointF offset = m_model.GetViewOffset();
    const PointF p = m_model.ViewToSchematic(current);
    const CModuleRef viewed = m_guiEditState.GetViewedModule();
    switch (m_mouseMode) {
    case kBand: {
        // The old band is read before it is overwritten, as its outline has to be erased as well.
        const RectF oldBand = NormalizeRectF(m_panelMarquee.rect);
        const RectF before = m_guiEditState.GetRedrawArea(offset, z);
        // The size keeps its sign: pressed at X 10 with the pointer now at 4, the width is -6.
        // That sign tells SelectInRect which way the band was drawn.
        m_panelMarquee.rect = RectF(m_panelMarquee.start.X, m_panelMarquee.start.Y, p.X - m_panelMarquee.start.X,
                                    p.Y - m_panelMarquee.start.Y);
        // Each move starts again from the selection at the press, so items the band no longer
        // touches return to their earlier state.
        m_guiEditState.SetSelection(m_panelMarquee.base);
        m_guiEditState.SelectInRect(m_panelMarquee.rect, z, m_panelMarquee.rect.Width >= 0, Held(VK_SHIFT));
        RectF bands = UnionOf(oldBand, NormalizeRectF(m_panelMarquee.rect));
        bands.Inflate(2, 2);
        // The bands are in schematic coordinates, while GetRedrawArea was already given the
        // offset; the shift brings them together before the union.
        bands.Offset(-offset.X, -offset.Y);
        RedrawRect(ToRect(UnionOf(bands, UnionOf(before, m_guiEditState.GetRedrawArea(offset, z)))));
        break;
    }
    case kClientResize: {
        // The total distance since the press, applied to the start area, so rounding doesn't build
        // up from move to move.
        const PointF d = SnapPoint(current, true) - SnapPoint(m_panelResize.start, true);
        RectF area = m_panelResize.startArea;
        switch (m_panelResize.edge) {
        case CGuiEditState::LeftEdge:
            // The width gives back what X gains, which holds the right edge: X 10 and width 20
            // moved by 3 become 13 and 17, still ending at 30. The top edge works alike.
            area.X += d.X;
            area.Width -= d.X;
            break;
        case CGuiEditState::TopEdge:
            area.Y += d.Y;
            area.Height -= d.Y;
            break;
        case CGuiEditState::RightEdge: area.Width += d.X; break;
        case CGuiEditState::BottomEdge: area.Height += d.Y; break;
        default: break;
        }
        m_guiEditState.GetEditedModule().SetGuiViewRect(area, z);
        RedrawSchematic();
        break;
    }
    case kItemResize: {
        // Taken before the item changes; afterwards the place it has left could no longer be
        // found.
        const RectF before = m_guiEditState.GetRedrawArea(offset, z);
        m_panelItemResize.item.SetRect(PanelItemResizeRect(current));
        RedrawComponentRect(viewed, Rounded(UnionOf(before, m_guiEditState.GetRedrawArea(offset, z))));
        break;
    }
    case kItemMove: {
        const bool fine = Held(VK_CONTROL), snap = Held(VK_SHIFT) && !fine;
        // One grid unit is z, so items move in whole units, or in eighths with Ctrl. Ctrl wins
        // when Shift is held too.
        const float step = fine ? z * 0.125f : z;
        const RectF& b = m_panelDrag.bounds;
        // The distance still to go from the present bounds, rounded to steps. With z 16 and the
        // pointer 25 ahead, 25 / 16 rounds to 2 and the items move 32; the next move finds -7 left
        // and stays put.
        PointF d(std::round((p.X - (b.X + m_panelDrag.grab.X)) / step) * step,
                 std::round((p.Y - (b.Y + m_panelDrag.grab.Y)) / step) * step);
        if (snap) {
            // Shift rounds the destination rather than the distance: with z 16, bounds at 20 and a
            // move of 16, 36 rounds to 32, so the move becomes 12 and an item off the grid lands
            // on it.
            d.X = std::round((b.X + d.X) / z) * z - b.X;
            d.Y = std::round((b.Y + d.Y) / z) * z - b.Y;
        }
        if (d.X == 0 && d.Y == 0)
            break;
        const RectF before = m_guiEditState.GetRedrawArea(offset, z);
        // The bounds advance with the items, since the next move measures from them and the
        // release reads the total from them.
        m_panelDrag.bounds.Offset(d.X, d.Y);
        m_guiEditState.OffsetSelection(d, z);
        RedrawComponentRect(viewed, Rounded(UnionOf(before, m_guiEditState.GetRedrawArea(offset, z))));
        break;
    }
    default: break;
    }
}

void CSchematicWnd::FrontPanelMouseUp(POINT point)
{
    const float z = m_model.GetZoom();
    const PointF w = ToPointF(point);
    switch (m_mouseMode) {
    // The selection is built once more from the base, with Shift as it stands at the release.
    case kBand:
        m_guiEditState.SetSelection(m_panelMarquee.base);
        m_guiEditState.SelectInRect(m_panelMarquee.rect, z, m_panelMarquee.rect.Width >= 0, Held(VK_SHIFT));
        m_panelMarquee.base.clear();
        m_panelMarquee.rect = RectF();
        break;
    case kClientResize: {
        // A last move to the release point makes the area final before it is read.
        FrontPanelMouseMove(w, w);
        // The area goes back as it was, with the edges that followed the
        // body, for the step to record the whole change.
        const CModuleRef edited = m_guiEditState.GetEditedModule();
        const RectF area = edited.GetGuiViewRect(z);
        edited.SetGuiViewRect(m_panelResize.startArea, z);
        // Written after the area, so the saved flags stand whatever setting the area does to them.
        edited.SetGuiEdgeFlags(m_panelResize.startEdges);
        DoAction(std::make_unique<CActionResizeGuiClientArea>(&m_model, edited, m_panelResize.startArea, area));
        break;
    }
    case kItemResize: {
        const RectF area = PanelItemResizeRect(w);
        // The preview changed the item directly; its start area returns first, so the action meets
        // the item as it was before the drag.
        m_panelItemResize.item.SetRect(m_panelItemResize.startArea);
        DoAction(std::make_unique<CActionChangeGuiItemArea>(&m_model, m_panelItemResize.item, area));
        break;
    }
    case kItemMove: {
        const PointF d(m_panelDrag.bounds.X - m_panelDrag.startBounds.X,
                       m_panelDrag.bounds.Y - m_panelDrag.startBounds.Y);
        // A press that merely selects moves nothing and must leave no step to undo.
        if (d.X != 0 || d.Y != 0) {
            // Back to the start first, because the action applies the whole offset itself;
            // otherwise the items would move twice.
            m_guiEditState.OffsetSelection(PointF(-d.X, -d.Y), z);
            DoAction(std::make_unique<CActionOffsetGuiSelection>(&m_model, m_guiEditState.GetSelection(), d));
        }
        break;
    }
    case kReadoutUnit:
    case kEdgeAlign: break;
    // Modes of other gestures are left as they are, without going idle.
    default: return;
    }
    m_mouseMode = kMouseIdle;
    RedrawSchematic();
}

// Gives the item's new area in grid units for a pointer in window pixels, from the values stored
// at the press. The corner codes are 1 top left, 2 top right, 4 bottom left and 8 bottom right;
// another code returns the start area. The preview and the release both use it, so they agree.
RectF CSchematicWnd::PanelItemResizeRect(const PointF& point) const
{
    const float z = m_model.GetZoom();
    const PointF q = SnapPoint(point, true);
    const RectF& a = m_panelItemResize.startArea;
    const RectF& b = m_panelItemResize.startBounds;
    float left = a.X, top = a.Y, right = a.X + a.Width, bottom = a.Y + a.Height;
    const int corner = m_panelItemResize.corner;
    const bool leftSide = corner == 1 || corner == 4, topSide = corner == 1 || corner == 2;
    if (corner != 1 && corner != 2 && corner != 4 && corner != 8)
        return a;
    // The pointer's distance from the dragged edges, in grid units.
    const float dx = (q.X - (leftSide ? b.X : b.X + b.Width)) / z;
    const float dy = (q.Y - (topSide ? b.Y : b.Y + b.Height)) / z;
    // The dragged side stops one grid unit short of the opposite one, so the area can't turn
    // inside out: left 2, right 6 and dx 5 give min(7, 5) = 5, a width of 1.
    if (leftSide)
        left = std::min(left + dx, right - 1);
    else
        right = std::max(right + dx, left + 1);
    if (topSide)
        top = std::min(top + dy, bottom - 1);
    else
        bottom = std::max(bottom + dy, top + 1);
    return RectF(left, top, right - left, bottom - top);
}

void CSchematicWnd::MoveGuiSelectionByKey(unsigned key)
{
    m_panelArrowMove = true;
    m_toolTip.Hide();
    const float z = m_model.GetZoom();
    // Asked for at zoom 1, the bounds come in grid units, where grid lines are whole numbers; the
    // moves are scaled by z below.
    const RectF b = m_guiEditState.GetSelectionBoundsInSchematic(1);
    const bool fine = Held(VK_CONTROL), toGrid = Held(VK_SHIFT) && !fine;
    const float step = fine ? z * 0.125f : z;
    PointF move;
    switch (key) {
    // To the next grid line on the left: from 3.4, ceil(2.4) = 3 moves by -0.4 units; from exactly
    // 3, ceil(2) = 2 moves a full unit. To the right floor(b.X + 1) does the same, 3.4 going to 4.
    case VK_LEFT: move.X = toGrid ? (std::ceil(b.X - 1) - b.X) * z : -step; break;
    case VK_RIGHT: move.X = toGrid ? (std::floor(b.X + 1) - b.X) * z : step; break;
    case VK_UP: move.Y = toGrid ? (std::ceil(b.Y - 1) - b.Y) * z : -step; break;
    case VK_DOWN: move.Y = toGrid ? (std::floor(b.Y + 1) - b.Y) * z : step; break;
    default: return;
    }
    if (move.X == 0 && move.Y == 0)
        return;
    const PointF offset = m_model.GetViewOffset();
    const RectF before = m_guiEditState.GetRedrawArea(offset, z);
    // Each key press is an undo step of its own, and the action does the moving.
    DoAction(std::make_unique<CActionOffsetGuiSelection>(&m_model, m_guiEditState.GetSelection(), move));
    RedrawComponentRect(m_guiEditState.GetViewedModule(),
                        Rounded(UnionOf(before, m_guiEditState.GetRedrawArea(offset, z))));
    RefreshPanelHost(true);
}

// Loading an empty reference drops the items of the last module, and the viewed module is cleared
// with them.
void CSchematicWnd::ResetGuiEditState()
{
    m_guiEditState.LoadItems(CModuleRef());
    m_guiEditState.SetViewedModule(CModuleRef());
}

// An edge other than top or bottom gets the horizontal cursor.
int CSchematicWnd::ClientResizeCursor() const
{
    const int edge = m_panelResize.edge;
    return edge == CGuiEditState::TopEdge || edge == CGuiEditState::BottomEdge ? kClientResizeVertical
                                                                               : kClientResizeHorizontal;
}

// True for top left and bottom right, which share one diagonal; the other two corners lie on the
// opposite one.
bool CSchematicWnd::IsMainDiagonalCorner() const
{
    return m_panelItemResize.corner == 1 || m_panelItemResize.corner == 8;
}

// The band is kept in schematic coordinates and shifted here to the window's. Its size may be
// negative and is handed on with its sign.
void CSchematicWnd::DrawPanelBand(Graphics& g) const
{
    if (m_mouseMode != kBand)
        return;
    RectF band = m_panelMarquee.rect;
    const PointF offset = m_model.GetViewOffset();
    band.Offset(-offset.X, -offset.Y);
    DrawBand(g, band, m_model.GetZoom());
}

// ---- From the mouse handlers -------------------------------------------------------------

bool CSchematicWnd::IsOnEditedPanel(const CModuleRef& component, CPoint point) const
{
    if (!m_editing || !IsPanelEditedModule(component))
        return false;
    const float z = m_model.GetZoom();
    const PointF p = ToSchematic(point);
    // The component's own resize handle has priority over its panel, even where the two overlap.
    if (component.HitTestResizeHandle(p, z))
        return false;
    // A temporary state answers the question, so asking it leaves the items and selection in
    // m_guiEditState alone.
    CGuiEditState panel(component);
    panel.LoadItems(component);
    return panel.IsInClientArea(p, z);
}

bool CSchematicWnd::PanelPressAt(const CModuleRef& component, CPoint point)
{
    // A press during another gesture is refused, which keeps that gesture's mode and start values.
    if (m_mouseMode != kMouseIdle || !IsOnEditedPanel(component, point))
        return false;
    // Must precede the press: the item gestures redraw through the viewed module.
    m_guiEditState.SetViewedModule(component);
    FrontPanelMouseDown(component, POINT{point.x, point.y});
    return true;
}

bool CSchematicWnd::PanelDoubleClickAt(CPoint point)
{
    const CModuleRef component = m_model.HitTestComponent(ToSchematic(point));
    if (m_mouseMode != kMouseIdle || !IsOnEditedPanel(component, point))
        return false;
    FrontPanelDoubleClick(component, POINT{point.x, point.y});
    return true;
}

// True only when a view was hit and the menu shown; otherwise the caller may treat the click as
// its own. The conditions run left to right, so the edit state is loaded only for a point on the
// edited panel.
bool CSchematicWnd::PanelRightClickAt(const CModuleRef& component, CPoint point)
{
    return m_mouseMode != kMouseSyncPainter && IsOnEditedPanel(component, point)
           && FrontPanelRightClick(component, POINT{point.x, point.y});
}
