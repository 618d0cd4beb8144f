#pragma once

// CInstNetvoxUSB (type 1037) opens the ZigBee network through the Netvox
// USB coordinator (platform/ZigBeeLibrary.h) when input 0 fires; the
// device components (InstNetvox.h) find their devices on it. The network
// is the process's: one flag and one status text, which the coordinator
// publishes and the device components read.
//
// Inputs: 0 open, 1 and 2 the coordinator's settings (words 1 and 2 of
// the record the library is initialised with). Outputs: 0 network up,
// 1 network status.
//
// Threads: the GUI thread (the network state has no lock).

#include "components/hardware/InstIOComponentBases.h"
#include "platform/ZigBeeLibrary.h"

struct ZigBeeNetworkState {
    bool up = false; // the library was initialised; cleared before each attempt
    CString status = "Not Connected";
};

// The process's network.
ZigBeeNetworkState& ZigBeeNetwork();

class CInstNetvoxUSB : public CInstIOComponentBase {
public:
    static constexpr short kTypeId = 1037;

    CInstNetvoxUSB(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Netvox USB"; }
    CString GetDescription() override { return "Opens the ZigBee network through the Netvox USB coordinator"; }
    void OnRemoved() override;
    void Initialise() override;
    DWORD GetRequiredDlls() override { return rdNetvox; }
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

private:
    void OpenNetwork(int id);
};
