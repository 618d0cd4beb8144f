#include "editor/actions/ActionMakeModule.h"

#include "editor/SchematicModifier.h"
#include "editor/actions/WirelessUpkeep.h"
#include "model/Inst.h"
#include "model/InstCustom.h"

CActionMakeModule::CActionMakeModule(CSchematicModifier* modifier, std::vector<CModuleRef> components)
    : CAction(modifier), m_components(std::move(components))
{}

CActionMakeModule::~CActionMakeModule() = default;

void CActionMakeModule::Do()
{
    if (!m_modifier || m_components.empty())
        return;
    m_linkOrder.Take(m_components);
    const CModuleRef module = m_modifier->MakeModule(m_components);
    // Without a module to hold them the components stay where they are.
    if (module.IsEmpty())
        return;
    m_newModules.push_back(module);
    m_takenComponents = m_modifier->RemoveComponents(m_components);
}

void CActionMakeModule::Undo()
{
    if (!m_modifier || m_newModules.empty())
        return;
    m_modifier->ReinsertComponents(m_takenComponents);
    m_takenModules = m_modifier->RemoveComponents(m_newModules);
    m_linkOrder.Restore();
}

void CActionMakeModule::Redo()
{
    if (!m_modifier || m_newModules.empty())
        return;
    m_modifier->ReinsertComponents(m_takenModules);
    m_takenComponents = m_modifier->RemoveComponents(m_components);
}

void CActionMakeModule::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    for (const CModuleRef& handle : afterUndo ? m_components : m_newModules)
        InitialiseQuietly(handle);
}

bool CActionMakeModule::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    // The transmitters that moved find their receivers from their new place.
    if (afterUndo) {
        for (const CModuleRef& handle : m_components)
            RefreshWireless(handle);
        return true;
    }
    if (!m_newModules.empty())
        RefreshWireless(m_newModules.front());
    // The receivers that the grouped components fed lost them to the new module.
    RetriggerFedReceivers(GetModule(), m_components);
    return true;
}

std::unique_ptr<CAction> CActionMakeModule::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    std::vector<CModuleRef> counterparts;
    if (!FindCounterparts(m_components, source, copy, counterparts))
        return nullptr;
    return std::make_unique<CActionMakeModule>(m_modifier, std::move(counterparts));
}
