// The table of files appended to the plug-in library, read from the end of
// the input as start-up reads the library's file: the directory, then every
// entry's bytes. DLL entries are read but not handed to the dynamic loader,
// which runs what it loads.

#include "engine/EmbeddedFileTable.h"
#include "fuzz/FuzzTargets.h"
#include "platform/TextException.h"

void FuzzAppendedFileTable(const std::uint8_t* data, std::size_t size)
{
    CMemFile file(const_cast<BYTE*>(data), static_cast<UINT>(size));
    std::vector<CAppendedFileEntry> records;
    try {
        if (!ReadAppendedFileTrailer(file, records))
            return;
    } catch (const CTextException&) {
        return; // "File corrupted!"
    }
    CEmbeddedFileTable table;
    for (const CAppendedFileEntry& record : records) {
        const AppendedFileKind kind = GetAppendedFileKind(record.name);
        if (kind == AppendedFileKind::Dll)
            CEmbeddedFileTable::ReadEntryBytes(file, record, kind);
        else
            table.LoadEntry(file, record);
    }
}
