#pragma once

// Zip archives held in memory, through minizip with I/O callbacks of our
// own: the first entry of a zip is extracted in chunks, and a zip of one
// entry is built in a buffer of bounded size.

#include "platform/File.h"

#include <cstddef>
#include <vector>

// Extracts the first entry of the zip in data into out, chunkSize bytes at
// a time. False, with nothing written to out, when the zip cannot be
// opened, the entry cannot be read or its check sum does not match.
bool UnzipFirstEntry(const BYTE* data, std::size_t size, CMemFile& out, std::size_t chunkSize);

// Builds a deflated zip with one entry. False when zipping fails or the
// zip would grow beyond limit bytes.
bool ZipSingleEntry(const BYTE* data, std::size_t size, const char* entryName, std::size_t limit,
                    std::vector<BYTE>& zipped);
