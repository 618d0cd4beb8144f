#pragma once

// CBitmapTable: the images a schematic uses, shared through one table per
// engine (and a process-wide one for components without an engine). Equal
// images are stored once; each entry counts the components that use it.
// In a file the table is a count of slots, then per slot a 32-bit length and
// that many bytes of a complete PNG image (0: an empty slot). Exported
// plug-ins carry it before the schematic module, so that bitmap components
// loading later take their entries by index; after loading, the entries
// nobody took are dropped.
//
// The table takes no locks: it belongs to the thread that loads, edits and
// exports the schematic.

#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/Gdiplus.h"

#include <memory>
#include <vector>

// One shared image: the source bitmap as decoded (what a save writes, kept
// as the PNG it was stored in) and a drawing bitmap, a 32-bit premultiplied
// copy that components draw and that equality is decided on. Either may be
// null when decoding failed.
// length bytes of an image file from the archive; a length beyond the
// archive's end throws the archive's end-of-file error.
std::vector<BYTE> ReadImageBytes(CArchive& ar, int length);

class CBitmapEntry {
public:
    // Takes the image as the drawing bitmap; no source bitmap.
    explicit CBitmapEntry(std::unique_ptr<Gdiplus::Bitmap> image);
    // Reads the file (LoadFromFile) when it exists.
    explicit CBitmapEntry(const CString& path);
    // An entry of an image file's bytes, kept as its source, with the
    // drawing copy decoded from them; without bitmaps when they are no image.
    static std::unique_ptr<CBitmapEntry> FromImageBytes(std::vector<BYTE> bytes);
    ~CBitmapEntry();
    CBitmapEntry(const CBitmapEntry&) = delete;
    CBitmapEntry& operator=(const CBitmapEntry&) = delete;

    // Loads the file, turned as its orientation property says, and makes the
    // entry independent of it: the image is stored as PNG and decoded again.
    void LoadFromFile();
    // False when either drawing bitmap is missing.
    bool IsSameImage(const CBitmapEntry& other) const;

    const CString& GetPath() const { return m_path; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetReferenceCount() const { return m_references; }
    Gdiplus::Bitmap* GetDrawingBitmap() const { return m_drawing.get(); }
    Gdiplus::Bitmap* GetSourceBitmap() const { return m_source.get(); }
    // The PNG file that a save writes: the bytes the entry was read from,
    // else the source bitmap encoded as PNG (empty when there is nothing to
    // encode or encoding fails).
    std::vector<BYTE> GetImageBytes() const;

private:
    friend class CBitmapTable;
    CBitmapEntry() = default;
    // The source from a whole PNG (or other image) file's bytes, which are
    // kept, and the drawing copy of it.
    void TakeImageBytes(std::vector<BYTE> bytes);

    CString m_path;
    int m_width = 0;
    int m_height = 0;
    int m_references = 0;
    std::unique_ptr<Gdiplus::Bitmap> m_source;
    std::unique_ptr<Gdiplus::Bitmap> m_drawing;
    std::vector<BYTE> m_imageBytes;
};

class CBitmapTable {
public:
    CBitmapTable();
    ~CBitmapTable();
    CBitmapTable(const CBitmapTable&) = delete;
    CBitmapTable& operator=(const CBitmapTable&) = delete;

    // Appends the entries of a table record, each with no reference; an
    // empty slot appends none. A negative count reads as none; a negative
    // length or a record that ends early throws the archive's exception.
    void Load(CArchive& ar);
    // Writes every entry; an entry without references as an empty slot.
    void Save(CArchive& ar) const;

    // The entry at index with one more reference; null outside the list.
    CBitmapEntry* GetAt(int index);
    // The drawing bitmap at index, no reference taken; null outside the list.
    Gdiplus::Bitmap* GetBitmap(int index) const;
    // The entry's index, 0 when it is not listed.
    int IndexOf(const CBitmapEntry* entry) const;
    // The first entry whose drawing bitmap equals the image, or -1.
    int Find(Gdiplus::Bitmap* image) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }

    // Lists the entry with one reference, or, when an entry of the same
    // image is listed, deletes the new one and gives the listed one another
    // reference. Null for a null entry.
    CBitmapEntry* Add(std::unique_ptr<CBitmapEntry> entry);
    // Add of an entry read from the file; null when no file is there.
    CBitmapEntry* AddFile(const CString& path);
    // An entry equal to the image gains a reference, and the image stays
    // with the caller (it is returned through image unchanged); otherwise a
    // new entry takes the image as its drawing bitmap, with a premultiplied
    // copy as its source, and is listed with one reference.
    CBitmapEntry* AddImage(std::unique_ptr<Gdiplus::Bitmap>& image);

    // Drops one reference. False when the entry is not listed or still has
    // users. At none, a plug-in or exported program deletes it at once; the
    // editor keeps it listed (it may be taken again by index) until
    // CollectUnused.
    bool Release(CBitmapEntry* entry);
    // Takes every entry without references out of the list, in list order;
    // deletes them, or with deleteEntries false keeps them aside until
    // RestoreStash or the table's end.
    void CollectUnused(bool deleteEntries = true);

    // Around an export's save: the list pruned to the entries in use (so
    // that the indexes components write match the record), then the whole
    // list back in its order.
    void StashForSave();
    void RestoreStash();

private:
    std::vector<std::unique_ptr<CBitmapEntry>> m_entries;
    std::vector<CBitmapEntry*> m_stash;                    // the list's order while stashed
    std::vector<std::unique_ptr<CBitmapEntry>> m_setAside; // taken out, not deleted
};

// The table of components that have no engine, for the life of the process.
CBitmapTable& GlobalBitmapTable();

// Same size and the same pixels over an opaque white background.
bool ImagesEqual(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b);
