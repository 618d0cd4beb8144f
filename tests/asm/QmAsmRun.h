#pragma once

// Runs the qmasm tool of the build on a text given as its standard input.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ToolRun {
    std::string output; // standard output and standard error
    int status;         // exit status, -1 when the tool did not exit
};

inline ToolRun RunQmAsm(const std::string& arguments, const std::string& text)
{
    const char* binary = std::getenv("QM_BINARY_DIR");
    const std::filesystem::path tool = std::filesystem::path(binary ? binary : QM_BINARY_DIR) / "tools" / "qmasm";
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("qmasm_test_" + std::to_string(::getpid()) + ".asm");
    std::ofstream(input, std::ios::binary) << text;
    ToolRun run{"", -1};
    if (FILE* pipe = popen((tool.string() + " " + arguments + " < " + input.string() + " 2>&1").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            run.output += buffer;
        int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove(input);
    return run;
}
