/*
 * Keeps the file name of the library in one process-wide string and fills the table of its entries
 * from that file. A replacement name has to be set before the table is first requested, since that
 * request settles the result.
 */
#include "platform/XwiimoteLibrary.h"

#include "platform/EntryPointTable.h"

#include <string>

namespace {

std::string& LibraryFile()
{
    // A function-local static is built on first use, so the name can be set even from another
    // file's static initializer.
    static std::string file = "libxwiimote.so.2";
    return file;
}

} // namespace

void UseXwiimoteLibraryFile(const char* fileName)
{
    // Copies the text, so the caller's buffer may go away afterwards; fileName must not be null.
    LibraryFile() = fileName;
}

const XwiimoteLibrary* GetXwiimoteLibrary()
{
    return LoadEntryPointTable<XwiimoteLibrary>(LibraryFile().c_str(), [](HMODULE module, XwiimoteLibrary& t) {
        // The chain stops at the first name that does not resolve, leaving the later members null,
        // and the false result rejects the table as a whole.
        return ResolveProc(module, "xwii_iface_new", t.ifaceNew)
               && ResolveProc(module, "xwii_iface_unref", t.ifaceUnref)
               && ResolveProc(module, "xwii_iface_get_fd", t.ifaceGetFd)
               && ResolveProc(module, "xwii_iface_watch", t.ifaceWatch)
               && ResolveProc(module, "xwii_iface_open", t.ifaceOpen)
               && ResolveProc(module, "xwii_iface_close", t.ifaceClose)
               && ResolveProc(module, "xwii_iface_opened", t.ifaceOpened)
               && ResolveProc(module, "xwii_iface_available", t.ifaceAvailable)
               && ResolveProc(module, "xwii_iface_dispatch", t.ifaceDispatch)
               && ResolveProc(module, "xwii_iface_rumble", t.ifaceRumble)
               && ResolveProc(module, "xwii_iface_set_led", t.ifaceSetLed)
               && ResolveProc(module, "xwii_monitor_new", t.monitorNew)
               && ResolveProc(module, "xwii_monitor_unref", t.monitorUnref)
               && ResolveProc(module, "xwii_monitor_poll", t.monitorPoll);
    });
}
