#pragma once

// A game pad read as an XInput pad, over an evdev device: user index n is
// the n-th pad (a game controller with face buttons) among the attached
// ones. The pad's buttons become the XInput button bits, its sticks the
// range -32768 to 32767 with up positive, its triggers 0 to 255, and the
// two vibration speeds (0 to 65535, left the low frequency motor) a rumble
// effect.
//
// Also the check every game controller component makes before it opens a
// device: whether the device layer is there, said once per process when
// it is not.
//
// GUI thread only.

#include "platform/EvdevJoystick.h"
#include "platform/WinTypes.h"

struct XINPUT_GAMEPAD {
    WORD wButtons = 0;
    BYTE bLeftTrigger = 0, bRightTrigger = 0;
    short sThumbLX = 0, sThumbLY = 0, sThumbRX = 0, sThumbRY = 0;
};

struct XINPUT_STATE {
    DWORD dwPacketNumber = 0;
    XINPUT_GAMEPAD Gamepad;
};

// XInput's user indices.
constexpr int kXInputUsers = 4;

class CXInputPad {
public:
    // The pad takes the index when a pad answers at it, else -1.
    bool Open(int userIndex);
    void Close();
    int GetIndex() const { return m_index; }
    // False without a pad or when it has gone (the device is then let go).
    bool Poll();
    const XINPUT_STATE& GetState() const { return m_state; }
    void SetVibration(float left, float right);

private:
    CEvdevJoystick m_device;
    int m_index = -1;
    XINPUT_STATE m_state;
};

// Whether the game controllers' device layer (libevdev) can be used; the
// first time it cannot, the missing-library message says so.
bool CheckGameControllerLayer();
