#include "engine/DllCache.h"

#include "engine/FileUtils.h"
#include "engine/Folders.h"
#include "model/RunMode.h"
#include "platform/DynamicLibrary.h"

void* CDllCache::GetProc(const CString& dllName, const CString& functionName, bool& loaded)
{
    auto found = m_entries.find(dllName);
    if (found == m_entries.end()) {
        HMODULE library = LoadLibraryA(dllName.GetString());
        // A plug-in carries its DLLs in its own folder, wherever the
        // schematic found them when it was made.
        if (!library && IsPluginOrExportRunMode())
            library = LoadLibraryA((GetPluginFolder() + "/" + GetPathFileName(dllName)).GetString());
        if (library)
            found = m_entries.emplace(dllName, Entry{library, nullptr}).first;
    }
    loaded = found != m_entries.end();
    if (!loaded)
        return nullptr;
    const Entry& entry = found->second;
    if (void* address = GetProcAddress(entry.library, functionName.GetString()))
        return address;
    return entry.memory ? MemoryGetProcAddress(entry.memory, functionName.GetString()) : nullptr;
}

void CDllCache::AddMemoryModule(const CString& dllName, HMEMORYMODULE module)
{
    if (module)
        m_entries[dllName].memory = module;
}

void CDllCache::Unload(const CString& dllName, CSynth* /*synth*/)
{
    if (IsPluginOrExportRunMode())
        return;
    const auto found = m_entries.find(dllName);
    if (found == m_entries.end())
        return;
    FreeLibrary(found->second.library);
    m_entries.erase(found);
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
    const bool found = GetProcAddress(library, functionName.GetString()) != nullptr;
    FreeLibrary(library);
    return found;
}
