#pragma once

// Runs a script with Debian's python3 (numpy and scipy) in a temporary
// folder: the numbers a test hands it go in as text, one per line, and what
// it prints comes back parsed the same way.

#include "ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qmtest {

// The numbers the script prints (whitespace-separated), or none when it fails.
inline std::vector<double> RunPython(const std::string& script, const std::vector<double>& input = {})
{
    ScopedXdgFolders folders;
    const std::string file = folders.Path("script.py"), in = folders.Path("in.txt"), out = folders.Path("out.txt"),
                      err = folders.Path("err.txt");
    std::ofstream(file) << script;
    {
        std::ofstream numbers(in);
        numbers.precision(17);
        for (double value : input)
            numbers << value << '\n';
    }
    const int status = std::system(("/usr/bin/python3 " + file + " " + in + " >" + out + " 2>" + err).c_str());
    std::stringstream messages;
    messages << std::ifstream(err).rdbuf();
    EXPECT_EQ(status, 0) << messages.str();
    std::vector<double> result;
    std::ifstream text(out);
    for (std::string word; text >> word;)
        result.push_back(std::strtod(word.c_str(), nullptr));
    return result;
}

} // namespace qmtest
