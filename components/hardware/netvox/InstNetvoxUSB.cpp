/*
 * Starts the ZigBee library on a trigger and publishes the outcome in one state shared by the
 * whole process. The trigger first makes sure that the library can be used, then OpenNetwork
 * initialises it and updates the shared flag and text, and finally all outputs fire. The getters
 * read that shared state and not members, so every coordinator component shows the same network.
 */
#include "components/hardware/netvox/InstNetvoxUSB.h"

#include "components/data/memory/MemPins.h"
#include "engine/OptionalDlls.h"
#include "model/ComponentFactory.h"

namespace {

constexpr int inOpen = 0, inFirstSetting = 1, inSecondSetting = 2;
constexpr int outUp = 0, outStatus = 1;

// What ZBDevInitialize answers, and the status each gives; other answers
// leave the status as it was.
struct InitResultRow {
    int result;
    const char* status;
};
constexpr InitResultRow kInitResults[] = {
    {0, "Connected"},
    {-1, "Netvox DLLs Missing"},
    {-2, "Device Not Found"},
};

void FireAll(CInst& component, int id)
{
    for (int output = 0; output < component.GetOutputCount(); ++output)
        Fire(component, output, id);
}

} // namespace

ZigBeeNetworkState& ZigBeeNetwork()
{
    // Created on the first call, so it exists whichever component asks first.
    static ZigBeeNetworkState network;
    return network;
}

CInstNetvoxUSB::CInstNetvoxUSB(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstIOComponentBase(typeId, engine, parent, x, y)
{
    QueueForInit();
}

void CInstNetvoxUSB::OnRemoved()
{
    ZigBeeNetworkState& network = ZigBeeNetwork();
    // Acts on the shared network, whichever component opened it; when it is down there is nothing
    // to close.
    if (!network.up)
        return;
    if (const ZigBeeLibrary* zb = GetZigBeeLibrary())
        zb->devInvalidate();
    network.up = false;
    network.status = "Not Connected";
}

void CInstNetvoxUSB::Initialise()
{
    FireAll(*this, NewTriggerId());
}

bool CInstNetvoxUSB::IsInputActive(int index)
{
    const CConnectorIn* input = GetInput(index);
    return index >= inFirstSetting && input && input->HasLinks();
}

bool CInstNetvoxUSB::R2L_GetBoolean(int /*id*/, short /*index*/)
{
    return ZigBeeNetwork().up;
}

CString CInstNetvoxUSB::R2L_GetString(int /*id*/, short index)
{
    return index == outStatus ? ZigBeeNetwork().status : CString();
}

void CInstNetvoxUSB::L2R_TriggerId(int id, short index)
{
    if (index != inOpen || !GetEngine() || !CheckOptionalDlls(OptionalDllGroup::ZigBee, true, true))
        return;
    // Checked before OpenNetwork, which uses the library pointer without a test of its own.
    if (!GetZigBeeLibrary()) {
        // The file is there but not the library's calls.
        ReportOptionalDllGroupMissing(OptionalDllGroup::ZigBee);
        return;
    }
    OpenNetwork(id);
    // Fires after a failed attempt too, so that output 0 shows the network as down.
    FireAll(*this, id);
}

void CInstNetvoxUSB::OpenNetwork(int id)
{
    ZigBeeNetworkState& network = ZigBeeNetwork();
    network.up = false;
    const int first = PullInt(*this, inFirstSetting, id);
    const int second = PullInt(*this, inSecondSetting, id);
    // The first setting may be 0, the second must be at least 1: 0 and 1 pass, 0 and 0 return
    // before the library is called.
    if (second < 1 || first < 0)
        return;
    ZigBeeInitRecord record{};
    record.words[1] = first;
    record.words[2] = second;
    const ZigBeeLibrary* zb = GetZigBeeLibrary();
    const int result = zb->devInitialize(record, this);
    for (const InitResultRow& row : kInitResults)
        if (row.result == result)
            network.status = row.status;
    // Only 0 marks the network as up, which is what the device components test before they search.
    if (result == 0) {
        network.up = true;
        zb->clearNode();
    }
}

REGISTER_COMPONENT_CLASS(CInstNetvoxUSB, CreateComponentOf<CInstNetvoxUSB>);
