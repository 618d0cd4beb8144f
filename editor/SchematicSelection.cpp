// The selection of the editing model, the hit tests that turn a point into
// a component, the collections and bounds of groups of components, and the
// moves and resizes that the editing actions call.

#include "editor/SchematicModifier.h"

#include "drawing/DrawText.h"
#include "drawing/DrawingGeometry.h"
#include "editor/SchematicWnd.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/LinkPoints.h"
#include "model/LinkRef.h"
#include "model/ModelPreferences.h"
#include "model/RunMode.h"
#include "platform/WindowInput.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// The flag tells the first rectangle from later ones. Without it the default rectangle at the
// origin would join the union and stretch the bounds to (0, 0).
void Unite(RectF& bounds, bool& any, const RectF& r)
{
    if (!any)
        bounds = r;
    else
        RectF::Union(bounds, bounds, r);
    any = true;
}

CInst* OwnerAt(CConnectorBase* connector)
{
    return connector ? connector->GetOwner() : nullptr;
}

bool Listed(const std::vector<CModuleRef>& list, CInst* component)
{
    return std::find(list.begin(), list.end(), CModuleRef(component)) != list.end();
}

bool CtrlHeld()
{
    // A held key sets the high bit of the result, which makes the signed value negative.
    return GetKeyState(VK_CONTROL) < 0;
}

// The name tabs are measured in the label face at 1.1 zooms, 1000 pixels wide at most.
constexpr float kTabFontZooms = 1.1f;
constexpr float kTabLayoutWidth = 1000.0f;

// The label's rectangle (schematic pixels) as the drawing lays it out.
RectF LabelRect(CInst* c, float z)
{
    // The component's position and its label are in grid units, and only the result is scaled: a
    // label at x = 10 lies at pixel 80 for a zoom of 8.
    const RectF l = c->GetLabelRect(PointF(static_cast<float>(c->GetX()), static_cast<float>(c->GetY())));
    return RectF(l.X * z, l.Y * z, l.Width * z, l.Height * z);
}

} // namespace

// ---- The list ------------------------------------------------------------------------------

void CSchematicModifier::ClearSelection(bool closeProperties)
{
    // Raised while panels are switched, so that code reached through ShowProperties can tell that
    // the list is being cleared.
    m_clearingSelection = true;
    // Panels are put back only if the caller asks for it and the preference is on, and a held
    // panel stays open. The loop needs the handles, so the list is emptied after it.
    if (closeProperties && GetModelPreferences().autoCloseProperties)
        for (const CModuleRef& handle : m_selection)
            if (handle.IsShowingProperties() && !handle.GetPropertiesHold())
                handle.ShowProperties(); // back to what it showed before
    m_selection.clear();
    m_clearingSelection = false;
}

// Adds a component only if it is not listed yet, and appends it, so the order is that of
// selecting. The hit tests walk the list from its end and so try the latest first. A request that
// changes nothing has no effect.
void CSchematicModifier::SetSelected(const CModuleRef& component, bool selected)
{
    if (component.IsEmpty())
        return;
    auto it = std::find(m_selection.begin(), m_selection.end(), component);
    if (selected && it == m_selection.end())
        m_selection.push_back(CModuleRef(component.GetComponent()));
    else if (!selected && it != m_selection.end())
        m_selection.erase(it);
}

void CSchematicModifier::ToggleSelected(const CModuleRef& component)
{
    SetSelected(component, !IsSelected(component));
}

bool CSchematicModifier::IsSelected(const CModuleRef& component) const
{
    return !component.IsEmpty() && Listed(m_selection, component.GetComponent());
}

// Components are toggled, not just added: with A and B selected, an additive call with B and C
// leaves A and C. Without additive the list is empty by then, so each one given is selected.
void CSchematicModifier::AddToSelection(const std::vector<CModuleRef>& components, bool additive)
{
    if (!additive)
        ClearSelection(true);
    for (const CModuleRef& component : components)
        ToggleSelected(component);
}

