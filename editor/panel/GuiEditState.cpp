/*
 * Holds which module panel is being edited and turns points and rectangles from the window into
 * selections, moves and repaint areas. LoadItems fills the item and view lists and keeps the path
 * of entered sub-modules; the geometry methods build on GetSelectionBounds and GetPanelOrigin, and
 * the hit tests compare points with the results. Item rectangles are stored in grid units, so each
 * method brings either the rectangle or the point to the other's scale by the zoom. The lists must
 * be loaded before hit tests or selection changes mean anything, and a refresh replaces the
 * selected entries with newly collected ones.
 */
#include "editor/panel/GuiEditState.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/UiFont.h"
#include "engine/Preferences.h"
#include "model/GuiViewLinks.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/ModelEngine.h"
#include "platform/WindowInput.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

RectF Scaled(const RectF& r, float zoom)
{
    return RectF(r.X * zoom, r.Y * zoom, r.Width * zoom, r.Height * zoom);
}

// The union of two rectangles, an empty one taking the other's place.
RectF Unite(const RectF& a, const RectF& b)
{
    // All four values zero stand for "nothing yet", the state in which the loops over the
    // selection start. Without this test, uniting nothing with (5,5,2,2) would pull in the origin
    // and give (0,0,7,7).
    if (a.Width == 0 && a.Height == 0 && a.X == 0 && a.Y == 0)
        return b;
    RectF u;
    RectF::Union(u, a, b);
    return u;
}

// Two decimals, halves away from zero.
float RoundToHundredths(float value)
{
    // The half is added away from zero and trunc then cuts towards zero: 1.236 becomes 124.1 and
    // then 1.24, and -1.236 becomes -124.1 and then -1.24.
    const float scaled = value * 100.0f + (value < 0 ? -0.5f : 0.5f);
    return std::trunc(scaled) / 100.0f;
}

bool KeyHeld(int key)
{
    // GetKeyState reports a held key in the high bit of a SHORT, which makes the value negative.
    return GetKeyState(key) < 0;
}

} // namespace

// ---- Life and navigation -------------------------------------------------------------

void CGuiEditState::SetViewedModule(const CModuleRef& module)
{
    // Setting the module that is already viewed, while a panel is being edited, keeps the items,
    // the path and the hidden flag. In the branch for another module m_viewed is assigned before
    // LoadItems, which compares against it to decide whether the path is emptied.
    if (module.IsEmpty()) {
        LoadItems(CModuleRef());
    } else if (!(module == m_viewed) || m_edited.IsEmpty()) {
        m_viewed = module;
        LoadItems(module);
        m_hidden = false;
    }
    m_viewed = module;
}

void CGuiEditState::LoadItems(const CModuleRef& module)
{
    if (module.IsEmpty()) {
        // The selection stays: nothing reads it until a module is loaded,
        // and loading another one empties it.
        m_edited = CModuleRef();
        m_items.clear();
        m_views.clear();
        m_path.clear();
        return;
    }
    // A handle that no longer yields a module leaves the lists, the path and the edited module as
    // they were.
    CInstCustom* panelModule = module.GetModule();
    if (!panelModule)
        return;
    m_items.clear();
    m_views.clear();
    bool frontPanel = false, properties = false;
    if (!EditsViewedModule()) {
        properties = m_viewed.IsShowingProperties();
        frontPanel = !properties;
    }
    CGuiItemList items;
    CollectGuiItems(panelModule, items, frontPanel, properties);
    // The transforms are fetched by index, so they must be paired with the items before either
    // order changes.
    for (std::size_t i = 0; i < items.size(); ++i)
        m_items.emplace_back(items[i], items.TransformsOf(i));
    std::vector<CInstWirelessIn*> receivers;
    CInstWirelessOut* transmitter = nullptr;
    // All receivers share the one transmitter found with them; when the call returns false the
    // view list stays empty.
    if (CollectGuiDrawItems(panelModule, receivers, transmitter, frontPanel, properties))
        for (CInstWirelessIn* receiver : receivers)
            m_views.emplace_back(receiver, transmitter);

    if (module == m_edited) {
        // A refresh: the selection keeps the items that are still there.
        std::vector<CViewUpdate> kept;
        for (const CViewUpdate& selected : m_selection) {
            const auto found = std::find(m_items.begin(), m_items.end(), selected);
            // The newly collected entry is kept rather than the old one, so the selection agrees
            // with m_items, while the order of selecting is preserved.
            if (found != m_items.end())
                kept.push_back(*found);
        }
        m_selection = std::move(kept);
    } else {
        m_selection.clear();
        // Entering A from the viewed module gives the path [A], and entering B from there gives
        // [A, B]. A refresh takes the other branch and adds nothing.
        m_path.push_back(module);
    }
    // The viewed module is the top level and has no entry of its own, so the one just pushed is
    // dropped again.
    if (module == m_viewed)
        m_path.clear();
    // Assigned last, because the refresh test above needs the module that was edited until now.
    m_edited = module;
}

