#pragma once

// The entries of libxwiimote (the Linux Wii remote library over the
// kernel's hid-wiimote driver) that the Wii remote back end calls, with
// the library's published signatures and event layout, loaded by file name
// on first use (never linked). Null where the library, or one of the
// entries, is missing.
//
// The library reads the remote through the kernel: a remote is a sysfs
// path that the monitor lists once the remote is paired and connected;
// events come from the device's file descriptor, read with dispatch.
//
// Any thread; the table is filled once and read only after.

#include <sys/time.h>

#include <cstddef>
#include <cstdint>

struct xwii_iface;
struct xwii_monitor;

namespace xwii {

// Interfaces to open, as a bit mask.
constexpr unsigned kCore = 0x000001, kAccel = 0x000002, kIr = 0x000004, kNunchuk = 0x000200;
constexpr unsigned kWritable = 0x010000;

// Event types.
constexpr unsigned kKeyEvent = 0, kAccelEvent = 1, kIrEvent = 2, kWatchEvent = 7;

// Key codes of the core interface.
enum Key : unsigned { kLeft, kRight, kUp, kDown, kA, kB, kPlus, kMinus, kHome, kOne, kTwo };

// An IR slot that tracks no source reports this position.
constexpr std::int32_t kNoIrSource = 1023;

struct Abs {
    std::int32_t x, y, z;
};

struct Event {
    timeval time;
    unsigned type;
    union {
        struct {
            unsigned code;
            unsigned state; // 0 up, 1 down, 2 repeat
        } key;
        Abs abs[4];
        std::uint8_t reserved[128];
    } v;
};

} // namespace xwii

struct XwiimoteLibrary {
    int (*ifaceNew)(xwii_iface** device, const char* syspath) = nullptr;
    void (*ifaceUnref)(xwii_iface* device) = nullptr;
    int (*ifaceGetFd)(xwii_iface* device) = nullptr;
    int (*ifaceWatch)(xwii_iface* device, bool watch) = nullptr;
    int (*ifaceOpen)(xwii_iface* device, unsigned interfaces) = nullptr;
    void (*ifaceClose)(xwii_iface* device, unsigned interfaces) = nullptr;
    unsigned (*ifaceOpened)(xwii_iface* device) = nullptr;
    unsigned (*ifaceAvailable)(xwii_iface* device) = nullptr;
    int (*ifaceDispatch)(xwii_iface* device, xwii::Event* event, std::size_t size) = nullptr;
    int (*ifaceRumble)(xwii_iface* device, bool on) = nullptr;
    int (*ifaceSetLed)(xwii_iface* device, unsigned led, bool state) = nullptr;
    xwii_monitor* (*monitorNew)(bool poll, bool direct) = nullptr;
    void (*monitorUnref)(xwii_monitor* monitor) = nullptr;
    char* (*monitorPoll)(xwii_monitor* monitor) = nullptr;
};

// Null when the library cannot be loaded or lacks one of the entries; the
// first call decides for the process.
const XwiimoteLibrary* GetXwiimoteLibrary();

// Before the first GetXwiimoteLibrary: the file to load (by default
// "libxwiimote.so.2", the name Debian's libxwiimote2 installs it under).
void UseXwiimoteLibraryFile(const char* fileName);
