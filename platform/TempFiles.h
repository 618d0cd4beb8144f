#pragma once

// The Win32 calls for temporary files: the folder ($TMPDIR, else /tmp),
// unique names in it, deleting a file and asking for its size.

#include "platform/WinTypes.h"

constexpr DWORD kMaxPath = 260;

// The folder with a '/' at its end; the length written, or the size needed
// (with the zero) when size is too small.
DWORD GetTempPathA(DWORD size, char* buffer);
// unique 0: creates a new, empty file named path + prefix + a unique part
// and gives its name in buffer (kMaxPath bytes); else only makes the name
// from unique in hexadecimal. 0 on failure.
UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* buffer);
BOOL DeleteFileA(const char* fileName);

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
BOOL GetFileAttributesExA(const char* fileName, GET_FILEEX_INFO_LEVELS level, WIN32_FILE_ATTRIBUTE_DATA* data);
