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
        link->Delete();
        if (!m_links.empty() && m_links.back() == link)
            m_links.pop_back();
    }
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
