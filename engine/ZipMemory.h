#pragma once

// Zip archives held in memory, through minizip with I/O callbacks of our
// own: the first entry of a zip is extracted in chunks, and a zip of one
// entry is built in a buffer of bounded size.

#include "platform/File.h"

#include <cstddef>
#include <vector>

enum class UnzipResult {
    Unpacked,
    Damaged,  // the zip cannot be opened, the entry cannot be read or its check sum does not match
    TooLarge, // the entry's recorded size passes the limit
};

// Extracts the first entry of the zip in data into out, chunkSize bytes at
// a time. An entry recorded as larger than sizeLimit is refused before a
// byte of it is unpacked; the entry never gives more than its recorded
// size. Nothing is left in out unless the result is Unpacked.
UnzipResult UnzipFirstEntry(const BYTE* data, std::size_t size, CMemFile& out, std::size_t chunkSize,
                            ULONGLONG sizeLimit);

// Builds a deflated zip with one entry. False when zipping fails or the
// zip would grow beyond limit bytes.
bool ZipSingleEntry(const BYTE* data, std::size_t size, const char* entryName, std::size_t limit,
                    std::vector<BYTE>& zipped);
