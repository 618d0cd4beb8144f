/*
 * Answers registry calls from a text store file rather than from memory. A call takes
 * g_storeMutex, lets Resolve turn the handle into a path and an access mask, and loads the store
 * afresh where it needs keys or values. Calls that change something also hold a RegistryStoreLock
 * from before the load until after the save. Handles keep only path and access, so they never
 * point into a loaded store, which is gone when its call returns.
 */
#include "platform/Registry.h"

#include "platform/RegistryStore.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// What a handle from NewHandle points to: the full path from the root name down, and the access
// mask asked for at opening. The record itself is looked up by path again in later calls.
struct HKEY__ {
    std::string path;
    REGSAM access;
};

namespace {

struct RootName {
    UINT_PTR handle;
    const char* name;
};

constexpr RootName kRoots[] = {
    {0x80000000u, "HKEY_CLASSES_ROOT"}, {0x80000001u, "HKEY_CURRENT_USER"},     {0x80000002u, "HKEY_LOCAL_MACHINE"},
    {0x80000003u, "HKEY_USERS"},        {0x80000004u, "HKEY_PERFORMANCE_DATA"}, {0x80000005u, "HKEY_CURRENT_CONFIG"},
};

// Serialises the read-modify-write of the store file within the process and
// guards the set of open handles.
std::mutex g_storeMutex;
// Handles given out and not yet closed. A handle is looked up here by its pointer value before it
// is dereferenced or deleted.
std::set<HKEY__*> g_openKeys;

// The path and access of an open or predefined key; nothing for a handle
// that is neither. Call with the store mutex held.
std::optional<HKEY__> Resolve(HKEY key)
{
    // Root handles are fixed numbers, not addresses, so they are matched first and never
    // dereferenced.
    for (const RootName& root : kRoots)
        if (reinterpret_cast<UINT_PTR>(key) == root.handle)
            return HKEY__{root.name, KEY_ALL_ACCESS};
    if (g_openKeys.count(key))
        return *key;
    return std::nullopt;
}

std::string JoinPath(const std::string& base, LPCSTR subKey)
{
    std::string path = base;
    std::string_view rest = subKey ? subKey : "";
    while (!rest.empty()) {
        std::size_t end = rest.find('\\');
        std::string_view part = rest.substr(0, end);
        if (!part.empty())
            path.append("\\").append(part);
        // npos + 1 wraps to 0, so without this test the last part would be taken again forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return path;
}

// JoinPath puts a backslash before each part it adds, so a path without one is a bare root. Roots
// count as existing even when the store has no record of them.
bool IsRootPath(const std::string& path)
{
    return path.find('\\') == std::string::npos;
}

// Call with the store mutex held. The handle stays allocated until RegCloseKey deletes it.
LONG NewHandle(std::string path, REGSAM access, HKEY* result)
{
    HKEY__* key = new HKEY__{std::move(path), access};
    g_openKeys.insert(key);
    *result = key;
    return ERROR_SUCCESS;
}

} // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, void*, HKEY* result,
                     DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_storeMutex);
    std::optional<HKEY__> base = Resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    std::string path = JoinPath(base->path, subKey);
    std::string file = RegistryStore::FilePath();
    // Locked before the load and held until return, so no change by another process can fall
    // between this load and the save and be lost.
    RegistryStoreLock fileLock(file);
    RegistryStore store = RegistryStore::LoadFile(file);
    bool exists = IsRootPath(path) || store.FindKey(path);
    if (!exists) {
        if (file.empty())
            return ERROR_ACCESS_DENIED;
        // Every key above the new one exists too, as on Windows.
        for (std::size_t cut = path.find('\\', path.find('\\') + 1); cut != std::string::npos;
             cut = path.find('\\', cut + 1))
            store.AddKey(std::string_view(path).substr(0, cut));
        // For root\A\B\C the loop starts at the second backslash and adds root\A and root\A\B;
        // this adds the full path.
        store.AddKey(path);
        if (!store.SaveFile(file))
            return ERROR_WRITE_FAULT;
    }
    if (disposition)
        *disposition = exists ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return NewHandle(std::move(path), access, result);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_storeMutex);
    std::optional<HKEY__> base = Resolve(key);
    if (!base)
        return ERROR_INVALID_HANDLE;
    std::string path = JoinPath(base->path, subKey);
    if (!IsRootPath(path) && !RegistryStore::LoadFile(RegistryStore::FilePath()).FindKey(path))
        return ERROR_FILE_NOT_FOUND;
    return NewHandle(std::move(path), access, result);
}

// A null valueName looks up the value with an empty name. A key that has left the file since it
// was opened gives ERROR_FILE_NOT_FOUND, just like a missing value.
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_storeMutex);
    std::optional<HKEY__> open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    RegistryStore store = RegistryStore::LoadFile(RegistryStore::FilePath());
    RegistryKeyRecord* record = store.FindKey(open->path);
    RegistryValueRecord* value = record ? record->FindValue(valueName ? valueName : "") : nullptr;
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    // Set before the size is checked, so the caller learns the type even with ERROR_MORE_DATA.
    if (type)
        *type = value->type;
    DWORD needed = static_cast<DWORD>(value->data.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    // A 6-byte value and a 4-byte buffer give *size = 6 and leave data untouched.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::copy(value->data.begin(), value->data.end(), data);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_storeMutex);
    std::optional<HKEY__> open = Resolve(key);
    if (!open)
        return ERROR_INVALID_HANDLE;
    if (!(open->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::string file = RegistryStore::FilePath();
    if (file.empty())
        return ERROR_ACCESS_DENIED;
    RegistryStoreLock fileLock(file);
    RegistryStore store = RegistryStore::LoadFile(file);
    RegistryValueRecord value{valueName ? valueName : "", type, {}};
    if (size > 0)
        value.data.assign(data, data + size);
    // AddKey brings the key back if it has left the file since the handle was opened; SetValue
    // replaces type and data together.
    store.AddKey(open->path).SetValue(std::move(value));
    return store.SaveFile(file) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

LONG RegFlushKey(HKEY key)
{
    std::lock_guard lock(g_storeMutex);
    return Resolve(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegCloseKey(HKEY key)
{
    std::lock_guard lock(g_storeMutex);
    for (const RootName& root : kRoots)
        if (reinterpret_cast<UINT_PTR>(key) == root.handle)
            return ERROR_SUCCESS;
    // Erasing first decides whether the pointer is an open handle; only then may it be deleted.
    // Closing a root succeeds above and changes nothing.
    if (!g_openKeys.erase(key))
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}
