#pragma once

// CActionStateChange: a component's state replaced (a dialog component's
// choice, a colour, the height of a Ruby component's status pane dragged in
// the schematic window): done and undone by handing the component the new or
// the old state. The states are the action's own; a clone gets copies of
// both, and only for a counterpart of the same type.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "model/StateData.h"

class CActionStateChange : public CAction {
public:
    // oldState may be null for a component that gives none: undoing then
    // hands it nothing.
    CActionStateChange(CSchematicModifier* modifier, const CModuleRef& component, std::unique_ptr<CStateData> oldState,
                       std::unique_ptr<CStateData> newState);

    void Do() override { Apply(m_newState.get()); }
    void Undo() override { Apply(m_oldState.get()); }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    void Apply(const CStateData* state) const;

    CModuleRef m_component;
    std::unique_ptr<CStateData> m_oldState;
    std::unique_ptr<CStateData> m_newState;
};
