// quillmere-exe: the runtime of the programs that the export makes. An
// exported program is a copy of this file with its schematic appended
// ("mod.qms", the program header, the bitmap table and the module, and the
// user libraries the schematic calls); it reads them back from its own
// file, shows the module's front panel in a window named after the program
// (CExeFrame) and plays the module (CExeProgram) until the window closes,
// Escape is pressed (when the header allows it), the schematic quits or
// SIGINT or SIGTERM arrive. This file alone carries no schematic: it says
// so and exits 1, as a program whose schematic does not load does.

#include "engine/Synth.h"
#include "model/RunMode.h"
#include "platform/GuiThread.h"
#include "platform/Cp1252.h"
#include "platform/MessageLoop.h"
#include "tools/common/ToolCommandLine.h"
#include "tools/exe/ExeFrame.h"
#include "tools/exe/ExeProgram.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: an exported program takes no arguments\n";

// SIGINT and SIGTERM, blocked in every thread (the audio library's threads
// inherit the mask), arrive through a descriptor that the window layer's
// loop watches, and end the loop there.
class CStopSignals : private IEventSource {
public:
    CStopSignals()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
        m_fd = signalfd(-1, &m_set, SFD_CLOEXEC | SFD_NONBLOCK);
        if (m_fd >= 0)
            GetGuiLoop().AddEventSource(this);
    }
    ~CStopSignals()
    {
        if (m_fd >= 0) {
            GetGuiLoop().RemoveEventSource(this);
            close(m_fd);
        }
    }
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

private:
    int GetFileDescriptor() override { return m_fd; }
    bool HasQueuedEvents() override { return false; }
    void DispatchEvents() override
    {
        signalfd_siginfo info;
        while (read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            GetGuiLoop().PostQuitMessage();
    }

    sigset_t m_set;
    int m_fd = -1;
};

int RunProgram(const std::vector<std::string>& arguments)
{
    if (!arguments.empty())
        throw CUsageError("an exported program takes no arguments");
    SetRunMode(1);
    // The program pumps the window layer's loop on this thread.
    StopGuiThread();
    CStopSignals stopSignals;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    CExeProgram program;
    {
        std::optional<CLoadingScreen> loading;
        program.Load(self, [&](const CExeHeader& header) {
            if (header.Has(kExeLoadingScreen))
                loading.emplace(Cp1252ToUtf8(header.exeName));
        });
    }
    CExeFrame frame(program);
    program.StartDefaultAudio();
    frame.Run();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "quillmere-exe";
    return RunTool(name.c_str(), kUsage, argc, argv, RunProgram);
}
