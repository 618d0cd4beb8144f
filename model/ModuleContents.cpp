/*
 * Keeps the two lists of a module: the components it owns, whose index mirrors their slot, and its
 * links, which remember their own slot so that a lookup needs no search. Removing a link leaves a
 * null slot until the list is compacted, so code that walks m_links directly must skip nulls,
 * while GetLinks hands out a list without gaps. RemoveComponent and InsertComponent work as a
 * pair: the index the first leaves on the component tells the second where to put it back.
 */
#include "model/ModuleContents.h"

#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModelEngine.h"

#include <algorithm>

CModuleContents::CModuleContents(CInstCustom* module) : m_module(module) {}

void CModuleContents::Clear()
{
    // Links first, while both their ends exist; each leaves its connectors
    // and this list. The pop guards against a link that is listed elsewhere.
    while (!m_links.empty()) {
        CLink* link = m_links.back();
        if (!link) {
            m_links.pop_back();
            continue;
        }
        link->Delete();
        if (!m_links.empty() && m_links.back() == link) {
            m_links.pop_back();
            --m_linkCount;
        }
    }
    // Each slot turns null before its component is destroyed, and the list keeps its length
    // meanwhile, so a lookup made during a destructor finds an empty slot.
    for (std::size_t c = 0; c < m_components.size(); ++c)
        m_components[c].reset();
    m_components.clear();
}

CInst* CModuleContents::GetComponent(int index) const
{
    return index >= 0 && index < GetComponentCount() ? m_components[index].get() : nullptr;
}

bool CModuleContents::Contains(const CInst* component) const
{
    return component
           && std::any_of(m_components.begin(), m_components.end(),
                          [component](const std::unique_ptr<CInst>& slot) { return slot.get() == component; });
}

CInst* CModuleContents::AddComponent(std::unique_ptr<CInst> component)
{
    if (!component)
        return nullptr;
    component->SetIndex(static_cast<short>(m_components.size()));
    m_components.push_back(std::move(component));
    return m_components.back().get();
}

std::unique_ptr<CInst> CModuleContents::RemoveComponent(CInst* component)
{
    if (!component)
        return nullptr;
    std::unique_ptr<CInst> taken;
    const auto found =
        std::find_if(m_components.begin(), m_components.end(),
                     [component](const std::unique_ptr<CInst>& slot) { return slot.get() == component; });
    const short index = component->GetIndex();
    if (found != m_components.end()) {
        // Ownership moves here first, so the component outlives the erase and the calls below.
        taken = std::move(*found);
        m_components.erase(found);
    }
    component->DetachLinks();
    if (IModelEngine* engine = m_module ? m_module->GetEngine() : nullptr)
        engine->ForgetDirtyModule(component);
    Renumber();
    component->SetIndex(index);
    return taken;
}

CInst* CModuleContents::InsertComponent(std::unique_ptr<CInst> component)
{
    if (!component)
        return nullptr;
    CInst* inserted = component.get();
    const int index = inserted->GetIndex();
    // With five components, taking out index 2 and inserting it again puts it before the former 3.
    // Taking out index 4 leaves four, so 4 is out of range and appending restores the same place.
    if (index >= 0 && index < GetComponentCount())
        m_components.insert(m_components.begin() + index, std::move(component));
    else
        m_components.push_back(std::move(component));
    inserted->AttachLinks();
    Renumber();
    return inserted;
}

void CModuleContents::Renumber()
{
    for (std::size_t c = 0; c < m_components.size(); ++c)
        if (m_components[c])
            m_components[c]->SetIndex(static_cast<short>(c));
}

bool CModuleContents::ContainsLink(const CLink* link) const
{
    // A slot number alone proves nothing, as the link may be listed in another module; the entry
    // there must be this very link.
    const int slot = link ? link->m_contentsSlot : -1;
    return slot >= 0 && slot < static_cast<int>(m_links.size()) && m_links[slot] == link;
}

void CModuleContents::AddLink(CLink* link)
{
    if (!link || ContainsLink(link))
        return;
    link->m_contentsSlot = static_cast<int>(m_links.size());
    m_links.push_back(link);
    ++m_linkCount;
}

void CModuleContents::RemoveLink(CLink* link)
{
    if (!ContainsLink(link))
        return;
    // Nulling the entry instead of erasing it keeps the slots stored in the other links valid.
    m_links[link->m_contentsSlot] = nullptr;
    link->m_contentsSlot = -1;
    --m_linkCount;
    while (!m_links.empty() && !m_links.back())
        m_links.pop_back();
    // With 10 links left, 36 slots are tolerated and 37 are compacted.
    if (static_cast<int>(m_links.size()) > 2 * m_linkCount + 16)
        CompactLinks();
}

const std::vector<CLink*>& CModuleContents::GetLinks()
{
    if (static_cast<int>(m_links.size()) != m_linkCount)
        CompactLinks();
    return m_links;
}

void CModuleContents::CompactLinks()
{
    std::size_t kept = 0;
    for (CLink* link : m_links) {
        if (!link)
            continue;
        // Compacting in place works because kept never passes the slot being read: A, null, B
        // becomes A, B, and B's slot changes from 2 to 1.
        link->m_contentsSlot = static_cast<int>(kept);
        m_links[kept++] = link;
    }
    m_links.resize(kept);
}
