/*
 * Reads the table of files appended to the end of another file, and scrambles or unscrambles their
 * bytes. ReadAppendedFileTrailer works backwards from the last byte: the magic, the record count,
 * then the records, each found from the length of the one behind it. The entry functions work at
 * the file's current position, so the caller seeks to an entry's offset first. A missing table is
 * an ordinary false, a damaged one an exception.
 */
#include "engine/AppendedFileTable.h"

#include "platform/TextException.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kCorrupted = "File corrupted!";

BYTE RotateLeft(BYTE byte, int amount)
{
    // The byte is widened to int for the shift, and the cast drops what went past bit 7: 0x81 by 3
    // gives 0x08 | 0x04 = 0x0C.
    return static_cast<BYTE>((byte << amount) | (byte >> ((8 - amount) & 7)));
}

BYTE RotateRight(BYTE byte, int amount)
{
    return static_cast<BYTE>((byte >> amount) | (byte << ((8 - amount) & 7)));
}

// Reads exactly n bytes at distance bytes before the end of the file.
void ReadBeforeEnd(CFile& file, ULONGLONG length, ULONGLONG distance, void* out, UINT n)
{
    // Without this test the unsigned subtraction below would wrap to a huge position.
    if (distance > length)
        throw CTextException(kCorrupted);
    file.Seek(static_cast<LONGLONG>(length - distance), CFile::begin);
    if (file.Read(out, n) != n)
        throw CTextException(kCorrupted);
}

LONG ReadLongBeforeEnd(CFile& file, ULONGLONG length, ULONGLONG distance)
{
    LONG value = 0;
    ReadBeforeEnd(file, length, distance, &value, sizeof value);
    return value;
}

} // namespace

AppendedFileKind GetAppendedFileKind(const CString& name)
{
    // The comparison is case-sensitive, and only the ending counts: "libx.so" is a library,
    // "libx.so.1" is Other.
    CString tail = name.GetLength() < 4 ? name : name.Right(4);
    if (tail == ".qms")
        return AppendedFileKind::Schematic;
    // Libraries come as Linux shared objects, or under the names that
    // schematics made elsewhere gave them.
    if (tail == ".dll" || tail.Right(3) == ".so")
        return AppendedFileKind::Dll;
    if (tail == ".inf")
        return AppendedFileKind::Information;
    return AppendedFileKind::Other;
}

// The amounts repeat every four bytes, counted from the start of the buffer. Data handled in
// pieces therefore has to be split at multiples of four, or the pieces will not match when read
// back.
void ScrambleBytes(BYTE* bytes, UINT n)
{
    for (UINT i = 0; i < n; ++i)
        bytes[i] = RotateLeft(bytes[i], AppendedFileScrambleTable[i % 4]);
}

void UnscrambleBytes(BYTE* bytes, UINT n)
{
    for (UINT i = 0; i < n; ++i)
        bytes[i] = RotateRight(bytes[i], AppendedFileScrambleTable[i % 4]);
}

// Records are added to what the vector already holds, the one nearest the file's end first. After
// an exception those read so far remain in it.
bool ReadAppendedFileTrailer(CFile& file, std::vector<CAppendedFileEntry>& records)
{
    const ULONGLONG length = file.GetLength();
    if (length < 8)
        return false;
    char magic[10] = {};
    ReadBeforeEnd(file, length, 4, magic, 4);
    if (std::memcmp(magic, kAppendedFileMagic, 4) != 0)
        return false;
    LONG count = ReadLongBeforeEnd(file, length, 8);
    if (count == 0)
        return false;
    if (count < 0)
        throw CTextException(kCorrupted);

    // Each record ends d bytes before the end of the file; ReadBeforeEnd
    // refuses every distance that reaches back past the start.
    ULONGLONG d = 8;
    // In the file a record is offset, size, name, name length. With a 5 byte name the first record
    // has its length 12 bytes before the end, the name at 17, the size at 21 and the offset at 25;
    // the next length is at 29.
    for (LONG i = 0; i < count; ++i) {
        d += 4;
        LONG nameLength = ReadLongBeforeEnd(file, length, d);
        // Checked before the name is allocated, so a damaged length cannot ask for more memory
        // than the file has bytes.
        if (nameLength < 0 || static_cast<ULONGLONG>(nameLength) > length)
            throw CTextException(kCorrupted);
        d += static_cast<ULONGLONG>(nameLength);
        std::vector<char> name(static_cast<std::size_t>(nameLength));
        ReadBeforeEnd(file, length, d, name.data(), static_cast<UINT>(nameLength));
        CAppendedFileEntry record;
        record.name = CString(std::string(name.begin(), std::find(name.begin(), name.end(), '\0')));
        d += 4;
        record.size = ReadLongBeforeEnd(file, length, d);
        d += 4;
        record.offset = ReadLongBeforeEnd(file, length, d);
        if (record.size < 0 || record.offset < 0)
            throw CTextException(kCorrupted);
        records.push_back(std::move(record));
    }
    return true;
}

UINT ReadUpTo(CFile& file, BYTE* buffer, UINT n)
{
    UINT total = 0;
    // A read may return fewer bytes than asked for; only a read of nothing ends the loop early.
    while (total < n) {
        UINT got = file.Read(buffer + total, n - total);
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

UINT ReadScrambledEntry(CFile& file, BYTE* buffer, UINT n)
{
    UINT total = ReadUpTo(file, buffer, n);
    // After a short read only the bytes that arrived are turned back.
    UnscrambleBytes(buffer, total);
    return total;
}

void WriteScrambledEntry(CFile& file, BYTE* buffer, UINT n)
{
    // This works in place: the caller's buffer holds the scrambled bytes afterwards.
    ScrambleBytes(buffer, n);
    file.Write(buffer, n);
}
