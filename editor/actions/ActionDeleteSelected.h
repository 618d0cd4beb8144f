#pragma once

// CActionDeleteSelected: deleting components. Do takes them out of their
// module with their links; Undo puts them back where they were, the
// module's links in the order they had, so that the schematic is as before.
//
// Ownership: while done, the action owns the components it took out (and
// through their connectors the links they hold) and destroys them with
// itself.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "editor/actions/LinkOrder.h"

#include <memory>
#include <vector>

class CInst;

class CActionDeleteSelected : public CAction {
public:
    CActionDeleteSelected(CSchematicModifier* modifier, std::vector<CModuleRef> components);
    ~CActionDeleteSelected() override;

    void Do() override;
    void Undo() override;
    bool NeedsSoundRebuild() const override { return true; }
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    // The counterparts in copy; none when one is missing.
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    std::vector<CModuleRef> m_components;
    std::vector<std::unique_ptr<CInst>> m_taken; // while done
    CLinkOrderSnapshot m_linkOrder;              // the links' order before Do
};
