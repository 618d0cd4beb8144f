#pragma once

// CInstXBox360 (type 1093): one game pad read as an XInput pad every 10 ms
// while connected, and its two vibration motors.
//
// Inputs: 0 pad number (0 to 3), 1 connected while true, 2 and 3 left and
// right motor speed (0 to 1). Outputs: 0 connected, 1 to 14 buttons (A, B,
// X, Y, the cross up, down, left and right, the shoulders, start, back and
// the two stick buttons), 15 to 20 the sticks' X and Y (-1 to 1) and the
// triggers (0 to 1). A button fires when it changes; the analog values
// fire on every tick while connected, with one run-time id.
//
// Threads: the GUI thread. A pad that cannot be read any more (pulled
// out) disconnects and clears every output.

#include "components/hardware/InstIOComponentBases.h"
#include "components/hardware/gamecontrollers/XInputPad.h"

#include <array>

class CInstXBox360 : public CInstIOComponentTickerBase {
public:
    static constexpr short kTypeId = 1093;

    CInstXBox360(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "XBox 360"; }
    CString GetDescription() override { return "Reads a game pad and drives its vibration motors"; }
    void Initialise() override;
    DWORD GetRequiredDlls() override { return rdDirectInput; }
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

private:
    void Connect(int id);
    void Disconnect();
    void ApplyVibration(int id);

    CXInputPad m_pad;
    bool m_connected = false;
    std::array<bool, 14> m_buttons{};
    std::array<float, 6> m_analog{};
};
