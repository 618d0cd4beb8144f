/*
 * Plays a module by adding an output component for JACK or ALSA to the engine's root module and
 * selecting the wanted device as that component's option. The constructor finds the option's index
 * and calls Start, which links the module's outputs the first time and rebuilds the engine; Stop
 * deselects the option. The root module owns the component, so both check that it is still there
 * before they use the pointer.
 */
#include "tools/common/DevicePlayback.h"

#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "platform/AsioDriver.h"
#include "platform/JackAsioDriver.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/DirectSoundHost.h"
#include "sound/devices/InstStreamAsio.h"
#include "sound/devices/InstStreamDirectSound.h"

#include <algorithm>
#include <memory>

namespace {

// The schematic module's mono (or stream) outputs, in order.
std::vector<CConnectorOut*> AudioOutputs(CInstCustom& schematic)
{
    std::vector<CConnectorOut*> outputs;
    for (int i = 0; i < schematic.GetOutputCount(); ++i) {
        // This changes the schematic itself, and the change stays after playback. The type is
        // asked for again below, so a converted output is collected too.
        if (schematic.GetOutput(i)->GetType() == ctStream)
            schematic.SetOutputType(static_cast<short>(i), ctMono);
        if (schematic.GetOutput(i)->GetType() == ctMono)
            outputs.push_back(schematic.GetOutput(i));
    }
    return outputs;
}

void LinkInRoot(CInstCustom& root, CConnectorOut* from, CConnectorIn* to)
{
    auto* link = new CLink(&root);
    link->SetFrom(from);
    link->SetTo(to);
    root.GetContents().AddLink(link);
}

// Links the outputs to the device component's first inputs; the number linked.
std::size_t LinkOutputs(CInstCustom& root, const std::vector<CConnectorOut*>& outputs, CInst& device)
{
    // Outputs beyond the device's inputs stay unlinked: three outputs on a device with two inputs
    // make two links, and 2 is returned.
    const int count = std::min(static_cast<int>(outputs.size()), device.GetInputCount());
    for (int i = 0; i < count; ++i)
        LinkInRoot(root, outputs[static_cast<std::size_t>(i)], device.GetInput(i));
    return static_cast<std::size_t>(count);
}

int OptionIndex(const std::vector<CString>& options, const char* name)
{
    const auto found = std::find(options.begin(), options.end(), CString(name));
    return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

} // namespace

CDevicePlayback::CDevicePlayback(CSynth& engine, CInstCustom& schematic, const std::string& alsaDevice)
    : m_engine(&engine), m_root(engine.GetRootModule()), m_alsa(!alsaDevice.empty()),
      m_deviceName(alsaDevice.empty() ? std::string(kJackDriverName) : alsaDevice)
{
    CInstCustom& root = *engine.GetRootModule();
    m_outputs = AudioOutputs(schematic);
    if (!m_alsa) {
        auto* out = static_cast<CInstStreamAsioOut*>(root.GetContents().AddComponent(
            std::make_unique<CInstStreamAsioOut>(CInstStreamAsioOut::kTypeId, &engine, &root, 200, 10)));
        // The option list belongs to the component, so the component has to exist before the
        // driver can be looked up.
        m_option = OptionIndex(out->GetOptions(), kJackDriverName);
        if (m_option < 0)
            throw CToolError("the JACK client library is not installed: install libjack-jackd2-0");
        if (!IsJackServerRunning())
            throw CToolError("no JACK server is running: start one first (jackd -d alsa, or jackd -d dummy on a "
                             "machine without a sound card)");
        m_device = out;
    } else {
        auto* out = static_cast<CInstStreamDirectSoundOut*>(root.GetContents().AddComponent(
            std::make_unique<CInstStreamDirectSoundOut>(CInstStreamDirectSoundOut::kTypeId, &engine, &root, 200, 10)));
        m_option = OptionIndex(out->GetOptions(), alsaDevice.c_str());
        if (m_option < 0) {
            // The listed names travel with the exception, so that a caller can show what could
            // have been asked for.
            std::vector<std::string> names;
            for (const CString& name : out->GetOptions())
                names.emplace_back(name.GetString());
            throw CUnknownDeviceError(alsaDevice, std::move(names));
        }
        m_device = out;
    }
    if (!Start())
        throw CToolError("the audio device did not start");
}

CDevicePlayback::~CDevicePlayback()
{
    Stop();
}

bool CDevicePlayback::Start()
{
    if (m_playing)
        return true;
    if (!m_root->GetContents().Contains(m_device))
        return false;
    // The engine is made active before the device is selected, and Stop withdraws it only after
    // deselecting.
    if (m_alsa)
        DirectSoundSetActiveEngine(m_engine);
    m_device->SelectOption(m_option, 1);
    // Set before the driver state is checked, because Stop does nothing unless m_playing is true,
    // and a failed start needs its cleanup. The destructor cannot do that for the constructor, as
    // it does not run when the constructor throws.
    m_playing = true;
    if (AudioDriverState.load() == adsNone) {
        Stop();
        return false;
    }
    // The JACK output has its channel inputs only once its driver runs; the
    // links stay on them while it is stopped.
    if (!m_linked) {
        m_outputCount = LinkOutputs(*m_root, m_outputs, *m_device);
        m_linked = true;
    }
    // Done at every successful start, not just the first, and after the links are in place.
    m_engine->Rebuild();
    return true;
}

void CDevicePlayback::Stop()
{
    // Makes a second call harmless, such as the destructor's after an explicit Stop.
    if (!m_playing)
        return;
    m_playing = false;
    if (m_root->GetContents().Contains(m_device))
        m_device->DeselectOption(m_option);
    // Runs even when the component is gone, so the engine does not stay active after playback.
    if (m_alsa)
        DirectSoundSetActiveEngine(nullptr);
}
