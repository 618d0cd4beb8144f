#pragma once

// Child processes whose output is captured. Programs are started with an
// argument vector (posix_spawn), never through a shell.

#include <functional>
#include <string>
#include <vector>

// Splits a command-line text into arguments by the Windows rules: white
// space separates, double quotes group, 2n backslashes before a quote give
// n backslashes, 2n+1 give n and a literal quote; other backslashes stay.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Runs arguments[0] (searched in PATH when it holds no '/') with the other
// arguments, in workingFolder unless that is empty, with standard input on
// /dev/null and standard output and error on one pipe. Appends everything
// the child writes to output, calling afterEachPiece (when set) after each
// piece read, waits for the child and answers its exit status; -1 when it
// could not be started. Paths and arguments are the system's own (UTF-8).
int RunProcessCapturingOutput(const std::vector<std::string>& arguments, const std::string& workingFolder,
                              std::string& output, const std::function<void()>& afterEachPiece = {});
