#pragma once

// The Wii remote back end over libxwiimote (platform/XwiimoteLibrary.h),
// the devices that CWiimote uses unless UseWiimoteDevices names others. A
// device connects to the first remote the library's monitor lists (one
// that is paired and connected through the system's Bluetooth), opens its
// buttons, accelerometer and IR camera, and reads them on a thread of its
// own; the nunchuk's interface is opened when one is plugged in and an
// extension is initialised.
//
// What the library gives, and how it becomes the remote's state:
// - buttons: key events, kept as the remote's 16-bit button word;
// - acceleration: the accelerometer's counts about its mid-scale, divided
//   by kCountsPerG; pitch and roll are the tilt that gravity gives
//   (pitch: the remote's length out of the horizontal, roll: its width
//   about the length), in degrees;
// - IR dots: the camera's 1024 x 768 positions as fractions of it; a slot
//   without a source is a hidden dot;
// - the extension: whether the nunchuk interface is available. The
//   library's published events carry no nunchuk readings; the kernel's
//   driver gives the nunchuk an input device of its own ("Nintendo Wii
//   Remote Nunchuk", the one below the remote in sysfs), which is read
//   through libevdev (platform/EvdevJoystick.h) at each refresh while the
//   extension is there: C and Z, the stick onto -1 .. 1 from its range,
//   the acceleration in g (counts / kNunchukCountsPerG) and its tilt as
//   for the remote.
// A remote whose device goes away is lost until it is connected again.
//
// Without the library (or without all its entries) no remote connects,
// and the missing library is reported once per process.
//
// Threads: any thread calls the operations (a lock guards the library's
// device); the reader thread calls the change callback without that lock.

#include "components/hardware/wiimote/Wiimote.h"

#include <memory>

// The accelerometer's counts for 1 g: the remote's nominal sensitivity
// (the library hands on the counts uncalibrated).
constexpr float kCountsPerG = 100.0f;
// The same for the nunchuk's accelerometer, as its input device reports it.
constexpr float kNunchukCountsPerG = 200.0f;

std::unique_ptr<IWiimoteDevice> MakeXwiimoteDevice();
