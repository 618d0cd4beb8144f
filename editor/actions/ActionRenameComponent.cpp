#include "editor/actions/ActionRenameComponent.h"

#include "model/Inst.h"

CActionRenameComponent::CActionRenameComponent(CSchematicModifier* modifier, const CModuleRef& component,
                                               const CString& label)
    : CAction(modifier), m_component(component), m_label(label), m_oldLabel(component.GetLabel())
{}

void CActionRenameComponent::Apply(const CString& label)
{
    if (CInst* component = m_component.GetComponent())
        component->SetLabel(label);
}

std::unique_ptr<CAction> CActionRenameComponent::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef counterpart = m_component.FindCounterpart(source, copy);
    if (counterpart.IsEmpty() || counterpart.GetTypeId() != m_component.GetTypeId())
        return nullptr;
    return std::make_unique<CActionRenameComponent>(m_modifier, counterpart, m_label);
}
