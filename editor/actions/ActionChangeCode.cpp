#include "editor/actions/ActionChangeCode.h"

#include "model/Inst.h"

#include <memory>

void CActionChangeCode::Apply(const CMultiLineStateData& state)
{
    CInst* component = m_component.GetComponent();
    if (!component)
        return;
    // The editor has left the component in the state after the edit when
    // the change is recorded: handing it the same state again would run its
    // code a second time.
    const std::unique_ptr<CStateData> current(component->GetData());
    if (const auto* held = dynamic_cast<const CMultiLineStateData*>(current.get()); held && *held == state)
        return;
    CMultiLineStateData copy(state);
    component->SetData(&copy);
}

std::unique_ptr<CAction> CActionChangeCode::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef counterpart = m_component.FindCounterpart(source, copy);
    if (counterpart.IsEmpty() || counterpart.GetTypeId() != m_component.GetTypeId())
        return nullptr;
    return std::make_unique<CActionChangeCode>(m_modifier, counterpart, m_before, m_after);
}
