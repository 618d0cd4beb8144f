#pragma once

// CInstHID (type 1065): lists the attached HID devices that open for
// reading and writing, opens the one at the index on input 0, sends the
// hexadecimal report on input 3, and offers the device's last input report
// as hexadecimal text, polled every 10 ms.
//
// Inputs: 0 index in the lists, 1 open, 2 close, 3 report, 4 send, 5
// refresh the lists. Outputs: 0 connected, 1 product names, 2 manufacturer
// names, 3 hardware ids, 4 last received report.
//
// Threads: everything here runs on the GUI thread; the device's reader
// thread fills the last report, which OnTick reads. A device that fails
// (unplugged) is closed by the next tick, which turns output 0 false.
// Boards that talk through one HID device derive from this class and
// override the operations added after the component's own.

#include "components/hardware/HidDevice.h"
#include "components/hardware/InstIOComponentBases.h"

class CInstHID : public CInstIOComponentTickerBase {
public:
    static constexpr short kTypeId = 1065;

    CInstHID(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstHID() override;

    CString GetName() override { return "HID"; }
    CString GetDescription() override { return "Exchanges reports with a HID device"; }
    void OnRemoved() override;
    void Initialise() override;
    bool IsInputActive(int /*index*/) override { return false; }
    bool R2L_GetBoolean(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

    virtual void Close();
    virtual void OnReceived(const CString& text);
    virtual bool Send(const CString& text);
    virtual void OnDisconnected() {}
    virtual void Unqueue(const CString& text);
    virtual bool IsConnected();
    virtual CString GetReceived();
    virtual void OnConnectedTick() {}

    // A negative index means the one on input 0.
    void Open(int index);
    void RefreshDeviceLists();
    void PollReceived();

    CHidDevice& GetDevice() { return m_device; }

protected:
    CHidDevice m_device;
    bool m_connected = false;
    CString m_received;
    StringArray m_products;
    StringArray m_manufacturers;
    StringArray m_hardwareIds;
};
