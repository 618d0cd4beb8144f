// Hatch brushes and the wrap modes of texture brushes. A hatch's pixels
// follow from its 8 x 8 pattern laid on the surface's pixels; a texture's
// from the image repeated, mirrored or left out as its wrap mode says.

#include "platform/Gdiplus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Gdiplus;

namespace {

struct Canvas {
    Canvas(int w, int h) : bitmap(w, h, PixelFormat32bppARGB), graphics(&bitmap) { graphics.Clear(0xFFFFFFFF); }
    ARGB At(int x, int y) const
    {
        Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetValue();
    }
    // One character per pixel of row y from x0: '#' the colour, '.' any other.
    std::string Row(int y, int x0, int count, ARGB colour) const
    {
        std::string row;
        for (int x = x0; x < x0 + count; ++x)
            row += At(x, y) == colour ? '#' : '.';
        return row;
    }
    Bitmap bitmap;
    Graphics graphics;
};

constexpr ARGB kFore = 0xFFC8C8C8, kBack = 0xFF204060;

} // namespace

TEST(GdiplusHatch, PatternsLieOnTheSurfacePixelsWhateverTheTransform)
{
    const struct {
        HatchStyle style;
        const char* rows[4]; // rows 0 to 3 of pixels 0 to 9
    } cases[] = {
        {HatchStyleHorizontal, {"##########", "..........", "..........", ".........."}},
        {HatchStyleVertical, {"#.......#.", "#.......#.", "#.......#.", "#.......#."}},
        {HatchStyleForwardDiagonal, {"#.......#.", ".#.......#", "..#.......", "...#......"}},
        {HatchStyleBackwardDiagonal, {".......#..", "......#...", ".....#....", "....#....."}},
        {HatchStyleCross, {"##########", "#.......#.", "#.......#.", "#.......#."}},
        {HatchStyle50Percent, {"#.#.#.#.#.", ".#.#.#.#.#", "#.#.#.#.#.", ".#.#.#.#.#"}},
        {HatchStyleSmallCheckerBoard, {"##..##..##", "##..##..##", "..##..##..", "..##..##.."}},
        {HatchStyleLargeCheckerBoard, {"####....##", "####....##", "####....##", "####....##"}},
    };
    for (const auto& c : cases) {
        for (const float shift : {0.0f, 3.0f}) {
            // Drawn through a translated and scaled world: the pattern
            // stays on the pixels from the surface's origin.
            Canvas canvas(12, 12);
            canvas.graphics.TranslateTransform(shift, shift);
            canvas.graphics.ScaleTransform(2, 2);
            HatchBrush brush(c.style, kFore, kBack);
            ASSERT_EQ(brush.GetLastStatus(), Ok);
            ASSERT_EQ(canvas.graphics.FillRectangle(&brush, RectF(-shift, -shift, 12, 12)), Ok);
            for (int y = 0; y < 4; ++y)
                EXPECT_EQ(canvas.Row(y, 0, 10, kFore), c.rows[y]) << "style " << c.style << " row " << y;
        }
    }
    // Every pixel is one of the two colours, rows 8 apart repeat, and the
    // percent styles light about their share of the 64 pixels.
    const struct {
        HatchStyle style;
        int lit;
    } shares[] = {{HatchStyle05Percent, 3},
                  {HatchStyle25Percent, 16},
                  {HatchStyle50Percent, 32},
                  {HatchStyle75Percent, 48},
                  {HatchStyle90Percent, 58}};
    for (const auto& s : shares) {
        Canvas canvas(16, 16);
        HatchBrush brush(s.style, kFore, kBack);
        canvas.graphics.FillRectangle(&brush, RectF(0, 0, 16, 16));
        int lit = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const ARGB p = canvas.At(x, y);
                EXPECT_TRUE(p == kFore || p == kBack);
                lit += p == kFore;
                EXPECT_EQ(canvas.At(x + 8, y + 8), p);
            }
        EXPECT_EQ(lit, s.lit) << "style " << s.style;
    }
}

