#pragma once

// Zips of a single deflated entry of zero bytes, of any size up to 4 GiB,
// built in a few milliseconds: for tests of what a small zip that unpacks
// to a huge entry does to its reader.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

inline void PutLe(std::string& out, unsigned long value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Raw deflate of n zero bytes: ending with a full flush (the segment is
// then whole by itself and ends on a byte) or as the last block.
inline std::string DeflateZeros(uInt n, bool last)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    const std::vector<Bytef> zeros(n, 0);
    std::vector<Bytef> out(deflateBound(&z, n) + 16);
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = n;
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH), last ? Z_STREAM_END : Z_OK);
    std::string deflated(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    deflateEnd(&z);
    return deflated;
}

// A zip of one deflated entry "schematic.xvm" of size zero bytes: one
// deflated megabyte repeated, then the rest as the last block. Zeros pack
// about 1,000 to 1.
inline std::string ZipOfZeros(unsigned long size)
{
    constexpr uInt kPiece = 1 << 20;
    const std::string piece = DeflateZeros(kPiece, false);
    const std::vector<Bytef> zeros(kPiece, 0);
    const uLong pieceCrc = crc32(crc32(0, Z_NULL, 0), zeros.data(), kPiece);
    std::string deflated;
    uLong crc = crc32(0, Z_NULL, 0);
    unsigned long done = 0;
    for (; size - done > kPiece; done += kPiece) {
        deflated += piece;
        crc = crc32_combine(crc, pieceCrc, kPiece);
    }
    const auto rest = static_cast<uInt>(size - done);
    deflated += DeflateZeros(rest, true);
    crc = crc32_combine(crc, crc32(crc32(0, Z_NULL, 0), zeros.data(), rest), rest);

    // Local header, name and data; the central directory's one record; its end.
    const std::string name = "schematic.xvm";
    auto le = [](std::string& out, std::initializer_list<std::pair<unsigned long, int>> fields) {
        for (auto [value, bytes] : fields)
            PutLe(out, value, bytes);
    };
    // Version needed, flags, deflate, time, date, check sum, sizes, name length.
    auto common = [&](std::string& out) {
        le(out, {{20, 2}, {0, 2}, {8, 2}, {0, 4}, {crc, 4}, {deflated.size(), 4}, {size, 4}, {name.size(), 2}});
    };
    std::string zip;
    le(zip, {{0x04034B50, 4}});
    common(zip);
    le(zip, {{0, 2}}); // no extra field
    zip += name + deflated;
    const std::size_t directory = zip.size();
    le(zip, {{0x02014B50, 4}, {20, 2}});
    common(zip);
    le(zip, {{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 4}}); // extra, comment, disk, attributes, offset 0
    zip += name;
    const std::size_t directorySize = zip.size() - directory;
    le(zip, {{0x06054B50, 4}, {0, 2}, {0, 2}, {1, 2}, {1, 2}, {directorySize, 4}, {directory, 4}, {0, 2}});
    return zip;
}
