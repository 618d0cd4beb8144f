#pragma once

// The user DLLs that external-DLL components call, loaded once per engine
// and kept by name. DLLs that came with a plug-in are loaded from memory by
// the plug-in object and added before the schematic loads.
//
// A loaded library is shared: the cache holds it, and so does every caller
// that asked for a hold. Unload only drops the cache's hold; the library
// is freed when the last hold goes, so that a component still running
// inside it, or still holding cells that point into it, keeps it mapped.
// Callers on several threads may use one cache.

#include "platform/CString.h"
#include "platform/Handles.h"
#include "platform/MemoryModule.h"

#include <map>
#include <memory>
#include <mutex>

class CSynth;

class CDllCache {
public:
    // The address of functionName in dllName, loading and caching the
    // library on first use; loaded tells whether the library is there.
    // Outside the editor a failed load is tried again from the plug-in's
    // folder with the file-name part of dllName.
    // With hold, *hold keeps the library loaded until it is reset.
    void* GetProc(const CString& dllName, const CString& functionName, bool& loaded,
                  std::shared_ptr<void>* hold = nullptr);
    // A library loaded from memory, cached under dllName; the caller keeps it.
    void AddMemoryModule(const CString& dllName, HMEMORYMODULE module);
    // Editor only: forgets a cached library, which is freed once no hold
    // is left.
    void Unload(const CString& dllName, CSynth* synth);
    bool Contains(const CString& dllName) const;
    // Whether library (a hold from GetProc) is the one cached under dllName.
    bool Holds(const CString& dllName, const std::shared_ptr<void>& library) const;

private:
    struct Entry {
        std::shared_ptr<void> library;  // freed with the last hold
        HMEMORYMODULE memory = nullptr; // borrowed from the plug-in object
    };
    mutable std::mutex m_mutex;
    std::map<CString, Entry> m_entries; // by exact bytes of the name
};

// The file exists; outside the editor also its file-name part in the
// current folder.
bool DllFileExists(const CString& path);
// path (outside the editor also its file-name part, through the loader's
// search order) loads and exports functionName; the library is freed again.
bool CanLoadDll(const CString& path, const CString& functionName);
