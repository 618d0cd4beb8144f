#pragma once

// The Wii remote kit as the remote components use it: one `CWiimote` per
// remote component, over a device that a Bluetooth HID back end supplies
// (IWiimoteDevice). The device's reader thread keeps its own state and
// calls the change callback; the GUI thread takes a consistent copy with
// Refresh and reads only that copy. The change flags and extension types
// are the device's, passed on as they are.
//
// WiimoteList: the connected remotes of the process, in the order they
// connected; a remote's number is its place there plus one. GUI thread.

#include "platform/WinTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

struct WiimoteIrDot {
    bool visible = false;
    float x = 0.0f, y = 0.0f;
    float size = 0.0f; // kept, not published
};

struct WiimoteNunchuk {
    bool c = false, z = false;
    float joystickX = 0.0f, joystickY = 0.0f;
    float accelX = 0.0f, accelY = 0.0f, accelZ = 0.0f;
    float pitch = 0.0f, roll = 0.0f;
};

struct WiimoteState {
    WORD buttons = 0;
    float accelX = 0.0f, accelY = 0.0f, accelZ = 0.0f; // calibrated, in g
    float pitch = 0.0f, roll = 0.0f;                   // degrees
    std::array<WiimoteIrDot, 4> dots{};
    bool extensionConnected = false;
    int extensionType = 0;
    WiimoteNunchuk nunchuk;
};

// The change callback: the flags of what changed and the new state, on
// the device's reader thread.
using WiimoteChangeCallback = std::function<void(DWORD changed, const WiimoteState& state)>;

// Report types a remote is asked for: buttons, acceleration and IR; the
// same with an extension's data.
inline constexpr int kWiimoteReportIr = 0x33, kWiimoteReportIrExtension = 0x37;

class IWiimoteDevice {
public:
    virtual ~IWiimoteDevice() = default;
    // The first available remote, without forced HID writes.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() = 0;
    virtual bool ConnectionLost() = 0;
    virtual void SetLeds(BYTE bits) = 0;
    virtual void SetRumble(bool on) = 0;
    virtual void SetReportType(int type, bool continuous) = 0;
    virtual bool ExtensionConnected() = 0;
    virtual void InitialiseExtension() = 0;
    // Copies the reader's state; the flags changed since the last refresh.
    virtual DWORD Refresh(WiimoteState& state) = 0;
    // Called from the reader thread for changes within mask; set before
    // Connect and kept until destruction.
    virtual void SetChangeCallback(WiimoteChangeCallback callback, DWORD mask) = 0;
};

// Makes the device of each new CWiimote: by default the libxwiimote back
// end (XwiimoteDevice.h). With none, a remote never connects.
using WiimoteDeviceFactory = std::function<std::unique_ptr<IWiimoteDevice>()>;
void UseWiimoteDevices(WiimoteDeviceFactory factory);

class CWiimote {
public:
    CWiimote();
    ~CWiimote();

    bool Connect() { return m_device && m_device->Connect(); }
    void Disconnect();
    bool IsConnected() { return m_device && m_device->IsConnected(); }
    bool ConnectionLost() { return m_device && m_device->ConnectionLost(); }
    void SetLeds(BYTE bits);
    void SetRumble(bool on);
    void SetReportType(int type)
    {
        if (m_device)
            m_device->SetReportType(type, false);
    }
    bool ExtensionConnected() { return m_device && m_device->ExtensionConnected(); }
    void InitialiseExtension()
    {
        if (m_device)
            m_device->InitialiseExtension();
    }
    DWORD Refresh() { return m_device ? m_device->Refresh(m_state) : 0; }
    void SetChangeCallback(WiimoteChangeCallback callback, DWORD mask);

    // The copy of the last refresh (GUI thread).
    const WiimoteState& GetState() const { return m_state; }

private:
    std::unique_ptr<IWiimoteDevice> m_device;
    WiimoteState m_state;
};

std::vector<CWiimote*>& WiimoteList();
// The remote of a number (1 for the first); null when out of range.
CWiimote* FindWiimote(int number);
