/*
 * Reads an evdev game controller and presents it as a DirectInput joystick state. Open remembers
 * which instance was asked for and leaves the search to Reopen, which Poll also uses after a loss.
 * Each good Poll builds a whole new state through StateOf, so nothing is carried over from the
 * poll before.
 */
#include "components/hardware/gamecontrollers/DirectInputJoystick.h"

#include "engine/TextUtils.h"
#include "platform/EvdevLibrary.h"

#include <array>

namespace {

constexpr long kAxisMax = 65535;
constexpr unsigned kAxes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ};
constexpr unsigned kSliders[] = {ABS_THROTTLE, ABS_RUDDER};

// Hat directions by [y + 1][x + 1], y growing downwards as evdev reports it.
constexpr std::array<std::array<DWORD, 3>, 3> kPovOfHat = {{
    {31500, 0, 4500},
    {27000, kPovCentred, 9000},
    {22500, 18000, 13500},
}};

// evdev numbers the hat axes in X, Y pairs, hence the step of 2. Scaling to -1 to 1 keeps both
// table indexes within 0 to 2: x = 1, y = -1 reads row 0, column 2, which is 4500, up and right.
DWORD PovOf(const CEvdevJoystick& device, int hat)
{
    const long x = device.Axis(ABS_HAT0X + 2 * static_cast<unsigned>(hat), -1, 1, 0);
    const long y = device.Axis(ABS_HAT0Y + 2 * static_cast<unsigned>(hat), -1, 1, 0);
    return kPovOfHat[static_cast<std::size_t>(y + 1)][static_cast<std::size_t>(x + 1)];
}

DIJOYSTATE StateOf(const CEvdevJoystick& device)
{
    DIJOYSTATE state;
    LONG* axes[] = {&state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz};
    for (std::size_t i = 0; i < std::size(kAxes); ++i)
        *axes[i] = static_cast<LONG>(device.Axis(kAxes[i], 0, kAxisMax, 0));
    for (std::size_t i = 0; i < std::size(kSliders); ++i)
        state.rglSlider[i] = static_cast<LONG>(device.Axis(kSliders[i], 0, kAxisMax, 0));
    for (int hat = 0; hat < 4; ++hat)
        state.rgdwPOV[hat] = PovOf(device, hat);
    const std::vector<unsigned> buttons = device.Buttons();
    for (std::size_t i = 0; i < buttons.size() && i < std::size(state.rgbButtons); ++i)
        state.rgbButtons[i] = device.Key(buttons[i]) ? 0x80 : 0;
    return state;
}

} // namespace

bool CDirectInputJoystick::Open(const GUID* instance)
{
    // Close also forgets the instance, so the new one must be stored after it.
    Close();
    m_instance = instance ? std::optional<GUID>(*instance) : std::nullopt;
    return Reopen();
}

bool CDirectInputJoystick::Reopen()
{
    // Only the first match is tried; if it cannot be opened, the result is false even with other
    // controllers attached.
    for (const EvdevJoystickInfo& info : EnumerateEvdevJoysticks())
        if (!m_instance || info.instance == *m_instance)
            return m_device.Open(info.path);
    return false;
}

void CDirectInputJoystick::Close()
{
    m_device.Close();
    m_instance.reset();
    m_lost = false;
    m_state = {};
}

std::optional<DIJOYSTATE> CDirectInputJoystick::Poll()
{
    // The count runs only while lost. A failed Reopen leaves m_lost set, so the next attempt comes
    // kRetryPolls polls later.
    if (m_lost && ++m_pollsSinceLost >= kRetryPolls) {
        m_pollsSinceLost = 0;
        m_lost = !Reopen();
    }
    if (!m_device.IsOpen())
        return std::nullopt;
    if (!m_device.Update()) {
        m_lost = true;
        m_pollsSinceLost = 0;
        return std::nullopt;
    }
    m_state = StateOf(m_device);
    return m_state;
}

bool EnumerateJoysticks(CStringVector& names, CStringVector& guids)
{
    names.clear();
    guids.clear();
    if (!GetEvdevLibrary())
        return false;
    // Both lists grow together, so one index names the same controller in each. True with empty
    // lists means that none is attached.
    for (const EvdevJoystickInfo& info : EnumerateEvdevJoysticks()) {
        names.push_back(CString(info.name.c_str()));
        guids.push_back(GuidToString(info.instance));
    }
    return true;
}
