/*
 * Asks the dynamic loader which object holds an address, and uses the path it reports.
 */
#include "platform/ModuleFile.h"

#include "platform/Cp1252.h"

#include <dlfcn.h>

CString GetThisModuleFileName()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&GetThisModuleFileName), &info) == 0 || info.dli_fname == nullptr)
        return CString();
    return Utf8ToCp1252(info.dli_fname);
}

void PinThisModule()
{
    PinModuleOf(reinterpret_cast<const void*>(&PinThisModule));
}

void PinModuleOf(const void* address)
{
    Dl_info info{};
    // RTLD_NOLOAD takes only an object already loaded, and RTLD_NODELETE keeps it mapped
    // afterwards.
    if (address && dladdr(address, &info) != 0 && info.dli_fname != nullptr)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}
