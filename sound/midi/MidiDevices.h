#pragma once

// The MIDI device layer: the system's MIDI inputs and outputs by device id,
// in two process-wide tables of 100 device objects each, made when a
// device is first opened and kept (and reopened in place) until the tables
// are closed. The engine is the layer's user: it names devices, opens them,
// sends, receives as the IMIDIInReceiver of the inputs it opens, detaches
// itself before it dies, and the plug-in closes every device at its end.
//
// The device counts are read once, on first use, and kept for the process:
// devices that appear later are not seen until the process starts again.
//
// Threads: the tables are used from the GUI thread and engine start-up,
// and SendMidiOut from whichever thread sends MIDI; a lock guards them.

#include "platform/CString.h"

class CMidiMessage;
class IMIDIInReceiver;

constexpr int kMidiDeviceSlots = 100;

int GetMidiInDeviceCount();
// The device's name; empty when the system cannot name it.
CString GetMidiInDeviceName(int deviceId);
int GetMidiOutDeviceCount();
CString GetMidiOutDeviceName(int deviceId);

// Opens input deviceId for receiver and starts it; false (and no device
// left in its slot) when the id is out of range or the device fails.
bool OpenMidiInDevice(IMIDIInReceiver* receiver, unsigned deviceId);
// Opens (or reopens) output deviceId; false as for inputs.
bool OpenMidiOutDevice(unsigned deviceId);
// False when the output was never opened; a failing send shows the
// system's text in a message box and answers false.
bool SendMidiOut(unsigned deviceId, const CMidiMessage* message);

// Closes and deletes every device of the table; errors are ignored.
void CloseAllMidiInDevices();
void CloseAllMidiOutDevices();
// Every input delivering to receiver gets none; returns once no delivery
// to it runs any more.
void DetachMidiInReceiver(IMIDIInReceiver* receiver);

// Tests: forgets the counts, so that the next use reads them from the
// system's devices again (every device closed first).
void ForgetMidiDeviceCounts();
