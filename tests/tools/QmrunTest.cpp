// qmrun plays the example schematic through a dummy JACK server for two
// seconds: its client's ports exist while it runs, it prints the CPU meter,
// and an interrupt stops it cleanly. Without a server, or without the ALSA
// device asked for, it says so in one line.

#include "../support/ScopedJackServer.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TEST(Qmrun, PlaysThroughJackUntilInterrupted)
{
    qmtest::ScopedJackServer server;
    ASSERT_TRUE(server.WaitUntilAnswering()) << "jackd (make.sh installs jackd2) did not start";
    const std::filesystem::path output =
        std::filesystem::temp_directory_path() / ("qmrun-test-" + std::to_string(getpid()) + ".txt");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = QMRUN;
    std::string schematic = std::string(QM_SOURCE_DIR) + "/examples/example.qms";
    std::string mode = "--jack";
    char* argv[] = {program.data(), schematic.data(), mode.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Our client's port appears once the driver has started: within 30 s,
    // as qmrun starts under emulation on a loaded machine.
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("qmrun-probe", JackNoStartServer, &status);
    ASSERT_NE(probe, nullptr);
    bool seen = false;
    for (int i = 0; i < 600 && !seen; ++i) {
        seen = jack_port_by_name(probe, "quillmere:out_1") != nullptr;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    jack_client_close(probe);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    kill(pid, SIGINT);
    // qmrun gets a minute to stop; one that does not is killed, so a fault
    // fails the test instead of hanging the run.
    int exitStatus = -1;
    bool exited = false;
    for (int i = 0; i < 600 && !exited; ++i) {
        const pid_t done = waitpid(pid, &exitStatus, WNOHANG);
        exited = done == pid;
        if (!exited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    const std::string text = ReadText(output);
    std::filesystem::remove(output);
    EXPECT_TRUE(seen) << text;
    ASSERT_TRUE(exited) << "qmrun did not stop within a minute of SIGINT\n" << text;
    ASSERT_TRUE(WIFEXITED(exitStatus)) << text;
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0) << text;
    EXPECT_NE(text.find("qmrun: playing"), std::string::npos) << text;
    EXPECT_NE(text.find("at 44100 Hz through JACK"), std::string::npos) << text;
    EXPECT_NE(text.find("CPU "), std::string::npos) << text;
    EXPECT_NE(text.find("qmrun: stopped"), std::string::npos) << text;
}

TEST(Qmrun, RefusesABadCommandLineAndAnUnknownDevice)
{
    const std::string program = QMRUN;
    EXPECT_EQ(WEXITSTATUS(std::system((program + " >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((program + " x.qms --pulse >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((program + " /nonexistent.qms --jack >/dev/null 2>&1").c_str())), 1);
    const std::string schematic = std::string(QM_SOURCE_DIR) + "/examples/example.qms";
    EXPECT_EQ(WEXITSTATUS(std::system((program + " " + schematic + " --alsa no-such-device >/dev/null 2>&1").c_str())),
              2);
}

namespace {

struct ToolRun {
    int status = -1;
    std::string err;
};

// Runs a shell command; its exit status and what it wrote to stderr.
ToolRun ErrorsOf(const std::string& command)
{
    ToolRun run;
    if (FILE* pipe = popen((command + " 2>&1 >/dev/null").c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.err.append(buffer, got);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

std::size_t Lines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// Without a JACK server, or without the ALSA device asked for, qmrun says
// in its own words what is missing and how to get it, and the audio
// libraries' own messages stay out of its output; --verbose shows them.
TEST(Qmrun, AMissingJackServerOrAlsaDeviceIsOneLineAndTheLibrariesSpeakOnlyWhenVerbose)
{
    const std::string program = QMRUN;
    const std::string schematic = std::string(QM_SOURCE_DIR) + "/examples/example.qms";
    // A server name no server of this machine (nor of a test beside this one) has.
    const std::string noServer = "JACK_DEFAULT_SERVER=qm-no-server-" + std::to_string(getpid()) + " ";

    const ToolRun jack = ErrorsOf(noServer + program + " " + schematic + " --jack");
    EXPECT_EQ(jack.status, 1);
    EXPECT_EQ(jack.err.rfind("qmrun: no JACK server is running: start one first (jackd -d ", 0), 0u) << jack.err;
    EXPECT_EQ(Lines(jack.err), 1u) << jack.err;
    const ToolRun told = ErrorsOf(noServer + program + " " + schematic + " --jack --verbose");
    EXPECT_EQ(told.status, 1);
    EXPECT_NE(told.err.find("qmrun: [jack] "), std::string::npos) << told.err;
    EXPECT_NE(told.err.find("qmrun: no JACK server is running"), std::string::npos) << told.err;

    const ToolRun alsa = ErrorsOf(program + " " + schematic + " --alsa hw:9");
    EXPECT_EQ(alsa.status, 2);
    EXPECT_EQ(alsa.err.rfind("qmrun: no ALSA device \"hw:9\"", 0), 0u) << alsa.err;
    // The library's own lines begin "ALSA lib FILE:LINE:".
    EXPECT_EQ(("\n" + alsa.err).find("\nALSA lib "), std::string::npos) << alsa.err;
    // A machine without a sound card lists none: one line says so. One
    // with cards lists their names below the first line.
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    if (!cards || !std::getline(cards, first) || first.find("no soundcards") != std::string::npos) {
        EXPECT_NE(alsa.err.find("this machine has none: no sound card"), std::string::npos) << alsa.err;
        EXPECT_EQ(Lines(alsa.err), 1u) << alsa.err;
    } else {
        EXPECT_NE(alsa.err.find("; there are:\n"), std::string::npos) << alsa.err;
    }
}
