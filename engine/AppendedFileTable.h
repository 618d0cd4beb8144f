#pragma once

// The table of files appended to the plug-in library. From the start of the
// file to its end (integers are 32-bit signed little-endian):
//   the runtime library, byte for byte;
//   the entries' bytes, one block per entry in writing order; entries that
//     came from memory are scrambled, files from disk are stored as they are;
//   one directory record per entry, in writing order:
//     offset (of the block), size, the name's bytes, the name's length;
//   the count of records (at least 1);
//   the magic "ZUKV".
// Readers start at the end, so the record written last is read first.

#include "platform/CString.h"
#include "platform/File.h"

#include <vector>

constexpr char kAppendedFileMagic[4] = {'Z', 'U', 'K', 'V'};

// Rotation amounts of the scramble, by the byte's position in its entry
// modulo 4. The writer rotates left, the reader right.
constexpr int AppendedFileScrambleTable[4] = {3, 6, 1, 5};

struct CAppendedFileEntry {
    CString name;
    LONG size = 0;
    LONG offset = 0;
    CFile* stream = nullptr; // the source of an entry added from memory; borrowed
};

// The kinds of entry, by the end of the name: ".qms" a schematic, ".so" or
// ".dll" a library, ".inf" information.
enum class AppendedFileKind { Schematic, Dll, Information, Other };
AppendedFileKind GetAppendedFileKind(const CString& name);

// Scrambling of n bytes that start an entry (position 0 is its first byte).
void ScrambleBytes(BYTE* bytes, UINT n);
void UnscrambleBytes(BYTE* bytes, UINT n);

// Reads the directory from the end of the file into records, last record
// written first. False when the magic is missing or the count is 0. Throws
// CTextException "File corrupted!" for a negative count, size, offset or
// name length, or a directory that reaches back past the start of the file.
bool ReadAppendedFileTrailer(CFile& file, std::vector<CAppendedFileEntry>& records);

// Reads n bytes at the file's position, fewer only at the end of the file;
// returns the number read.
UINT ReadUpTo(CFile& file, BYTE* buffer, UINT n);

// Reads up to n bytes at the file's position and undoes their scrambling;
// returns the number read.
UINT ReadScrambledEntry(CFile& file, BYTE* buffer, UINT n);

// Scrambles the n bytes of buffer in place and writes them.
void WriteScrambledEntry(CFile& file, BYTE* buffer, UINT n);
