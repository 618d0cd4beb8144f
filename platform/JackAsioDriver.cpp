/*
 * Presents a client of the JACK server through the IAsioDriver interface. The library's functions
 * are looked up at run time through Jack(), and drivers are created only when that worked. A host
 * calls Init, then CreateBuffers, which registers one port per record, then Start, which activates
 * the client and wires it to the hardware ports. From then on JACK calls Process for each block,
 * and Process hands the port buffers to the host's bufferSwitch.
 */
#include "platform/JackAsioDriver.h"

#include "platform/DynamicLibrary.h"

#include <jack/jack.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The client library's entry points, resolved once.
struct JackLibrary {
    decltype(&jack_client_open) clientOpen = nullptr;
    decltype(&jack_client_close) clientClose = nullptr;
    decltype(&jack_get_sample_rate) getSampleRate = nullptr;
    decltype(&jack_get_buffer_size) getBufferSize = nullptr;
    decltype(&jack_port_register) portRegister = nullptr;
    decltype(&jack_port_unregister) portUnregister = nullptr;
    decltype(&jack_port_get_buffer) portGetBuffer = nullptr;
    decltype(&jack_port_name) portName = nullptr;
    decltype(&jack_set_process_callback) setProcessCallback = nullptr;
    decltype(&jack_set_buffer_size_callback) setBufferSizeCallback = nullptr;
    decltype(&jack_on_shutdown) onShutdown = nullptr;
    decltype(&jack_activate) activate = nullptr;
    decltype(&jack_deactivate) deactivate = nullptr;
    decltype(&jack_get_ports) getPorts = nullptr;
    decltype(&jack_connect) connect = nullptr;
    decltype(&jack_free) free = nullptr;
    bool loaded = false;
};

// The pointers are gathered in a local copy and published only when every one was found, so a
// caller sees either a complete table or loaded false. The library stays loaded after success,
// since the pointers lead into it. A failed attempt is not repeated, because call_once counts it
// as done.
const JackLibrary& Jack()
{
    static JackLibrary jack;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE library = LoadLibraryA("libjack.so.0");
        if (!library)
            return;
        JackLibrary j;
        const bool all = ResolveProc(library, "jack_client_open", j.clientOpen)
                         && ResolveProc(library, "jack_client_close", j.clientClose)
                         && ResolveProc(library, "jack_get_sample_rate", j.getSampleRate)
                         && ResolveProc(library, "jack_get_buffer_size", j.getBufferSize)
                         && ResolveProc(library, "jack_port_register", j.portRegister)
                         && ResolveProc(library, "jack_port_unregister", j.portUnregister)
                         && ResolveProc(library, "jack_port_get_buffer", j.portGetBuffer)
                         && ResolveProc(library, "jack_port_name", j.portName)
                         && ResolveProc(library, "jack_set_process_callback", j.setProcessCallback)
                         && ResolveProc(library, "jack_set_buffer_size_callback", j.setBufferSizeCallback)
                         && ResolveProc(library, "jack_on_shutdown", j.onShutdown)
                         && ResolveProc(library, "jack_activate", j.activate)
                         && ResolveProc(library, "jack_deactivate", j.deactivate)
                         && ResolveProc(library, "jack_get_ports", j.getPorts)
                         && ResolveProc(library, "jack_connect", j.connect)
                         && ResolveProc(library, "jack_free", j.free);
        if (!all) {
            FreeLibrary(library);
            return;
        }
        j.loaded = true;
        jack = j;
    });
    return jack;
}

class CJackAsioDriver : public IAsioDriver {
public:
    // Deactivating first stops the callbacks, which hold a pointer to this object. Closing the
    // client also gives up its ports, so they are not unregistered one by one.
    ~CJackAsioDriver() override
    {
        if (m_client) {
            if (m_active)
                Jack().deactivate(m_client);
            Jack().clientClose(m_client);
        }
    }

    // A second call keeps the open client. JackNoStartServer makes the opening fail when no server
    // runs, instead of launching one. The block size is remembered here and is what CreateBuffers
    // and Process compare against.
    bool Init(HWND /*window*/) override
    {
        if (m_client)
            return true;
        jack_status_t status{};
        m_client = Jack().clientOpen("quillmere", JackNoStartServer, &status);
        if (!m_client)
            return false;
        m_bufferSize = static_cast<int>(Jack().getBufferSize(m_client));
        return true;
    }

