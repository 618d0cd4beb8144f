#include "editor/actions/ActionMakeModule.h"

#include "editor/SchematicModifier.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/ModelEngine.h"

namespace {

// A component back in the schematic is initialised without a redraw, as
// while loading, so that its inputs read their links again.
void InitialiseQuietly(const CModuleRef& handle)
{
    CInst* component = handle.GetComponent();
    if (!component)
        return;
    IModelEngine* engine = component->GetEngine();
    const bool loading = engine && engine->IsLoading();
    if (engine)
        engine->SetLoading(true);
    component->InitialiseNoRedraw();
    if (engine)
        engine->SetLoading(loading);
}

// The transmitters at and below the component find their receivers from
// its present place, and a wireless component is paired again by its type.
void RefreshWireless(const CModuleRef& handle)
{
    handle.RefreshWirelessOuts();
    handle.RelinkWirelessAfterTypeChange();
}

} // namespace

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
    } else if (!m_newModules.empty()) {
        RefreshWireless(m_newModules.front());
    }
    return true;
}

std::unique_ptr<CAction> CActionMakeModule::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    std::vector<CModuleRef> counterparts;
    if (!FindCounterparts(m_components, source, copy, counterparts))
        return nullptr;
    return std::make_unique<CActionMakeModule>(m_modifier, std::move(counterparts));
}
