#include "platform/PhidgetLibrary.h"

#include "platform/DynamicLibrary.h"

#include <mutex>
#include <string>

namespace {

std::string& LibraryFile()
{
    static std::string file = "libphidget21.so.0";
    return file;
}

} // namespace

void UsePhidgetLibraryFile(const char* fileName)
{
    LibraryFile() = fileName;
}

const PhidgetLibrary* GetPhidgetLibrary()
{
    static PhidgetLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = LoadLibraryA(LibraryFile().c_str());
        if (!module)
            return;
        PhidgetLibrary table;
        bool all = true;
#define QM_PHIDGET_RESOLVE(member, name, ...) all = ResolveProc(module, #name, table.member) && all;
        QM_PHIDGET_CALLS(QM_PHIDGET_RESOLVE)
#undef QM_PHIDGET_RESOLVE
#define QM_PHIDGET_RESOLVE_CREATE(member, name) all = ResolveProc(module, #name, table.member) && all;
        QM_PHIDGET_CREATES(QM_PHIDGET_RESOLVE_CREATE)
#undef QM_PHIDGET_RESOLVE_CREATE
        if (all) {
            library = table;
            loaded = true;
        } else {
            FreeLibrary(module);
        }
    });
    return loaded ? &library : nullptr;
}
