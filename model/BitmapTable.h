#pragma once

// CBitmapTable: the images a schematic uses, shared through one table per
// engine. In a file the table is a count of slots, then per slot a 32-bit
// length and that many bytes of a complete PNG image (0: an empty slot,
// which takes no index). Exported plug-ins carry it before the schematic
// module, so that bitmap components loading later take their entries by
// index; after loading, the entries nobody took are dropped.
//
// Minimal form: an entry keeps its image as the PNG bytes it was stored in,
// which is what a save writes back; decoding, drawing and comparing images
// come with the drawing layer.

#include "platform/Archive.h"
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

class CBitmapEntry {
public:
    explicit CBitmapEntry(std::vector<BYTE> image) : m_image(std::move(image)) {}

    const std::vector<BYTE>& GetImageBytes() const { return m_image; }
    int GetReferenceCount() const { return m_references; }

private:
    friend class CBitmapTable;
    std::vector<BYTE> m_image; // a PNG file
    int m_references = 0;
};

class CBitmapTable {
public:
    // Appends the entries of a table record, each with no reference.
    // A negative count reads as none; a negative length or a record that
    // ends early throws the archive's exception.
    void Load(CArchive& ar);
    // Writes every entry; an entry without references as an empty slot.
    void Save(CArchive& ar) const;

    // The entry at index with one more reference; null outside the list.
    CBitmapEntry* GetAt(int index);
    // Drops one reference. False when the entry is not listed or still has
    // users. At none, a plug-in or exported program deletes it at once; the
    // editor keeps it listed (it may be taken again by index) until
    // CollectUnused.
    bool Release(CBitmapEntry* entry);
    // Removes and deletes every entry without references.
    void CollectUnused();
    // The entry's index, 0 when it is not listed.
    int IndexOf(const CBitmapEntry* entry) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    std::vector<std::unique_ptr<CBitmapEntry>> m_entries;
};
