#include "platform/LabJackLibrary.h"

#include "platform/DynamicLibrary.h"

#include <mutex>

const LabJackLibrary* GetLabJackLibrary()
{
    static LabJackLibrary library;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE module = LoadLibraryA(kLabJackLibraryFile);
        if (!module)
            return;
        LabJackLibrary table;
        bool all = true;
#define QM_LABJACK_RESOLVE(member, name, ...) all = ResolveProc(module, #name, table.member) && all;
        QM_LABJACK_CALLS(QM_LABJACK_RESOLVE)
#undef QM_LABJACK_RESOLVE
        if (all) {
            library = table;
            loaded = true;
        } else {
            FreeLibrary(module);
        }
    });
    return loaded ? &library : nullptr;
}