void CGuiEditState::GoBack()
{
    // With one entry or none, the level above is the viewed module itself.
    if (m_path.size() < 2) {
        LoadItems(m_viewed);
        return;
    }
    // Copied out before the resize destroys the entry. Both the current and the outer level are
    // removed because LoadItems pushes the outer one again: [A, B] shrinks to [] and ends as [A].
    const CModuleRef outer = m_path[m_path.size() - 2];
    m_path.resize(m_path.size() - 2);
    LoadItems(outer);
}

void CGuiEditState::Reset()
{
    SetViewedModule(CModuleRef());
}

// ---- Geometry ------------------------------------------------------------------------

PointF CGuiEditState::GetPathOffset() const
{
    // The viewed module decides for the whole path whether the properties panels or the front
    // panels are measured. View areas at (10,4) and (2,3) add up to (12,7); an entry without such
    // a panel adds nothing.
    const bool properties = m_viewed.IsShowingProperties();
    PointF offset(0, 0);
    for (const CModuleRef& entry : m_path) {
        CInstCustom* module = entry.GetModule();
        CInstModuleGui* gui = !module      ? nullptr
                              : properties ? module->FindPropertiesGui()
                                           : module->FindFrontPanelGui();
        if (!gui)
            continue;
        const RectF area = gui->GetViewArea();
        offset.X += area.X;
        offset.Y += area.Y;
    }
    return offset;
}

PointF CGuiEditState::GetPanelOrigin(float zoom) const
{
    CInstCustom* viewed = m_viewed.GetModule();
    const RectF gui = viewed ? viewed->GetGuiRect() : RectF();
    const RectF place = m_viewed.GetGridRect();
    const PointF path = GetPathOffset();
    // A module's rectangle starts two units left of its position, where its
    // input connectors stand.
    const float shift = viewed ? 2.0f : 0.0f;
    // With the panel at (1,2) on the body, the module at (10,5), an empty path and zoom 8, the
    // origin is ((1+10+2)*8, (2+5)*8) = (104,56). The scroll offset is not part of it.
    return PointF((gui.X + place.X + shift + path.X) * zoom, (gui.Y + place.Y + path.Y) * zoom);
}

RectF CGuiEditState::GetClientArea(float zoom) const
{
    CInstCustom* edited = m_edited.GetModule();
    return edited ? Scaled(edited->GetGuiRect(), zoom) : RectF();
}

RectF CGuiEditState::GetSelectionBounds(float zoom) const
{
    RectF bounds;
    // An empty selection leaves the zero rectangle, which Unite and GetRedrawArea's callers of it
    // treat as no area.
    for (const CViewUpdate& item : m_selection)
        bounds = Unite(bounds, item.GetRect());
    return Scaled(bounds, zoom);
}

RectF CGuiEditState::GetSelectionBoundsInSchematic(float zoom) const
{
    RectF bounds = GetSelectionBounds(zoom);
    bounds.Offset(GetPanelOrigin(zoom));
    return bounds;
}

RectF CGuiEditState::GetReadoutRect(float zoom) const
{
    if (m_selection.empty())
        return RectF();
    const RectF b = GetSelectionBounds(zoom);
    const float height = kReadoutHeight * zoom;
    // At zoom 10 the readout is 14 high with a gap of 5. A selection whose top is at 30 gets it at
    // 30-14-5 = 11; one whose top is at 10 has too little room, so it goes 5 below the bottom
    // edge.
    const float y = b.Y >= height ? b.Y - height - kReadoutGap * zoom : b.Y + b.Height + kReadoutGap * zoom;
    return RectF(b.X, y, kReadoutWidth * zoom, height);
}

CString CGuiEditState::GetReadoutText(float zoom) const
{
    if (m_selection.empty())
        return CString();
    CString text;
    for (std::size_t i = 0; i < m_selection.size(); ++i) {
        const CString name = m_selection[i].GetName();
        if (name.IsEmpty())
            continue;
        text += name;
        text += i + 1 < m_selection.size() ? ", " : " ";
    }
    const RectF b = GetSelectionBounds(zoom);
    const bool pixels = CPreferences::Get().m_showMeasurementsInPixels;
    const float scale = pixels ? 8.0f : 1.0f;
    // The bounds carry the zoom, so dividing by it returns to grid units. At zoom 16 an X of 40
    // reads 2.5 in squares, or 20 in pixels. The zoom must not be zero here.
    const float x = RoundToHundredths(b.X * scale / zoom);
    const float y = RoundToHundredths(b.Y * scale / zoom);
    char place[64];
    std::snprintf(place, sizeof place, pixels ? "(%.6g,%.6g) pxl" : "(%.6g,%.6g) sqr", static_cast<double>(x),
                  static_cast<double>(y));
    text += place;
    return text;
}

