#pragma once

// CAction: one change a user makes in the editor, to a schematic or to a
// front panel, that can be done and undone. The schematic window makes it,
// runs it through CSchematicWnd::DoAction (which also makes clones of it for
// the synchronised copies of the edited module) and leaves it on its undo
// stack. An action carries exactly the state it needs; the stack knows
// nothing about what it does.
//
// The grouping flag joins an action to the one pushed before it: undo and
// redo take the two in one step (the clones of an action, the later links of
// one gesture).
//
// Threads: the GUI thread only.

#include "model/ModuleRef.h"

#include <memory>

class CSchematicModifier;

class CAction {
public:
    // modifier: the window's editing model, borrowed, may be null.
    explicit CAction(CSchematicModifier* modifier, bool flag = false);
    virtual ~CAction() = default;
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;

    virtual void Do() = 0;
    virtual void Undo() = 0;
    virtual void Redo() { Do(); }
    virtual void SetFlag(bool flag) { m_flag = flag; }
    virtual bool GetFlag() const { return m_flag; }
    // The same change for a synchronised copy: the references of this action
    // (which lie in source) translated into copy; null for no clone.
    virtual std::unique_ptr<CAction> CloneFor(const CModuleRef& /*source*/, const CModuleRef& /*copy*/) const
    {
        return nullptr;
    }
    // With exactly one component selected, that component is the module whose
    // copies get clones.
    virtual bool UsesSelectedModule() const { return false; }
    // Running the action leaves the window's edit state alone.
    virtual bool KeepsEditState() const { return false; }
    // False: no clones are made.
    virtual bool IsSynchronised() const { return true; }
    virtual bool NeedsSoundRebuild() const { return false; }
    // Re-initialise what the change affects; afterUndo when it was just undone.
    virtual void NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/) {}
    // The copies are found from the module whose front panel is being edited.
    virtual bool TargetsGuiSelection() const { return false; }
    // Wireless pairings and front panels brought up to date after the change.
    virtual bool UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/) { return false; }

    // Done (or redone) and not undone since; the actions that keep removed
    // objects decide by it which objects are theirs to delete.
    bool IsDone() const { return m_done; }
    // The module the editing model showed when the action was made.
    const CModuleRef& GetModule() const { return m_module; }

protected:
    CSchematicModifier* m_modifier; // borrowed, may be null

private:
    friend class CUndoStack;
    bool m_done = false;
    bool m_flag;
    CModuleRef m_module;
};
