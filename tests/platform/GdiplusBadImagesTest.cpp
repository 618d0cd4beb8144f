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
#include <sys/stat.h>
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

// A GIF of 4 colours (0x102030, 0x405060, 0x708090, 0xA0B0C0) and frames
// 1 x 1: the first of colour 0, every later one of colour 1.
Bytes GifOfFrames(int frames)
{
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0};
    gif.insert(gif.end(), {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0, 0xB0, 0xC0});
    for (int k = 0; k < frames; ++k) {
        // A graphic control extension (0.01 s), then the image: codes of 3
        // bits, clear (4), the colour and end (5), packed from the low bit.
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 1, 0, 0, 0});
        gif.insert(gif.end(), {',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2});
        gif.insert(gif.end(), {static_cast<unsigned char>(k == 0 ? 0x44 : 0x4C), 0x01, 0});
    }
    gif.push_back(';');
    return gif;
}

// Only a GIF's first frame is shown, and only it is decoded: 200,000 frames
// once kept the image library busy for minutes. ImageMagick says what the
// first frame of a short one is.
TEST(GdiplusBadImages, AGifOfManyFramesShowsItsFirst)
{
    if (std::system((std::string(kConvert) + " -version > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "ImageMagick is not installed";
    ScopedXdgFolders folders;
    const std::string root = folders.Root();
    WriteFile(root + "/three.gif", GifOfFrames(3));
    ASSERT_EQ(
        std::system(
            (std::string(kConvert) + " '" + root + "/three.gif[0]' -depth 8 rgba:" + root + "/first.rgba").c_str()),
        0);
    const Bytes first = ReadFile(root + "/first.rgba");
    ASSERT_EQ(first.size(), 4u);
    const Gdiplus::ARGB expected = 0xFF000000u | first[0] << 16 | first[1] << 8 | first[2];
    EXPECT_EQ(expected, 0xFF102030u);
    WriteFile(root + "/many.gif", GifOfFrames(200000));
    for (const char* name : {"/three.gif", "/many.gif"}) {
        SCOPED_TRACE(name);
        Gdiplus::Bitmap loaded(Wide(root + name).c_str());
        ASSERT_EQ(loaded.GetLastStatus(), Gdiplus::Ok);
        EXPECT_EQ(loaded.GetWidth(), 1u);
        Gdiplus::Color c;
        loaded.GetPixel(0, 0, &c);
        EXPECT_EQ(c.GetValue(), expected);
    }
}

// Only regular files are read: a device never ends, a FIFO without a writer
// holds the open.
TEST(GdiplusBadImages, WhatIsNoRegularFileIsNotRead)
{
    ScopedXdgFolders folders;
    const std::string fifo = folders.Root() + "/fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo, folders.Root()}) {
        SCOPED_TRACE(path);
        Gdiplus::Bitmap none(Wide(path).c_str());
        EXPECT_EQ(none.GetLastStatus(), Gdiplus::FileNotFound);
        EXPECT_EQ(none.Surface(), nullptr);
    }
}

} // namespace
