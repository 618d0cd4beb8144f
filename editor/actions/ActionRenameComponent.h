#pragma once

// CActionRenameComponent: a component's new label. Do gives it the new
// label, Undo the one it had when the action was made.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "platform/CString.h"

class CActionRenameComponent : public CAction {
public:
    CActionRenameComponent(CSchematicModifier* modifier, const CModuleRef& component, const CString& label);

    void Do() override { Apply(m_label); }
    void Undo() override { Apply(m_oldLabel); }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    void Apply(const CString& label);

    CModuleRef m_component;
    CString m_label;
    CString m_oldLabel;
};