void CSchematicModifier::SelectAt(const PointF& point, bool toggle)
{
    const CModuleRef hit = HitTestComponent(point);
    // A point that hits nothing returns before the clearing, so the selection stays as it is.
    if (hit.IsEmpty())
        return;
    if (toggle) {
        ToggleSelected(hit);
    } else {
        ClearSelection(true);
        SetSelected(hit, true);
    }
}

void CSchematicModifier::SelectInRect(const RectF& rect, bool additive)
{
    // Takes components that lie wholly in the rectangle.
    AddToSelection(CollectInRect(rect, true), additive);
}

void CSchematicModifier::SelectTouchingRect(const RectF& rect, bool additive)
{
    // Takes components that overlap the rectangle, even partly.
    AddToSelection(CollectInRect(rect, false), additive);
}

InstList CSchematicModifier::GetSelectedComponents() const
{
    InstList components;
    for (const CModuleRef& handle : m_selection)
        components.push_back(handle.GetComponent());
    return components;
}

bool CSchematicModifier::AnySelectedIsModule() const
{
    return std::any_of(m_selection.begin(), m_selection.end(), [](const CModuleRef& h) { return h.IsModule(); });
}

bool CSchematicModifier::AllSelectedAreModules() const
{
    // An empty selection also answers true, because all_of holds for an empty range. A caller that
    // needs at least one module has to ask for that separately.
    return std::all_of(m_selection.begin(), m_selection.end(), [](const CModuleRef& h) { return h.IsModule(); });
}

bool CSchematicModifier::AnyEditPanelOff() const
{
    // Without a window there is no panel state to ask for, and the answer is false.
    // ToggleEditPanels uses the result to choose its direction.
    return m_wnd && std::any_of(m_selection.begin(), m_selection.end(), [this](const CModuleRef& h) {
               return h.HasGuiComponent() && !m_wnd->IsPanelEditOn(h);
           });
}

bool CSchematicModifier::AnyShownInParent() const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [](const CModuleRef& h) { return h.IsFrontPanelActive(); });
}

bool CSchematicModifier::IsSinglePropertiesShown() const
{
    return m_selection.size() == 1 && m_selection.front().IsShowingProperties();
}

std::vector<CLink*> CSchematicModifier::GetSelectionLinks() const
{
    return CModuleRef::CollectSetLinks(m_selection);
}

// ---- Hit tests -----------------------------------------------------------------------------

CModuleRef CSchematicModifier::HitTestComponent(const PointF& point) const
{
    return FindComponentAt(point, true);
}

CModuleRef CSchematicModifier::HitTestComponentByScan(const PointF& point) const
{
    // Applies the same test as HitTestComponent but offers it all the components, so the answer
    // does not depend on the state of m_hitIndex.
    return FindComponentAt(point, false);
}

bool CSchematicModifier::HitTestConnector(const PointF& point, CModuleRef& component, int& index) const
{
    return FindConnectorAt(point, component, index, true);
}

bool CSchematicModifier::HitTestConnectorByScan(const PointF& point, CModuleRef& component, int& index) const
{
    return FindConnectorAt(point, component, index, false);
}

CLink* CSchematicModifier::HitTestLink(const PointF& point) const
{
    return FindLinkAt(point, true);
}

CLink* CSchematicModifier::HitTestLinkByScan(const PointF& point) const
{
    return FindLinkAt(point, false);
}

namespace {

// Calls test on the module's components from the topmost (highest index)
// down until it answers true: those the index finds near the point (in
// schematic pixels at zoom z), or every one; the component it took, null
// for none.
template <typename Test>
CInst* FirstFromTop(CSchematicHitIndex& index, CInstCustom* module, const PointF& point, float z, bool indexed,
                    const Test& test)
{
    // The index works in grid units, so the point is divided by the zoom: pixel 120 at zoom 8 is
    // unit 15. A zoom of zero falls through to the scan, which needs no division.
    if (indexed && z > 0) {
        // The first component accepted wins, so the index has to deliver the topmost first, just
        // as the scan below does by counting down.
        for (CInst* c : index.ComponentsNear(module, PointF(point.X / z, point.Y / z)))
            if (test(c))
                return c;
        return nullptr;
    }
    CModuleContents& contents = module->GetContents();
    for (int i = contents.GetComponentCount() - 1; i >= 0; --i)
        if (CInst* c = contents.GetComponent(i); c && test(c))
            return c;
    return nullptr;
}

} // namespace

