/*
 * Records the order of links around a set of components and puts it back, and maps components to
 * their counterparts in a copy. Take copies the lists of the connectors and of the module; after
 * the links have been reattached, Restore turns the recorded positions into order indexes and
 * rebuilds the module's list. The snapshot borrows its pointers, and Restore works through the
 * recorded connectors, so these must outlive it.
 */
#include "editor/actions/LinkOrder.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Notes each connector once, since it can be reached both from its own component and through a
// link. The list is copied, so later changes to the connector do not touch it.
template <class Connector>
void Note(std::vector<std::pair<Connector*, std::vector<CLink*>>>& lists, Connector* connector)
{
    if (!connector)
        return;
    for (const auto& noted : lists)
        if (noted.first == connector)
            return;
    lists.emplace_back(connector, connector->GetLinks());
}

// Gives the links their old places as order indexes; the connector sorts
// by them and numbers its links afresh.
template <class Connector>
void Reorder(Connector* connector, const std::vector<CLink*>& order, bool input)
{
    const std::vector<CLink*>& present = connector->GetLinks();
    const int count = static_cast<int>(present.size());
    // With a recorded order A, B, C and present links C, X, A, the places are C 2, X 3 + 1 = 4 and
    // A 0, which sorts to A, C, X. B is absent and just leaves a gap, which the renumbering
    // closes.
    for (int i = 0; i < count; ++i) {
        CLink* link = present[i];
        const auto at = std::find(order.begin(), order.end(), link);
        // Links the list did not have keep their relative order after the others.
        const int place = at != order.end() ? static_cast<int>(at - order.begin()) : static_cast<int>(order.size()) + i;
        // A link has a separate order index at each end; the flag picks the one this connector
        // sorts by.
        if (input)
            link->SetTargetOrder(place);
        else
            link->SetSourceOrder(place);
    }
    connector->SortLinks();
    connector->RenumberLinks();
}

} // namespace

void CLinkOrderSnapshot::Take(const std::vector<CModuleRef>& components)
{
    // The parent of the first component stands for all of them, so the components are expected to
    // share one module.
    m_module = components.empty() ? CModuleRef() : components.front().GetParent();
    CInstCustom* module = m_module.GetModule();
    m_moduleLinks = module ? module->GetContents().GetLinks() : std::vector<CLink*>();
    // Cleared because an action takes the snapshot again on every redo.
    m_inputs.clear();
    m_outputs.clear();
    for (const CModuleRef& handle : components) {
        CInst* component = handle.GetComponent();
        if (!component)
            continue;
        for (int i = 0; i < component->GetInputCount(); ++i) {
            CConnectorIn* input = component->GetInput(static_cast<short>(i));
            Note(m_inputs, input);
            // The connectors at the far ends are noted as well, because their lists also change
            // when a link is taken out.
            for (CLink* link : input->GetLinks())
                Note(m_outputs, link->GetSource());
        }
        for (int o = 0; o < component->GetOutputCount(); ++o) {
            CConnectorOut* output = component->GetOutput(static_cast<short>(o));
            Note(m_outputs, output);
            for (CLink* link : output->GetLinks())
                Note(m_inputs, link->GetTarget());
        }
    }
}

void CLinkOrderSnapshot::Restore() const
{
    for (const auto& [input, order] : m_inputs)
        Reorder(input, order, true);
    for (const auto& [output, order] : m_outputs)
        Reorder(output, order, false);
    CInstCustom* module = m_module.GetModule();
    if (!module)
        return;
    CModuleContents& contents = module->GetContents();
    // A copy, because RemoveLink changes the module's own list while the loop below runs.
    const std::vector<CLink*> present = contents.GetLinks();
    std::unordered_set<const CLink*> listed(present.begin(), present.end());
    // Taking every link off and adding them again in order changes nothing
    // but their places in the list.
    for (CLink* link : present)
        contents.RemoveLink(link);
    // The erase succeeds only for a link that was present, and only once, so recorded links that
    // have left the module are skipped and none is added twice.
    for (CLink* link : m_moduleLinks)
        if (listed.erase(link))
            contents.AddLink(link);
    // What is left in the set are links newer than the snapshot; they go last, in their present
    // order.
    for (CLink* link : present)
        if (listed.count(link))
            contents.AddLink(link);
}

bool FindCounterparts(const std::vector<CModuleRef>& components, const CModuleRef& source, const CModuleRef& copy,
                      std::vector<CModuleRef>& counterparts)
{
    counterparts.clear();
    for (const CModuleRef& handle : components) {
        CModuleRef found = handle.FindCounterpart(source, copy);
        // Gives up at the first component without a match, leaving the list partly filled; it is
        // complete only when the result is true, and then runs parallel to components.
        if (found.IsEmpty() || found.GetTypeId() != handle.GetTypeId())
            return false;
        counterparts.push_back(found);
    }
    return true;
}
