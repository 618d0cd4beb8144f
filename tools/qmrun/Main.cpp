// qmrun MODULE.qms --jack | --alsa DEVICE: plays a module file (as
// qmexample writes it and qmexport takes it) outside any plug-in host, in the
// editor application's run mode, through a real audio device: the JACK
// server (its first ports) or an ALSA device that PortAudio lists. The
// schematic module's mono outputs feed the device's channels in order.
// Until SIGINT or SIGTERM it prints the CPU meter twice a second; then it
// stops the device and exits 0. Exit 1 for a bad command line or a file
// that does not load, 2 when the device does not start.

#include "engine/ModuleFileReader.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "platform/AsioDriver.h"
#include "platform/File.h"
#include "platform/JackAsioDriver.h"
#include "sound/devices/AsioHost.h"
#include "sound/devices/CpuMeter.h"
#include "sound/devices/DirectSoundHost.h"
#include "sound/devices/InstStreamAsio.h"
#include "sound/devices/InstStreamDirectSound.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> Interrupted{false};

void OnSignal(int)
{
    Interrupted = true;
}

int Usage()
{
    std::fprintf(stderr, "usage: qmrun MODULE.qms --jack | --alsa DEVICE\n");
    return 1;
}

// The schematic module's mono (or stream) outputs, in order.
std::vector<CConnectorOut*> AudioOutputs(CInstCustom& schematic)
{
    std::vector<CConnectorOut*> outputs;
    for (int i = 0; i < schematic.GetOutputCount(); ++i) {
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

// Links the outputs to the device component's first inputs.
void LinkOutputs(CInstCustom& root, const std::vector<CConnectorOut*>& outputs, CInst& device)
{
    const int count = std::min(static_cast<int>(outputs.size()), device.GetInputCount());
    for (int i = 0; i < count; ++i)
        LinkInRoot(root, outputs[static_cast<std::size_t>(i)], device.GetInput(i));
}

int OptionIndex(const std::vector<CString>& options, const char* name)
{
    const auto found = std::find(options.begin(), options.end(), CString(name));
    return found == options.end() ? -1 : static_cast<int>(found - options.begin());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const bool jack = std::strcmp(argv[2], "--jack") == 0;
    const bool alsa = std::strcmp(argv[2], "--alsa") == 0;
    if ((!jack && !alsa) || (jack && argc != 3) || (alsa && argc != 4))
        return Usage();
    SetRunMode(0);
    std::signal(SIGINT, &OnSignal);
    std::signal(SIGTERM, &OnSignal);

    try {
        CSynth engine;
        CInstCustom* schematic = nullptr;
        engine.SuspendRebuilds();
        try {
            schematic = LoadModuleFile(engine, argv[1]);
        } catch (...) {
            std::fprintf(stderr, "qmrun: %s does not load as a module file\n", argv[1]);
            return 1;
        }
        engine.ResumeRebuilds();
        CInstCustom& root = *engine.GetRootModule();
        const std::vector<CConnectorOut*> outputs = AudioOutputs(*schematic);

        CInstOptionSelector* device = nullptr;
        int option = -1;
        if (jack) {
            auto* out = static_cast<CInstStreamAsioOut*>(root.GetContents().AddComponent(
                std::make_unique<CInstStreamAsioOut>(CInstStreamAsioOut::kTypeId, &engine, &root, 200, 10)));
            option = OptionIndex(out->GetOptions(), kJackDriverName);
            if (option < 0) {
                std::fprintf(stderr, "qmrun: the JACK client library is not installed\n");
                return 2;
            }
            out->SelectOption(option, 1);
            LinkOutputs(root, outputs, *out);
            device = out;
        } else {
            auto* out = static_cast<CInstStreamDirectSoundOut*>(
                root.GetContents().AddComponent(std::make_unique<CInstStreamDirectSoundOut>(
                    CInstStreamDirectSoundOut::kTypeId, &engine, &root, 200, 10)));
            option = OptionIndex(out->GetOptions(), argv[3]);
            if (option < 0) {
                std::fprintf(stderr, "qmrun: no ALSA device \"%s\"; there are:\n", argv[3]);
                for (const CString& name : out->GetOptions())
                    std::fprintf(stderr, "  %s\n", name.GetString());
                return 2;
            }
            LinkOutputs(root, outputs, *out);
            DirectSoundSetActiveEngine(&engine);
            out->SelectOption(option, 1);
            device = out;
        }
        if (AudioDriverState.load() == adsNone) {
            std::fprintf(stderr, "qmrun: the audio device did not start\n");
            return 2;
        }
        engine.Rebuild();
        std::printf("qmrun: playing %s at %g Hz through %s; %zu output%s linked\n", argv[1],
                    static_cast<double>(engine.GetSampleRate()), jack ? "JACK" : argv[3], outputs.size(),
                    outputs.size() == 1 ? "" : "s");
        std::fflush(stdout);
        while (!Interrupted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const float load = engine.GetCpuMeter().GetLoad();
            if (load == CCpuMeter::kNoLoad)
                std::printf("CPU  --\n");
            else
                std::printf("CPU %5.1f%%\n", static_cast<double>(load) * 100.0);
            std::fflush(stdout);
        }
        device->DeselectOption(option);
        DirectSoundSetActiveEngine(nullptr);
        std::printf("qmrun: stopped\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qmrun: %s\n", e.what());
        return 1;
    }
}
