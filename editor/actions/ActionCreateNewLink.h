#pragma once

// CActionCreateNewLink: a new link from a connector of a source component
// to an input of a destination component, both in one module. The source
// connector is named by its combined index (inputs first, then outputs) or,
// with the relative flag, by its output index. Do makes the link at the end
// of both connectors' link lists and of the module's; Undo takes that link
// out again and gives an edit component at the destination back the value it
// had before; Redo puts the same link back.
//
// Ownership: while not done, the action owns the link it took out.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "editor/actions/WirelessUpkeep.h"

#include <memory>

class CLink;
class CStateData;

class CActionCreateNewLink : public CAction {
public:
    CActionCreateNewLink(CSchematicModifier* modifier, const CModuleRef& source, int sourceIndex, bool relative,
                         const CModuleRef& destination, int input, bool flag = false);
    ~CActionCreateNewLink() override;

    void Do() override;
    void Undo() override;
    void Redo() override;
    // When an end is missing or carries a stream or bus type.
    bool NeedsSoundRebuild() const override;
    // A receiver at the source passes its value on, a transmitter at the
    // destination its input; wireless ends are paired again.
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;
    CLink* GetLink() const { return m_link; }

private:
    // The output index of the source connector; -1 when it is no output.
    int SourceOutput() const;
    // The source connector's combined index.
    int SourcePin() const;

    CModuleRef m_source;
    int m_sourceIndex;
    bool m_relative;
    CModuleRef m_destination;
    int m_input;
    LinkEndTypes m_types;
    CLink* m_link = nullptr; // made by Do; owned while not done
    std::unique_ptr<CStateData> m_savedState;
};
