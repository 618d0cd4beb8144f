#pragma once

// The entries of libevdev that the game controller layer calls, with their
// published signatures, loaded by file name on first use (never linked),
// and the folder whose event nodes are the input devices.
//
// Force feedback has no libevdev entry: effects are uploaded with the
// EVIOCSFF ioctl. `ioctl` is taken from the library's own scope, which for
// libevdev is the C library it links, so that a stand-in library (the
// tests' fake) stands for the whole device.
//
// Any thread; the table is filled once and read only after.

#include <linux/input.h>

struct libevdev;

struct EvdevLibrary {
    int (*newFromFd)(int fd, libevdev** device) = nullptr;
    void (*free)(libevdev* device) = nullptr;
    const char* (*getName)(const libevdev* device) = nullptr;
    const char* (*getPhys)(const libevdev* device) = nullptr;
    const char* (*getUniq)(const libevdev* device) = nullptr;
    int (*getIdBustype)(const libevdev* device) = nullptr;
    int (*getIdVendor)(const libevdev* device) = nullptr;
    int (*getIdProduct)(const libevdev* device) = nullptr;
    int (*getIdVersion)(const libevdev* device) = nullptr;
    int (*hasEventCode)(const libevdev* device, unsigned int type, unsigned int code) = nullptr;
    const input_absinfo* (*getAbsInfo)(const libevdev* device, unsigned int code) = nullptr;
    int (*getEventValue)(const libevdev* device, unsigned int type, unsigned int code) = nullptr;
    int (*nextEvent)(libevdev* device, unsigned int flags, input_event* event) = nullptr;
    int (*ioctl)(int fd, unsigned long request, ...) = nullptr;
};

// Null when the library cannot be loaded or lacks one of the entries; the
// first call decides for the process.
const EvdevLibrary* GetEvdevLibrary();

// Before the first GetEvdevLibrary: the file to load ("libevdev.so.2" by
// default), and the folder of event nodes ("/dev/input" by default; may be
// changed at any time).
void UseEvdevLibraryFile(const char* fileName);
void UseEvdevInputFolder(const char* folder);
const char* GetEvdevInputFolder();
