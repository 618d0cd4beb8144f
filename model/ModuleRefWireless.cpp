// The handle's wireless operations: telling the wireless components apart,
// stepping through a component's partners, firing the ends of a wireless
// channel, and re-pairing transmitters and receivers after the editor
// renamed, retyped, deleted or dropped components.

#include "model/ModuleRef.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

#include <algorithm>

namespace {

constexpr LPCSTR kPropertiesLabel = "Properties";

// A receiver's transmitters or a transmitter's receivers; empty for anything else.
InstList PartnersOf(CInst* component)
{
    InstList partners;
    if (!component)
        return partners;
    if (component->IsWirelessIn())
        static_cast<CInstWirelessIn*>(component)->AppendTransmitters(partners);
    else if (component->IsWirelessOut())
        static_cast<CInstWirelessOut*>(component)->AppendReceivers(partners);
    return partners;
}

// Where current stands in the cycle: 0 for the component itself, k + 1 for
// partner k, -1 outside it.
int CyclePosition(CInst* self, const InstList& partners, CInst* current)
{
    if (current == self)
        return 0;
    const auto found = std::find(partners.begin(), partners.end(), current);
    return found == partners.end() ? -1 : static_cast<int>(found - partners.begin()) + 1;
}

// One step forward or back from current in the cycle of self and its
// partners; self without partners, the empty handle for a current outside it.
CModuleRef StepInCycle(CInst* self, CInst* current, bool forward)
{
    const InstList partners = PartnersOf(self);
    if (partners.empty())
        return CModuleRef(self);
    const int at = CyclePosition(self, partners, current);
    if (at < 0)
        return CModuleRef();
    // Positions 0 (the component) to n - 1 (the last partner), round in a circle.
    const int n = static_cast<int>(partners.size()) + 1;
    const int next = (at + (forward ? 1 : n - 1)) % n;
    return CModuleRef(next == 0 ? self : partners[next - 1]);
}

// The type of the first connector: input 0, else output 0, else 0.
int FirstConnectorType(CInst* component)
{
    if (component->GetInputCount() > 0)
        return component->GetInput(0)->GetType();
    if (component->GetOutputCount() > 0)
        return component->GetOutput(0)->GetType();
    return 0;
}

// The View transmitters labelled "Properties" that the module's searches find.
InstList PropertiesTransmitters(CInstCustom* module)
{
    InstList transmitters;
    module->FindWirelessOuts(nullptr, transmitters, ctView, kPropertiesLabel);
    return transmitters;
}

void AppendMatching(const InstList& transmitters, const InstList& receivers, std::vector<CModuleRef>& out)
{
    for (CInst* t : transmitters)
        for (CInst* r : receivers)
            if (static_cast<CInstWirelessIn*>(r)->Matches(static_cast<CInstWirelessOut*>(t)))
                out.emplace_back(r);
}

} // namespace

bool CModuleRef::IsWirelessComponent() const
{
    const short type = GetTypeId();
    return type == CInstWirelessIn::kTypeId || IsWirelessTransmitter();
}

bool CModuleRef::IsWirelessTransmitter() const
{
    return IsLocalTransmitter() || IsUpwardTransmitter();
}

bool CModuleRef::IsLocalTransmitter() const
{
    return GetTypeId() == CInstWirelessOut::kTypeId;
}

bool CModuleRef::IsUpwardTransmitter() const
{
    return GetTypeId() == CInstWirelessOut::kUpwardTypeId;
}

bool CModuleRef::HasUpwardTransmitter() const
{
    CInstCustom* module = GetModule();
    return module && module->HasWirelessOutComponent();
}

void CModuleRef::RefreshWirelessOuts() const
{
    if (CInstCustom* module = GetModule())
        module->RefreshWirelessOuts();
}

// ---- Partner cycle -----------------------------------------------------------------------

CModuleRef CModuleRef::NextWirelessPartner(const CModuleRef& current) const
{
    return StepInCycle(m_component, current.m_component, true);
}

CModuleRef CModuleRef::PreviousWirelessPartner(const CModuleRef& current) const
{
    return StepInCycle(m_component, current.m_component, false);
}

