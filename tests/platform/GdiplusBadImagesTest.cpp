// Image files that are cut short or lie about themselves load as empty
// bitmaps with a failure status: a PNG whose chunk checksum is wrong, a
// JPEG cut in half, a PNG header claiming 60000 x 60000 pixels on a file
// of a few bytes, a GIF without frames. The good files come from
// ImageMagick, the checksums of hand-made chunks from zlib.

#include "platform/GdiplusImage.h"
#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr const char* kConvert = "/usr/bin/convert";

Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

void PutBigEndian(Bytes& bytes, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// The PNG signature and an IHDR chunk for an 8-bit RGBA image of the size,
// with its checksum, and nothing after it.
Bytes PngHeaderOnly(unsigned long width, unsigned long height)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutBigEndian(png, 13);
    Bytes chunk = {'I', 'H', 'D', 'R'};
    PutBigEndian(chunk, width);
    PutBigEndian(chunk, height);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});
    png.insert(png.end(), chunk.begin(), chunk.end());
    PutBigEndian(png, crc32(0, chunk.data(), static_cast<uInt>(chunk.size())));
    return png;
}

TEST(GdiplusBadImages, BrokenFilesGiveEmptyBitmapsWithAFailure)
{
    if (std::system((std::string(kConvert) + " -version > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    ScopedXdgFolders folders;
    const std::string root = folders.Root();
    const std::string png = root + "/good.png", jpeg = root + "/good.jpg";
    ASSERT_EQ(std::system((std::string(kConvert) + " -size 64x48 gradient:red-blue " + png).c_str()), 0);
    ASSERT_EQ(std::system((std::string(kConvert) + " -size 64x48 gradient:red-blue -quality 90 " + jpeg).c_str()), 0);
    const Bytes goodPng = ReadFile(png), goodJpeg = ReadFile(jpeg);
    ASSERT_GT(goodPng.size(), 33u);
    ASSERT_GT(goodJpeg.size(), 100u);

    // The good files load whole.
    for (const std::string& path : {png, jpeg}) {
        Gdiplus::Bitmap good(Wide(path).c_str());
        EXPECT_EQ(good.GetLastStatus(), Gdiplus::Ok) << path;
        EXPECT_EQ(good.GetWidth(), 64u);
        EXPECT_EQ(good.GetHeight(), 48u);
    }

    // The checksum of IHDR (bytes 29 to 32) changed.
    Bytes badCrc = goodPng;
    badCrc[29] ^= 0x55;
    const Bytes halfJpeg(goodJpeg.begin(), goodJpeg.begin() + goodJpeg.size() / 2);
    // GIF89a, a 1 x 1 screen without a colour table, then at once the trailer.
    const Bytes noFrames = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"bad-crc.png", badCrc},
        {"half.jpg", halfJpeg},
        {"huge.png", PngHeaderOnly(60000, 60000)},
        {"wide.png", PngHeaderOnly(40000, 1)},
        {"no-frames.gif", noFrames},
        {"empty.png", {}},
        {"signature-only.png", Bytes(goodPng.begin(), goodPng.begin() + 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = root + "/" + c.name;
        WriteFile(path, c.bytes);
        Gdiplus::Bitmap broken(Wide(path).c_str());
        EXPECT_NE(broken.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(broken.GetWidth(), 0u);
        EXPECT_EQ(broken.GetHeight(), 0u);
        EXPECT_EQ(broken.Surface(), nullptr);
        Gdiplus::Color c0;
        EXPECT_NE(broken.GetPixel(0, 0, &c0), Gdiplus::Ok);
    }
}

} // namespace
