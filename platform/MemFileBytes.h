#pragma once

// The bytes a memory file holds, as one string (what a whole-file write
// takes). The file's position ends at its end.

#include "platform/File.h"

#include <string>

inline std::string MemFileBytes(CMemFile& file)
{
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}
