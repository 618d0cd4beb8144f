/*
 * Applies edits to front-panel items and to a module's panel area, and reverses them in two
 * stages. Do first records the state that the edit will disturb, such as a port's placement or the
 * panel's edge flags, and then makes the change. Undo sets the old value through the same call
 * that Do used and only then writes the recorded state over the side effects of that call; the
 * other order would lose it. Reordering a view has no such side state and just moves to one of two
 * positions. Clones are built from counterparts in the copy together with the original's old
 * values, so they do not depend on what the copy shows at that moment.
 */
#include "editor/actions/GuiPanelActions.h"

#include "editor/SchematicModifier.h"
#include "model/GuiItemTransform.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

namespace {

// Turns a null component into an empty reference, so that callers can pass on a missing port,
// receiver or failed cast without a check of their own.
CModuleRef Counterpart(CInst* component, const CModuleRef& source, const CModuleRef& copy)
{
    return component ? CModuleRef(component).FindCounterpart(source, copy) : CModuleRef();
}

// The item in the copy: the counterparts of its port and of the view
// transforms between it and the panel, so that the copy's port gets the
// same area as the original's. Without a counterpart for each it names no
// port and changes nothing.
CViewUpdate CounterpartItem(const CViewUpdate& item, const CModuleRef& source, const CModuleRef& copy)
{
    auto* port = dynamic_cast<CInstModuleGui*>(Counterpart(item.GetPort(), source, copy).GetComponent());
    std::vector<IGuiItemTransform*> transforms;
    for (IGuiItemTransform* transform : item.GetTransforms()) {
        // The transform is an interface, so it is cast across to the component that implements it
        // for the lookup, and the result is cast back. One failure gives up the whole item,
        // because a shorter chain of transforms would give the port a different area. The order of
        // the chain is kept.
        auto* counterpart =
            dynamic_cast<IGuiItemTransform*>(Counterpart(dynamic_cast<CInst*>(transform), source, copy).GetComponent());
        if (!counterpart)
            return CViewUpdate();
        transforms.push_back(counterpart);
    }
    return port ? CViewUpdate(port, std::move(transforms)) : CViewUpdate();
}

} // namespace

// ---- CActionChangeGuiItemArea ---------------------------------------------------------------

CActionChangeGuiItemArea::CActionChangeGuiItemArea(CSchematicModifier* modifier, const CViewUpdate& item,
                                                   const RectF& area)
    : CActionChangeGuiItemArea(modifier, item, area, item.GetRect())
{}

// Takes the old area from the caller, for clones: reading it from the counterpart could return the
// new area if the copy has already been changed.
CActionChangeGuiItemArea::CActionChangeGuiItemArea(CSchematicModifier* modifier, const CViewUpdate& item,
                                                   const RectF& area, const RectF& oldArea)
    : CAction(modifier), m_item(item), m_area(area), m_oldArea(oldArea)
{}

void CActionChangeGuiItemArea::Do()
{
    if (!m_modifier)
        return;
    // Has to come before SetRect, which changes the placement. It is taken again on a redo, so
    // Undo returns to what the latest Do found.
    m_oldPlacement = m_item.GetPlacement();
    m_item.SetRect(m_area);
}

void CActionChangeGuiItemArea::Undo()
{
    if (!m_modifier)
        return;
    m_item.SetRect(m_oldArea);
    m_item.SetPlacement(m_oldPlacement);
}

std::unique_ptr<CAction> CActionChangeGuiItemArea::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    // Plain new, because std::make_unique cannot reach a private constructor.
    return std::unique_ptr<CAction>(
        new CActionChangeGuiItemArea(m_modifier, CounterpartItem(m_item, source, copy), m_area, m_oldArea));
}

// ---- CActionOffsetGuiSelection --------------------------------------------------------------

CActionOffsetGuiSelection::CActionOffsetGuiSelection(CSchematicModifier* modifier, std::vector<CViewUpdate> items,
                                                     const PointF& offset)
    : CAction(modifier), m_items(std::move(items)), m_offset(offset)
{
    // The panel of a property module stays while the action may move its items.
    for (const CViewUpdate& item : m_items)
        CModuleRef(item.GetPort()).KeepPropertyPanel();
}

void CActionOffsetGuiSelection::Do()
{
    if (!m_modifier)
        return;
    // Emptied first, so that a redo does not append to the earlier records: entry i must belong to
    // item i.
    m_oldPlacements.clear();
    for (const CViewUpdate& item : m_items)
        m_oldPlacements.push_back(item.GetPlacement());
    Move(1.0f);
}

void CActionOffsetGuiSelection::Undo()
{
    if (!m_modifier)
        return;
    Move(-1.0f);
    // Both lengths are checked because the records are empty until Do has run; then the items are
    // only moved back.
    for (std::size_t i = 0; i < m_items.size() && i < m_oldPlacements.size(); ++i)
        m_items[i].SetPlacement(m_oldPlacements[i]);
}

void CActionOffsetGuiSelection::Move(float sign)
{
    if (!m_modifier)
        return;
    // The zoom is read on each call: 20 pixels are 2 grid units at zoom 10 but 4 at zoom 5. If it
    // changed between Do and Undo, the way back differs from the way there, and the placements
    // that Undo sets afterwards settle where the ports end.
    const float z = m_modifier->GetZoom();
    CViewUpdate::OffsetItems(m_items, PointF(sign * m_offset.X / z, sign * m_offset.Y / z));
}

