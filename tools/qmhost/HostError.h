#pragma once

// The errors qmhost reports: each becomes one line "qmhost: <text>" and a
// non-zero exit status in main.

#include <stdexcept>
#include <string>

// A failure while running: a file, the plug-in, the rendering (exit status 1).
class CHostError : public std::runtime_error {
public:
    explicit CHostError(const std::string& text) : std::runtime_error(text) {}
};

// A command line qmhost cannot run (exit status 2; the usage text follows).
class CUsageError : public std::runtime_error {
public:
    explicit CUsageError(const std::string& text) : std::runtime_error(text) {}
};
