#pragma once

// The archive a schematic is read from or written into, hiding its packing:
// a zip with one entry "schematic.xvm" that holds the plain archive bytes,
// or the plain archive itself when the zip would not be smaller. Callers
// read and write through Archive() between opening and Close().
//
// Reading a zip of the wrong form leaves the archive empty, so the first
// value read raises the archive's end-of-file error. A zip whose entry
// unpacks to more than kMaxUnpackedSize bytes is refused before it is
// unpacked, with CTextException "File corrupted!": a zip of a megabyte can
// unpack to a gigabyte, more than a 32-bit host has room for.

#include "platform/Archive.h"
#include "platform/File.h"

#include <memory>

class SchematicArchive {
public:
    static constexpr UINT kMemoryGrowth = 2000000;
    static constexpr std::size_t kExtractChunk = 1000000;
    static constexpr const char* kEntryName = "schematic.xvm";
    static constexpr ULONGLONG kMaxUnpackedSize = 256ull << 20; // 256 MiB

    SchematicArchive() = default;
    // Closes the archive; a written schematic reaches its target only
    // through Close().
    ~SchematicArchive();
    SchematicArchive(const SchematicArchive&) = delete;
    SchematicArchive& operator=(const SchematicArchive&) = delete;

    // The stream form. Loading reads the zip in the target from its
    // position on (the caller has placed it at 0 and seen "PK"); writing
    // starts empty and fills the target on Close(). The target is borrowed.
    void Open(CFile* target, bool loading);
    // Reads the zip file at path.
    void OpenPath(const CString& path);

    // Fills memory with the unpacked entry of the zip in the rest of source,
    // positioned at 0 (empty for a damaged zip); throws as Open does.
    static void UnzipRest(CFile& source, CMemFile& memory);

    CArchive& Archive() { return *m_archive; }
    bool IsOpen() const { return m_archive != nullptr; }

    // Ends the archive. Writing: the target then holds the zip when it is
    // smaller than the plain bytes, else the plain bytes, and is positioned
    // at its end.
    void Close();

private:
    void StoreIntoTarget();

    CString m_path;
    bool m_loading = true;
    CMemFile m_memory{kMemoryGrowth};
    CFile* m_target = nullptr; // borrowed
    std::unique_ptr<CArchive> m_archive;
};
