#pragma once

// The in-memory MIDI loopback that tests use in place of the system's MIDI
// ports: ports input k and output k ("Loopback k", from 1) are joined, so
// what is sent on output k arrives at input k, on a delivery thread of the
// loopback's own, in the order sent. Tests may also put bytes on an input's
// wire directly, as a device would send them, malformed ones included.

#include "platform/WinTypes.h"

#include <vector>

// Installs a loopback of ports pairs for the process (no device may be
// open); the MIDI functions list its ports from then on.
void UseMidiLoopback(int ports);
// Back to the system's MIDI ports (no device may be open).
void UseSystemMidi();
// Bytes that arrive at loopback input port (0-based) as if from its wire;
// false without a loopback or such a port. Nothing arrives while the
// input is not open.
bool InjectMidiLoopbackBytes(int port, const std::vector<BYTE>& bytes);
// Returns once everything sent or injected so far has been delivered.
void FlushMidiLoopback();
