#pragma once

// The bytes that a save writes through an archive.

#include "platform/Archive.h"
#include "platform/File.h"

#include <vector>

namespace qmtest {

template <class Save>
std::vector<BYTE> SavedBytes(Save save)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        save(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

} // namespace qmtest
