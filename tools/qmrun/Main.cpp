// qmrun MODULE.qms --jack | --alsa DEVICE: plays a module file (as
// qmexample writes it and qmexport takes it) outside any plug-in host, in the
// editor application's run mode, through a real audio device: the JACK
// server (its first ports) or an ALSA device that PortAudio lists. The
// schematic module's mono outputs feed the device's channels in order.
// Until SIGINT or SIGTERM it prints the CPU meter twice a second; then it
// stops the device and exits 0. Exit 2 for a bad command line or an ALSA
// device that PortAudio does not list, 1 for a file that does not load or
// a device that does not start.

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
#include "tools/common/SchematicFiles.h"
#include "tools/common/ToolCommandLine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

// SIGINT and SIGTERM are blocked in every thread (the audio library's
// threads inherit the mask) and taken by the main loop alone: no handler
// runs on an audio thread, and a blocking call there is never interrupted.
sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// Waits up to half a second for a stop signal; true when one came.
bool WaitForStopSignal(const sigset_t& set)
{
    const timespec half{0, 500'000'000};
    return sigtimedwait(&set, nullptr, &half) >= 0;
}

constexpr const char* kUsage = "usage: qmrun MODULE.qms --jack | --alsa DEVICE\n";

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

struct Options {
    std::string schematic;
    bool jack = false;
    std::string alsaDevice;
};

Options Parse(const std::vector<std::string>& arguments)
{
    CToolArguments args(arguments);
    Options options;
    while (!args.Done()) {
        if (args.Flag("--jack")) {
            options.jack = true;
        } else if (const auto name = args.Value("--alsa")) {
            options.alsaDevice = *name;
        } else {
            args.OperandInto({&options.schematic});
        }
    }
    if (options.schematic.empty())
        throw CUsageError("the module file to play is missing");
    if (options.jack && !options.alsaDevice.empty())
        throw CUsageError("--jack and --alsa exclude each other");
    if (!options.jack && options.alsaDevice.empty())
        throw CUsageError("--jack or --alsa DEVICE is missing");
    return options;
}

int Play(const std::vector<std::string>& arguments)
{
    const Options options = Parse(arguments);
    const bool jack = options.jack;
    SetRunMode(0);
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CSynth engine;
    engine.SuspendRebuilds();
    CInstCustom* schematic = LoadToolModuleFile(engine, options.schematic);
    engine.ResumeRebuilds();
    CInstCustom& root = *engine.GetRootModule();
    const std::vector<CConnectorOut*> outputs = AudioOutputs(*schematic);

    CInstOptionSelector* device = nullptr;
    int option = -1;
    if (jack) {
        auto* out = static_cast<CInstStreamAsioOut*>(root.GetContents().AddComponent(
            std::make_unique<CInstStreamAsioOut>(CInstStreamAsioOut::kTypeId, &engine, &root, 200, 10)));
        option = OptionIndex(out->GetOptions(), kJackDriverName);
        if (option < 0)
            throw CToolError("the JACK client library is not installed");
        out->SelectOption(option, 1);
        LinkOutputs(root, outputs, *out);
        device = out;
    } else {
        auto* out = static_cast<CInstStreamDirectSoundOut*>(root.GetContents().AddComponent(
            std::make_unique<CInstStreamDirectSoundOut>(CInstStreamDirectSoundOut::kTypeId, &engine, &root, 200, 10)));
        option = OptionIndex(out->GetOptions(), options.alsaDevice.c_str());
        if (option < 0) {
            std::fprintf(stderr, "qmrun: no ALSA device \"%s\"; there are:\n", options.alsaDevice.c_str());
            for (const CString& name : out->GetOptions())
                std::fprintf(stderr, "  %s\n", name.GetString());
            return 2;
        }
        LinkOutputs(root, outputs, *out);
        DirectSoundSetActiveEngine(&engine);
        out->SelectOption(option, 1);
        device = out;
    }
    if (AudioDriverState.load() == adsNone)
        throw CToolError("the audio device did not start");
    engine.Rebuild();
    std::printf("qmrun: playing %s at %g Hz through %s; %zu output%s linked\n", options.schematic.c_str(),
                static_cast<double>(engine.GetSampleRate()), jack ? "JACK" : options.alsaDevice.c_str(), outputs.size(),
                outputs.size() == 1 ? "" : "s");
    std::fflush(stdout);
    while (!WaitForStopSignal(stopSignals)) {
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
}

} // namespace

int main(int argc, char** argv)
{
    return RunTool("qmrun", kUsage, argc, argv, Play);
}
