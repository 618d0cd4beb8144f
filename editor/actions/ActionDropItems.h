#pragma once

// CActionDropItems: components new in a module (placed, dropped or pasted).
// The gesture has put them in already; the action takes them out again when
// it is made, and Do puts them back moved by the drop offset. Undo takes
// them out, Redo puts them back where they were.
//
// Ownership: while not done, the action owns the components that are out.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"

#include <memory>
#include <vector>

class CInst;

class CActionDropItems : public CAction {
public:
    // dx, dy: the drop offset in schematic pixels at the modifier's zoom.
    CActionDropItems(CSchematicModifier* modifier, std::vector<CModuleRef> components, float dx, float dy);
    ~CActionDropItems() override;

    void Do() override;
    void Undo() override;
    void Redo() override;
    // A dropped module brings sound code of its own.
    bool NeedsSoundRebuild() const override;
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    // Copies of the components in the counterpart of their module in copy.
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;
    const std::vector<CModuleRef>& GetComponents() const { return m_components; }

private:
    std::vector<CModuleRef> m_components;
    float m_dx, m_dy;
    std::vector<std::unique_ptr<CInst>> m_taken; // while not done
};
