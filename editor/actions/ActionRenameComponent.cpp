/*
 * Swaps a component's edit text between two recorded strings and, for a wireless component, keeps
 * its pairing and the modifier's wireless defaults in step. The action must be made before the
 * text changes, because the constructor reads the text that Undo writes back. Do and Undo touch
 * only the text and the defaults; NotifyTargets and UpdateTargets then see to the channel, so they
 * have to follow the step they are told about.
 */
#include "editor/actions/ActionRenameComponent.h"

#include "editor/SchematicModifier.h"
#include "editor/actions/WirelessUpkeep.h"
#include "model/Inst.h"

CActionRenameComponent::CActionRenameComponent(CSchematicModifier* modifier, const CModuleRef& component,
                                               const CString& label)
    : CAction(modifier), m_component(component), m_label(label), m_oldLabel(component.GetEditText())
{
    if (m_modifier && m_component.IsWirelessComponent()) {
        m_wireless = true;
        m_wirelessLabel = m_modifier->GetWirelessLabel();
        m_wirelessType = m_modifier->GetWirelessType();
    }
}

void CActionRenameComponent::Apply(const CString& label)
{
    m_component.SetEditText(label);
}

void CActionRenameComponent::Do()
{
    Apply(m_label);
    if (m_wireless)
        m_modifier->SetWirelessLabel(m_label);
}

void CActionRenameComponent::Undo()
{
    Apply(m_oldLabel);
    if (m_wireless) {
        // Do replaces only the label, but both recorded defaults are handed back, so that the pair
        // is as it was when the action was made.
        m_modifier->SetWirelessLabel(m_wirelessLabel);
        m_modifier->SetWirelessType(m_wirelessType);
    }
}

void CActionRenameComponent::NotifyTargets(bool /*afterDo*/, bool /*afterRedo*/, bool /*afterUndo*/)
{
    if (m_component.IsWirelessComponent())
        InitialiseQuietly(m_component);
}

bool CActionRenameComponent::UpdateTargets(bool /*afterDo*/, bool /*afterRedo*/, bool afterUndo)
{
    if (!m_component.IsWirelessComponent())
        return false;
    // Re-paired from the label the step just left.
    const CString& previous = afterUndo ? m_label : m_oldLabel;
    // After a rename from A to B, Do passes A here and Undo passes B.
    m_component.RelinkWirelessAfterRename(previous);
    // The receivers still on the old channel hear that their transmitter
    // is gone.
    if (m_component.IsLocalTransmitter())
        RetriggerChannelReceivers(GetModule(), m_component.GetConnectorType(0), previous);
    return true;
}

std::unique_ptr<CAction> CActionRenameComponent::CloneFor(const CModuleRef& source, const CModuleRef& copy) const
{
    const CModuleRef counterpart = m_component.FindCounterpart(source, copy);
    if (counterpart.IsEmpty() || counterpart.GetTypeId() != m_component.GetTypeId())
        return nullptr;
    auto clone = std::make_unique<CActionRenameComponent>(m_modifier, counterpart, m_label);
    clone->m_wireless = m_wireless && counterpart.IsWirelessComponent();
    // The constructor has just recorded the defaults as they are now, which is the new label if
    // this action is already done; the values from before it replace them.
    clone->m_wirelessLabel = m_wirelessLabel;
    clone->m_wirelessType = m_wirelessType;
    return clone;
}
