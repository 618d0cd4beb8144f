#pragma once

// Child processes whose output is captured. Programs are started with an
// argument vector (posix_spawn), never through a shell.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Splits a command-line text into arguments by the Windows rules: white
// space separates, double quotes group, 2n backslashes before a quote give
// n backslashes, 2n+1 give n and a literal quote; other backslashes stay.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts arguments[0] (searched in PATH when it holds no '/') with the
// other arguments, in workingFolder unless that is empty, with standard
// input on /dev/null. With outputReadEnd, standard output and error go to
// one pipe whose read end (close-on-exec) the caller owns and must close;
// without, both go to /dev/null, so a child that nobody reads never blocks
// on a full pipe. Answers the child's id, or -1 when it was not started.
// The caller reaps the child (waitpid or ReapChildLater).
pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& workingFolder, int* outputReadEnd);

// Hands a started child to the process's reaper, which collects its exit
// status once it ends so that it never stays a zombie. The reaper is one
// thread that runs while it has children to collect.
void ReapChildLater(pid_t child);
// The children handed over and not yet collected.
std::size_t CountChildrenToReap();

// Runs arguments[0] (searched in PATH when it holds no '/') with the other
// arguments, in workingFolder unless that is empty, with standard input on
// /dev/null and standard output and error on one pipe. Appends everything
// the child writes to output, calling afterEachPiece (when set) after each
// piece read, waits for the child and answers its exit status; -1 when it
// could not be started. Paths and arguments are the system's own (UTF-8).
int RunProcessCapturingOutput(const std::vector<std::string>& arguments, const std::string& workingFolder,
                              std::string& output, const std::function<void()>& afterEachPiece = {});
