// The selection of the editing model, the hit tests that turn a point into
// a component, the collections and bounds of groups of components, and the
// moves and resizes that the editing actions call.

#include "editor/SchematicModifier.h"

#include "drawing/DrawingGeometry.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/LinkPoints.h"
#include "model/RunMode.h"

#include <algorithm>
#include <cmath>

namespace {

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

} // namespace

// ---- The list ------------------------------------------------------------------------------

void CSchematicModifier::ClearSelection()
{
    m_clearingSelection = true;
    m_selection.clear();
    m_clearingSelection = false;
}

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

void CSchematicModifier::AddToSelection(const std::vector<CModuleRef>& components, bool additive)
{
    if (!additive)
        ClearSelection();
    for (const CModuleRef& component : components)
        ToggleSelected(component);
}

void CSchematicModifier::SelectAt(const PointF& point, bool toggle)
{
    const CModuleRef hit = HitTestComponent(point);
    if (hit.IsEmpty())
        return;
    if (toggle) {
        ToggleSelected(hit);
    } else {
        ClearSelection();
        SetSelected(hit, true);
    }
}

void CSchematicModifier::SelectInRect(const RectF& rect, bool additive)
{
    AddToSelection(CollectInRect(rect, true), additive);
}

void CSchematicModifier::SelectTouchingRect(const RectF& rect, bool additive)
{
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

// ---- Hit tests -----------------------------------------------------------------------------

CModuleRef CSchematicModifier::HitTestComponent(const PointF& point) const
{
    CInstCustom* module = GetShownModule();
    if (!module)
        return CModuleRef();
    const float z = GetZoom();
    const bool editor = GetRunMode() == 0;
    const auto hit = [&](const CModuleRef& candidate) {
        if ((editor || candidate.IsModule()) && candidate.GetViewRect(z).Contains(point))
            return true;
        CInst* c = candidate.GetComponent();
        if (c->GetLabel().IsEmpty())
            return false;
        const RectF label = c->GetLabelRect(PointF(static_cast<float>(c->GetX()), static_cast<float>(c->GetY())));
        return RectF(label.X * z, label.Y * z, label.Width * z, label.Height * z).Contains(point);
    };
    // Selected components first, so that one lying under another is still
    // the one taken; the one drawn last is on top.
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
        if (!it->IsEmpty() && hit(*it))
            return CModuleRef(it->GetComponent());
    CModuleContents& contents = module->GetContents();
    for (int i = contents.GetComponentCount() - 1; i >= 0; --i)
        if (CInst* c = contents.GetComponent(i); c && hit(CModuleRef(c)))
            return CModuleRef(c);
    return CModuleRef();
}

bool CSchematicModifier::HitTestConnector(const PointF& point, CModuleRef& component, int& index) const
{
    component = CModuleRef();
    index = -1;
    CInstCustom* module = GetShownModule();
    if (!m_synth || !module)
        return false;
    const float z = GetZoom();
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
    for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
        if (hit(it->GetComponent()))
            return true;
    CModuleContents& contents = module->GetContents();
    for (int i = contents.GetComponentCount() - 1; i >= 0; --i)
        if (hit(contents.GetComponent(i)))
            return true;
    index = -1;
    return false;
}

std::vector<CModuleRef> CSchematicModifier::CollectInRect(const RectF& rect, bool inside) const
{
    std::vector<CModuleRef> found;
    CInstCustom* module = GetShownModule();
    if (!module)
        return found;
    const RectF r = NormalizeRectF(rect);
    const float z = GetZoom();
    CModuleContents& contents = module->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CModuleRef c(contents.GetComponent(i));
        if (c.IsEmpty())
            continue;
        const RectF v = c.GetViewRect(z);
        const bool taken =
            inside ? v.X >= r.X && v.Y >= r.Y && v.X + v.Width <= r.X + r.Width && v.Y + v.Height <= r.Y + r.Height
                   : v.X < r.X + r.Width && v.X + v.Width > r.X && v.Y < r.Y + r.Height && v.Y + v.Height > r.Y;
        if (taken)
            found.push_back(c);
    }
    return found;
}

RectF CSchematicModifier::GetBounds(const std::vector<CModuleRef>& components, bool linksWithin, bool withLabels) const
{
    RectF bounds;
    bool any = false;
    const float z = GetZoom();
    for (const CModuleRef& handle : components) {
        CInst* c = handle.GetComponent();
        if (!c)
            continue;
        Unite(bounds, any, handle.GetViewRect(z));
        if (withLabels && !c->GetLabel().IsEmpty()) {
            const RectF l = c->GetLabelRect(PointF(static_cast<float>(c->GetX()), static_cast<float>(c->GetY())));
            Unite(bounds, any, RectF(l.X * z, l.Y * z, l.Width * z, l.Height * z));
        }
    }
    CInstCustom* module = GetShownModule();
    if (!any || !linksWithin || !module)
        return bounds;
    for (CLink* link : module->GetContents().GetLinks()) {
        const CLinkPoints* points = link ? link->GetPoints() : nullptr;
        if (!points || !Listed(components, OwnerAt(link->GetSource()))
            || !Listed(components, OwnerAt(link->GetTarget())))
            continue;
        for (int i = 0; i < points->GetCount(); ++i)
            Unite(bounds, any, RectF(points->GetX(i) * z, points->GetY(i) * z, 0, 0));
    }
    return bounds;
}

RectF CSchematicModifier::GetSelectionBounds(bool linksWithin, bool withLabels) const
{
    return GetBounds(m_selection, linksWithin, withLabels);
}

// ---- Moving and resizing -------------------------------------------------------------------

void CSchematicModifier::OffsetComponents(const std::vector<CModuleRef>& components, float dx, float dy)
{
    const float z = GetZoom();
    // Less than a whole grid unit moves nothing on that axis.
    OffsetComponentsByUnits(components, static_cast<int>(std::trunc(dx / z)), static_cast<int>(std::trunc(dy / z)));
}

void CSchematicModifier::OffsetComponentsByUnits(const std::vector<CModuleRef>& components, int gx, int gy)
{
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
    const RectF moved = GetBounds(components, false, false);
    m_insertPoint = PointF((moved.X + moved.Width) / z + 4, moved.Y / z);
    if (CInstCustom* parent = components.front().GetParent().GetModule()) {
        parent->SortPorts();
        parent->UpdateInputTypes();
        parent->UpdateOutputTypes();
    }
}

void CSchematicModifier::OffsetSelection(float dx, float dy)
{
    OffsetComponents(std::vector<CModuleRef>(m_selection), dx, dy);
}

void CSchematicModifier::ResizeComponents(const std::vector<CModuleRef>& components, float dw, float dh)
{
    if (components.empty())
        return;
    const float z = GetZoom();
    CModuleRef first = components.front();
    const RectF r = first.GetGridRect();
    first.ResizeTo(static_cast<int>(r.Width) + static_cast<int>(std::lround(dw / z)),
                   static_cast<int>(r.Height) + static_cast<int>(std::lround(dh / z)));
}