RectF CGuiEditState::GetRedrawArea(const PointF& scrollOffset, float zoom) const
{
    RectF r = GetSelectionBounds(zoom);
    if (!m_selection.empty())
        r = Unite(r, GetReadoutRect(zoom));
    // Draw also outlines grouped views, so those linked to a selected item have to be repainted
    // with it.
    for (const CViewUpdate& item : m_selection)
        for (const CGuiViewRef& view : m_views)
            if (view.IsGrouped() && view.IsLinkedTo(item))
                r = Unite(r, Scaled(view.GetBounds(), zoom));
    RectF inner = GetClientArea(zoom);
    // Panel pixels count from the panel's origin, and GetPanelOrigin already contains the panel's
    // place on the body.
    inner.X = inner.Y = 0;
    inner.Inflate(-zoom, -zoom);
    if (!r.IntersectsWith(inner)) {
        // The out-of-area marks stand on the area's edges.
        const float left = std::min(r.GetLeft(), inner.GetRight()), top = std::min(r.GetTop(), inner.GetBottom());
        const float right = std::max(r.GetRight(), inner.GetLeft()), bottom = std::max(r.GetBottom(), inner.GetTop());
        r = RectF(left, top, right - left, bottom - top);
    }
    const PointF origin = GetPanelOrigin(zoom);
    r.Offset(origin.X - scrollOffset.X, origin.Y - scrollOffset.Y);
    // Handles reach half a zoom beyond the bounds and the readout's shadow one pixel beyond its
    // rectangle, so the area grows by at least 2 pixels even at small zooms.
    const float grow = std::max(zoom, 2.0f);
    r.Inflate(grow, grow);
    return r;
}

// ---- Hit tests -----------------------------------------------------------------------

bool CGuiEditState::IsInClientArea(const PointF& point, float zoom) const
{
    const PointF origin = GetPanelOrigin(zoom);
    RectF area = GetClientArea(zoom);
    // The band is in pixels and does not scale, so a point slightly outside the area still reaches
    // the edge test.
    area.Inflate(kEdgeBand, kEdgeBand);
    return area.Contains(point.X - origin.X, point.Y - origin.Y);
}

int CGuiEditState::HitTestClientEdge(const PointF& point, float zoom) const
{
    // While a sub-module is entered, its panel offers no edges to take hold of.
    if (!EditsViewedModule() || !IsInClientArea(point, zoom))
        return NoEdge;
    const PointF origin = GetPanelOrigin(zoom);
    const RectF c = GetClientArea(zoom);
    const float px = point.X - origin.X, py = point.Y - origin.Y;
    const float l = std::fabs(px - c.GetLeft()), r = std::fabs(px - c.GetRight());
    const float t = std::fabs(py - c.GetTop()), b = std::fabs(py - c.GetBottom());
    // The strict comparisons leave ties to the tests further down: with 2 pixels to both the left
    // and the top edge, this one fails and the top edge is returned.
    if (l < kEdgeBand && l < t && l < b)
        return LeftEdge;
    if (l >= kEdgeBand && r < kEdgeBand && r < t && r < b)
        return RightEdge;
    // A side edge is within the band here but the top or bottom is at least as near, so one of
    // those two lies within the band as well.
    if (l < kEdgeBand || r < kEdgeBand)
        return t < b && t < kEdgeBand ? TopEdge : BottomEdge;
    if (t < kEdgeBand)
        return TopEdge;
    if (b < kEdgeBand)
        return BottomEdge;
    return NoEdge;
}

std::vector<CGuiEditState::EdgeHandle> CGuiEditState::GetEdgeHandles(float zoom) const
{
    const RectF b = GetSelectionBounds(zoom);
    const float z = zoom;
    // Handles are one zoom square and centred on the edges, and a short side gets none. At zoom 8,
    // bounds of (80,40,48,16) drop the left and right ones, as 16 is not above 16, and put the top
    // one at (100,36).
    const bool sides = b.Height > 2 * z, ends = b.Width > 2 * z;
    const RectF none;
    return {
        {1, sides ? RectF(b.X - z / 2, b.Y + (b.Height - z) / 2, z, z) : none},
        {2, ends ? RectF(b.X + (b.Width - z) / 2, b.Y - z / 2, z, z) : none},
        {4, sides ? RectF(b.GetRight() - z / 2, b.Y + (b.Height - z) / 2, z, z) : none},
        {8, ends ? RectF(b.X + (b.Width - z) / 2, b.GetBottom() - z / 2, z, z) : none},
    };
}

