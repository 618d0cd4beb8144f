#pragma once

// The actions that change one connector of a component, named by its
// combined index (inputs first, then outputs):
//
// CActionMoveConnector: the connector swaps places with its neighbour on
// its side, up (towards index 0) or down; the recorded index follows it, so
// that Undo moves the same connector back.
//
// CActionRenameConnector: the connector's name.
//
// CActionChangeConnectorType: the connector's type; on a module port Undo
// also gives back the port's flags, which setting a type replaces. A wireless component
// keys its channel by its type, so the editing model's defaults for new
// wireless components follow the change and the component is paired again
// afterwards.
//
// Threads: the GUI thread only.

#include "editor/actions/Action.h"
#include "platform/CString.h"

class CActionMoveConnector : public CAction {
public:
    CActionMoveConnector(CSchematicModifier* modifier, const CModuleRef& component, int index, bool up)
        : CAction(modifier), m_component(component), m_index(index), m_up(up)
    {}

    void Do() override;
    void Undo() override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;
    int GetIndex() const { return m_index; }

private:
    CModuleRef m_component;
    int m_index; // where the moved connector is now
    bool m_up;
};

class CActionRenameConnector : public CAction {
public:
    CActionRenameConnector(CSchematicModifier* modifier, const CModuleRef& component, int index, const CString& name);

    void Do() override { m_component.SetConnectorLabel(m_index, m_name); }
    void Undo() override { m_component.SetConnectorLabel(m_index, m_oldName); }
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CModuleRef m_component;
    int m_index;
    CString m_name;
    CString m_oldName;
};

class CActionChangeConnectorType : public CAction {
public:
    CActionChangeConnectorType(CSchematicModifier* modifier, const CModuleRef& component, int index, int type);

    void Do() override;
    void Undo() override;
    // When either type is a stream or bus type.
    bool NeedsSoundRebuild() const override;
    void NotifyTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    bool UpdateTargets(bool afterDo, bool afterRedo, bool afterUndo) override;
    std::unique_ptr<CAction> CloneFor(const CModuleRef& source, const CModuleRef& copy) const override;

private:
    CModuleRef m_component;
    int m_index;
    int m_oldType;
    int m_type;
    // A module port keeps flags by its type (fixed, or adopted from a link)
    // that a given type sets anew: Undo gives back those Do found.
    bool m_port = false;
    BYTE m_oldPortFlags = 0;
    // A wireless end keeps whether the user fixed its type or it follows
    // its links; Undo gives back what Do found.
    bool m_wirelessEnd = false;
    BYTE m_oldWirelessFlags = 0;
    bool m_wireless = false; // the model's wireless defaults were recorded
    CString m_wirelessLabel;
    int m_wirelessType = 0;
};