CModuleRef CSchematicModifier::FindComponentAt(const PointF& point, bool indexed) const
{
    CInstCustom* module = GetShownModule();
    if (!module)
        return CModuleRef();
    const float z = GetZoom();
    // Outside run mode 0 only modules are hit by their rectangle, while a component of another
    // kind can still be hit on its label.
    const bool editor = GetRunMode() == 0;
    const bool ctrl = CtrlHeld();
    const auto hit = [&](const CModuleRef& candidate) {
        if ((editor || candidate.IsModule()) && candidate.GetViewRect(z).Contains(point))
            return true;
        CInst* c = candidate.GetComponent();
        // With Ctrl held a component without a label answers at the place of its label too, and
        // the same goes for the tabs of unnamed connectors below.
        if ((!c->GetLabel().IsEmpty() || ctrl) && LabelRect(c, z).Contains(point))
            return true;
        // A selected scripted component shows its connectors' name tabs.
        if (!editor || !candidate.IsScripted() || !IsSelected(candidate))
            return false;
        // Each tab rectangle means measuring text, so the cheaper tests come first and only a
        // selected scripted component in the editor gets this far.
        for (int i = 0; i < candidate.GetConnectorCount(); ++i)
            if ((ctrl || !candidate.GetConnectorName(i).IsEmpty()) && GetConnectorTabRect(candidate, i).Contains(point))
                return true;
        return false;
    };
    // Selected components first, so that one lying under another is still
    // the one taken; the one drawn last is on top.
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
        if (!it->IsEmpty() && hit(*it))
            return CModuleRef(it->GetComponent());
    // The others: a selected one's tabs were asked for above, and the index
    // holds every component's rectangle and label.
    return CModuleRef(
        FirstFromTop(m_hitIndex, module, point, z, indexed, [&](CInst* c) { return hit(CModuleRef(c)); }));
}

bool CSchematicModifier::FindConnectorAt(const PointF& point, CModuleRef& component, int& index, bool indexed) const
{
    // The outputs are reset before any return, so a miss always leaves an empty handle and -1.
    component = CModuleRef();
    index = -1;
    CInstCustom* module = GetShownModule();
    if (!m_synth || !module)
        return false;
    const float z = GetZoom();
    // Writes the caller's component and index while testing. The component is set only on success,
    // but the index is already written by a failed try.
    const auto hit = [&](CInst* candidate) {
        const CModuleRef handle(candidate);
        if (!candidate || !handle.GetViewRect(z).Contains(point))
            return false;
        index = handle.HitTestConnector(point, z);
        if (index < 0)
            return false;
        component = handle;
        return true;
    };
    // Selected components come first here too, so a connector of a selected component is found
    // even where another component covers it.
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
        if (hit(it->GetComponent()))
            return true;
    if (FirstFromTop(m_hitIndex, module, point, z, indexed, hit))
        return true;
    // Candidates that failed may have written the index, so -1 is put back for the caller.
    index = -1;
    return false;
}

CLink* CSchematicModifier::FindLinkAt(const PointF& point, bool indexed) const
{
    CInstCustom* module = GetShownModule();
    if (!module)
        return nullptr;
    const float z = GetZoom();
    // The outline test is dear: only links whose bounds, grown by half the
    // hit pen's width, hold the point take it.
    const float grow = (z * 0.3f + 4) / 2 + 1;
    const auto hit = [&](CLink* link) {
        const CLinkRef l(link);
        // The bounds are grown because a straight horizontal or vertical link can have bounds with
        // almost no height or width, which a point beside the line would miss. At zoom 10 the
        // margin is (3 + 4) / 2 + 1 = 4.5 pixels.
        RectF bounds = l.GetViewRect(z);
        bounds.Inflate(grow, grow);
        return bounds.Contains(point) && l.HitTest(point, z);
    };
    if (indexed && z > 0) {
        // Point and margin are both converted to grid units for the index: 4.5 pixels at zoom 10
        // become 0.45. The exact test in hit still works in pixels.
        for (CLink* link : m_hitIndex.LinksNear(module, PointF(point.X / z, point.Y / z), grow / z))
            if (hit(link))
                return link;
        return nullptr;
    }
    for (CLink* link : module->GetContents().GetLinks())
        if (hit(link))
            return link;
    return nullptr;
}

