#pragma once

// CDevicePlayback: a schematic module played through a real audio device,
// in the editor application's run mode: the JACK server (its first ports)
// or an ALSA device that PortAudio lists. The device's output component
// joins the engine's root module, the module's mono outputs (its stream
// outputs made mono) feed the device's inputs in order, and the device
// starts. Stop, or the end of the object, stops the device; Start starts it
// again.

#include "tools/common/ToolCommandLine.h"

#include <cstddef>
#include <string>
#include <vector>

class CConnectorOut;
class CInstCustom;
class CInstOptionSelector;
class CSynth;

// PortAudio lists no ALSA device of the name asked for; names are the ones it lists.
class CUnknownDeviceError : public CToolError {
public:
    CUnknownDeviceError(const std::string& device, std::vector<std::string> names)
        : CToolError("no ALSA device \"" + device + "\""), m_names(std::move(names))
    {}
    const std::vector<std::string>& GetNames() const { return m_names; }

private:
    std::vector<std::string> m_names;
};

class CDevicePlayback {
public:
    // alsaDevice empty: the JACK server. schematic is a module of the
    // engine's root module (or the root module itself). Throws CToolError
    // when the JACK client library is missing or the device does not
    // start, CUnknownDeviceError for an ALSA device PortAudio does not list.
    CDevicePlayback(CSynth& engine, CInstCustom& schematic, const std::string& alsaDevice);
    ~CDevicePlayback();
    CDevicePlayback(const CDevicePlayback&) = delete;
    CDevicePlayback& operator=(const CDevicePlayback&) = delete;

    // Stops the device; once stopped, nothing more happens until Start. A
    // device component that is no longer in the root module (the editor
    // deleted it) is not touched: taking it out stopped the device.
    void Stop();
    // Starts the stopped device again; false when it does not start or its
    // component is gone.
    bool Start();
    bool IsPlaying() const { return m_playing; }
    // The mono outputs of the module that feed the device (linked when it
    // first starts).
    std::size_t GetOutputCount() const { return m_outputCount; }
    // "JACK" or the ALSA device's name.
    const std::string& GetDeviceName() const { return m_deviceName; }

private:
    CSynth* m_engine = nullptr;              // borrowed
    CInstCustom* m_root = nullptr;           // the engine's
    CInstOptionSelector* m_device = nullptr; // in the root module, which owns it
    int m_option = -1;
    bool m_alsa = false;
    bool m_playing = false;
    std::vector<CConnectorOut*> m_outputs; // the module's, linked once
    bool m_linked = false;
    std::size_t m_outputCount = 0;
    std::string m_deviceName;
};
