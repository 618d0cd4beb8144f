#pragma once

// A game controller read as a DirectInput 8 joystick: the 80-byte state of
// the standard joystick format, over an evdev device. Axes and sliders are
// mapped onto DirectInput's default range 0 to 65535 (0 for an axis the
// device lacks), hats onto hundredths of degrees clockwise from up
// (kPovCentred while centred or absent), and the first 32 buttons onto bit
// 7 of their bytes.
//
// A device that is unplugged while open is looked for again, by the same
// instance GUID (or as the first game controller when none was asked for),
// every kRetryPolls polls, so that it comes back when it is plugged in
// again. Close lets the device go for good.
//
// GUI thread only.

#include "engine/TextUtils.h"
#include "platform/EvdevJoystick.h"
#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <optional>
#include <vector>

struct DIJOYSTATE {
    LONG lX = 0, lY = 0, lZ = 0;
    LONG lRx = 0, lRy = 0, lRz = 0;
    LONG rglSlider[2] = {};
    DWORD rgdwPOV[4] = {};
    BYTE rgbButtons[32] = {};
};
static_assert(sizeof(DIJOYSTATE) == 80, "the standard joystick format");

constexpr DWORD kPovCentred = 0xFFFFFFFF;

class CDirectInputJoystick {
public:
    static constexpr int kRetryPolls = 50;

    // The first game controller without a GUID. False when there is none.
    bool Open(const GUID* instance);
    void Close();
    // None while there is no device, or when it cannot be read.
    std::optional<DIJOYSTATE> Poll();

private:
    bool Reopen();

    CEvdevJoystick m_device;
    std::optional<GUID> m_instance; // as asked for by Open
    bool m_lost = false;            // unplugged while open: looked for again
    int m_pollsSinceLost = 0;
    DIJOYSTATE m_state{};
};

// The attached game controllers' product names and instance GUID texts;
// false (both empty) without the device layer.
bool EnumerateJoysticks(CStringVector& names, CStringVector& guids);