RectF CSchematicModifier::GetConnectorTabRect(const CModuleRef& component, int i) const
{
    CString text = component.GetConnectorName(i);
    // The tab shows only what starts two characters past the place where the separator is found; a
    // name without a separator is used whole.
    if (const int split = text.Find(CModuleRef::kEditTextSeparator); split >= 0)
        text = text.Mid(split + 2);
    // An unnamed connector still gets a tab of usable width, which is what the Ctrl test in
    // FindComponentAt hits.
    if (text.IsEmpty())
        text = "New Name";
    const float z = GetZoom();
    // Measuring needs a Graphics object but no window, and a bitmap of one pixel is enough to
    // provide one.
    Gdiplus::Bitmap scratch(1, 1, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&scratch);
    const RectF size =
        MeasureTextWithFace(&g, text, u"Arial", kTabFontZooms * z, Gdiplus::FontStyleRegular, kTabLayoutWidth);
    const PointF at = component.GetConnectorViewPos(i, z);
    // With zoom 8, the connector at (200, 100) and text of 40 by 10, the top is 100 - 6 - 2 = 92
    // and the height 14. An input's tab starts at 200 - 8 - 40 - 8 = 144 and ends at 190.88, left
    // of the connector; an output's starts at 209.12 and is 48 wide.
    RectF r(0, at.Y - z * 1.5f * 0.5f - z * 0.25f, size.Width, size.Height + z * 0.5f);
    if (component.IsInputIndex(i)) {
        r.X = at.X - z - size.Width - z;
        r.Width = size.Width + z * 0.86f;
    } else if (component.IsOutputIndex(i)) {
        r.X = at.X + z * 1.14f;
        r.Width = size.Width + z;
    }
    return r;
}

namespace {

// Covers the connectors from first up to but not including end. Unnamed ones are skipped, and if
// none has a name the result is an empty rectangle.
RectF UniteTabs(const CSchematicModifier& model, const CModuleRef& component, int first, int end)
{
    RectF bounds;
    bool any = false;
    for (int i = first; i < end; ++i)
        if (!component.GetConnectorName(i).IsEmpty())
            Unite(bounds, any, model.GetConnectorTabRect(component, i));
    return bounds;
}

} // namespace

RectF CSchematicModifier::GetInputTabsBounds(const CModuleRef& component) const
{
    return UniteTabs(*this, component, 0, component.GetInputCount());
}

RectF CSchematicModifier::GetOutputTabsBounds(const CModuleRef& component) const
{
    // Outputs follow the inputs in the connector numbering, so their range starts at the input
    // count.
    return UniteTabs(*this, component, component.GetInputCount(), component.GetConnectorCount());
}

std::vector<CModuleRef> CSchematicModifier::CollectInRect(const RectF& rect, bool inside) const
{
    std::vector<CModuleRef> found;
    CInstCustom* module = GetShownModule();
    if (!module)
        return found;
    // The comparisons below need a width and height that are not negative, while a drag up or to
    // the left gives negative ones.
    const RectF r = NormalizeRectF(rect);
    const float z = GetZoom();
    CModuleContents& contents = module->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CModuleRef c(contents.GetComponent(i));
        if (c.IsEmpty())
            continue;
        const RectF v = c.GetViewRect(z);
        // Inside allows shared edges, touching does not. For a rectangle from 0 to 100, a
        // component from 80 to 100 is inside, and one from 100 to 120 does not touch it.
        const bool taken =
            inside ? v.X >= r.X && v.Y >= r.Y && v.X + v.Width <= r.X + r.Width && v.Y + v.Height <= r.Y + r.Height
                   : v.X < r.X + r.Width && v.X + v.Width > r.X && v.Y < r.Y + r.Height && v.Y + v.Height > r.Y;
        if (taken)
            found.push_back(c);
    }
    return found;
}

