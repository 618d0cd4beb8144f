// qmrun plays the example schematic through a dummy JACK server for two
// seconds: its client's ports exist while it runs, it prints the CPU meter,
// and an interrupt stops it cleanly.

#include "../support/ScopedJackServer.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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
