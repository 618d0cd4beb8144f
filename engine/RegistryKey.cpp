/*
 * Reads and writes numbers and texts under one registry key whose path is remembered between
 * calls. Open comes first: it checks that the key can be opened and stores its path, which the
 * other methods use to open it again. Numbers pass as raw bytes through ReadBytes and WriteBytes,
 * while ReadString makes its own query because it has to test the type.
 */
#include "engine/RegistryKey.h"

#include <cstring>

CRegistryKey::~CRegistryKey()
{
    m_subKey.Empty();
    m_root = HKEY_CURRENT_USER;
    m_lazy = 1;
}

bool CRegistryKey::SetRoot(HKEY root)
{
    // A refused root leaves the earlier one in place.
    if (root != HKEY_CLASSES_ROOT && root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE && root != HKEY_USERS)
        return false;
    m_root = root;
    return true;
}

bool CRegistryKey::Open(const CString& subKey, bool create, bool readOnly)
{
    if (subKey.IsEmpty()) {
        m_subKey.Empty();
        return true;
    }
    HKEY key = nullptr;
    if (create) {
        DWORD disposition = 0;
        m_lastError = RegCreateKeyExA(m_root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                      &key, &disposition);
    } else {
        m_lastError = RegOpenKeyExA(m_root, subKey, 0, readOnly ? KEY_QUERY_VALUE : KEY_ALL_ACCESS, &key);
    }
    // On failure the sub key remembered before stays in use.
    if (m_lastError != ERROR_SUCCESS)
        return false;
    m_subKey = subKey;
    if (m_lazy == 0)
        RegFlushKey(key);
    RegCloseKey(key);
    return true;
}

// Records the result in m_lastError, which OpenForWriting and ReadBytes do not; after a numeric
// read or a write, GetLastError still gives the result of an earlier call.
HKEY CRegistryKey::OpenForReading()
{
    HKEY key = nullptr;
    m_lastError = RegOpenKeyExA(m_root, m_subKey, 0, KEY_READ, &key);
    return m_lastError == ERROR_SUCCESS ? key : nullptr;
}

HKEY CRegistryKey::OpenForWriting()
{
    HKEY key = nullptr;
    return RegOpenKeyExA(m_root, m_subKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS ? key : nullptr;
}

void CRegistryKey::CloseAfterWrite(HKEY key)
{
    if (m_lazy == 0)
        RegFlushKey(key);
    RegCloseKey(key);
}

DWORD CRegistryKey::QueryType(LPCSTR value)
{
    HKEY key = OpenForReading();
    if (!key)
        return 0;
    DWORD type = 0;
    // Without a data buffer the query gives only the type.
    m_lastError = RegQueryValueExA(key, value, nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return m_lastError == ERROR_SUCCESS ? type : 0;
}

bool CRegistryKey::ReadBytes(LPCSTR value, void* out, DWORD maxBytes)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(m_root, m_subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // Holds the widest number, a double, so maxBytes must not exceed 8.
    BYTE buffer[8] = {};
    // Passing the limit as the size makes a longer value fail: ReadInt on an 8-byte value gets an
    // error and gives its default.
    DWORD size = maxBytes;
    LONG result = RegQueryValueExA(key, value, nullptr, nullptr, buffer, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    // A shorter value fills the low bytes; the rest stay zero.
    std::memcpy(out, buffer, maxBytes);
    return true;
}

LONG CRegistryKey::ReadInt(LPCSTR value, LONG defaultValue)
{
    LONG number = 0;
    return ReadBytes(value, &number, sizeof number) ? number : defaultValue;
}

double CRegistryKey::ReadDouble(LPCSTR value, double defaultValue)
{
    double number = 0;
    return ReadBytes(value, &number, sizeof number) ? number : defaultValue;
}

CString CRegistryKey::ReadString(LPCSTR value, const CString& defaultValue)
{
    HKEY key = OpenForReading();
    if (!key)
        return defaultValue;
    // One byte more than the query may fill, so the text ends in a zero even if the stored one has
    // none.
    char buffer[kStringReadBuffer + 1] = {};
    DWORD type = 0;
    DWORD size = kStringReadBuffer;
    m_lastError = RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (m_lastError != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return defaultValue;
    // The stored text ends at its terminating zero, or at its length.
    return CString(buffer, static_cast<int>(strnlen(buffer, size)));
}

bool CRegistryKey::WriteBytes(LPCSTR value, DWORD type, const void* data, DWORD size)
{
    HKEY key = OpenForWriting();
    if (!key)
        return false;
    bool ok = RegSetValueExA(key, value, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    CloseAfterWrite(key);
    return ok;
}

bool CRegistryKey::WriteInt(LPCSTR value, LONG number)
{
    return WriteBytes(value, REG_BINARY, &number, sizeof number);
}

bool CRegistryKey::WriteDouble(LPCSTR value, double number)
{
    return WriteBytes(value, REG_BINARY, &number, sizeof number);
}

bool CRegistryKey::WriteString(LPCSTR value, const CString& text)
{
    // The longest text, 254 characters, takes 255 bytes with its zero, just what ReadString can
    // take back.
    if (text.GetLength() > kMaxWrittenStringLength)
        return false;
    return WriteBytes(value, REG_SZ, text.GetString(), static_cast<DWORD>(text.GetLength() + 1));
}
