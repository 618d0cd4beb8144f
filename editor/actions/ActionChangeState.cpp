/*
 * Hands a component a copy of one of two stored state records, and builds the same action for a
 * synchronised copy from clones of both.
 */
#include "editor/actions/ActionChangeState.h"

#include "model/Inst.h"

void CActionChangeState::Apply(const CStateData& state)
{
    CInst* component = m_component.GetComponent();
    if (!component)
        return;
    // SetData takes a record it may change: the action's own stays as it was.
    const std::unique_ptr<CStateData> copy = state.Clone();
    component->SetData(copy.get());
}

std::unique_ptr<CAction> CActionChangeState::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef counterpart = m_component.FindCounterpart(source, copy);
    // A counterpart of another type gets no clone, as the records come from this component's type.
    if (counterpart.IsEmpty() || counterpart.GetTypeId() != m_component.GetTypeId())
        return nullptr;
    return std::make_unique<CActionChangeState>(m_modifier, counterpart, m_before->Clone(), m_after->Clone());
}
