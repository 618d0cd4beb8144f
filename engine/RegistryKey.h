#pragma once

// Typed values of one registry key. No handle stays open between calls:
// each operation opens the root's sub key, works and closes it. Nothing
// throws; reads give the default on any failure, writes answer false.

#include "platform/CString.h"
#include "platform/Registry.h"

class CRegistryKey {
public:
    CRegistryKey() = default;
    ~CRegistryKey();

    // Accepts the four roots HKEY_CLASSES_ROOT .. HKEY_USERS only.
    bool SetRoot(HKEY root);
    HKEY GetRoot() const { return m_root; }
    // While 0, every write and every successful Open flushes the key.
    void SetLazy(LONG lazy) { m_lazy = lazy; }

    // Remembers the sub key for the later calls. An empty sub key forgets
    // the remembered one and answers true.
    bool Open(const CString& subKey, bool create, bool readOnly);
    const CString& GetSubKey() const { return m_subKey; }
    LONG GetLastError() const { return m_lastError; }

    // The value's type code, 0 when the key or value cannot be read.
    DWORD QueryType(LPCSTR value);

    // At most 4 (8) bytes; the stored type is not tested.
    LONG ReadInt(LPCSTR value, LONG defaultValue);
    LONG ReadBinary32(LPCSTR value, LONG defaultValue) { return ReadInt(value, defaultValue); }
    double ReadDouble(LPCSTR value, double defaultValue);
    // REG_SZ or REG_EXPAND_SZ (unexpanded) of at most 255 bytes.
    CString ReadString(LPCSTR value, const CString& defaultValue);

    // 4- and 8-byte REG_BINARY values.
    bool WriteInt(LPCSTR value, LONG number);
    bool WriteDouble(LPCSTR value, double number);
    // REG_SZ with its terminating zero; refuses texts over 254 characters.
    bool WriteString(LPCSTR value, const CString& text);

    static constexpr int kMaxWrittenStringLength = 254;
    static constexpr DWORD kStringReadBuffer = 255;

private:
    // Opens the remembered sub key; null on failure.
    HKEY OpenForReading();
    HKEY OpenForWriting();
    void CloseAfterWrite(HKEY key);
    bool ReadBytes(LPCSTR value, void* out, DWORD maxBytes);
    bool WriteBytes(LPCSTR value, DWORD type, const void* data, DWORD size);

    LONG m_lastError = ERROR_SUCCESS;
    HKEY m_root = HKEY_CURRENT_USER;
    CString m_subKey;
    LONG m_lazy = 1;
};
