#pragma once

// CActionChangeEdit: a new text of an edit component, typed into its
// in-place edit; done and undone by handing the component its text as state
// (which also sends the text on from its output).
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "platform/CString.h"

class CActionChangeEdit : public CAction {
public:
    CActionChangeEdit(CSchematicModifier* modifier, const CModuleRef& component, const CString& before,
                      const CString& after)
        : CAction(modifier), m_component(component), m_before(before), m_after(after)
    {}

    void Do() override { Apply(m_after); }
    void Undo() override { Apply(m_before); }
    // The same text for the counterpart in copy; none when it has none.
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    void Apply(const CString& text);

    CModuleRef m_component;
    CString m_before;
    CString m_after;
};
