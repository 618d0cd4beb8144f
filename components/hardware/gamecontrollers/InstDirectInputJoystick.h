#pragma once

// CInstDirectInputJoystick (type 1091): one game controller, read every
// 10 ms while open. Axis and slider values are scaled, not filtered: the
// device's whole range maps onto -1 to 1, with no dead zone.
//
// Inputs: 0 instance GUID text (empty: the first attached game
// controller), 1 open while true. Outputs: 0 open, 1 the 32 button states
// (0 or 1), 2 to 7 axes X, Y, Z and the rotations about them, 8 and 9
// sliders, 10 to 13 hats in degrees (-1 centred). Each output fires when
// its value changes, all of one tick with one run-time id.
//
// Threads: the GUI thread. Leaving the schematic lets the device go but
// keeps the open flag, so that the ticks find no device and publish
// nothing until the open input is set again.

#include "components/hardware/InstIOComponentBases.h"
#include "components/hardware/gamecontrollers/DirectInputJoystick.h"
#include "model/InstTypes.h"

class CInstDirectInputJoystick : public CInstIOComponentTickerBase {
public:
    static constexpr short kTypeId = 1091;

    CInstDirectInputJoystick(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstDirectInputJoystick() override;

    CString GetName() override { return "Joystick"; }
    CString GetDescription() override { return "Reads the axes, hats and buttons of a game controller"; }
    void OnRemoved() override;
    void Initialise() override;
    DWORD GetRequiredDlls() override { return rdDirectInput; }
    bool IsInputActive(int /*index*/) override { return false; }
    bool R2L_GetBoolean(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

private:
    void Update(const DIJOYSTATE& state);

    bool m_open = false;
    DIJOYSTATE m_state{};
    IntArray m_buttons = IntArray(32, 0);
    CDirectInputJoystick m_joystick;
};
