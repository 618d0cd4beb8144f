#pragma once

// Wireless ends placed in a module for the model tests, and their lists.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/InstWirelessIn.h"
#include "model/InstWirelessOut.h"

#include <memory>

namespace qmtest {

inline CInstWirelessOut* AddTransmitter(IModelEngine* engine, CInstCustom* into, const char* label, int type,
                                        short id = CInstWirelessOut::kTypeId)
{
    auto* out = static_cast<CInstWirelessOut*>(
        into->GetContents().AddComponent(std::make_unique<CInstWirelessOut>(id, engine, into, 0, 0)));
    out->SetLabel(label);
    out->GetInput(0)->SetType(type);
    return out;
}

inline CInstWirelessIn* AddReceiver(IModelEngine* engine, CInstCustom* into, const char* label, int type)
{
    auto* in = static_cast<CInstWirelessIn*>(into->GetContents().AddComponent(
        std::make_unique<CInstWirelessIn>(CInstWirelessIn::kTypeId, engine, into, 0, 0)));
    in->SetLabel(label);
    in->GetOutput(0)->SetType(type);
    return in;
}

inline InstList ReceiversOf(CInstWirelessOut* out)
{
    InstList list;
    out->AppendReceivers(list);
    return list;
}

inline InstList TransmittersOf(CInstWirelessIn* in)
{
    InstList list;
    in->AppendTransmitters(list);
    return list;
}

} // namespace qmtest