int CGuiEditState::HitTestEdgeHandle(const PointF& point, float zoom) const
{
    if (m_selection.size() != 1)
        return 0;
    const PointF origin = GetPanelOrigin(zoom);
    const PointF p(point.X - origin.X, point.Y - origin.Y);
    for (const EdgeHandle& handle : GetEdgeHandles(zoom))
        if (handle.square.Width > 0 && handle.square.Contains(p))
            return handle.bit;
    return 0;
}

int CGuiEditState::HitTestCorner(const PointF& point, float zoom) const
{
    if (m_selection.size() != 1)
        return 0;
    const RectF b = GetSelectionBoundsInSchematic(zoom);
    // A quarter of a grid unit: at zoom 8 a corner at (100,60) is hit from (102,58) but not from
    // (103,58). Right and bottom are tested first, so they win on an item small enough for both
    // sides to be near.
    const float tolerance = zoom / 4;
    const auto near = [tolerance](float a, float b) { return std::fabs(a - b) <= tolerance; };
    const bool top = near(point.Y, b.GetTop()), bottom = near(point.Y, b.GetBottom());
    if (near(point.X, b.GetRight()))
        return bottom ? 8 : top ? 2 : 0;
    if (near(point.X, b.GetLeft()))
        return bottom ? 4 : top ? 1 : 0;
    return 0;
}

bool CGuiEditState::HitTestReadout(const PointF& point, float zoom, Gdiplus::Graphics& g) const
{
    if (m_selection.empty())
        return false;
    // The font must be created with the same values as in DrawReadout, or the measured width would
    // not fit the drawn text. That width, not the fixed width of the readout rectangle, bounds the
    // hit.
    const std::unique_ptr<Gdiplus::Font> font(CreateUiFont(24, 1.2f * zoom));
    const RectF measured = MeasureText(&g, GetReadoutText(zoom), font.get(), kReadoutLayout);
    const RectF readout = GetReadoutRect(zoom);
    const PointF origin = GetPanelOrigin(zoom);
    return RectF(readout.X, readout.Y, measured.Width, readout.Height).Contains(point.X - origin.X, point.Y - origin.Y);
}

bool CGuiEditState::HitTestItem(const PointF& point, float zoom, CViewUpdate& item, const CViewUpdate* below) const
{
    if (zoom <= 0)
        return false;
    const PointF p(point.X / zoom, point.Y / zoom);
    // The walk goes from the topmost item down and ignores items until it has gone past the one
    // given in below. With A, B and C stacked, C on top, below = C finds B and below = A finds
    // none, so the search restarts at C. The restart passes no below and therefore cannot repeat.
    // On failure item is left untouched.
    bool passed = !below;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        if (!passed) {
            passed = *it == *below;
            continue;
        }
        if (it->GetRect().Contains(p)) {
            item = *it;
            return true;
        }
    }
    // Round to the top.
    return below && HitTestItem(point, zoom, item, nullptr);
}

bool CGuiEditState::IsOverItem(const PointF& point, float zoom) const
{
    CViewUpdate item;
    return HitTestItem(point, zoom, item);
}

// ---- Selection and changes -------------------------------------------------------------

bool CGuiEditState::IsSelected(const CViewUpdate& item) const
{
    return std::find(m_selection.begin(), m_selection.end(), item) != m_selection.end();
}

void CGuiEditState::Toggle(const CViewUpdate& item)
{
    const auto found = std::find(m_selection.begin(), m_selection.end(), item);
    // Removing or appending, but not both, is what keeps an item from being in the selection
    // twice.
    if (found != m_selection.end())
        m_selection.erase(found);
    else
        m_selection.push_back(item);
}

bool CGuiEditState::SelectByClick(const PointF& point, float zoom)
{
    const PointF origin = GetPanelOrigin(zoom);
    const PointF p(point.X - origin.X, point.Y - origin.Y);
    CViewUpdate item;
    if (!HitTestItem(p, zoom, item))
        return false;
    // A plain press on an item that is already selected changes nothing, so a group stays whole
    // for a following OffsetSelection. Alt matters only on a selected item; elsewhere the item is
    // selected as by a plain press.
    if (KeyHeld(VK_SHIFT)) {
        Toggle(item);
    } else if (!IsSelected(item)) {
        m_selection = {item};
    } else if (KeyHeld(VK_MENU)) {
        CViewUpdate next;
        // The result needs no check: the search wraps round, so it finds at least the item already
        // under the point.
        HitTestItem(p, zoom, next, &item);
        m_selection = {next};
    }
    return true;
}

