/*
 * Turns one evdev game pad into an XInput-style state. Open picks the pad by counting gamepads in
 * enumeration order and accepts it only after a first successful Poll, so m_index is 0 or more
 * only once a state has been read. Poll then rebuilds the buttons, sticks and triggers from the
 * device, and SetVibration does nothing until an index is held. Close resets the device, index and
 * state together.
 */
#include "components/hardware/gamecontrollers/XInputPad.h"

#include "engine/OptionalDlls.h"
#include "platform/EvdevLibrary.h"

namespace {

// The XInput button bits and the evdev keys of a pad that give them.
struct ButtonRow {
    WORD bit;
    unsigned key;
};
constexpr ButtonRow kButtons[] = {
    {0x1000, BTN_SOUTH},   {0x2000, BTN_EAST},      {0x4000, BTN_X},         {0x8000, BTN_Y},
    {0x0001, BTN_DPAD_UP}, {0x0002, BTN_DPAD_DOWN}, {0x0004, BTN_DPAD_LEFT}, {0x0008, BTN_DPAD_RIGHT},
    {0x0100, BTN_TL},      {0x0200, BTN_TR},        {0x0010, BTN_START},     {0x0020, BTN_SELECT},
    {0x0040, BTN_THUMBL},  {0x0080, BTN_THUMBR},
};
constexpr WORD kPadUp = 0x0001, kPadDown = 0x0002, kPadLeft = 0x0004, kPadRight = 0x0008;

short Stick(const CEvdevJoystick& device, unsigned code, bool upwards)
{
    // Lies outside the stick range, so a missing axis cannot be taken for a position. With 0 as
    // the fallback, a missing vertical axis would come out as -1.
    constexpr long kAbsent = -65536;
    const long value = device.Axis(code, -32768, 32767, kAbsent);
    if (value == kAbsent)
        return 0;
    // evdev's y grows downwards; -32768 becomes 32767 and back.
    return static_cast<short>(upwards ? -1 - value : value);
}

} // namespace

bool CXInputPad::Open(int userIndex)
{
    // Closing first means that a failed call leaves index -1 and a zeroed state, not those of the
    // previous pad.
    Close();
    if (userIndex < 0 || userIndex >= kXInputUsers)
        return false;
    int pads = 0;
    for (const EvdevJoystickInfo& info : EnumerateEvdevJoysticks()) {
        // Other joysticks are skipped before the count goes up. With a joystick and two pads
        // listed, user index 1 is the second pad.
        if (!info.gamepad || pads++ != userIndex)
            continue;
        if (m_device.Open(info.path) && Poll()) {
            m_index = userIndex;
            return true;
        }
        // The pad at this index did not answer. Going on would give it the pad of a higher index.
        break;
    }
    m_device.Close();
    return false;
}

void CXInputPad::Close()
{
    m_device.Close();
    m_index = -1;
    m_state = {};
}

bool CXInputPad::Poll()
{
    if (!m_device.Update())
        return false;
    XINPUT_GAMEPAD& pad = m_state.Gamepad;
    // The loop and the hat only set bits, so a released button clears only because the word starts
    // at 0 here.
    pad.wButtons = 0;
    for (const ButtonRow& row : kButtons)
        if (m_device.Key(row.key))
            pad.wButtons |= row.bit;
    // Pads that report the cross as a hat.
    const long hatX = m_device.Axis(ABS_HAT0X, -1, 1, 0), hatY = m_device.Axis(ABS_HAT0Y, -1, 1, 0);
    pad.wButtons |=
        (hatY < 0 ? kPadUp : 0) | (hatY > 0 ? kPadDown : 0) | (hatX < 0 ? kPadLeft : 0) | (hatX > 0 ? kPadRight : 0);
    pad.sThumbLX = Stick(m_device, ABS_X, false);
    pad.sThumbLY = Stick(m_device, ABS_Y, true);
    pad.sThumbRX = Stick(m_device, ABS_RX, false);
    pad.sThumbRY = Stick(m_device, ABS_RY, true);
    pad.bLeftTrigger = static_cast<BYTE>(m_device.Axis(ABS_Z, 0, 255, 0));
    pad.bRightTrigger = static_cast<BYTE>(m_device.Axis(ABS_RZ, 0, 255, 0));
    ++m_state.dwPacketNumber;
    return true;
}

void CXInputPad::SetVibration(float left, float right)
{
    if (m_index < 0)
        return;
    // Full speed is 1.0. The cast drops the fraction, so 0.5 gives 32767.
    m_device.SetRumble(static_cast<WORD>(static_cast<int>(left * 65535)),
                       static_cast<WORD>(static_cast<int>(right * 65535)));
}

bool CheckGameControllerLayer()
{
    if (!CheckOptionalDlls(OptionalDllGroup::XInput, true, true))
        return false;
    // The optional DLL check can pass while the library still gives no table, and that case needs
    // its own message.
    if (GetEvdevLibrary())
        return true;
    ReportOptionalDllGroupMissing(OptionalDllGroup::XInput);
    return false;
}