    bool GetChannels(int& inputs, int& outputs) override
    {
        if (!m_client)
            return false;
        // The count is fixed, whatever the hardware has; ports without a physical partner simply
        // stay unconnected.
        inputs = kJackChannels;
        outputs = kJackChannels;
        return true;
    }

    bool GetBufferSize(int& minimum, int& maximum, int& preferred, int& granularity) override
    {
        if (!m_client)
            return false;
        // The server sets the block size, so there is one choice: at 256 frames all three values
        // are 256.
        minimum = maximum = preferred = m_bufferSize;
        granularity = 0;
        return true;
    }

    bool GetSampleRate(double& rate) override
    {
        if (!m_client)
            return false;
        rate = Jack().getSampleRate(m_client);
        return true;
    }

    // The server's rate is the server's: a client can only ask for it.
    bool SetSampleRate(double rate) override
    {
        // Succeeds only when the server already runs at the wanted rate: asking for 44100 from a
        // server at 48000 gives false. The exact comparison works because JACK's rate is a whole
        // number, which a double holds exactly.
        double current = 0.0;
        return GetSampleRate(current) && current == rate;
    }

    // Refused while ports from an earlier call exist, so DisposeBuffers must come between two
    // calls. m_ports gets one entry per record in the same order, and Process relies on that
    // shared index.
    bool CreateBuffers(AsioBufferInfo* infos, int count, int size, const AsioCallbacks* callbacks) override
    {
        if (!m_client || m_ports.size() || size != m_bufferSize || !callbacks)
            return false;
        for (int i = 0; i < count; ++i) {
            const AsioBufferInfo& info = infos[i];
            char name[32];
            // Channels count from 0 but names from 1: input channel 0 becomes "in_1".
            std::snprintf(name, sizeof name, "%s_%d", info.isInput ? "in" : "out", info.channelNum + 1);
            jack_port_t* port = Jack().portRegister(m_client, name, JACK_DEFAULT_AUDIO_TYPE,
                                                    info.isInput ? JackPortIsInput : JackPortIsOutput, 0);
            if (!port) {
                // Unregisters the ports made so far, so a failed call leaves none behind.
                DisposeBuffers();
                return false;
            }
            m_ports.push_back({port, info.isInput != 0, info.channelNum, name});
            infos[i].buffers[0] = infos[i].buffers[1] = nullptr;
        }
        // Only the pointer is kept: Process writes into the host's own array, which therefore has
        // to stay in place while the driver runs.
        m_infos = infos;
        m_callbacks = callbacks;
        // JACK wants its callbacks set while the client is inactive, hence here and not after
        // Start.
        Jack().setProcessCallback(m_client, &CJackAsioDriver::Process, this);
        Jack().setBufferSizeCallback(m_client, &CJackAsioDriver::BufferSizeChanged, this);
        Jack().onShutdown(m_client, &CJackAsioDriver::ServerGone, this);
        return true;
    }

    bool DisposeBuffers() override
    {
        if (!m_client)
            return false;
        // The client is stopped before the ports go, because Process walks m_ports on JACK's
        // thread without a lock.
        if (m_active)
            Stop();
        for (const Port& port : m_ports)
            Jack().portUnregister(m_client, port.port);
        m_ports.clear();
        m_infos = nullptr;
        return true;
    }

    // Finds only channels that CreateBuffers has registered; before that, or for another channel,
    // the answer is false.
    bool GetChannelInfo(AsioChannelInfo& info) override
    {
        for (const Port& port : m_ports)
            if (port.input == (info.isInput != 0) && port.channel == info.channel) {
                info.isActive = 1;
                info.channelGroup = 0;
                info.type = AsioFloat32LSB;
                std::snprintf(info.name, sizeof info.name, "%s", port.name.c_str());
                return true;
            }
        return false;
    }

    bool Start() override
    {
        if (!m_client || m_ports.empty())
            return false;
        if (m_active)
            return true;
        if (Jack().activate(m_client) != 0)
            return false;
        // Activation comes before the wiring because JACK connects only ports of an active client.
        // A connection that fails does not make Start fail.
        m_active = true;
        ConnectPhysicalPorts();
        return true;
    }

    bool Stop() override
    {
        if (!m_client || !m_active)
            return false;
        m_active = false;
        // Deactivating also drops the port connections, which is why Start makes them anew each
        // time.
        return Jack().deactivate(m_client) == 0;
    }

