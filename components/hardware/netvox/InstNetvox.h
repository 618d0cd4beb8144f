#pragma once

// CInstNetvox: the base of the ZigBee device components (InstNetvoxDevices.h).
// Each binds to one device on the network that the coordinator opened
// (InstNetvoxUSB.h), by the IEEE address on input 0, and keeps a status
// text: a find (input 1) looks the device up, adding it to the network and
// retrying every second for about 31 s while it is not there ("Searching",
// then "Not Found"); a check (input 2) finds, then asks the device whether
// it still answers ("Lost Connection" when not) and to report. The
// library's callback for the bound device posts a sync event; the device
// is read when it is handled.
//
// Inputs: 0 IEEE address, 1 find, 2 check, 3 on: the device's own.
// Outputs: 0 status, 1 power level, 2 on: the device's readings.
//
// Threads: triggers post sync events to the component itself, so finding,
// checking and reading run in the GUI thread's drain of the sync-event
// queue, and the search retries on the GUI event heap. The callback runs
// on any thread of the library's and only posts.

#include "components/hardware/InstIOComponentBases.h"
#include "platform/ZigBeeLibrary.h"

class CInstNetvox : public CInstIOComponentBase {
public:
    ~CInstNetvox() override;

    void OnRemoved() override;
    void Initialise() override;
    DWORD GetRequiredDlls() override { return rdNetvox; }
    bool IsInputActive(int index) override;
    int R2L_GetInt(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void T_Event(CTimedEventBase* event, short index) override;
    // Kind 1 finds, 2 finds and checks, -1 reads the device.
    void HandleSyncEvent(SyncEvent* event) override;

    const CString& GetStatus() const { return m_status; }
    int GetSearchCount() const { return m_searchCount; }
    bool IsBound() const { return m_endPoint != nullptr; }

    // The callback the library calls for a bound device: posts a read with
    // the library's fourth value to the component that is the context.
    static int DeviceCallback(void* context, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

protected:
    CInstNetvox(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    // Whether inputs 3 and above are commands, run at once in the
    // trigger's call chain while bound (and dropped while not) instead of
    // going through the sync-event queue.
    virtual bool HasCommands() const { return false; }
    virtual void RunCommand(const ZigBeeLibrary& /*zb*/, int /*id*/, short /*index*/) {}
    virtual void ClearReadings() { m_powerLevel = 0; }
    // Reads the power level (or clears the readings when not bound) and
    // fires outputs 0 and 1.
    virtual void ReadDevice();
    // Fires the outputs from first on with one new id.
    void FireFrom(int first);

    // The bound end point and the library; both null while not bound.
    ZBEndPoint* EndPoint() const { return m_endPoint; }
    const ZigBeeLibrary* BoundLibrary() const { return m_endPoint ? GetZigBeeLibrary() : nullptr; }

    int m_powerLevel = 0;

private:
    void FindDevice();
    void CheckDevice();
    void SetStatus(const CString& status);
    void ScheduleRetry();
    void Bind(ZBNode* node, ZBEndPoint* endPoint);

    CString m_status = "Not Connected";
    short m_searchCount = 0;
    ZBNode* m_node = nullptr;         // the library's; the node of m_endPoint
    ZBEndPoint* m_endPoint = nullptr; // the library's; the callback is registered on it
};
