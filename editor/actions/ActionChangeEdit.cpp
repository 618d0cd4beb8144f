#include "editor/actions/ActionChangeEdit.h"

#include "components/data/ports/InstEditBase.h"

void CActionChangeEdit::Apply(const CString& text)
{
    if (CInst* component = m_component.GetComponent()) {
        CEditBaseStateData state(text);
        component->SetData(&state);
    }
}
