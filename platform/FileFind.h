#pragma once

// CFileFind: the entries of one folder whose names match a wildcard
// pattern, read with POSIX directory reading. The pattern is a folder path
// (either separator; none: the current folder) and a last part that may hold
// '*' (any run of characters, also none) and '?' (any one character); letters
// match in either case, and "*.*" matches every name. Wildcards in the folder
// part are taken literally. Nothing passes through a shell.
//
// Use: FindFile, then FindNextFile until it answers false; every call, the
// last one included, makes the next entry current. Entries come in the
// order the file system gives them, "." and ".." among them.

#include "platform/CString.h"

#include <vector>

class CFileFind {
public:
    // Patterns this long or longer are refused, as by the system finder.
    static constexpr int kMaxPatternLength = 260;

    CFileFind() = default;
    virtual ~CFileFind() = default;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Reads the folder and keeps the matching entries; false when none
    // matches, the folder cannot be read or the pattern is refused. Null
    // or empty: every entry of the current folder.
    virtual bool FindFile(LPCSTR pattern = nullptr, DWORD unused = 0);
    // Makes the next entry current; false when that entry is the last.
    // Without a further entry nothing is current any more.
    virtual bool FindNextFile();
    void Close();

    // The current entry: its name, its path (the pattern's folder part and
    // the name) and whether it is a folder, "." or "..".
    CString GetFileName() const;
    CString GetFilePath() const;
    bool IsDirectory() const;
    bool IsDots() const;

private:
    struct Entry {
        CString name;
        bool directory = false;
    };
    std::vector<Entry> m_entries;
    CString m_folderPart; // as the pattern gave it, with its separator
    int m_next = 0;       // the entry FindNextFile makes current
    int m_current = -1;   // -1: none
};

// Whether a name matches a wildcard pattern as CFileFind matches it.
bool MatchesWildcard(const char* name, const char* pattern);
