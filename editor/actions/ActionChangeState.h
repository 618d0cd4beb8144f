#pragma once

// CActionChangeState: a change a component made to its own state through a
// gesture in the schematic window (the height of a Ruby component's status
// pane, say): done and undone by handing the component its state record
// after or before the change (SetData). The records are the action's own;
// a clone copies both.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "model/StateData.h"

#include <memory>

class CActionChangeState : public CAction {
public:
    CActionChangeState(CSchematicModifier* modifier, const CModuleRef& component, std::unique_ptr<CStateData> before,
                       std::unique_ptr<CStateData> after)
        : CAction(modifier), m_component(component), m_before(std::move(before)), m_after(std::move(after))
    {}

    void Do() override { Apply(*m_after); }
    void Undo() override { Apply(*m_before); }
    // The same records for the counterpart in copy; none when it has none.
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    void Apply(const CStateData& state);

    CModuleRef m_component;
    std::unique_ptr<CStateData> m_before;
    std::unique_ptr<CStateData> m_after;
};
