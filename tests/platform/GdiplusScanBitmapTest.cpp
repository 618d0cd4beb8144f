// Bitmaps over the caller's pixels: each format's bytes read back as the
// colours they stand for (5-bit channels widened so that 31 is 255, 8-bit
// indexed as a grey ramp), rows at any stride, 32-bit rows shared rather
// than copied, and layouts that cannot be read refused.

#include "platform/GdiplusScanBitmap.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Gdiplus;

struct FormatCase {
    const char* name;
    PixelFormat format;
    int stride;                 // bytes per row, at least 3 pixels' worth
    std::vector<BYTE> firstRow; // the first 3 pixels; the second row repeats it
    std::vector<ARGB> colours;  // what GetPixel reads back for them
    bool shared;
};

TEST(GdiplusScanBitmap, EachFormatReadsBackItsColours)
{
    const FormatCase cases[] = {
        {"8-bit grey", PixelFormat8bppIndexed, 5, {0, 128, 255}, {0xFF000000, 0xFF808080, 0xFFFFFFFF}, false},
        {"RGB 555",
         PixelFormat16bppRGB555,
         7,
         {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}, // red 31, green 31, blue 31
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
         false},
        {"24-bit, odd stride",
         PixelFormat24bppRGB,
         10,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {0xFF030201, 0xFF060504, 0xFF090807},
         false},
        {"32-bit RGB",
         PixelFormat32bppRGB,
         12,
         {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0},
         {0xFF030201, 0xFF060504, 0xFF090807},
         true},
        {"32-bit RGB, unaligned stride",
         PixelFormat32bppRGB,
         13,
         {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0},
         {0xFF030201, 0xFF060504, 0xFF090807},
         false},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> pixels(2 * c.stride, 0xEE);
        std::copy(c.firstRow.begin(), c.firstRow.end(), pixels.begin());
        std::copy(c.firstRow.begin(), c.firstRow.end(), pixels.begin() + c.stride);
        ScanBitmap bitmap(3, 2, c.stride, c.format, pixels.data());
        ASSERT_EQ(bitmap.GetLastStatus(), Ok);
        EXPECT_EQ(bitmap.GetWidth(), 3u);
        EXPECT_EQ(bitmap.GetHeight(), 2u);
        EXPECT_EQ(bitmap.GetPixelFormat(), c.format);
        EXPECT_EQ(bitmap.SharesPixels(), c.shared);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                Color colour;
                ASSERT_EQ(bitmap.GetPixel(x, y, &colour), Ok);
                EXPECT_EQ(colour.GetValue(), c.colours[x]) << x << ", " << y;
            }
        if (c.shared) {
            EXPECT_EQ(cairo_image_surface_get_data(bitmap.Surface()), pixels.data());
        }
    }
}

TEST(GdiplusScanBitmap, SharedPixelsFollowTheCallersChanges)
{
    std::vector<BYTE> pixels(4 * 4 * 2, 0);
    ScanBitmap bitmap(4, 2, 16, PixelFormat32bppRGB, pixels.data());
    pixels[4 * 5 + 2] = 0xFF; // pixel (1, 1) red
    cairo_surface_mark_dirty(bitmap.Surface());
    Color colour;
    ASSERT_EQ(bitmap.GetPixel(1, 1, &colour), Ok);
    EXPECT_EQ(colour.GetValue(), 0xFFFF0000u);
}

TEST(GdiplusScanBitmap, LayoutsThatCannotBeReadAreRefused)
{
    std::vector<BYTE> pixels(64, 0);
    const struct {
        INT width, height, stride;
        PixelFormat format;
        BYTE* scan0;
    } cases[] = {
        {0, 2, 12, PixelFormat24bppRGB, pixels.data()},  {3, 2, 8, PixelFormat24bppRGB, pixels.data()},
        {3, 2, 12, PixelFormat24bppRGB, nullptr},        {3, 2, 12, 0x12345, pixels.data()},
        {3, -1, 12, PixelFormat32bppRGB, pixels.data()},
    };
    for (const auto& c : cases) {
        ScanBitmap bitmap(c.width, c.height, c.stride, c.format, c.scan0);
        EXPECT_EQ(bitmap.GetLastStatus(), InvalidParameter);
        EXPECT_EQ(bitmap.Surface(), nullptr);
    }
}

} // namespace
