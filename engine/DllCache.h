#pragma once

// The user DLLs that external-DLL components call, loaded once per engine
// and kept by name. DLLs that came with a plug-in are loaded from memory by
// the plug-in object and added before the schematic loads.

#include "platform/CString.h"
#include "platform/Handles.h"
#include "platform/MemoryModule.h"

#include <map>

class CSynth;

class CDllCache {
public:
    // The address of functionName in dllName, loading and caching the
    // library on first use; loaded tells whether the library is there.
    // Outside the editor a failed load is tried again from the plug-in's
    // folder with the file-name part of dllName.
    void* GetProc(const CString& dllName, const CString& functionName, bool& loaded);
    // A library loaded from memory, cached under dllName; the caller keeps it.
    void AddMemoryModule(const CString& dllName, HMEMORYMODULE module);
    // Editor only: frees a cached library and forgets it.
    void Unload(const CString& dllName, CSynth* synth);
    bool Contains(const CString& dllName) const { return m_entries.count(dllName) != 0; }

private:
    struct Entry {
        HMODULE library = nullptr;      // owned: freed by Unload
        HMEMORYMODULE memory = nullptr; // borrowed from the plug-in object
    };
    std::map<CString, Entry> m_entries; // by exact bytes of the name
};

// The file exists; outside the editor also its file-name part in the
// current folder.
bool DllFileExists(const CString& path);
// path (outside the editor also its file-name part, through the loader's
// search order) loads and exports functionName; the library is freed again.
bool CanLoadDll(const CString& path, const CString& functionName);
