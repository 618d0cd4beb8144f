/*
 * Passes the three Win32 calls on to dlopen, dlsym and dlclose.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

HMODULE LoadLibraryA(const char* fileName)
{
    // dlopen answers a null name with the main program's own handle.
    if (!fileName || !*fileName)
        return nullptr;
    // RTLD_NOW makes unresolved symbols fail here, not at a later call.
    return static_cast<HMODULE>(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return dlsym(module, name);
}

BOOL FreeLibrary(HMODULE module)
{
    return module && dlclose(module) == 0;
}
