#pragma once

// The files appended to the library, read back from the end of its file:
// the schematic entries as descrambled memory files, in table order, and the
// DLL entries loaded from memory, by entry name.

#include "engine/AppendedFileTable.h"
#include "platform/File.h"
#include "platform/MemoryModule.h"

#include <map>
#include <memory>
#include <vector>

class CEmbeddedFileTable {
public:
    // Whether the DLL entries are loaded, or left out because their images
    // are loaded already.
    enum class Dlls { Load, Skip };

    CEmbeddedFileTable() = default;
    // Reads the table of the file; see ReadFromFile.
    explicit CEmbeddedFileTable(const CString& path, Dlls dlls = Dlls::Load);

    // A file that cannot be opened or has no table leaves the table empty;
    // a damaged directory throws CTextException "File corrupted!".
    void ReadFromFile(const CString& path);

    // Loads one entry by its kind. Only the bytes that exist in the file are
    // read, however large the record says the entry is.
    void LoadEntry(CFile& file, const CAppendedFileEntry& record);
    // The bytes of an entry as LoadEntry reads them: those of the file from
    // the record's offset on, at most the record's size, unscrambled for a
    // schematic.
    static std::vector<BYTE> ReadEntryBytes(CFile& file, const CAppendedFileEntry& record, AppendedFileKind kind);

    std::vector<std::unique_ptr<CMemFile>>& GetSchematicStreams() { return m_schematics; }
    // Entry name -> image, null when the image did not load. The images are
    // never released.
    std::map<CString, HMEMORYMODULE>& GetDllMap() { return m_dlls; }

    static constexpr UINT kSchematicGrowth = 1024;

private:
    bool m_loadDlls = true;
    std::vector<std::unique_ptr<CMemFile>> m_schematics;
    std::map<CString, HMEMORYMODULE> m_dlls;
};
