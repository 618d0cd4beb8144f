#pragma once

// CActionRenameComponent: a component's new label, as the label edit gives
// it (CModuleRef::SetEditText: a module port's second text with it). Do
// gives it the new text, Undo the edit text it had when the action was
// made, so that a port gets back both of its texts. A wireless
// component's label is its channel: after each step it pairs again by its
// present label, the receivers still named as the transmitter was hear that
// it is gone, and the editor's defaults for new wireless components follow
// the label.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "platform/CString.h"

class CActionRenameComponent : public CAction {
public:
    CActionRenameComponent(CSchematicModifier* modifier, const CModuleRef& component, const CString& label);

    void Do() override;
    void Undo() override;
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    void Apply(const CString& label);

    CModuleRef m_component;
    CString m_label;
    CString m_oldLabel;
    bool m_wireless = false; // the model's wireless defaults were recorded
    CString m_wirelessLabel;
    int m_wirelessType = 0;
};
