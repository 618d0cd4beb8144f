#include "editor/actions/ActionStateChange.h"

#include "model/Inst.h"

namespace {

std::unique_ptr<CStateData> CopyOf(const std::unique_ptr<CStateData>& state)
{
    return state ? state->Clone() : nullptr;
}

} // namespace

CActionStateChange::CActionStateChange(CSchematicModifier* modifier, const CModuleRef& component,
                                       std::unique_ptr<CStateData> oldState, std::unique_ptr<CStateData> newState)
    : CAction(modifier), m_component(component), m_oldState(std::move(oldState)), m_newState(std::move(newState))
{}

void CActionStateChange::Apply(const CStateData* state) const
{
    // SetData takes a record it may change: the action's own stays as it was,
    // for the next undo or redo.
    if (CInst* component = m_component.GetComponent(); component && state) {
        const std::unique_ptr<CStateData> copy = state->Clone();
        component->SetData(copy.get());
    }
}

std::unique_ptr<CAction> CActionStateChange::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef counterpart = m_component.FindCounterpart(source, copy);
    // Another kind of component would not understand the state.
    if (counterpart.IsEmpty() || counterpart.GetTypeId() != m_component.GetTypeId())
        return nullptr;
    return std::make_unique<CActionStateChange>(m_modifier, counterpart, CopyOf(m_oldState), CopyOf(m_newState));
}