int CModuleRef::GetWirelessPartnerIndex(const CModuleRef& current, int& count, bool& isReceiver) const
{
    count = 0;
    isReceiver = false;
    if (!IsWirelessComponent())
        return -1;
    const InstList partners = PartnersOf(m_component);
    count = static_cast<int>(partners.size());
    isReceiver = GetTypeId() == CInstWirelessIn::kTypeId;
    return CyclePosition(m_component, partners, current.m_component);
}

// ---- Firing the ends ----------------------------------------------------------------------

void CModuleRef::TriggerReceiverOutput() const
{
    if (GetTypeId() != CInstWirelessIn::kTypeId || m_component->GetOutputCount() == 0)
        return;
    CConnectorOut* output = m_component->GetOutput(0);
    if (output->HasLinks())
        output->Trigger(m_component->NewTriggerId());
}

void CModuleRef::TriggerTransmitterInput() const
{
    if (!IsLocalTransmitter() || m_component->GetInputCount() == 0 || !m_component->GetInput(0)->HasLinks())
        return;
    m_component->L2R_TriggerId(m_component->NewTriggerId(), 0);
}

// ---- Re-pairing -----------------------------------------------------------------------------

void CModuleRef::RelinkWireless(int previousType) const
{
    // The edit text of the components this concerns (wireless components
    // and modules) is their label.
    if (CInstCustom* parent = GetParent().GetModule())
        parent->LinkWirelessByLabel(m_component, previousType, GetLabel());
}

void CModuleRef::RelinkWirelessAfterTypeChange() const
{
    if (!m_component || !m_component->IsAttached())
        return;
    CConnectorBase* first = m_component->GetInputCount() > 0 ? static_cast<CConnectorBase*>(m_component->GetInput(0))
                            : m_component->GetOutputCount() > 0
                                ? static_cast<CConnectorBase*>(m_component->GetOutput(0))
                                : nullptr;
    int previous = 0;
    if (first && first->GetPreviousType() != first->GetType())
        previous = first->GetPreviousType();
    RelinkWireless(previous);
}

void CModuleRef::RelinkWirelessAfterRename(const CString& oldLabel) const
{
    if (CInstCustom* parent = GetParent().GetModule())
        parent->LinkWirelessByLabel(m_component, FirstConnectorType(m_component), oldLabel);
}

void CModuleRef::CollectFedReceivers(const CModuleRef& module, const std::vector<CModuleRef>& set,
                                     std::vector<CModuleRef>& receivers)
{
    CInstCustom* tree = module.GetModule();
    if (!tree)
        return;
    InstList inTree;
    tree->CollectByType(CInstWirelessIn::kTypeId, inTree);
    InstList transmitters;
    for (const CModuleRef& member : set) {
        CInst* c = member.m_component;
        if (!c)
            continue;
        if (c->IsCustom() && static_cast<CInstCustom*>(c)->HasWirelessOutComponent())
            static_cast<CInstCustom*>(c)->CollectWirelessOuts(transmitters);
        else if (member.IsLocalTransmitter())
            transmitters.push_back(c);
    }
    AppendMatching(transmitters, inTree, receivers);
    CInstCustom* parent = tree->GetParent();
    if (!parent)
        return;
    // An upward transmitter of the set serves the module around its own.
    InstList aroundTree;
    parent->CollectByType(CInstWirelessIn::kTypeId, aroundTree);
    InstList upward;
    for (const CModuleRef& member : set)
        if (member.IsUpwardTransmitter())
            upward.push_back(member.m_component);
    AppendMatching(upward, aroundTree, receivers);
}

void CModuleRef::UnlinkPropertiesTransmitters() const
{
    if (CInstCustom* module = GetModule())
        for (CInst* t : PropertiesTransmitters(module))
            static_cast<CInstWirelessOut*>(t)->UnlinkAllReceivers();
}

void CModuleRef::RelinkPropertiesTransmitters() const
{
    if (CInstCustom* module = GetModule())
        for (CInst* t : PropertiesTransmitters(module))
            static_cast<CInstWirelessOut*>(t)->FindReceivers();
}

void CModuleRef::RefreshAfterDrop() const
{
    CInstCustom* module = GetModule();
    if (!module)
        return;
    module->CreatePropertyGuis();
    RelinkPropertiesTransmitters();
    module->RefreshProperties();
}
