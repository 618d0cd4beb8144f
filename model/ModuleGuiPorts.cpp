/*
 * Builds and switches the ports that tie a module to its panel: a GUI port, a wireless transmitter
 * it feeds and, for the front panel, a wireless receiver that feeds it. The set owns these ports
 * and the links between them, and keeps those links out of the module's own list. Detaching leaves
 * the objects in place, so the same set can be activated again later. Load must read the fields in
 * the order in which Save writes them.
 */
#include "model/ModuleGuiPorts.h"

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstModuleGui.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"
#include "model/Link.h"
#include "platform/Archive.h"

namespace {

constexpr WORD kReceiverOrderVersion = 61;
constexpr WORD kTransmitterDataVersion = 101;
constexpr LPCSTR kPropertiesLabel = "Properties";

CLink* LinkOutside(CInstCustom* module, CInst* from, CInst* to)
{
    CConnectorOut* output = from->GetOutput(0);
    CConnectorIn* input = to->GetInput(0);
    // The result is null when either connector is missing, and the constructor then goes without
    // that link.
    if (!output || !input)
        return nullptr;
    auto* link = new CLink(module);
    link->SetFrom(output);
    link->SetTo(input);
    return link;
}

} // namespace

CModulePortSet::CModulePortSet(CInstCustom* module, short guiTypeId, bool withReceiver, const char* label)
    : m_module(module)
{
    IModelEngine* engine = module ? module->GetEngine() : nullptr;
    m_gui = std::make_unique<CInstModuleGui>(guiTypeId, engine, module, 0, 0);
    m_gui->SetMouseMoveDefault(true);
    m_transmitter = std::make_unique<CInstWirelessOut>(CInstWirelessOut::kTypeId, engine, module, 0, 0);
    m_transmitter->SetLabel(label);
    if (CConnectorIn* input = m_transmitter->GetInput(0))
        input->SetType(ctView);
    if (withReceiver) {
        m_receiver = std::make_unique<CInstWirelessIn>(CInstWirelessIn::kTypeId, engine, module, 0, 0);
        if (CConnectorOut* output = m_receiver->GetOutput(0))
            output->SetType(ctView);
        if (CLink* link = LinkOutside(module, m_receiver.get(), m_gui.get()))
            m_links.push_back(link);
    }
    if (CLink* link = LinkOutside(module, m_gui.get(), m_transmitter.get()))
        m_links.push_back(link);
}

CModulePortSet::~CModulePortSet()
{
    // The order matters: links are detached while the ports still exist and deleted once the ports
    // are gone, so no port's destructor can meet a freed link.
    for (CLink* link : m_links)
        link->Detach(false);
    m_gui.reset();
    m_receiver.reset();
    m_transmitter.reset();
    for (CLink* link : m_links)
        link->Delete();
}

void CModulePortSet::Detach()
{
    m_gui->DetachLinks();
    // The properties panel has no receiver, so this pointer is null there.
    if (m_receiver)
        m_receiver->DetachLinks();
    m_transmitter->DetachLinks();
    for (CLink* link : m_links)
        link->Detach(true);
}

void CModulePortSet::SetActive(bool active)
{
    if (!active) {
        Detach();
        m_active = false;
        m_suspended = false;
        return;
    }
    // Attaching makes the GUI port the module's GUI; the links go back on
    // their connectors but not into the module's list.
    m_gui->AttachLinks();
    if (m_receiver)
        m_receiver->AttachLinks();
    m_transmitter->AttachLinks();
    for (CLink* link : m_links) {
        link->Reattach();
        // RemoveLink takes the link off the list without deleting it. If it stayed listed, the
        // module's Clear would delete it as well as the destructor of this set.
        if (m_module)
            m_module->GetContents().RemoveLink(link);
    }
    m_active = true;
    m_suspended = false;
}

void CModulePortSet::Suspend()
{
    // A second call returns here and leaves m_suspended set, so it still records that the set was
    // active. SetActive clears that mark in either direction.
    if (!m_active)
        return;
    Detach();
    m_active = false;
    m_suspended = true;
}

// ---- Front panel ---------------------------------------------------------------------------

CModuleGuiPorts::CModuleGuiPorts(CInstCustom* module, bool active)
    : CModulePortSet(module, CInstModuleGui::kFrontPanelTypeId, true, "")
{
    if (active)
        SetActive(true);
}

void CModuleGuiPorts::Load(CArchive& ar, WORD version)
{
    m_gui->LoadData(ar, version);
    // Each field is read only from files new enough to hold it: version 60 has just the GUI port's
    // data, version 70 adds the order index, and version 101 adds the transmitter's data. Reading
    // a field that is absent would shift everything after it.
    if (version >= kReceiverOrderVersion) {
        short order;
        ar >> order;
        // No null check is needed, because this class always asks the base constructor for a
        // receiver.
        m_receiver->SetOrderIndex(order);
    }
    if (version >= kTransmitterDataVersion)
        m_transmitter->LoadData(ar, version);
}

void CModuleGuiPorts::Save(CArchive& ar)
{
    m_gui->SaveData(ar);
    // Load reads this back as a short, so the type written here has to keep that width.
    ar << m_receiver->GetOrderIndex();
    m_transmitter->SaveData(ar);
}

// ---- Properties panel ------------------------------------------------------------------------

CModulePropertiesPorts::CModulePropertiesPorts(CInstCustom* module, bool active)
    : CModulePortSet(module, CInstModuleGui::kPropertiesTypeId, false, kPropertiesLabel)
{
    if (active)
        SetActive(true);
}

void CModulePropertiesPorts::Load(CArchive& ar, WORD version)
{
    // With no receiver in this set, no order index stands between the two blocks of data.
    m_gui->LoadData(ar, version);
    if (version >= kTransmitterDataVersion)
        m_transmitter->LoadData(ar, version);
}

void CModulePropertiesPorts::Save(CArchive& ar)
{
    m_gui->SaveData(ar);
    m_transmitter->SaveData(ar);
}
