#pragma once

// The hidapi entry points that the HID device components use (hidraw
// back end), loaded with the dynamic loader when a component first needs
// them, so that a plug-in without HID components never maps the library.
// Null where the library cannot be loaded.

#include <hidapi/hidapi.h>

struct HidLibrary {
    decltype(&hid_init) init = nullptr;
    decltype(&hid_enumerate) enumerate = nullptr;
    decltype(&hid_free_enumeration) freeEnumeration = nullptr;
    decltype(&hid_open_path) openPath = nullptr;
    decltype(&hid_write) write = nullptr;
    decltype(&hid_read_timeout) readTimeout = nullptr;
    decltype(&hid_close) close = nullptr;
};

const HidLibrary* GetHidLibrary();

// Tests only: the library file loaded in place of hidapi's (a fake device
// library exporting the same names). Takes effect when called before the
// first GetHidLibrary.
void UseHidLibraryFile(const char* fileName);
