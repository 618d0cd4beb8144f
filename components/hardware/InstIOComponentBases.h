#pragma once

// The bases of the device components. They add no pins and no saved data;
// they settle how a device component hears that it leaves its module or
// comes back, and how values made off the GUI thread reach it.
//
// - CInstIOComponentTickerBase: polled devices. A device thread (or the
//   driver) fills the device object's fields; the component reads them in
//   OnTick, every 10 ms on the GUI thread. It keeps ticking while it is out
//   of the schematic (kept for undo), so a device class's OnTick must do
//   nothing while its device is closed.
// - CInstIOComponentBase and CInstComPortBase: event-driven devices. Device
//   threads and callbacks post sync events; the GUI thread's drain hands
//   each to HandleSyncEvent while the component lives.
//
// Removal runs the links off, then OnRemoved, then leaves the parent's
// notification list; re-insertion the mirror. The bases' OnRemoved and
// OnInserted do nothing: a device class closes its device in its own
// OnRemoved and in its destructor, and opens it again only when its open
// input fires, never on re-insertion. A worker thread never touches
// connectors.

#include "engine/InstTickers.h"
#include "engine/SyncInst.h"

class CInstIOComponentTickerBase : public CInstTicker10 {
public:
    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override {}
    void OnInserted() override {}
    bool IsHardwareIO() override { return true; }

protected:
    CInstIOComponentTickerBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

// The event-driven bases' shared removal, re-insertion and notification
// list upkeep.
class CInstSyncDeviceBase : public CSyncInst {
public:
    ~CInstSyncDeviceBase() override;

    void DetachLinks() override;
    void AttachLinks() override;
    void OnRemoved() override {}
    void OnInserted() override {}

protected:
    CInstSyncDeviceBase(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
};

class CInstIOComponentBase : public CInstSyncDeviceBase {
public:
    bool IsHardwareIO() override { return true; }

protected:
    using CInstSyncDeviceBase::CInstSyncDeviceBase;
};

class CInstComPortBase : public CInstSyncDeviceBase {
public:
    bool IsComPort() override { return true; }

protected:
    using CInstSyncDeviceBase::CInstSyncDeviceBase;
};
