#pragma once

// The registry's backing file: every key and typed value of every root, one
// text file in the user's config folder. Its form, one line each:
//
//   ; comment
//   [HKEY_CURRENT_USER\Software\Ostrelworks\Quillmere]
//   "Exe Folder"="/home/user/Documents"        REG_SZ, terminating zero implied
//   "Show Toolbox"=hex(3):01,00,00,00          any type: its number and bytes
//
// Names and texts are the stored bytes, with '%', '"', control bytes and
// bytes above 0x7E written as %HH. A reader skips any line it cannot parse,
// so a damaged file loses those lines only. Key paths and value names
// compare without regard to ASCII letter case, as on Windows.

#include "platform/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

struct RegistryValueRecord {
    std::string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryKeyRecord {
    std::string path; // root name, then the sub keys, joined by '\'
    std::vector<RegistryValueRecord> values;

    RegistryValueRecord* FindValue(std::string_view name);
    void SetValue(RegistryValueRecord value);
};

class RegistryStore {
public:
    std::vector<RegistryKeyRecord> keys;

    RegistryKeyRecord* FindKey(std::string_view path);
    // The key, created empty when missing.
    RegistryKeyRecord& AddKey(std::string_view path);

    std::string Format() const;
    static RegistryStore Parse(std::string_view text);

    // The store file: $XDG_CONFIG_HOME/quillmere/registry.reg.
    static std::string FilePath();
    // A missing or unreadable file reads as the empty store.
    static RegistryStore LoadFile(const std::string& path);
    // Writes a temporary file and renames it over the store.
    bool SaveFile(const std::string& path) const;
};

// Holds an exclusive lock on the store file's lock file ("<file>.lock")
// while one process reads, changes and replaces the store, so that changes
// of two processes never overwrite each other. Readers need no lock: the
// store is replaced by a rename.
class RegistryStoreLock {
public:
    explicit RegistryStoreLock(const std::string& storeFile);
    ~RegistryStoreLock();
    RegistryStoreLock(const RegistryStoreLock&) = delete;
    RegistryStoreLock& operator=(const RegistryStoreLock&) = delete;

private:
    int m_fd = -1;
};

bool EqualNoCase(std::string_view a, std::string_view b);
