#pragma once

// The fake libevdev (tests/fixtures/fake_evdev.c), loaded once by its path
// so that the game controller layer's load of "libevdev.so.2" finds it,
// and a folder of event nodes for its devices: a device is a file there
// that the fake knows by its path.

#include "../../support/ScopedXdgFolders.h"
#include "FakeLibraryExports.h"
#include "platform/EvdevLibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace qmtest {

struct FakeEvdev {
    explicit FakeEvdev(const std::string& folder) : folder(folder)
    {
        static void* library =
            dlopen((std::string(QM_BINARY_DIR) + "/fixtures/libfake_evdev.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        ResolveExport(library, "fakeevdev_reset", reset);
        ResolveExport(library, "fakeevdev_add", add);
        ResolveExport(library, "fakeevdev_key", key);
        ResolveExport(library, "fakeevdev_abs", abs);
        ResolveExport(library, "fakeevdev_remove", remove);
        ResolveExport(library, "fakeevdev_rumble", rumble);
        reset();
        mkdir(folder.c_str(), 0700);
        UseEvdevInputFolder(folder.c_str());
    }
    ~FakeEvdev() { reset(); }

    // A device at node eventN with the ids of a USB device.
    std::string Plug(int node, const char* name, const char* phys, int vendor, int product)
    {
        const std::string path = folder + "/event" + std::to_string(node);
        if (FILE* file = std::fopen(path.c_str(), "w"))
            std::fclose(file);
        EXPECT_GE(add(path.c_str(), name, phys, BUS_USB, vendor, product), 0);
        return path;
    }
    // A pad with the face, shoulder, menu and stick buttons and two sticks
    // and triggers in the ranges a pad driver gives them.
    std::string PlugPad(int node, const char* phys = "usb-1/input0")
    {
        const std::string path = Plug(node, "Game Pad", phys, 0x045E, 0x028E);
        for (unsigned code : {BTN_SOUTH, BTN_EAST, BTN_X, BTN_Y, BTN_TL, BTN_TR, BTN_SELECT, BTN_START, BTN_THUMBL,
                              BTN_THUMBR, BTN_DPAD_UP, BTN_DPAD_DOWN, BTN_DPAD_LEFT, BTN_DPAD_RIGHT})
            key(path.c_str(), code, 0);
        for (unsigned code : {ABS_X, ABS_Y, ABS_RX, ABS_RY})
            abs(path.c_str(), code, -32768, 32767, 0);
        abs(path.c_str(), ABS_Z, 0, 255, 0);
        abs(path.c_str(), ABS_RZ, 0, 255, 0);
        return path;
    }
    // Gone from the folder and unreadable to whoever holds it open.
    void Unplug(const std::string& path)
    {
        remove(path.c_str());
        ::unlink(path.c_str());
    }
    // How many of this process's file descriptors lead to the path.
    static int OpenCount(const std::string& path)
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            count += !error && (target == path || target == path + " (deleted)");
        }
        return count;
    }

    std::string folder;
    void (*reset)() = nullptr;
    int (*add)(const char* path, const char* name, const char* phys, int bus, int vendor, int product) = nullptr;
    void (*key)(const char* path, unsigned code, int pressed) = nullptr;
    void (*abs)(const char* path, unsigned code, int minimum, int maximum, int value) = nullptr;
    void (*remove)(const char* path) = nullptr;
    int (*rumble)(const char* path, int* strong, int* weak) = nullptr;
};

} // namespace qmtest