RectF CSchematicModifier::GetBounds(const std::vector<CModuleRef>& components, bool linksWithin, bool withLabels,
                                    bool linksOfSelection) const
{
    RectF bounds;
    bool any = false;
    const float z = GetZoom();
    // Empty handles are skipped. If no component is left, any stays false and the default
    // rectangle is returned without looking at links.
    for (const CModuleRef& handle : components) {
        CInst* c = handle.GetComponent();
        if (!c)
            continue;
        Unite(bounds, any, handle.GetViewRect(z));
        if (withLabels && !c->GetLabel().IsEmpty())
            Unite(bounds, any, LabelRect(c, z));
    }
    // This case goes before linksWithin, which is then not consulted. The links come from the
    // current selection, not from the components passed in, and count with their whole view
    // rectangle.
    if (any && linksOfSelection) {
        for (CLink* link : GetSelectionLinks())
            Unite(bounds, any, CLinkRef(link).GetViewRect(z));
        return bounds;
    }
    CInstCustom* module = GetShownModule();
    if (!any || !linksWithin || !module)
        return bounds;
    for (CLink* link : module->GetContents().GetLinks()) {
        const CLinkPoints* points = link ? link->GetPoints() : nullptr;
        // Both ends have to belong to listed components, so a link leading out of the group does
        // not widen the bounds.
        if (!points || !Listed(components, OwnerAt(link->GetSource()))
            || !Listed(components, OwnerAt(link->GetTarget())))
            continue;
        // Link points are kept in grid units and scaled here. Each joins as a rectangle without
        // size, which still moves the edges of the union.
        for (int i = 0; i < points->GetCount(); ++i)
            Unite(bounds, any, RectF(points->GetX(i) * z, points->GetY(i) * z, 0, 0));
    }
    return bounds;
}

RectF CSchematicModifier::GetSelectionBounds(bool linksWithin, bool withLabels, bool linksOfSelection) const
{
    return GetBounds(m_selection, linksWithin, withLabels, linksOfSelection);
}

// ---- Moving and resizing -------------------------------------------------------------------

void CSchematicModifier::OffsetComponents(const std::vector<CModuleRef>& components, float dx, float dy)
{
    m_hitIndex.Invalidate();
    // Pixels become grid units, cut towards zero: at zoom 8 a dx of 20 gives 2 and one of -20
    // gives -2. The rest is dropped, so a caller that moves in small steps has to keep it.
    const float z = GetZoom();
    // Less than a whole grid unit moves nothing on that axis.
    OffsetComponentsByUnits(components, static_cast<int>(std::trunc(dx / z)), static_cast<int>(std::trunc(dy / z)));
}

void CSchematicModifier::OffsetComponentsByUnits(const std::vector<CModuleRef>& components, int gx, int gy)
{
    // The index describes the old positions, so it is dropped here as well for callers that come
    // directly with grid units.
    m_hitIndex.Invalidate();
    if (components.empty())
        return;
    const float z = GetZoom();
    for (CModuleRef handle : components)
        handle.MoveBy(gx, gy, 0);
    // The links of the components' own module: a synchronised copy's move
    // is made in a module that is not shown.
    if (CInstCustom* module = components.front().GetParent().GetModule())
        for (CLink* link : module->GetContents().GetLinks())
            if (link && link->GetPoints() && Listed(components, OwnerAt(link->GetSource()))
                && Listed(components, OwnerAt(link->GetTarget())))
                link->GetPoints()->Offset(gx, gy);
    // Measured after the move, without links or labels. Moved bounds at (80, 40) with a width of
    // 160 at zoom 8 put the insert point at (30 + 4, 5), four units to the right of the group and
    // level with its top.
    const RectF moved = GetBounds(components, false, false);
    m_insertPoint = PointF((moved.X + moved.Width) / z + 4, moved.Y / z);
    if (CInstCustom* parent = components.front().GetParent().GetModule()) {
        // Runs after all components have moved, so the ports are sorted with the new positions in
        // place.
        parent->SortPorts();
        parent->UpdateInputTypes();
        parent->UpdateOutputTypes();
    }
}

