#pragma once

// CActionDeleteConnector: taking a component's connector out (named by its
// combined index, inputs first). The connector keeps its links, detached
// from their other ends; Undo puts it back at its place with them, and Redo
// takes the same connector out again.
//
// Ownership: while done, the action owns the connector it took out, and
// with it those links.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"

#include <memory>

class CConnectorIn;
class CConnectorOut;

class CActionDeleteConnector : public CAction {
public:
    CActionDeleteConnector(CSchematicModifier* modifier, const CModuleRef& component, int index, bool flag = false);
    ~CActionDeleteConnector() override;

    void Do() override;
    void Undo() override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;
    // The connector out while done; null otherwise.
    const CConnectorIn* GetTakenInput() const { return m_input.get(); }
    const CConnectorOut* GetTakenOutput() const { return m_output.get(); }

private:
    CModuleRef m_component;
    int m_index;
    std::unique_ptr<CConnectorIn> m_input;
    std::unique_ptr<CConnectorOut> m_output;
};
