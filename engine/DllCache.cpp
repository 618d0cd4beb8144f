/*
 * Maps a DLL's name to a shared library handle, a borrowed memory module or both, under one mutex.
 * GetProc fills the map on demand and hands out holds, Unload drops the map's share, and the last
 * share released frees the library. The free functions at the end probe files and exports without
 * touching the cache.
 */
#include "engine/DllCache.h"

#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "model/RunMode.h"
#include "platform/DynamicLibrary.h"

namespace {

std::shared_ptr<void> Held(HMODULE library)
{
    return std::shared_ptr<void>(library, [](void* module) { FreeLibrary(static_cast<HMODULE>(module)); });
}

} // namespace

void* CDllCache::GetProc(const CString& dllName, const CString& functionName, bool& loaded, std::shared_ptr<void>* hold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_entries.find(dllName);
    if (found == m_entries.end()) {
        HMODULE library = LoadLibraryA(dllName.GetString());
        // A plug-in carries its DLLs in its own folder, wherever the
        // schematic found them when it was made.
        if (!library && IsPluginOrExportRunMode())
            library = LoadLibraryA((GetPluginFolder() + "/" + GetPathFileName(dllName)).GetString());
        // A failed load leaves no entry, so the next call tries the disk again.
        if (library)
            found = m_entries.emplace(dllName, Entry{Held(library), nullptr}).first;
    }
    // An entry that has just a memory module counts as loaded too; its hold is then empty. A null
    // result with loaded true means that the library is there but the function was not found.
    loaded = found != m_entries.end();
    if (!loaded)
        return nullptr;
    const Entry& entry = found->second;
    if (hold)
        *hold = entry.library;
    if (void* address = GetProcAddress(static_cast<HMODULE>(entry.library.get()), functionName.GetString()))
        return address;
    return entry.memory ? MemoryGetProcAddress(entry.memory, functionName.GetString()) : nullptr;
}

void CDllCache::AddMemoryModule(const CString& dllName, HMEMORYMODULE module)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Adds the module to an entry that may already hold a library from disk; GetProc then asks
    // that library first.
    if (module)
        m_entries[dllName].memory = module;
}

void CDllCache::Unload(const CString& dllName, CSynth* /*synth*/)
{
    if (IsPluginOrExportRunMode())
        return;
    // Locals are destroyed in reverse order, so declaring this before the lock lets the mutex go
    // first; the library's own unload code then never runs under it.
    std::shared_ptr<void> library; // freed, when it is the last hold, after the lock
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_entries.find(dllName);
    if (found == m_entries.end())
        return;
    library = std::move(found->second.library);
    m_entries.erase(found);
}

bool CDllCache::Contains(const CString& dllName) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.count(dllName) != 0;
}

bool CDllCache::Holds(const CString& dllName, const std::shared_ptr<void>& library) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_entries.find(dllName);
    // By ownership: a library loaded again may come back at the same address.
    return found != m_entries.end() && !found->second.library.owner_before(library)
           && !library.owner_before(found->second.library);
}

bool DllFileExists(const CString& path)
{
    if (FileExists(path))
        return true;
    return IsPluginOrExportRunMode() && FileExists(GetPathFileName(path));
}

bool CanLoadDll(const CString& path, const CString& functionName)
{
    HMODULE library = LoadLibraryA(path.GetString());
    if (!library && IsPluginOrExportRunMode())
        library = LoadLibraryA(GetPathFileName(path).GetString());
    if (!library)
        return false;
    // Kept as a bool, since the address means nothing once the library is freed.
    const bool found = GetProcAddress(library, functionName.GetString()) != nullptr;
    FreeLibrary(library);
    return found;
}
