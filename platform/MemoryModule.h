#pragma once

// Shared libraries loaded from a memory buffer: the image is copied into an
// anonymous memory file (memfd_create) and opened with the dynamic loader,
// which maps it, resolves its dependencies and runs its initialisers. A
// failure answers null and sets the thread's last error (WinError.h):
//   ERROR_BAD_EXE_FORMAT  not a 32-bit x86 ELF shared object, or damaged
//   ERROR_OUTOFMEMORY     the memory file could not be made or filled
//   ERROR_MOD_NOT_FOUND   a library it needs is missing
//   ERROR_PROC_NOT_FOUND  a symbol it needs is missing
// Nothing stays mapped after a failure.

#include <cstddef>

struct CMemoryModule;
using HMEMORYMODULE = CMemoryModule*;

HMEMORYMODULE MemoryLoadLibrary(const void* image, std::size_t size);

// The address of the exported function or object whose name equals name
// without regard to letter case, the first in the library's dynamic symbol
// table; null with ERROR_PROC_NOT_FOUND when there is none.
void* MemoryGetProcAddress(HMEMORYMODULE module, const char* name);

// Runs the library's finalisers and unmaps it; null is ignored.
void MemoryFreeLibrary(HMEMORYMODULE module);
