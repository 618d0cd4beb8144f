#pragma once

// CActionAddConnector: a new connector on a component, right after the one
// named by a combined index (inputs first, then outputs; -1: the first
// input of a component without inputs, -2: its first output when it has
// no outputs), typed like the connector it follows. Undo takes the new
// connector out again and holds it; where Do could add none, Undo takes
// nothing.
//
// Ownership: while undone, the action owns the connector it holds.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"

#include <memory>

class CConnectorIn;
class CConnectorOut;

class CActionAddConnector : public CAction {
public:
    CActionAddConnector(CSchematicModifier* modifier, const CModuleRef& component, int index, bool flag = false);
    ~CActionAddConnector() override;

    void Do() override;
    void Undo() override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CModuleRef m_component;
    int m_index;
    bool m_added = false;                    // Do made a connector
    std::unique_ptr<CConnectorIn> m_input;   // taken out by Undo
    std::unique_ptr<CConnectorOut> m_output; // taken out by Undo
};