std::unique_ptr<CAction> CActionOffsetGuiSelection::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    std::vector<CViewUpdate> items;
    // Items without a counterpart stay in the list as empty ones, so the clone has as many items
    // as this action, in the same order.
    for (const CViewUpdate& item : m_items)
        items.push_back(CounterpartItem(item, source, copy));
    return std::make_unique<CActionOffsetGuiSelection>(m_modifier, std::move(items), m_offset);
}

// ---- CActionReorderGuiItem ------------------------------------------------------------------

CActionReorderGuiItem::CActionReorderGuiItem(CSchematicModifier* modifier, const CGuiViewRef& view, short position)
    : CActionReorderGuiItem(modifier, view, position, view.GetPosition())
{}

CActionReorderGuiItem::CActionReorderGuiItem(CSchematicModifier* modifier, const CGuiViewRef& view, short position,
                                             int oldPosition)
    : CAction(modifier), m_view(view), m_position(position), m_oldPosition(oldPosition)
{}

void CActionReorderGuiItem::MoveTo(int position)
{
    // An empty view stops here, so its recorded old position of -1 is not used as a place to move
    // to.
    if (!m_modifier || m_view.IsEmpty())
        return;
    m_view.MoveTo(position);
    m_modifier->RedrawViews(nullptr);
}

std::unique_ptr<CAction> CActionReorderGuiItem::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    // A view is named by its receiver and transmitter together, so both ends are looked up in the
    // copy. The positions are carried over as numbers.
    auto* receiver = dynamic_cast<CInstWirelessIn*>(Counterpart(m_view.GetReceiver(), source, copy).GetComponent());
    auto* transmitter =
        dynamic_cast<CInstWirelessOut*>(Counterpart(m_view.GetTransmitter(), source, copy).GetComponent());
    return std::unique_ptr<CAction>(
        new CActionReorderGuiItem(m_modifier, CGuiViewRef(receiver, transmitter), m_position, m_oldPosition));
}

// ---- CActionResizeGuiClientArea -------------------------------------------------------------

CActionResizeGuiClientArea::CActionResizeGuiClientArea(CSchematicModifier* modifier, const CModuleRef& module,
                                                       const RectF& oldArea, const RectF& newArea)
    : CAction(modifier), m_module(module), m_oldArea(oldArea), m_newArea(newArea)
{}

void CActionResizeGuiClientArea::Do()
{
    if (!m_modifier)
        return;
    // Read before Apply, because setting the area decides the edge flags anew.
    m_oldEdges = m_module.GetGuiEdgeFlags();
    Apply(m_newArea);
}

void CActionResizeGuiClientArea::Undo()
{
    if (!m_modifier)
        return;
    Apply(m_oldArea);
    // Last, for the same reason: Apply would overwrite flags given back before it.
    m_module.SetGuiEdgeFlags(m_oldEdges);
}

void CActionResizeGuiClientArea::Apply(const RectF& area)
{
    // The stored areas are pixels and the zoom is passed as it is at this call, not as it was when
    // the action was made.
    if (m_modifier)
        m_module.SetGuiViewRect(area, m_modifier->GetZoom());
}

std::unique_ptr<CAction> CActionResizeGuiClientArea::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    return std::make_unique<CActionResizeGuiClientArea>(m_modifier, Counterpart(m_module.GetComponent(), source, copy),
                                                        m_oldArea, m_newArea);
}

// ---- CActionToggleGuiItemEdgeAlignement -----------------------------------------------------

CActionToggleGuiItemEdgeAlignement::CActionToggleGuiItemEdgeAlignement(CSchematicModifier* modifier,
                                                                       const CViewUpdate& item, int bits, bool on)
    : CActionToggleGuiItemEdgeAlignement(modifier, item, bits, on, item.TestFlag(bits))
{}

// Takes the earlier value from the caller, so that a clone undoes to the original's value and not
// to the one its counterpart has now.
CActionToggleGuiItemEdgeAlignement::CActionToggleGuiItemEdgeAlignement(CSchematicModifier* modifier,
                                                                       const CViewUpdate& item, int bits, bool on,
                                                                       bool wasOn)
    : CAction(modifier), m_item(item), m_bits(bits), m_on(on), m_wasOn(wasOn)
{}

void CActionToggleGuiItemEdgeAlignement::Do()
{
    if (!m_modifier)
        return;
    m_oldPlacement = m_item.GetPlacement();
    Apply(m_on);
}

void CActionToggleGuiItemEdgeAlignement::Undo()
{
    if (!m_modifier)
        return;
    // With bits 4 switched on from off, Do sets them and this clears them again. The placement
    // follows because switching the bits also takes new anchors, which clearing them does not
    // bring back.
    Apply(m_wasOn);
    m_item.SetPlacement(m_oldPlacement);
}

void CActionToggleGuiItemEdgeAlignement::Apply(bool on)
{
    if (m_modifier)
        m_item.SetFlag(m_bits, on);
}

std::unique_ptr<CAction> CActionToggleGuiItemEdgeAlignement::CloneFor(const CModuleRef& source,
                                                                      const CModuleRef& copy) const
{
    return std::unique_ptr<CAction>(new CActionToggleGuiItemEdgeAlignement(
        m_modifier, CounterpartItem(m_item, source, copy), m_bits, m_on, m_wasOn));
}
