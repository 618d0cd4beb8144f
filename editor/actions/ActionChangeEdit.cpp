#include "editor/actions/ActionChangeEdit.h"

#include "components/data/ports/InstEditBase.h"

#include <memory>

void CActionChangeEdit::Apply(const CString& text)
{
    CInst* component = m_component.GetComponent();
    if (!component)
        return;
    // The in-place edit has set the new text already when the change is
    // recorded: setting it again would send it on a second time.
    const std::unique_ptr<CStateData> current(component->GetData());
    if (const auto* held = dynamic_cast<const CEditBaseStateData*>(current.get()); held && held->text == text)
        return;
    CEditBaseStateData state(text);
    component->SetData(&state);
}

std::unique_ptr<CAction> CActionChangeEdit::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef counterpart = m_component.FindCounterpart(source, copy);
    if (counterpart.IsEmpty() || counterpart.GetTypeId() != m_component.GetTypeId())
        return nullptr;
    return std::make_unique<CActionChangeEdit>(m_modifier, counterpart, m_before, m_after);
}
