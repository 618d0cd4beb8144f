#pragma once

// Shared libraries by file name, behind the Win32 names: the dynamic loader
// opens them (a name without a folder goes through its search order) and
// resolves their exports.

#include "platform/Handles.h"
#include "platform/WinTypes.h"

// Null when the library or one it needs cannot be loaded.
HMODULE LoadLibraryA(const char* fileName);
// Null when the library exports no such name.
void* GetProcAddress(HMODULE module, const char* name);
// Null is ignored.
BOOL FreeLibrary(HMODULE module);

// Sets function to the library's export of that name; false (and null)
// without one.
template <class F>
bool ResolveProc(HMODULE module, const char* name, F& function)
{
    function = reinterpret_cast<F>(GetProcAddress(module, name));
    return function != nullptr;
}
