// The links that a set of components touches, sorted so that copying,
// deleting, dropping and grouping the set can make them again exactly: the
// links inside the set, the links entering and leaving it, and the copying
// of a set together with its internal links.

#include "model/ModuleRef.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/Link.h"
#include "model/LinkRef.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A missing end gives null instead of an owner, so the filters below can test half-connected links
// as well.
CInst* SourceOf(const CLink* link)
{
    return link->GetSource() ? link->GetSource()->GetOwner() : nullptr;
}

CInst* TargetOf(const CLink* link)
{
    return link->GetTarget() ? link->GetTarget()->GetOwner() : nullptr;
}

// Filtering keeps the order of CollectSetLinks, so links stay in the order of the set's
// components.
template <class Keep>
std::vector<CLink*> SetLinksWhere(const std::vector<CModuleRef>& set, Keep keep)
{
    std::vector<CLink*> links = CModuleRef::CollectSetLinks(set);
    std::erase_if(links, [&](CLink* link) { return !keep(link); });
    return links;
}

// Regroups links by the connector that connectorOf names, each group in
// that connector's own link order.
template <class ConnectorOf>
std::vector<CLink*> GroupBy(const std::vector<CLink*>& links, ConnectorOf connectorOf)
{
    // A connector's list can hold links that were not passed in; this set keeps them out of the
    // result.
    const std::unordered_set<const CLink*> given(links.begin(), links.end());
    std::unordered_set<const CLink*> placed;
    std::vector<CLink*> result;
    for (CLink* link : links) {
        // A link already placed with its group is skipped. Given a1, b1, a2, where connector A
        // orders its links a2, a1, the result is a2, a1, b1: groups appear in the order their
        // first link is met.
        if (!link || placed.count(link))
            continue;
        const CConnectorBase* connector = connectorOf(link);
        if (!connector) {
            // Without a connector there is no group, so the link is added on its own at this
            // point.
            placed.insert(link);
            result.push_back(link);
            continue;
        }
        for (CLink* sibling : connector->GetLinks())
            if (given.count(sibling) && placed.insert(sibling).second)
                result.push_back(sibling);
    }
    return result;
}

} // namespace

// Handles are compared by the component they hold. The first match counts, and its position is
// what pairs a component with its copy in CopyInternalLinks.
int IndexOfHandle(const std::vector<CModuleRef>& set, const CInst* component)
{
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set[i].GetComponent() == component)
            return static_cast<int>(i);
    return -1;
}

void CModuleRef::CollectLinks(std::vector<CLink*>& links, bool inputs, bool outputs) const
{
    // Links are appended to what the caller's vector already holds; an empty handle adds nothing.
    if (!m_component)
        return;
    if (inputs)
        for (int i = 0; i < m_component->GetInputCount(); ++i)
            for (CLink* link : m_component->GetInput(i)->GetLinks())
                links.push_back(link);
    if (outputs)
        for (int o = 0; o < m_component->GetOutputCount(); ++o)
            for (CLink* link : m_component->GetOutput(o)->GetLinks())
                // A link back into this component was listed with its inputs.
                if (!inputs || TargetOf(link) != m_component)
                    links.push_back(link);
}

std::vector<CLink*> CModuleRef::CollectSetLinks(const std::vector<CModuleRef>& set)
{
    std::vector<CLink*> links;
    // A link between two members is found from both of its ends, and this set keeps only the first
    // sighting.
    std::unordered_set<const CLink*> seen;
    for (const CModuleRef& handle : set) {
        std::vector<CLink*> own;
        handle.CollectLinks(own, true, true);
        for (CLink* link : own)
            if (seen.insert(link).second)
                links.push_back(link);
    }
    return links;
}

std::vector<CLink*> CModuleRef::CollectInternalLinks(const std::vector<CModuleRef>& set)
{
    return SetLinksWhere(set, [&](const CLink* link) {
        // Both ends must belong to the set; a component linked to itself qualifies too.
        return IndexOfHandle(set, SourceOf(link)) >= 0 && IndexOfHandle(set, TargetOf(link)) >= 0;
    });
}

