/*
 * Points the HID components at the fake library in the build folder, opens the same file itself
 * and resolves its control functions into function pointers. Since dlopen gives one loaded copy
 * per file, what a test adds or pushes here is what the components see, and their writes can be
 * read back here. The path has to be handed over before GetHidLibrary is asked for the library.
 * The fake is reset on construction and destruction, so devices do not carry over between tests.
 */
#pragma once

// The fake HID device library (tests/fixtures/fake_hidapi.c) as the tests
// drive it: the HID components load it in place of hidapi, and the test
// finds its control functions in the same loaded file.

#include "platform/HidLibrary.h"

#include "FakeLibraryExports.h"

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
        ResolveExport(library, "fakehid_reset", reset);
        ResolveExport(library, "fakehid_add", add);
        ResolveExport(library, "fakehid_push_input", pushInput);
        ResolveExport(library, "fakehid_set_responder", setResponder);
        ResolveExport(library, "fakehid_write_count", writeCount);
        ResolveExport(library, "fakehid_get_write", getWrite);
        ResolveExport(library, "fakehid_plug", plug);
        ResolveExport(library, "fakehid_open_count", openCount);
        ResolveExport(library, "fakehid_input_count", inputCount);
        EXPECT_NE(GetHidLibrary(), nullptr);
        reset();
    }
    ~FakeHid()
    {
        // Has to come before dlclose, because reset points into the library.
        reset();
        dlclose(library);
    }

    std::vector<unsigned char> Write(int device, int i)
    {
        std::vector<unsigned char> report(65);
        // A negative size, for a write that is not there, becomes an empty vector; a longer one is
        // cut to the buffer's 65 bytes.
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
};

} // namespace qmtest