void CSchematicModifier::OffsetSelection(float dx, float dy)
{
    // The move gets its own copy of the list, so the loops in it do not depend on m_selection
    // staying unchanged meanwhile.
    OffsetComponents(std::vector<CModuleRef>(m_selection), dx, dy);
}

void CSchematicModifier::DuplicateSelection(float dx, float dy)
{
    m_hitIndex.Invalidate();
    std::vector<CModuleRef> copies;
    // A component that yields no copy is left out. The copies then replace the selection and are
    // the ones moved, while the originals stay where they were; with no copies at all the
    // selection ends up empty.
    for (const CModuleRef& handle : m_selection)
        if (const CModuleRef copy = handle.DuplicateInPlace(); !copy.IsEmpty())
            copies.push_back(copy);
    m_selection = copies;
    if (copies.empty())
        return;
    OffsetComponents(copies, dx, dy);
    RefreshPanelHost(true);
}

// ---- Display switches of the selected modules ----------------------------------------------

void CSchematicModifier::ToggleEditPanels()
{
    m_hitIndex.Invalidate(); // a panel shown or hidden resizes its module
    if (!m_wnd)
        return;
    // Decided once before the loop, as the answer changes while panels are switched. If one of
    // three panels is off, all three end up on; only when all are on do they go off.
    const bool on = AnyEditPanelOff();
    for (const CModuleRef& handle : m_selection)
        if (handle.HasGuiComponent())
            m_wnd->SetPanelEdit(handle, on);
}

void CSchematicModifier::ToggleShowInParent()
{
    m_hitIndex.Invalidate(); // a panel shown or hidden resizes its module
    // One module shown in its parent is enough to turn the whole selection off; otherwise all that
    // have front panel parts go on. The comparison in the loop skips modules already in the wanted
    // state.
    const bool shown = AnyShownInParent();
    for (const CModuleRef& handle : m_selection)
        if (handle.HasFrontPanelGuis() && handle.IsFrontPanelActive() == shown)
            handle.SetFrontPanelActive(!shown);
}

void CSchematicModifier::SetPropertiesPinned(bool pinned)
{
    for (const CModuleRef& handle : m_selection)
        if (handle.HasPropertiesGui())
            handle.SetPropertiesHold(pinned);
}

void CSchematicModifier::ToggleSelectedProperties()
{
    m_hitIndex.Invalidate(); // a panel shown or hidden resizes its module
    // Each component switches by itself, so a mixed selection stays mixed, unlike with the two
    // switches above.
    for (const CModuleRef& handle : m_selection)
        handle.ShowProperties(); // nothing for a module without a properties panel
}

void CSchematicModifier::FlashSelection()
{
    if (!m_wnd || m_selection.empty())
        return;
    m_wnd->RebuildBackBuffers();
    m_selection.front().SetFlash(true);
    // The flash has to be drawn before the wait: without m_flashWait the calling thread sleeps for
    // kFlashMs and can draw nothing itself in that time.
    m_wnd->RedrawSelectionArea();
    // The flash shows for a moment, as a confirmation, before the change it announces.
    if (m_flashWait)
        m_flashWait();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kFlashMs));
    // The wait may run other code through m_flashWait, and the selection can be empty afterwards,
    // so it is tested again before front() is used.
    if (!m_selection.empty())
        m_selection.front().SetFlash(false);
    m_wnd->RedrawSchematic();
}

void CSchematicModifier::ResizeComponents(const std::vector<CModuleRef>& components, float dw, float dh)
{
    m_hitIndex.Invalidate();
    if (components.empty())
        return;
    const float z = GetZoom();
    CModuleRef first = components.front();
    const RectF r = first.GetGridRect();
    // Only the first component of the list is resized. The change is rounded to the nearest unit,
    // where OffsetComponents cuts it off: at zoom 8 a dw of 12 is 1.5 units and counts as 2, so a
    // width of 10 becomes 12.
    first.ResizeTo(static_cast<int>(r.Width) + static_cast<int>(std::lround(dw / z)),
                   static_cast<int>(r.Height) + static_cast<int>(std::lround(dh / z)));
}