std::vector<CLink*> CModuleRef::CollectIncomingLinks(const std::vector<CModuleRef>& set)
{
    // Testing the source is enough: the link was collected from a member, so if its source lies
    // outside, its target lies inside.
    return SetLinksWhere(set, [&](const CLink* link) { return IndexOfHandle(set, SourceOf(link)) < 0; });
}

std::vector<CLink*> CModuleRef::CollectOutgoingLinks(const std::vector<CModuleRef>& set)
{
    return SetLinksWhere(set, [&](const CLink* link) { return IndexOfHandle(set, TargetOf(link)) < 0; });
}

std::vector<CLink*> CModuleRef::CollectBoundaryLinks(const std::vector<CModuleRef>& set, bool grouped)
{
    std::vector<CLink*> incoming = CollectIncomingLinks(set);
    std::vector<CLink*> outgoing = CollectOutgoingLinks(set);
    // Grouping follows the connector outside the set, in that connector's own order. This matters
    // when links are put back at stored orders: order 2 inserted into an empty list before order 0
    // would be clamped to 0.
    if (grouped) {
        incoming = GroupBySourceOutput(incoming);
        outgoing = GroupByTargetInput(outgoing);
    }
    // No link appears twice, since an incoming link has its target in the set and an outgoing one
    // does not.
    incoming.insert(incoming.end(), outgoing.begin(), outgoing.end());
    return incoming;
}

std::vector<CLink*> CModuleRef::GroupBySourceOutput(const std::vector<CLink*>& links)
{
    return GroupBy(links, [](const CLink* link) -> const CConnectorBase* { return link->GetSource(); });
}

std::vector<CLink*> CModuleRef::GroupByTargetInput(const std::vector<CLink*>& links)
{
    return GroupBy(links, [](const CLink* link) -> const CConnectorBase* { return link->GetTarget(); });
}

CModuleRef CModuleRef::DuplicateInto(const CModuleRef& module) const
{
    CInstCustom* target = module.GetModule();
    if (!m_component || !target)
        return CModuleRef();
    return CModuleRef(m_component->Duplicate(target));
}

std::vector<CModuleRef> CModuleRef::DuplicateSet(const std::vector<CModuleRef>& set, const CModuleRef& module)
{
    std::vector<CModuleRef> copies;
    if (!module.IsModule())
        return copies;
    // Every handle adds one entry, even if its duplicate is empty, so copies[i] belongs to set[i].
    for (const CModuleRef& handle : set)
        copies.push_back(handle.DuplicateInto(module));
    // Links wait until all components are copied, because each needs both of its ends to exist.
    CopyInternalLinks(set, copies);
    return copies;
}

void CModuleRef::CopyInternalLinks(const std::vector<CModuleRef>& set, const std::vector<CModuleRef>& copies)
{
    // The links are gathered before any is made, so new links never join the loop. Both lookups
    // below succeed, as internal links have both ends in the set.
    for (CLink* link : CollectInternalLinks(set)) {
        const int i = IndexOfHandle(set, SourceOf(link));
        const int j = IndexOfHandle(set, TargetOf(link));
        // A list of copies shorter than the set is allowed; links whose ends have no counterpart
        // are left out.
        if (i >= static_cast<int>(copies.size()) || j >= static_cast<int>(copies.size()))
            continue;
        const CModuleRef& from = copies[static_cast<std::size_t>(i)];
        const CModuleRef& to = copies[static_cast<std::size_t>(j)];
        // The pin number is a combined index, as CreateLink expects, and the stored orders give
        // the copy the same place among its connector's links. An empty copy makes CreateLink
        // return null.
        CLink* made = from.CreateLink(link->GetOutputPinNumber(), to, link->GetInputIndex(), true,
                                      link->GetSourceOrder(), link->GetTargetOrder());
        if (!made)
            continue;
        const CLinkRef old(link), copy(made);
        // Reading and writing at zoom 1 transfers the bend points unscaled.
        copy.SetBendPoints(old.GetBendPoints(1.0f), 1.0f);
        if (link->IsStraight())
            made->SetStraight(true);
    }
}

CModuleRef CModuleRef::DuplicateInPlace() const
{
    // The copy goes into the component's own module; without one, DuplicateInto returns an empty
    // handle.
    return DuplicateInto(GetParent());
}