    // JACK's settings belong to the server and its own tools.
    bool ControlPanel() override { return false; }
    void OutputReady() override {}

private:
    struct Port {
        jack_port_t* port;
        bool input;
        int channel;
        std::string name;
    };

    // Our outputs to the server's playback ports and its capture ports to
    // our inputs, in order, as far as both go.
    void ConnectPhysicalPorts()
    {
        // flags describe the server's ports, ours tells which side of our own ports to join. With
        // two playback ports and eight outputs of ours, out_1 and out_2 are connected; then
        // physical[next] is the list's closing null and the others are skipped.
        auto connect = [this](unsigned long flags, bool ours) {
            const char** physical = Jack().getPorts(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
            if (!physical)
                return;
            std::size_t next = 0;
            for (const Port& port : m_ports) {
                if (port.input != ours || physical[next] == nullptr)
                    continue;
                const char* mine = Jack().portName(port.port);
                // jack_connect takes the source first, so the order of the names depends on the
                // direction.
                if (ours)
                    Jack().connect(m_client, physical[next], mine);
                else
                    Jack().connect(m_client, mine, physical[next]);
                ++next;
            }
            // The array was allocated by the library and must be released by it.
            Jack().free(physical);
        };
        connect(JackPortIsPhysical | JackPortIsInput, false);
        connect(JackPortIsPhysical | JackPortIsOutput, true);
    }

    // Runs on JACK's real-time thread, so it and the host's bufferSwitch must not block.
    static int Process(jack_nframes_t frames, void* self)
    {
        auto* driver = static_cast<CJackAsioDriver*>(self);
        const int count = static_cast<int>(frames);
        // The host's code expects blocks of m_bufferSize frames, so another size is answered with
        // silence and bufferSwitch is not called.
        if (count != driver->m_bufferSize) {
            // Until the host has reopened the driver at the new size.
            for (const Port& port : driver->m_ports)
                if (!port.input)
                    std::memset(Jack().portGetBuffer(port.port, frames), 0, frames * sizeof(float));
            return 0;
        }
        // The addresses are fetched for each block, as JACK may change them between cycles. Only
        // buffers[0] is used, and the index 0 passed to bufferSwitch says so.
        for (std::size_t i = 0; i < driver->m_ports.size(); ++i)
            driver->m_infos[i].buffers[0] = Jack().portGetBuffer(driver->m_ports[i].port, frames);
        driver->m_callbacks->bufferSwitch(0, 1);
        return 0;
    }

    static int BufferSizeChanged(jack_nframes_t frames, void* self)
    {
        auto* driver = static_cast<CJackAsioDriver*>(self);
        // m_bufferSize keeps its old value: after a change from 256 to 512 Process stays silent
        // until the driver is opened anew.
        if (static_cast<int>(frames) != driver->m_bufferSize)
            driver->m_callbacks->message(AsioResetRequest, 0, nullptr, nullptr);
        return 0;
    }

    static void ServerGone(void* self)
    {
        auto* driver = static_cast<CJackAsioDriver*>(self);
        driver->m_callbacks->message(AsioResetRequest, 0, nullptr, nullptr);
    }

    jack_client_t* m_client = nullptr;
    bool m_active = false;
    int m_bufferSize = 0;
    std::vector<Port> m_ports;         // in buffer-record order
    AsioBufferInfo* m_infos = nullptr; // the host's records
    const AsioCallbacks* m_callbacks = nullptr;
};

} // namespace

bool IsJackAvailable()
{
    return Jack().loaded;
}

std::unique_ptr<IAsioDriver> CreateJackAsioDriver()
{
    if (!IsJackAvailable())
        return nullptr;
    return std::make_unique<CJackAsioDriver>();
}

// Built on the first call and then shared: the reference is not const, so a caller's changes to
// the list last.
std::vector<AsioDriverEntry>& InstalledAsioDrivers()
{
    static std::vector<AsioDriverEntry> drivers = [] {
        std::vector<AsioDriverEntry> list;
        if (IsJackAvailable())
            list.push_back({kJackDriverName, &CreateJackAsioDriver});
        return list;
    }();
    return drivers;
}

// Goes further than IsJackAvailable, which tells only of the library: a short-lived client is
// opened and closed again.
bool IsJackServerRunning()
{
    const JackLibrary& jack = Jack();
    if (!jack.loaded)
        return false;
    jack_status_t status{};
    jack_client_t* client = jack.clientOpen("quillmere-probe", JackNoStartServer, &status);
    if (!client)
        return false;
    jack.clientClose(client);
    return true;
}
