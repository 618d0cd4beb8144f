#pragma once

// The probe library of the external-library tests
// (tests/fixtures/external_probe.c), opened by the test itself: the loader
// hands the components the same library, so the record of the last call
// that the test reads is the one the components' calls wrote.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace qmtest {

struct ProbeRecord {
    int calls;
    int count;
    int inputsNull;
    int outputsNull;
    std::uint32_t inputs[16];
    char log[128];
};

// A test library of tests/fixtures, by its name without "lib" and ".so".
inline std::string ExternalFixture(const char* name)
{
    return std::string(QM_BINARY_DIR) + "/fixtures/lib" + name + ".so";
}

// Whether the process has the library at path loaded.
inline bool IsMapped(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Holds the probe library open, its record cleared.
class CExternalProbe {
public:
    CExternalProbe() : m_handle(dlopen(ExternalFixture("external_probe").c_str(), RTLD_NOW))
    {
        EXPECT_NE(m_handle, nullptr) << dlerror();
        if (!m_handle)
            return;
        m_record = reinterpret_cast<ProbeRecord* (*)()>(dlsym(m_handle, "probe_last"))();
        std::memset(m_record, 0, sizeof *m_record);
    }
    ~CExternalProbe()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    CExternalProbe(const CExternalProbe&) = delete;
    CExternalProbe& operator=(const CExternalProbe&) = delete;

    ProbeRecord* Record() const { return m_record; }

private:
    void* m_handle;
    ProbeRecord* m_record = nullptr;
};

} // namespace qmtest
