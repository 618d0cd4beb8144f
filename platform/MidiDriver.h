#pragma once

// The back end behind the MIDI functions of MidiSystem.h: it lists the
// input and output ports, opens them by their index in its last listing,
// delivers what arrives at an input as raw MIDI bytes and sends raw bytes
// to an output. One back end serves the process at a time: the ALSA
// sequencer (MidiAlsa.cpp), or the loopback that tests install.

#include "platform/MidiSystem.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class IMidiByteSink {
public:
    // Bytes as they came over the port, on the back end's delivery thread.
    virtual void OnMidiBytes(const BYTE* bytes, std::size_t count) = 0;

protected:
    ~IMidiByteSink() = default;
};

// An open input: bytes reach the sink until the port is destroyed; the
// destructor returns once no delivery is running any more.
class IMidiInputPort {
public:
    virtual ~IMidiInputPort() = default;
};

class IMidiOutputPort {
public:
    virtual ~IMidiOutputPort() = default;
    // One complete message (a short one or a whole system-exclusive one).
    virtual MMRESULT Send(const BYTE* bytes, std::size_t count) = 0;
};

class IMidiDriver {
public:
    virtual ~IMidiDriver() = default;
    // Lists the ports anew; ids index these lists until the next listing.
    virtual void ListPorts(std::vector<std::string>& inputs, std::vector<std::string>& outputs) = 0;
    virtual std::unique_ptr<IMidiInputPort> OpenInput(UINT id, IMidiByteSink& sink, MMRESULT& error) = 0;
    virtual std::unique_ptr<IMidiOutputPort> OpenOutput(UINT id, MMRESULT& error) = 0;
};

// The ALSA sequencer's MIDI ports (without /dev/snd/seq: none).
std::unique_ptr<IMidiDriver> CreateAlsaMidiDriver();

// The back end that MidiSystem.cpp uses: the ALSA sequencer unless another
// one was installed. Installing is for tests, with no device open.
IMidiDriver& GetMidiDriver();
void InstallMidiDriver(std::unique_ptr<IMidiDriver> driver);
