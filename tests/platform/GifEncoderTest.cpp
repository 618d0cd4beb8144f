// The GIF writer, judged by ImageMagick: identify reads the files it
// writes, and convert's pixels of them match the image written, exactly
// for images of few colours (transparency included) and within the fixed
// palette's half step for images of many. A file that fails is kept next
// to the test program.

#include "platform/GdiplusImage.h"
#include "platform/GifEncoder.h"
#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kIdentify = "/usr/bin/identify";

bool HaveImageMagick()
{
    return std::system((std::string(kConvert) + " -version > /dev/null 2>&1").c_str()) == 0;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

void Keep(const std::string& path, const std::string& name)
{
    std::error_code ignored;
    std::filesystem::copy_file(path, std::string(QM_BINARY_DIR) + "/" + name,
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

struct Picture {
    int width, height;
    std::vector<ARGB> pixels; // straight ARGB
};

Picture Pattern(int width, int height, const std::function<ARGB(int x, int y)>& at)
{
    Picture image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels.push_back(at(x, y));
    return image;
}

// The pixels ImageMagick reads from the file, as straight ARGB.
std::vector<ARGB> ReadBack(const std::string& gif, const std::string& raw)
{
    if (std::system((std::string(kConvert) + " " + gif + " -depth 8 rgba:" + raw).c_str()) != 0)
        return {};
    const Bytes bytes = ReadFile(raw);
    std::vector<ARGB> pixels;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        pixels.push_back(Color::MakeARGB(bytes[i + 3], bytes[i], bytes[i + 1], bytes[i + 2]));
    return pixels;
}

} // namespace

TEST(GifEncoder, ImageMagickReadsBackTheWrittenPixels)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    ScopedXdgFolders folders;
    std::mt19937 random(7);
    std::vector<ARGB> palette200;
    for (int i = 0; i < 200; ++i)
        palette200.push_back(0xFF000000 | (random() & 0xFFFFFF));

    const struct {
        const char* name;
        Picture image;
        int tolerance; // per channel
    } cases[] = {
        {"single", Pattern(1, 1, [](int, int) -> ARGB { return 0xFF102030; }), 0},
        // Four colours and transparent pixels (alpha below half) in a small odd size.
        {"four-and-clear",
         Pattern(5, 3,
                 [](int x, int y) -> ARGB {
                     const ARGB colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x00000000, 0x40FF00FF};
                     return colours[(x + 2 * y) % 6];
                 }),
         0},
        // 200 colours at random over 65536 pixels: the code table fills and
        // starts again many times.
        {"table-restarts", Pattern(256, 256, [&](int, int) { return palette200[random() % 200]; }), 0},
        // Long runs of one colour: codes grow to twelve bits.
        {"runs", Pattern(300, 7, [](int x, int y) -> ARGB { return (x / 37 + y) % 2 ? 0xFF000000 : 0xFFFFFFFF; }), 0},
        // 64 x 64 distinct colours: the fixed palette, within half its step.
        {"many-colours",
         Pattern(64, 64, [](int x, int y) -> ARGB { return Color::MakeARGB(255, x * 4, y * 4, 255 - x * 2); }), 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string gif = folders.Path(std::string(c.name) + ".gif");
        const Bytes bytes = EncodeGif(c.image.pixels.data(), c.image.width, c.image.height);
        ASSERT_GT(bytes.size(), 13u);
        std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_EQ(Output(std::string(kIdentify) + " -format '%m %w %h' " + gif + " 2>&1"),
                  "GIF " + std::to_string(c.image.width) + " " + std::to_string(c.image.height));
        const std::vector<ARGB> seen = ReadBack(gif, folders.Path(std::string(c.name) + ".raw"));
        ASSERT_EQ(seen.size(), c.image.pixels.size());
        int wrong = 0;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const Color want(c.image.pixels[i]), got(seen[i]);
            if (want.GetA() < 128) {
                wrong += got.GetA() != 0;
                continue;
            }
            wrong += got.GetA() != 255 || std::abs(got.GetR() - want.GetR()) > c.tolerance
                     || std::abs(got.GetG() - want.GetG()) > c.tolerance
                     || std::abs(got.GetB() - want.GetB()) > c.tolerance;
        }
        EXPECT_EQ(wrong, 0);
        if (wrong)
            Keep(gif, std::string("gif-encoder-") + c.name + ".gif");
    }
    EXPECT_TRUE(EncodeGif(nullptr, 1, 1).empty());
    const ARGB one = 0xFF000000;
    EXPECT_TRUE(EncodeGif(&one, 0, 1).empty());
}

TEST(GifEncoder, BitmapsSaveAsGifAndLoadAgain)
{
    ScopedXdgFolders folders;
    UINT count = 0, size = 0;
    GetImageEncodersSize(&count, &size);
    std::vector<ImageCodecInfo> encoders(count);
    GetImageEncoders(count, size, encoders.data());
    const ImageCodecInfo* gif = nullptr;
    for (const ImageCodecInfo& e : encoders)
        if (std::u16string(e.MimeType) == u"image/gif")
            gif = &e;
    ASSERT_NE(gif, nullptr);

    Bitmap image(4, 2, PixelFormat32bppARGB);
    image.SetPixel(0, 0, 0xFFFF0000);
    image.SetPixel(3, 1, 0xFF00FF00);
    const std::string path = folders.Path("saved.gif");
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(image.Save(reinterpret_cast<const WCHAR*>(wide.c_str()), &gif->Clsid), Ok);
    const Bytes bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    // The image library reads it back: the new bitmap's 0 pixels are
    // transparent, the others kept.
    Bitmap loaded(reinterpret_cast<const WCHAR*>(wide.c_str()));
    ASSERT_EQ(loaded.GetLastStatus(), Ok);
    Color c;
    loaded.GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFFFF0000u);
    loaded.GetPixel(3, 1, &c);
    EXPECT_EQ(c.GetValue(), 0xFF00FF00u);
    loaded.GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetA(), 0);
}
