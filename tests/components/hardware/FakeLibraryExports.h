#pragma once

// The control functions of a fake device library, found by name in the
// loaded file.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmtest {

template <class F>
void ResolveExport(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library ? dlsym(library, name) : nullptr);
    ASSERT_NE(function, nullptr) << name;
}

// The call log of a fake whose line (i, text, size) copies line i and
// answers -1 past the last; and the lines of it that begin with prefix.
inline std::vector<std::string> ReadFakeLog(int (*line)(int, char*, int))
{
    std::vector<std::string> lines;
    char text[256];
    for (int i = 0; line(i, text, sizeof text) >= 0; ++i)
        lines.emplace_back(text);
    return lines;
}

inline std::vector<std::string> LinesBeginning(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& l : lines)
        if (l.rfind(prefix, 0) == 0)
            found.push_back(l);
    return found;
}

} // namespace qmtest
