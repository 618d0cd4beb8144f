#pragma once

// Game controllers as Linux evdev input devices read through libevdev: the
// joysticks and pads among the event nodes, and one open device whose
// current axis and button values libevdev keeps as its events are read.
// Devices come and go while the process runs: every enumeration looks at
// the nodes afresh, and an open device whose node has gone closes itself
// on its next update.
//
// An instance GUID stands for a device across enumerations: its first
// four bytes hash the device's physical path, unique id and name, then
// follow the vendor and product ids, the bus type and the version.
//
// One thread per object (the GUI thread's components).

#include "platform/Guid.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

struct EvdevLibrary;
struct libevdev;

struct EvdevJoystickInfo {
    std::string path;
    std::string name;
    GUID instance{};
    bool gamepad = false; // it has the pads' face buttons
};

// In the order of the nodes' numbers; empty without the library.
std::vector<EvdevJoystickInfo> EnumerateEvdevJoysticks();
// Every input device of that name, joystick or not, in the same order.
std::vector<EvdevJoystickInfo> EnumerateEvdevDevicesNamed(const std::string& name);

class CEvdevJoystick {
public:
    CEvdevJoystick() = default;
    CEvdevJoystick(const CEvdevJoystick&) = delete;
    CEvdevJoystick& operator=(const CEvdevJoystick&) = delete;
    ~CEvdevJoystick() { Close(); }

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_device != nullptr; }

    // Reads the events that have arrived. False, after closing, when the
    // device has gone or cannot be read.
    bool Update();

    // The axis's value mapped from the device's range onto low to high;
    // absent when the device has no such axis.
    long Axis(unsigned code, long low, long high, long absent) const;
    bool Key(unsigned code) const;
    // The axis's value as the device reports it; absent without the axis.
    long RawAxis(unsigned code, long absent) const;
    // The device's button codes: the joystick and pad buttons and those
    // above them in code order, then the miscellaneous ones below them.
    std::vector<unsigned> Buttons() const;

    // Plays a rumble effect of the two magnitudes (strong is the low
    // frequency motor) until the next call; zero for both stops it. False
    // when the device takes no such effect.
    bool SetRumble(WORD strong, WORD weak);

private:
    const EvdevLibrary* m_library = nullptr;
    int m_fd = -1;
    libevdev* m_device = nullptr;
    int m_effect = -1; // the uploaded effect's id, -1 before the first
};
