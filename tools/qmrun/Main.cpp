// qmrun MODULE.qms --jack | --alsa DEVICE: plays a module file (as
// qmexample writes it and qmexport takes it) outside any plug-in host, in the
// editor application's run mode, through a real audio device: the JACK
// server (its first ports) or an ALSA device that PortAudio lists. The
// schematic module's mono outputs feed the device's channels in order.
// Until SIGINT or SIGTERM it prints the CPU meter twice a second; then it
// stops the device and exits 0. Exit 2 for a bad command line or an ALSA
// device that PortAudio does not list, 1 for a file that does not load or
// a device that does not start (no JACK server running: one line says so
// and how to start one). The audio libraries' own messages are kept out of
// the output; --verbose shows them.

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "platform/AudioLibraryMessages.h"
#include "sound/devices/CpuMeter.h"
#include "tools/common/DevicePlayback.h"
#include "tools/common/SchematicFiles.h"
#include "tools/common/ToolCommandLine.h"

#include <csignal>
#include <cstdio>
#include <ctime>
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

constexpr const char* kUsage = "usage: qmrun MODULE.qms --jack | --alsa DEVICE [--verbose]\n";

struct Options {
    std::string schematic;
    bool jack = false;
    std::string alsaDevice;
    bool verbose = false; // the audio libraries' own messages shown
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
        } else if (args.Flag("--verbose")) {
            options.verbose = true;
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
    CaptureAudioLibraryMessages("qmrun", options.verbose);
    SetRunMode(0);
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    CSynth engine;
    engine.SuspendRebuilds();
    CInstCustom* schematic = LoadToolModuleFile(engine, options.schematic);
    engine.ResumeRebuilds();
    std::optional<CDevicePlayback> playback;
    try {
        playback.emplace(engine, *schematic, options.alsaDevice);
    } catch (const CUnknownDeviceError& error) {
        if (error.GetNames().empty()) {
            std::fprintf(stderr,
                         "qmrun: %s, and this machine has none: no sound card, or the ALSA library cannot "
                         "reach one (--verbose shows what it says)\n",
                         error.what());
            return 2;
        }
        std::fprintf(stderr, "qmrun: %s; there are:\n", error.what());
        for (const std::string& name : error.GetNames())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    const std::size_t outputs = playback->GetOutputCount();
    std::printf("qmrun: playing %s at %g Hz through %s; %zu output%s linked\n", options.schematic.c_str(),
                static_cast<double>(engine.GetSampleRate()), playback->GetDeviceName().c_str(), outputs,
                outputs == 1 ? "" : "s");
    std::fflush(stdout);
    while (!WaitForStopSignal(stopSignals)) {
        const float load = engine.GetCpuMeter().GetLoad();
        if (load == CCpuMeter::kNoLoad)
            std::printf("CPU  --\n");
        else
            std::printf("CPU %5.1f%%\n", static_cast<double>(load) * 100.0);
        std::fflush(stdout);
    }
    playback->Stop();
    std::printf("qmrun: stopped\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return RunTool("qmrun", kUsage, argc, argv, Play);
}
