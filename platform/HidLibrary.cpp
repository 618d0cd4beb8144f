/*
 * Fills the table of hidapi functions from a library file whose name is held in one process-wide
 * string, which must be changed before the table is first loaded.
 */
#include "platform/HidLibrary.h"

#include "platform/EntryPointTable.h"

#include <string>

namespace {

std::string& LibraryFile()
{
    static std::string file = "libhidapi-hidraw.so.0";
    return file;
}

} // namespace

void UseHidLibraryFile(const char* fileName)
{
    // The string keeps its own copy, so the caller's buffer may go away; fileName must not be
    // null.
    LibraryFile() = fileName;
}

const HidLibrary* GetHidLibrary()
{
    // The chain stops at the first failure, and init is called last because its pointer must be
    // resolved first.
    return LoadEntryPointTable<HidLibrary>(LibraryFile().c_str(), [](HMODULE module, HidLibrary& h) {
        // The library is set up once per process, before threads open devices.
        return ResolveProc(module, "hid_init", h.init) && ResolveProc(module, "hid_enumerate", h.enumerate)
               && ResolveProc(module, "hid_free_enumeration", h.freeEnumeration)
               && ResolveProc(module, "hid_open_path", h.openPath) && ResolveProc(module, "hid_write", h.write)
               && ResolveProc(module, "hid_read_timeout", h.readTimeout) && ResolveProc(module, "hid_close", h.close)
               && h.init() == 0;
    });
}
