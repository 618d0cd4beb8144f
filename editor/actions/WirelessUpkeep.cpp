/*
 * Brings wireless pairings and shown values up to date after an action has changed the schematic.
 * Two functions trigger receivers, found either by the components that fed them or by their
 * channel, and two serve the ends of a changed link: NotifyLinkEnds passes values on, while
 * RelinkLinkEnds renews the pairing from the recorded types.
 */
#include "editor/actions/WirelessUpkeep.h"

#include "model/ConnectorOut.h"
#include "model/Inst.h"
#include "model/InstCustom.h"
#include "model/InstWirelessIn.h"
#include "model/ModelEngine.h"

void InitialiseQuietly(const CModuleRef& handle)
{
    handle.InitialiseAfterInsert();
}

void RefreshWireless(const CModuleRef& handle)
{
    handle.RefreshWirelessOuts();
    handle.RelinkWirelessAfterTypeChange();
}

void RetriggerFedReceivers(const CModuleRef& module, const std::vector<CModuleRef>& set)
{
    CInst* shown = module.GetComponent();
    if (!shown || !module.IsModule())
        return;
    std::vector<CModuleRef> receivers;
    CModuleRef::CollectFedReceivers(module, set, receivers);
    // Returns before a trigger id is drawn, so none is used up when nobody listens.
    if (receivers.empty())
        return;
    const int id = shown->NewTriggerId();
    for (const CModuleRef& receiver : receivers) {
        CInst* component = receiver.GetComponent();
        // Receivers without a component or without outputs are passed over, as output 0 is the one
        // fired.
        if (component && component->GetOutputCount() > 0)
            component->GetOutput(0)->Trigger(id);
    }
}

void RetriggerChannelReceivers(const CModuleRef& module, int type, const CString& label)
{
    CInstCustom* shown = module.GetModule();
    if (!shown)
        return;
    InstList receivers;
    // Collecting by this type id is what makes the static_cast below valid.
    shown->CollectByType(CInstWirelessIn::kTypeId, receivers);
    const int id = shown->NewTriggerId();
    for (CInst* receiver : receivers)
        if (static_cast<CInstWirelessIn*>(receiver)->MatchesChannel(type, label) && receiver->GetOutputCount() > 0)
            receiver->GetOutput(0)->Trigger(id);
}

void NotifyLinkEnds(const CModuleRef& source, const CModuleRef& target)
{
    source.TriggerReceiverOutput();
    target.TriggerTransmitterInput();
}

void RelinkLinkEnds(const CModuleRef& source, const CModuleRef& target, const LinkEndTypes& types, bool afterUndo)
{
    // With a source type of 5 before Do and 0 after it, a do or redo passes 5 and an undo passes
    // 0: in each case the type the step has just replaced. Ends that are not wireless have no
    // pairing to renew.
    if (source.IsWirelessComponent())
        source.RelinkWireless(afterUndo ? types.sourceAfter : types.sourceBefore);
    if (target.IsWirelessComponent())
        target.RelinkWireless(afterUndo ? types.targetAfter : types.targetBefore);
}
