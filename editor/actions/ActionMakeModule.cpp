#include "editor/actions/ActionMakeModule.h"

#include "editor/SchematicModifier.h"
#include "editor/actions/WirelessUpkeep.h"
#include "model/Inst.h"
#include "model/InstCustom.h"

#include <algorithm>

namespace {

// The panel ports in the module and the modules below it, but for the
// components skipped at the top and what lies in them.
void CollectPanelPorts(CInstCustom* module, const std::vector<CModuleRef>& skipped, std::vector<CInstModuleGui*>& ports)
{
    CModuleContents& contents = module->GetContents();
    for (int i = 0; i < contents.GetComponentCount(); ++i) {
        CInst* component = contents.GetComponent(i);
        if (std::find(skipped.begin(), skipped.end(), CModuleRef(component)) != skipped.end())
            continue;
        if (auto* port = dynamic_cast<CInstModuleGui*>(component))
            ports.push_back(port);
        else if (auto* inner = dynamic_cast<CInstCustom*>(component))
            CollectPanelPorts(inner, {}, ports);
    }
}

bool SamePlacement(const CInstModuleGui::Placement& a, const CInstModuleGui::Placement& b)
{
    return a.panel.Equals(b.panel) && a.body.Equals(b.body) && a.area.Equals(b.area) && a.edgeFlags == b.edgeFlags
           && a.anchorFlags == b.anchorFlags && a.anchorArea.has_value() == b.anchorArea.has_value()
           && (!a.anchorArea || a.anchorArea->Equals(*b.anchorArea));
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
    std::vector<CInstModuleGui*> ports;
    if (CInstCustom* outer = m_components.front().GetParent().GetModule())
        CollectPanelPorts(outer, m_components, ports);
    std::vector<CInstModuleGui::Placement> before;
    for (CInstModuleGui* port : ports)
        before.push_back(port->GetPlacement());
    const CModuleRef module = m_modifier->MakeModule(m_components);
    // Without a module to hold them the components stay where they are.
    if (module.IsEmpty())
        return;
    m_newModules.push_back(module);
    m_takenComponents = m_modifier->RemoveComponents(m_components);
    m_movedPanels.clear();
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const CInstModuleGui::Placement after = ports[i]->GetPlacement();
        if (!SamePlacement(before[i], after))
            m_movedPanels.push_back({ports[i], before[i], after});
    }
}

void CActionMakeModule::Undo()
{
    if (!m_modifier || m_newModules.empty())
        return;
    m_modifier->ReinsertComponents(m_takenComponents);
    m_takenModules = m_modifier->RemoveComponents(m_newModules);
    m_linkOrder.Restore();
    for (const MovedPanel& moved : m_movedPanels)
        moved.port->SetPlacement(moved.before);
}

void CActionMakeModule::Redo()
{
    if (!m_modifier || m_newModules.empty())
        return;
    // The link lists as they are now: the undo of a step before this one may
    // have made the components' connectors anew since the first Do.
    m_linkOrder.Take(m_components);
    m_modifier->ReinsertComponents(m_takenModules);
    m_takenComponents = m_modifier->RemoveComponents(m_components);
    for (const MovedPanel& moved : m_movedPanels)
        moved.port->SetPlacement(moved.after);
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
