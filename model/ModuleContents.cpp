#include "model/ModuleContents.h"

#include "model/Inst.h"
#include "model/Link.h"

#include <algorithm>

void CModuleContents::Clear()
{
    // Links first: each leaves its connectors, which still exist. The pop is
    // a safety net for a link that belongs to another module.
    while (!m_links.empty()) {
        CLink* link = m_links.back();
        link->Delete();
        if (!m_links.empty() && m_links.back() == link)
            m_links.pop_back();
    }
    m_components.clear();
}

CInst* CModuleContents::GetComponent(int index) const
{
    return index >= 0 && index < GetComponentCount() ? m_components[index].get() : nullptr;
}

bool CModuleContents::Contains(const CInst* component) const
{
    return std::any_of(m_components.begin(), m_components.end(),
                       [component](const std::unique_ptr<CInst>& slot) { return slot.get() == component; });
}

CInst* CModuleContents::AddComponent(std::unique_ptr<CInst> component)
{
    component->SetIndex(static_cast<short>(m_components.size()));
    m_components.push_back(std::move(component));
    return m_components.back().get();
}

void CModuleContents::AddLink(CLink* link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void CModuleContents::RemoveLink(CLink* link)
{
    const auto found = std::find(m_links.begin(), m_links.end(), link);
    if (found != m_links.end())
        m_links.erase(found);
}
