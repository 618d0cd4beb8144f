#pragma once

// The JACK server as a multichannel driver: one client of the server named
// by JACK_DEFAULT_SERVER (else the default one) with kJackChannels input
// and output ports of 32-bit floats, its block size and sample rate the
// server's. The client library is loaded when the driver list is built; a
// machine without it lists no JACK driver, and a plug-in that never opens
// a driver does not need it.

#include "platform/AsioDriver.h"

inline constexpr int kJackChannels = 8;
inline constexpr const char* kJackDriverName = "JACK";

// Whether libjack could be loaded (once per process).
bool IsJackAvailable();
// A driver over the JACK server; null without libjack.
std::unique_ptr<IAsioDriver> CreateJackAsioDriver();
// Whether a JACK server answers (a client opens without starting one);
// false without libjack.
bool IsJackServerRunning();
