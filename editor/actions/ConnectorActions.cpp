/*
 * Moves, renames or retypes one connector, found by its index in the component, and takes the
 * change back from values recorded earlier. The old name and the old type are read when the action
 * is made, while the flags that go with a type are read by Do just before it sets the new one. For
 * a wireless component a type change also moves the modifier's default type, and NotifyTargets and
 * UpdateTargets then bring the pairing up to date after the step. Clones look up their component
 * in the copy but keep the original's index.
 */
#include "editor/actions/ConnectorActions.h"

#include "editor/SchematicModifier.h"
#include "editor/actions/LinkActions.h"
#include "editor/actions/WirelessUpkeep.h"
#include "model/Inst.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/PortFlags.h"

// ---- Moving ----------------------------------------------------------------------------------

void CActionMoveConnector::Do()
{
    m_component.MoveConnector(m_index, m_up);
    // Moving index 2 up leaves 1 here, so Undo moves connector 1 down and counts back to 2.
    // Without this step Undo would move the neighbour that took the old place.
    m_index += m_up ? -1 : 1;
}

void CActionMoveConnector::Undo()
{
    m_component.MoveConnector(m_index, !m_up);
    m_index -= m_up ? -1 : 1;
}

std::unique_ptr<CAction> CActionMoveConnector::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    // The clone takes the index as it stands now, so it starts from the same side of the move,
    // done or undone, as this action.
    auto clone =
        std::make_unique<CActionMoveConnector>(m_modifier, m_component.FindCounterpart(source, copy), m_index, m_up);
    clone->SetFlag(GetFlag());
    return clone;
}

// ---- Renaming --------------------------------------------------------------------------------

CActionRenameConnector::CActionRenameConnector(CSchematicModifier* modifier, const CModuleRef& component, int index,
                                               const CString& name)
    : CAction(modifier), m_component(component), m_index(index), m_name(name),
      m_oldName(component.GetConnectorName(index))
{}

std::unique_ptr<CAction> CActionRenameConnector::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    auto clone = std::make_unique<CActionRenameConnector>(m_modifier, m_component.FindCounterpart(source, copy),
                                                          m_index, m_name);
    // The constructor read the counterpart's present name, which is already the new one if the
    // copy has been renamed; Undo is to write the original's old name.
    clone->m_oldName = m_oldName;
    clone->SetFlag(GetFlag());
    return clone;
}

// ---- Retyping --------------------------------------------------------------------------------

CActionChangeConnectorType::CActionChangeConnectorType(CSchematicModifier* modifier, const CModuleRef& component,
                                                       int index, int type)
    : CAction(modifier), m_component(component), m_index(index), m_oldType(component.GetConnectorType(index)),
      m_type(type)
{
    if (m_modifier && m_component.IsWirelessComponent()) {
        m_wireless = true;
        m_wirelessLabel = m_modifier->GetWirelessLabel();
        m_wirelessType = m_modifier->GetWirelessType();
    }
}

void CActionChangeConnectorType::Do()
{
    // The flags have to be read before SetConnectorType, which replaces them. A redo comes through
    // here too and records them afresh.
    if (const auto* port = dynamic_cast<const CModulePortState*>(m_component.GetComponent())) {
        m_port = true;
        m_oldPortFlags = port->GetPortFlags();
    }
    if (const auto* out = dynamic_cast<const CInstWirelessOut*>(m_component.GetComponent())) {
        m_wirelessEnd = true;
        m_oldWirelessFlags = out->GetFlags();
    } else if (const auto* in = dynamic_cast<const CInstWirelessIn*>(m_component.GetComponent())) {
        m_wirelessEnd = true;
        m_oldWirelessFlags = in->GetFlags();
    }
    m_component.SetConnectorType(m_index, m_type);
    if (m_wireless)
        m_modifier->SetWirelessType(m_type);
}

void CActionChangeConnectorType::Undo()
{
    m_component.SetConnectorType(m_index, m_oldType);
    // The flags go back after the type, since setting the type would overwrite them. The component
    // is looked up and cast again, so no pointer is held between Do and Undo.
    if (m_port)
        if (auto* port = dynamic_cast<CModulePortState*>(m_component.GetComponent()))
            port->SetPortFlags(m_oldPortFlags);
    if (m_wirelessEnd) {
        if (auto* out = dynamic_cast<CInstWirelessOut*>(m_component.GetComponent()))
            out->SetFlags(m_oldWirelessFlags);
        else if (auto* in = dynamic_cast<CInstWirelessIn*>(m_component.GetComponent()))
            in->SetFlags(m_oldWirelessFlags);
    }
    if (m_wireless) {
        m_modifier->SetWirelessLabel(m_wirelessLabel);
        m_modifier->SetWirelessType(m_wirelessType);
    }
}

bool CActionChangeConnectorType::NeedsSoundRebuild() const
{
    // The old type counts as much as the new one: changing away from a stream type alters the
    // sound graph just as changing to one does, and Undo crosses the same two types.
    return IsStreamOrBusType(m_oldType) || IsStreamOrBusType(m_type);
}

void CActionChangeConnectorType::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/)
{
    if (m_component.IsWirelessComponent())
        InitialiseQuietly(m_component);
}

bool CActionChangeConnectorType::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    // Re-keyed from the type the step just left.
    if (m_component.IsWirelessComponent())
        m_component.RelinkWireless(afterUndo ? m_type : m_oldType);
    // Unlike a rename, which answers false for a component that is not wireless, a type change
    // answers true in either case.
    return true;
}

std::unique_ptr<CAction> CActionChangeConnectorType::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    auto clone = std::make_unique<CActionChangeConnectorType>(m_modifier, m_component.FindCounterpart(source, copy),
                                                              m_index, m_type);
    // The old type comes from this action, not from the counterpart as it is now. The flag records
    // are left unset, for the clone's own Do to fill.
    clone->m_oldType = m_oldType;
    clone->SetFlag(GetFlag());
    return clone;
}
