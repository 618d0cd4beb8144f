#include "RubyChildTest.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qmtest {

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
        int status = 0;
        pid_t waited = -1;
        while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        if (waited == child) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (errno == ECHILD) {
            // Reaped elsewhere: the report tells whether the one test passed.
            std::ifstream in(report);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const bool passed = text.find("<testsuites tests=\"1\" failures=\"0\"") != std::string::npos
                                && text.find("errors=\"0\"") != std::string::npos;
            result = passed ? 0 : 1;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
    return result;
}

} // namespace qmtest
