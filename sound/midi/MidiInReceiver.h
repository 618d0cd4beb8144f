#pragma once

// IMIDIInReceiver: what an opened MIDI input device delivers to. Both
// operations get the device id and the message, which lives only for the
// call (a receiver that keeps it copies it); they run on the device's
// delivery thread. Both do nothing by default.

class CMidiMessage;

class IMIDIInReceiver {
public:
    virtual ~IMIDIInReceiver() = default;
    virtual void ReceiveMidiFromDevice(int /*deviceId*/, const CMidiMessage* /*message*/) {}
    // A message the device reports as broken.
    virtual void ReceiveMidiErrorFromDevice(int /*deviceId*/, const CMidiMessage* /*message*/) {}
};
