#include "RubyChildTest.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qmtest {

namespace {

// 0 when the child's report names one test and no failure or error, 1 when
// it names a failure, -1 when there is no whole report.
int ReportedResult(const std::string& report)
{
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find("</testsuites>") == std::string::npos)
        return -1;
    const bool passed = text.find("<testsuites tests=\"1\" failures=\"0\"") != std::string::npos
                        && text.find("errors=\"0\"") != std::string::npos;
    return passed ? 0 : 1;
}

} // namespace

// Under qemu user emulation a process whose interpreter thread still runs
// can hang in its exit after the test has ended: a child that has written
// its whole report gets 30 s to exit and is then killed, its report standing
// for it. One that writes none within 5 minutes is killed and fails.
int RunDisabledTestInChild(const std::string& fullName)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return -1;
    const std::string folder = (std::filesystem::temp_directory_path() / "qm-ruby-child-XXXXXX").string();
    std::string made = folder;
    if (mkdtemp(made.data()) == nullptr)
        return -1;
    const std::string report = made + "/report.xml";
    std::string filter = "--gtest_filter=" + fullName;
    std::string output = "--gtest_output=xml:" + report;
    std::vector<char*> arguments = {self, filter.data(), const_cast<char*>("--gtest_also_run_disabled_tests"),
                                    output.data(), nullptr};
    pid_t child = 0;
    int result = -1;
    if (posix_spawn(&child, self, nullptr, nullptr, arguments.data(), environ) == 0) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point started = Clock::now();
        std::optional<Clock::time_point> reported;
        for (;;) {
            int status = 0;
            const pid_t waited = waitpid(child, &status, WNOHANG);
            if (waited == child) {
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (waited < 0 && errno == EINTR)
                continue;
            if (waited < 0) {
                // Reaped elsewhere: the report tells whether the one test passed.
                result = ReportedResult(report);
                break;
            }
            const Clock::time_point now = Clock::now();
            if (!reported && ReportedResult(report) >= 0)
                reported = now;
            const bool hungInExit = reported && now - *reported > std::chrono::seconds(30);
            if (hungInExit || now - started > std::chrono::minutes(5)) {
                kill(child, SIGKILL);
                while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
                }
                result = hungInExit ? ReportedResult(report) : -1;
                if (hungInExit)
                    std::fprintf(stderr, "%s ended but its process did not exit: killed\n", fullName.c_str());
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
    return result;
}

} // namespace qmtest