TEST(GdiplusHatch, ColoursStylesAndTranslucentBackgrounds)
{
    HatchBrush brush(HatchStyleDiagonalCross, Color(0xFFFF0000));
    Color fore, back;
    ASSERT_EQ(brush.GetForegroundColor(&fore), Ok);
    ASSERT_EQ(brush.GetBackgroundColor(&back), Ok);
    EXPECT_EQ(fore.GetValue(), 0xFFFF0000u);
    EXPECT_EQ(back.GetValue(), 0xFF000000u);
    EXPECT_EQ(brush.GetHatchStyle(), HatchStyleDiagonalCross);
    std::unique_ptr<Brush> copy(brush.Clone());
    EXPECT_EQ(copy->GetType(), BrushTypeHatchFill);

    HatchBrush bad(static_cast<HatchStyle>(53), Color(0xFFFF0000));
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(bad.GetHatchStyle(), HatchStyleHorizontal);

    // A transparent background leaves the surface showing between the lines.
    Canvas canvas(8, 8);
    HatchBrush lines(HatchStyleHorizontal, Color(0xFF0000FF), Color(0x00000000));
    canvas.graphics.FillRectangle(&lines, RectF(0, 0, 8, 8));
    EXPECT_EQ(canvas.At(3, 0), 0xFF0000FFu);
    EXPECT_EQ(canvas.At(3, 1), 0xFFFFFFFFu);
    // A pen made from a hatch strokes with the pattern.
    Canvas stroked(8, 8);
    const Pen pen(&lines, 8);
    stroked.graphics.DrawLine(&pen, PointF(0, 4), PointF(8, 4));
    EXPECT_EQ(stroked.At(2, 0), 0xFF0000FFu);
    EXPECT_EQ(stroked.At(2, 3), 0xFFFFFFFFu);
}

TEST(GdiplusTexture, WrapModesRepeatMirrorOrLeaveOut)
{
    // A 3 x 2 image: red in its top-left pixel, blue elsewhere.
    Bitmap image(3, 2, PixelFormat32bppARGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.SetPixel(x, y, x == 0 && y == 0 ? 0xFFFF0000 : 0xFF0000FF);
    constexpr ARGB kRed = 0xFFFF0000;
    const struct {
        WrapMode mode;
        const char* row0; // pixels 0 to 11 of row 0
        const char* row2; // and of row 2 (the second row of tiles)
    } cases[] = {
        {WrapModeTile, "#..#..#..#..", "#..#..#..#.."},      {WrapModeTileFlipX, "#....##....#", "#....##....#"},
        {WrapModeTileFlipY, "#..#..#..#..", "............"}, {WrapModeTileFlipXY, "#....##....#", "............"},
        {WrapModeClamp, "#...........", "............"},
    };
    for (const auto& c : cases) {
        for (const bool later : {false, true}) {
            // The mode given to the constructor, or set afterwards.
            TextureBrush brush(&image, later ? WrapModeTile : c.mode);
            if (later) {
                ASSERT_EQ(brush.SetWrapMode(c.mode), Ok);
            }
            EXPECT_EQ(brush.GetWrapMode(), c.mode);
            Canvas canvas(12, 4);
            canvas.graphics.FillRectangle(&brush, RectF(0, 0, 12, 4));
            EXPECT_EQ(canvas.Row(0, 0, 12, kRed), c.row0) << "mode " << c.mode << (later ? " set" : "");
            EXPECT_EQ(canvas.Row(2, 0, 12, kRed), c.row2) << "mode " << c.mode << (later ? " set" : "");
            if (c.mode == WrapModeClamp) {
                EXPECT_EQ(canvas.At(5, 3), 0xFFFFFFFFu); // nothing beyond the image
            }
        }
    }
    // Flip-Y's second tile row is the image upside down: red at its bottom left.
    TextureBrush flipped(&image, WrapModeTileFlipY);
    Canvas canvas(3, 4);
    canvas.graphics.FillRectangle(&flipped, RectF(0, 0, 3, 4));
    EXPECT_EQ(canvas.Row(3, 0, 3, kRed), "#..");

    TextureBrush brush(&image);
    EXPECT_EQ(brush.SetWrapMode(static_cast<WrapMode>(5)), InvalidParameter);
    // Rotating a quarter turn about the origin, then resetting.
    brush.RotateTransform(90);
    const REAL* t = brush.Transform();
    EXPECT_NEAR(t[0], 0, 1e-6);
    EXPECT_NEAR(t[1], 1, 1e-6);
    brush.ResetTransform();
    EXPECT_EQ(brush.Transform()[0], 1.0f);
    EXPECT_EQ(brush.Transform()[1], 0.0f);
}
