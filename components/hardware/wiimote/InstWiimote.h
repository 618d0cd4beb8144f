#pragma once

// CInstWiimote (type 583): connects a Wii remote, drives its four LEDs and
// its rumble motor, and publishes its buttons and motion every 10 ms, then
// its remote number, which the IR and nunchuk components take.
//
// Inputs: 0 connect, 1 to 4 LEDs, 5 rumble. Outputs: 0 connected, 1 to 11
// buttons (A, B, up, down, left, right, minus, plus, home, one, two), 12
// and 13 pitch and roll (degrees), 14 to 16 acceleration X, Y and Z, 17 the
// remote number (0 while not connected).
//
// Threads: the GUI thread, but for the change callback, which runs on the
// device's reader thread and only sets report types and initialises a
// plugged-in extension (calls the device takes from any thread).

#include "components/hardware/InstIOComponentBases.h"
#include "components/hardware/wiimote/Wiimote.h"

class CInstWiimote : public CInstIOComponentTickerBase {
public:
    static constexpr short kTypeId = 583;
    static constexpr DWORD kTriggerMask = 0x07FFFE01;

    CInstWiimote(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstWiimote() override;

    CString GetName() override { return "Wiimote"; }
    CString GetDescription() override { return "Reads the buttons and motion of a Wii remote"; }
    void OnRemoved() override;
    void Initialise() override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

private:
    void Connect(int id);
    void ApplyLeds(int id);
    void LeaveList();
    void OnChange(DWORD changed, const WiimoteState& state);

    CWiimote m_remote;
    int m_number = 0;
    bool m_connected = false;
    std::array<bool, 11> m_buttons{};
    std::array<float, 5> m_motion{}; // pitch, roll, acceleration X, Y, Z
};
