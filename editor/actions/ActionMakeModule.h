#pragma once

// CActionMakeModule: grouping components into a new module. Do makes the
// module (copies of the components and of their links inside, a port for
// each link across the group's edge) and takes the components out; Undo
// puts them back and takes the module out; Redo puts the module back and
// takes them out again.
//
// A grouped panel port becomes the new module's panel, and the module's
// body takes the height its ports need: the panel's new size makes the
// items it still shows outside the group follow it where they are
// anchored. Do notes those items' placements before and after, Undo gives
// back the ones before and Redo the ones after, as the module's size does
// not change again when it is put back.
//
// Ownership: while done, the action owns the grouped components it took
// out; while undone, the new module. It destroys whichever it holds.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "editor/actions/LinkOrder.h"
#include "model/InstModuleGui.h"

#include <memory>
#include <vector>

class CInst;

class CActionMakeModule : public CAction {
public:
    CActionMakeModule(CSchematicModifier* modifier, std::vector<CModuleRef> components);
    ~CActionMakeModule() override;

    void Do() override;
    void Undo() override;
    void Redo() override;
    bool NeedsSoundRebuild() const override { return true; }
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    // The grouped components' counterparts in copy; none when one is missing.
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

    const std::vector<CModuleRef>& GetComponents() const { return m_components; }
    const std::vector<CModuleRef>& GetNewModules() const { return m_newModules; }

private:
    // A panel port outside the group whose placement the grouping changed.
    struct MovedPanel {
        CInstModuleGui* port; // borrowed: it stays in the schematic while the action may act
        CInstModuleGui::Placement before;
        CInstModuleGui::Placement after;
    };

    std::vector<CModuleRef> m_components;
    std::vector<CModuleRef> m_newModules;                  // made by the first Do
    std::vector<std::unique_ptr<CInst>> m_takenComponents; // while done
    std::vector<std::unique_ptr<CInst>> m_takenModules;    // while undone
    CLinkOrderSnapshot m_linkOrder;                        // the links' order before Do
    std::vector<MovedPanel> m_movedPanels;                 // by the first Do
};
