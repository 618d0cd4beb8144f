#include "platform/HidLibrary.h"

#include "platform/DynamicLibrary.h"

#include <mutex>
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
    LibraryFile() = fileName;
}

const HidLibrary* GetHidLibrary()
{
    static HidLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = LoadLibraryA(LibraryFile().c_str());
        if (!module)
            return;
        HidLibrary h;
        loaded = ResolveProc(module, "hid_init", h.init) && ResolveProc(module, "hid_enumerate", h.enumerate)
                 && ResolveProc(module, "hid_free_enumeration", h.freeEnumeration)
                 && ResolveProc(module, "hid_open_path", h.openPath) && ResolveProc(module, "hid_write", h.write)
                 && ResolveProc(module, "hid_read_timeout", h.readTimeout) && ResolveProc(module, "hid_close", h.close);
        // Once per process, before threads open devices.
        loaded = loaded && h.init() == 0;
        if (loaded)
            library = h;
        else
            FreeLibrary(module);
    });
    return loaded ? &library : nullptr;
}
