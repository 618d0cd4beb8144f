#pragma once

// The control functions of a fake device library, found by name in the
// loaded file.

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace qmtest {

template <class F>
void ResolveExport(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library ? dlsym(library, name) : nullptr);
    ASSERT_NE(function, nullptr) << name;
}

} // namespace qmtest
