#pragma once

// What a shell command writes on its standard output (and on standard error
// when the command redirects it there), for tests that read independent
// tools' answers (readelf, ldd, ffprobe).

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace qmtest {

inline std::string CommandOutput(const std::string& command)
{
    std::string text;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 512> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        text += buffer.data();
    return text;
}

} // namespace qmtest
