/*
 * Maps four Win32 file calls onto getenv, mkstemp, unlink and stat. The calls share no state. The
 * '/' that GetTempPathA puts at the end matters, because GetTempFileNameA joins path and prefix
 * without adding a separator.
 */
#include "platform/TempFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

DWORD GetTempPathA(DWORD size, char* buffer)
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    if (path.back() != '/')
        path += '/';
    // For "/tmp/" a size of 6 writes the text and returns 5; a size of 5 returns 6 and leaves
    // buffer untouched.
    if (!buffer || path.size() + 1 > size)
        return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* buffer)
{
    if (!path || !buffer)
        return 0;
    std::string name = std::string(path) + (prefix ? std::string(prefix).substr(0, 3) : "");
    if (unique != 0) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%X", unique & 0xFFFF);
        name += std::string(hex) + ".tmp";
    } else {
        name += "XXXXXX";
        // Replaces the six X in place and creates the file, so no other process can take the name
        // first.
        const int fd = mkstemp(name.data());
        if (fd < 0)
            return 0;
        close(fd);
        unique = 1;
    }
    if (name.size() + 1 > kMaxPath)
        return 0;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return unique;
}

BOOL DeleteFileA(const char* fileName)
{
    return fileName && unlink(fileName) == 0;
}

BOOL GetFileAttributesExA(const char* fileName, GET_FILEEX_INFO_LEVELS, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    struct stat status {};
    if (!fileName || !data || stat(fileName, &status) != 0)
        return FALSE;
    const auto size = static_cast<unsigned long long>(status.st_size);
    data->dwFileAttributes = S_ISDIR(status.st_mode) ? 0x10 : 0x80;
    // A file of 5368709120 bytes gives 1 here and 1073741824 in the low half.
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}
