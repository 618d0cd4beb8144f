#pragma once

// CActionChangeCode: the end of an edit in a component's embedded code
// editor (or a change of code the component made itself): done and undone
// by handing the component the editor state after or before the edit. The
// component then shows the text and, where it runs its code, runs that
// text. The states are the action's own; a clone copies both.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "model/StateData.h"

class CActionChangeCode : public CAction {
public:
    CActionChangeCode(CSchematicModifier* modifier, const CModuleRef& component, const CMultiLineStateData& before,
                      const CMultiLineStateData& after)
        : CAction(modifier), m_component(component), m_before(before), m_after(after)
    {}

    void Do() override { Apply(m_after); }
    void Undo() override { Apply(m_before); }
    bool NeedsSoundRebuild() const override { return true; }
    // The same states for the counterpart in copy; none when it has none.
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

    const CMultiLineStateData& GetBefore() const { return m_before; }
    const CMultiLineStateData& GetAfter() const { return m_after; }

private:
    void Apply(const CMultiLineStateData& state);

    CModuleRef m_component;
    CMultiLineStateData m_before;
    CMultiLineStateData m_after;
};
