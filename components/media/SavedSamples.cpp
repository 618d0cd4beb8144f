/*
 * Rebuilds a sample block from an archive, gathering the bytes in a growing vector and copying
 * them into the block once all have arrived.
 */
#include "components/media/SavedSamples.h"

#include "platform/Archive.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

OwnedMemBlock ReadSavedSamples(CArchive& ar, int samples, int channels)
{
    if (samples <= 0)
        return {};
    // Keeps samples * 4 within int; 536870907 is the highest count let through.
    if (samples > (INT_MAX - 16) / 4)
        throw CArchiveException(CArchiveException::endOfFile);
    const int size = samples * 4;
    constexpr int kPiece = 1 << 16;
    std::vector<BYTE> bytes;
    while (static_cast<int>(bytes.size()) < size) {
        // 20000 samples are 80000 bytes, read as 65536 and then 14464.
        const int piece = std::min(kPiece, size - static_cast<int>(bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(piece));
        if (ar.Read(bytes.data() + at, static_cast<UINT>(piece)) != static_cast<UINT>(piece))
            throw CArchiveException(CArchiveException::endOfFile);
    }
    OwnedMemBlock loaded = OwnedMemBlock::Allocate(size, channels);
    std::memcpy(loaded.buffer.get(), bytes.data(), bytes.size());
    return loaded;
}
