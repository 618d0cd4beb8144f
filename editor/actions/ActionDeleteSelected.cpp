/*
 * Removes a group of components and brings them back with their links in the old order. Do notes
 * the link order and then moves the components into m_taken; Undo reinserts them and then restores
 * that order. The wireless upkeep afterwards differs by direction, as the components are back in
 * the module only after an undo.
 */
#include "editor/actions/ActionDeleteSelected.h"

#include "editor/SchematicModifier.h"
#include "editor/actions/LinkOrder.h"
#include "editor/actions/WirelessUpkeep.h"
#include "model/LinkRef.h"
#include "model/Inst.h"

CActionDeleteSelected::CActionDeleteSelected(CSchematicModifier* modifier, std::vector<CModuleRef> components)
    : CAction(modifier), m_components(std::move(components))
{}

CActionDeleteSelected::~CActionDeleteSelected() = default;

void CActionDeleteSelected::Do()
{
    if (!m_modifier || m_components.empty())
        return;
    // The order must be noted first: the removal takes links out of the lists being recorded.
    m_linkOrder.Take(m_components);
    m_taken = m_modifier->RemoveComponents(m_components);
}

void CActionDeleteSelected::Undo()
{
    if (!m_modifier)
        return;
    m_modifier->ReinsertComponents(m_taken);
    // Comes after the reinsertion, since only links that are back in their lists can be put in
    // order.
    m_linkOrder.Restore();
}

void CActionDeleteSelected::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    if (afterUndo)
        for (const CModuleRef& handle : m_components)
            InitialiseQuietly(handle);
}

bool CActionDeleteSelected::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    if (afterUndo) {
        for (const CModuleRef& handle : m_components) {
            handle.RefreshWirelessOuts();
            if (handle.HasUpwardTransmitter() || handle.IsWirelessTransmitter())
                handle.RelinkWirelessAfterTypeChange();
        }
    } else {
        // The receivers that the deleted transmitters fed have lost them.
        RetriggerFedReceivers(GetModule(), m_components);
    }
    // Wireless components linked to the deleted ones see their link types change.
    for (CLink* link : CModuleRef::CollectBoundaryLinks(m_components, false)) {
        // Either end of a boundary link may be the wireless one, so both are tested.
        CModuleRef source, target;
        CLinkRef(link).GetEnds(source, target);
        for (const CModuleRef& end : {source, target})
            if (end.IsWirelessComponent())
                end.RelinkWirelessAfterTypeChange();
    }
    return true;
}

std::unique_ptr<CAction> CActionDeleteSelected::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    std::vector<CModuleRef> counterparts;
    if (!FindCounterparts(m_components, source, copy, counterparts))
        return nullptr;
    return std::make_unique<CActionDeleteSelected>(m_modifier, std::move(counterparts));
}
