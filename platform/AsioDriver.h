#pragma once

// The multichannel driver interface the engine's driver host speaks: a
// driver reports its channels, block sizes and sample rate, creates one
// pair of buffers per channel, and calls the host's buffer switch on its
// own thread for every block. The installed drivers form one list, built
// once per process; here JACK is its one entry (JackAsioDriver.h) when the
// JACK client library can be loaded.

#include "platform/CString.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <functional>
#include <memory>
#include <vector>

// Sample types of a channel's buffer.
enum AsioSampleType : int {
    AsioInt16MSB = 0,
    AsioInt24MSB = 1,
    AsioInt32MSB = 2,
    AsioFloat32MSB = 3,
    AsioFloat64MSB = 4,
    AsioInt32MSB16 = 8,
    AsioInt32MSB18 = 9,
    AsioInt32MSB20 = 10,
    AsioInt32MSB24 = 11,
    AsioInt16LSB = 16,
    AsioInt24LSB = 17,
    AsioInt32LSB = 18,
    AsioFloat32LSB = 19,
    AsioFloat64LSB = 20,
    AsioInt32LSB16 = 24,
    AsioInt32LSB18 = 25,
    AsioInt32LSB20 = 26,
    AsioInt32LSB24 = 27,
};

// Messages a driver sends the host (AsioCallbacks::message).
enum AsioMessageSelector : long {
    AsioSelectorSupported = 1,
    AsioEngineVersion = 2,
    AsioResetRequest = 3,
    AsioBufferSizeChange = 4,
    AsioResyncRequest = 5,
    AsioLatenciesChanged = 6,
};

struct AsioBufferInfo {
    int isInput;
    int channelNum;
    void* buffers[2];
};

struct AsioChannelInfo {
    int channel;
    int isInput;
    int isActive;
    int channelGroup;
    int type; // AsioSampleType
    char name[32];
};

struct AsioCallbacks {
    void (*bufferSwitch)(long index, int directProcess);
    void (*sampleRateDidChange)(double rate);
    long (*message)(long selector, long value, void* message, double* opt);
    void* (*bufferSwitchTimeInfo)(void* params, long index, int directProcess);
};

class IAsioDriver {
public:
    virtual ~IAsioDriver() = default;
    virtual bool Init(HWND window) = 0;
    virtual bool GetChannels(int& inputs, int& outputs) = 0;
    virtual bool GetBufferSize(int& minimum, int& maximum, int& preferred, int& granularity) = 0;
    virtual bool GetSampleRate(double& rate) = 0;
    virtual bool SetSampleRate(double rate) = 0;
    // The records stay the caller's and hold while the buffers exist; a
    // driver whose buffers move from block to block writes the current
    // addresses into them before each buffer switch.
    virtual bool CreateBuffers(AsioBufferInfo* infos, int count, int size, const AsioCallbacks* callbacks) = 0;
    virtual bool DisposeBuffers() = 0;
    virtual bool GetChannelInfo(AsioChannelInfo& info) = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    // False when the driver has no panel of its own.
    virtual bool ControlPanel() = 0;
    virtual void OutputReady() = 0;
};

struct AsioDriverEntry {
    CString name;
    std::function<std::unique_ptr<IAsioDriver>()> create; // null when it cannot be made
};

// The installed drivers, in list order; built on first use. Tests put
// drivers of their own in it.
std::vector<AsioDriverEntry>& InstalledAsioDrivers();
