#pragma once

// CInstWiiNunchuck (type 585): the nunchuk plugged into a connected Wii
// remote, refreshed on each trigger of the remote number.
//
// Input: 0 remote number. Outputs: 0 a remote is selected, 1 and 2 the C
// and Z buttons (each fired when it changes), 3 and 4 the joystick's X and
// Y, 5 and 6 pitch and roll, 7 to 9 acceleration X, Y and Z (fired on every
// refresh). Without a remote every value is cleared and fired.
//
// Threads: the GUI thread.

#include "components/hardware/wiimote/InstWiimoteReader.h"

#include <array>

class CInstWiiNunchuck : public CInstWiimoteReader {
public:
    static constexpr short kTypeId = 585;

    CInstWiiNunchuck(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Wii Nunchuck"; }
    CString GetDescription() override { return "The nunchuk plugged into a Wii remote"; }
    bool R2L_GetBoolean(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;

private:
    void Refresh(int id) override;

    bool m_c = false, m_z = false;
    std::array<float, 7> m_values{}; // joystick X, Y, pitch, roll, acceleration X, Y, Z
};