bool CGuiEditState::SelectSingle(const PointF& point, float zoom)
{
    // Editing becomes visible again even when the point hits nothing. Unlike SelectByClick, a miss
    // here empties the selection.
    m_hidden = false;
    const PointF origin = GetPanelOrigin(zoom);
    CViewUpdate item;
    if (!HitTestItem(PointF(point.X - origin.X, point.Y - origin.Y), zoom, item)) {
        m_selection.clear();
        return false;
    }
    if (!IsSelected(item))
        m_selection = {item};
    return true;
}

bool CGuiEditState::SelectByView(const PointF& point, float zoom)
{
    if (zoom <= 0)
        return false;
    const PointF origin = GetPanelOrigin(zoom);
    const PointF p((point.X - origin.X) / zoom, (point.Y - origin.Y) / zoom);
    // Views are kept in drawing order, so the reverse walk meets the topmost first. A hit replaces
    // the selection; a miss drops the context view but leaves the selection alone.
    for (auto view = m_views.rbegin(); view != m_views.rend(); ++view) {
        if (!view->HitTest(p))
            continue;
        m_contextView = *view;
        m_selection.clear();
        for (const CViewUpdate& item : m_items)
            if (view->IsLinkedTo(item) && !IsSelected(item))
                m_selection.push_back(item);
        return true;
    }
    m_contextView = CGuiViewRef();
    return false;
}

std::vector<CViewUpdate> CGuiEditState::GetItemsInRect(const RectF& rect, float zoom, bool contained) const
{
    std::vector<CViewUpdate> found;
    if (zoom <= 0)
        return found;
    // A band dragged up or to the left can have a negative size, which the GDI+ containment and
    // overlap tests do not handle, so it is normalised first.
    const RectF n = NormalizeRectF(rect);
    const RectF grid(n.X / zoom, n.Y / zoom, n.Width / zoom, n.Height / zoom);
    for (const CViewUpdate& item : m_items) {
        const RectF r = item.GetRect();
        if (contained ? grid.Contains(r) : grid.IntersectsWith(r))
            found.push_back(item);
    }
    return found;
}

void CGuiEditState::SelectInRect(const RectF& rect, float zoom, bool contained, bool keep)
{
    const PointF origin = GetPanelOrigin(zoom);
    const RectF inPanel(rect.X - origin.X, rect.Y - origin.Y, rect.Width, rect.Height);
    const std::vector<CViewUpdate> found = GetItemsInRect(inPanel, zoom, contained);
    if (!keep)
        m_selection.clear();
    // With keep, items that were selected before are switched off. Repeating the same call would
    // undo it, so a moving band has to start again from a saved selection through SetSelection.
    for (const CViewUpdate& item : found)
        Toggle(item);
}

void CGuiEditState::OffsetSelection(const PointF& offset, float zoom)
{
    if (zoom > 0)
        CViewUpdate::OffsetItems(m_selection, PointF(offset.X / zoom, offset.Y / zoom));
}

CModuleRef CGuiEditState::GetSelectedItemComponent() const
{
    if (m_selection.size() != 1)
        return CModuleRef();
    CInstModuleGui* port = m_selection.front().GetPort();
    IModelEngine* engine = port ? port->GetEngine() : nullptr;
    CInstCustom* root = engine ? engine->GetRootModule() : nullptr;
    if (!root)
        return CModuleRef();
    // A removed module keeps its parent: each level must still hold the one below.
    for (CInstCustom* module = port->GetParent(); module; module = module->GetParent()) {
        // For a port in A, with A in B and B in the root, the loop checks that B holds A and the
        // root holds B, then returns the port on reaching the root. If A was taken out of B, the
        // check breaks the walk and the handle is empty.
        if (module == root)
            return CModuleRef(port);
        CInstCustom* parent = module->GetParent();
        if (!parent || !parent->GetContents().Contains(module))
            break;
    }
    return CModuleRef();
}

bool CGuiEditState::CanRaiseContextView() const
{
    // The emptiness test comes first, so after a missed right click the answer is false without
    // asking for a position.
    return !m_contextView.IsEmpty() && m_contextView.IsNotLast();
}

bool CGuiEditState::CanLowerContextView() const
{
    return !m_contextView.IsEmpty() && m_contextView.IsNotFirst();
}
