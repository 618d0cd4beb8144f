#pragma once

// The fake HID device library (tests/fixtures/fake_hidapi.c) as the tests
// drive it: the HID components load it in place of hidapi, and the test
// finds its control functions in the same loaded file.

#include "platform/HidLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qmtest {

struct FakeHid {
    using Responder = void (*)(int device, const unsigned char* report, int size, void* context);

    FakeHid()
    {
        const std::string file = std::string(QM_BINARY_DIR) + "/fixtures/libfake_hidapi.so";
        UseHidLibraryFile(file.c_str());
        library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        Resolve("fakehid_reset", reset);
        Resolve("fakehid_add", add);
        Resolve("fakehid_push_input", pushInput);
        Resolve("fakehid_set_responder", setResponder);
        Resolve("fakehid_write_count", writeCount);
        Resolve("fakehid_get_write", getWrite);
        Resolve("fakehid_plug", plug);
        Resolve("fakehid_open_count", openCount);
        Resolve("fakehid_input_count", inputCount);
        EXPECT_NE(GetHidLibrary(), nullptr);
        reset();
    }
    ~FakeHid()
    {
        reset();
        dlclose(library);
    }

    std::vector<unsigned char> Write(int device, int i)
    {
        std::vector<unsigned char> report(65);
        const int size = getWrite(device, i, report.data());
        report.resize(size < 0 ? 0 : static_cast<std::size_t>(std::min(size, 65)));
        return report;
    }
    void Push(int device, const std::vector<unsigned char>& bytes)
    {
        pushInput(device, bytes.data(), static_cast<int>(bytes.size()));
    }

    void* library = nullptr;
    void (*reset)() = nullptr;
    int (*add)(unsigned short, unsigned short, unsigned short, const wchar_t*, const wchar_t*, int) = nullptr;
    void (*pushInput)(int, const unsigned char*, int) = nullptr;
    void (*setResponder)(int, Responder, void*) = nullptr;
    int (*writeCount)(int) = nullptr;
    int (*getWrite)(int, int, unsigned char*) = nullptr;
    void (*plug)(int, int) = nullptr;
    int (*openCount)(int) = nullptr;
    int (*inputCount)(int) = nullptr;

private:
    template <class F>
    void Resolve(const char* name, F& function)
    {
        function = reinterpret_cast<F>(library ? dlsym(library, name) : nullptr);
        ASSERT_NE(function, nullptr) << name;
    }
};

} // namespace qmtest
