#pragma once

// An optional library's table of entry points, loaded by file name once per
// process: Resolve (module, table) fills the table and says whether every
// entry point was found. Null when the library cannot be loaded whole (it
// is then unloaded again). One table per Table type.

#include "platform/DynamicLibrary.h"

#include <mutex>

template <class Table, class Resolve>
const Table* LoadEntryPointTable(const char* fileName, Resolve resolve)
{
    static Table table;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [&] {
        HMODULE module = LoadLibraryA(fileName);
        if (!module)
            return;
        Table found;
        if (resolve(module, found)) {
            table = found;
            loaded = true;
        } else {
            FreeLibrary(module);
        }
    });
    return loaded ? &table : nullptr;
}
