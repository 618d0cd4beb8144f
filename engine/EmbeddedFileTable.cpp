/*
 * Turns the records in a file's trailer into usable objects: memory streams for schematics, loaded
 * images for DLLs. ReadFromFile opens the file and hands each record in turn to LoadEntry, which
 * picks the kind by the record's name, has ReadEntryBytes fetch the bytes and stores the result in
 * m_schematics or m_dlls. Nothing here clears those two, so reading a second file adds to what the
 * first one left.
 */
#include "engine/EmbeddedFileTable.h"

#include <algorithm>

CEmbeddedFileTable::CEmbeddedFileTable(const CString& path, Dlls dlls) : m_loadDlls(dlls == Dlls::Load)
{
    ReadFromFile(path);
}

void CEmbeddedFileTable::ReadFromFile(const CString& path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return;
    std::vector<CAppendedFileEntry> records;
    if (!ReadAppendedFileTrailer(file, records))
        return;
    for (const CAppendedFileEntry& record : records)
        LoadEntry(file, record);
}

std::vector<BYTE> CEmbeddedFileTable::ReadEntryBytes(CFile& file, const CAppendedFileEntry& record,
                                                     AppendedFileKind kind)
{
    // The buffer holds what the file has from the offset on, at most the
    // record's size: a damaged size never asks for more memory than that.
    const ULONGLONG length = file.GetLength();
    const ULONGLONG offset = static_cast<ULONGLONG>(record.offset);
    // An offset at or past the end gives 0 and skips the read. In a 1000-byte file, a record with
    // offset 900 and size 300 gets min(100, 300) = 100 bytes.
    const UINT available = offset < length ? static_cast<UINT>(std::min<ULONGLONG>(length - offset, record.size)) : 0;
    std::vector<BYTE> buffer(available);
    UINT got = 0;
    if (available > 0) {
        file.Seek(static_cast<LONGLONG>(offset), CFile::begin);
        got = kind == AppendedFileKind::Schematic ? ReadScrambledEntry(file, buffer.data(), available)
                                                  : ReadUpTo(file, buffer.data(), available);
    }
    // After a short read the size shrinks to the bytes really read; LoadEntry relies on that to
    // tell a whole image from a cut one.
    buffer.resize(got);
    return buffer;
}

void CEmbeddedFileTable::LoadEntry(CFile& file, const CAppendedFileEntry& record)
{
    AppendedFileKind kind = GetAppendedFileKind(record.name);
    if (kind != AppendedFileKind::Schematic && (kind != AppendedFileKind::Dll || !m_loadDlls))
        return;
    const std::vector<BYTE> bytes = ReadEntryBytes(file, record, kind);
    const UINT got = static_cast<UINT>(bytes.size());
    if (kind == AppendedFileKind::Schematic) {
        if (got == 0)
            return;
        auto stream = std::make_unique<CMemFile>(kSchematicGrowth);
        stream->Write(bytes.data(), got);
        // Writing leaves the position at the end, so the stream is rewound for its reader.
        stream->SeekToBegin();
        m_schematics.push_back(std::move(stream));
        return;
    }
    // A later record of the same name replaces the handle; the earlier
    // image stays loaded.
    bool complete = got == static_cast<UINT>(record.size) && got > 0;
    // An incomplete image is not tried, but its name still gets an entry, with null.
    m_dlls[record.name] = complete ? MemoryLoadLibrary(bytes.data(), got) : nullptr;
}
