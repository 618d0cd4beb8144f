// String formats as drawn: the two alignments, no wrap, trimming with an
// ellipsis, right-to-left and vertical text, trailing spaces, overhanging
// glyphs, font fallback and format characters. The expectations are where the
// ink of the text must fall in the layout rectangle, and the measured box
// against the rectangle's size.

#include "platform/Gdiplus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace Gdiplus;

namespace {

struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // inclusive
    bool Any() const { return right >= 0; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

struct Page {
    Page(int w, int h) : bitmap(w, h, PixelFormat32bppARGB), graphics(&bitmap) { graphics.Clear(0xFFFFFFFF); }
    Ink Draw(const std::u16string& text, const RectF& rect, const StringFormat* format)
    {
        Font font(u"Arial", 16.0f, FontStyleRegular, UnitPixel);
        SolidBrush ink(Color(0xFF000000));
        EXPECT_EQ(graphics.DrawString(reinterpret_cast<const WCHAR*>(text.c_str()), -1, &font, rect, format, &ink), Ok);
        Ink seen;
        for (UINT y = 0; y < bitmap.GetHeight(); ++y)
            for (UINT x = 0; x < bitmap.GetWidth(); ++x) {
                Color c;
                bitmap.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
                if (c.GetR() < 128) {
                    seen.left = std::min(seen.left, static_cast<int>(x));
                    seen.right = std::max(seen.right, static_cast<int>(x));
                    seen.top = std::min(seen.top, static_cast<int>(y));
                    seen.bottom = std::max(seen.bottom, static_cast<int>(y));
                }
            }
        return seen;
    }
    RectF Measure(const std::u16string& text, const RectF& rect, const StringFormat* format)
    {
        Font font(u"Arial", 16.0f, FontStyleRegular, UnitPixel);
        RectF box;
        EXPECT_EQ(graphics.MeasureString(reinterpret_cast<const WCHAR*>(text.c_str()), -1, &font, rect, format, &box),
                  Ok);
        return box;
    }
    Bitmap bitmap;
    Graphics graphics;
};

StringFormat Format(INT flags, StringAlignment align = StringAlignmentNear,
                    StringAlignment lineAlign = StringAlignmentNear)
{
    StringFormat f(flags);
    f.SetAlignment(align);
    f.SetLineAlignment(lineAlign);
    return f;
}

} // namespace

TEST(GdiplusTextFormat, AlignmentsPlaceTheTextInTheRectangle)
{
    // A 200 x 100 rectangle at (20, 10) on a 240 x 120 page: the ink lies
    // against the near, the middle or the far side of each axis.
    const RectF rect(20, 10, 200, 100);
    const struct {
        StringAlignment align, lineAlign;
        int inkCentreX, inkCentreY; // the centre of the rectangle's thirds the ink falls in: 0, 1 or 2
    } cases[] = {
        {StringAlignmentNear, StringAlignmentNear, 0, 0}, {StringAlignmentCenter, StringAlignmentNear, 1, 0},
        {StringAlignmentFar, StringAlignmentNear, 2, 0},  {StringAlignmentNear, StringAlignmentCenter, 0, 1},
        {StringAlignmentFar, StringAlignmentFar, 2, 2},   {StringAlignmentCenter, StringAlignmentCenter, 1, 1},
    };
    for (const auto& c : cases) {
        Page page(240, 120);
        const StringFormat f = Format(0, c.align, c.lineAlign);
        const Ink ink = page.Draw(u"Mid", rect, &f);
        ASSERT_TRUE(ink.Any());
        const int third = static_cast<int>((ink.left + ink.right) / 2 - rect.X) * 3 / static_cast<int>(rect.Width);
        const int band = static_cast<int>((ink.top + ink.bottom) / 2 - rect.Y) * 3 / static_cast<int>(rect.Height);
        EXPECT_EQ(third, c.inkCentreX) << c.align << " " << c.lineAlign;
        EXPECT_EQ(band, c.inkCentreY) << c.align << " " << c.lineAlign;
        // Inside the rectangle.
        EXPECT_GE(ink.left, 20);
        EXPECT_LE(ink.right, 219);
    }
}

TEST(GdiplusTextFormat, NoWrapKeepsOneLineAndEllipsisTrimsToTheWidth)
{
    const std::u16string text = u"several words that need more than one line";
    const RectF narrow(0, 0, 120, 200);
    Page wrapped(400, 200), single(400, 200);
    const StringFormat wrapping = Format(0), noWrap = Format(StringFormatFlagsNoWrap | StringFormatFlagsNoClip);
    const Ink lines = wrapped.Draw(text, narrow, &wrapping);
    const Ink line = single.Draw(text, narrow, &noWrap);
    // 16-pixel type: a line's ink is under 20 pixels high; wrapped, three lines or more.
    EXPECT_LT(line.Height(), 20);
    EXPECT_GT(lines.Height(), 40);
    EXPECT_LE(lines.right, 120);
    EXPECT_GT(line.right, 120); // runs past the rectangle, unclipped

    // With an ellipsis the one line ends inside the width.
    for (StringTrimming trimming :
         {StringTrimmingEllipsisCharacter, StringTrimmingEllipsisWord, StringTrimmingEllipsisPath}) {
        StringFormat trimmed = Format(StringFormatFlagsNoWrap | StringFormatFlagsNoClip);
        ASSERT_EQ(trimmed.SetTrimming(trimming), Ok);
        EXPECT_EQ(trimmed.GetTrimming(), trimming);
        Page page(400, 200);
        const Ink cut = page.Draw(text, narrow, &trimmed);
        EXPECT_LE(cut.right, 120) << trimming;
        EXPECT_GT(cut.Width(), 60) << trimming;
        EXPECT_LT(cut.Height(), 20) << trimming;
        EXPECT_LE(page.Measure(text, narrow, &trimmed).Width, 120.0f) << trimming;
    }
    // Wrapped text with an ellipsis stops at the last line that fits the height.
    StringFormat wrappedTrim = Format(0);
    wrappedTrim.SetTrimming(StringTrimmingEllipsisWord);
    Page page(400, 200);
    const Ink twoLines = page.Draw(text, RectF(0, 0, 120, 40), &wrappedTrim);
    EXPECT_LE(twoLines.bottom, 40);
    EXPECT_GT(twoLines.Height(), 20);

    StringFormat bad;
    EXPECT_EQ(bad.SetTrimming(static_cast<StringTrimming>(6)), InvalidParameter);
    EXPECT_EQ(bad.GetTrimming(), StringTrimmingCharacter);
}

TEST(GdiplusTextFormat, RightToLeftMirrorsTheAlignmentAndVerticalTextRunsDown)
{
    const RectF rect(0, 0, 300, 60);
    Page leftToRight(300, 60), rightToLeft(300, 60);
    const StringFormat ltr = Format(0), rtl = Format(StringFormatFlagsDirectionRightToLeft);
    const Ink near = leftToRight.Draw(u"abc", rect, &ltr);
    const Ink mirrored = rightToLeft.Draw(u"abc", rect, &rtl);
    EXPECT_LT(near.right, 100);
    EXPECT_GT(mirrored.left, 200);

    // Vertical: the line runs from the top down along the right side.
    Page tall(60, 300);
    const StringFormat vertical = Format(StringFormatFlagsDirectionVertical);
    const Ink down = tall.Draw(u"vertical text", RectF(0, 0, 60, 300), &vertical);
    ASSERT_TRUE(down.Any());
    EXPECT_GT(down.Height(), 3 * down.Width());
    EXPECT_GT(down.left, 30);
    EXPECT_LT(down.top, 10);
    const RectF box = tall.Measure(u"vertical text", RectF(0, 0, 60, 300), &vertical);
    EXPECT_GT(box.Height, 3 * box.Width);
    EXPECT_NEAR(box.X + box.Width, 60.0f, 0.5f);
    EXPECT_NEAR(box.Y, 0.0f, 0.5f);
}

TEST(GdiplusTextFormat, FlagsForTrailingSpacesOverhangsFallbackAndFormatCharacters)
{
    Page page(300, 60);
    const RectF none;
    // Spaces at a line's end take no room unless they are measured.
    const StringFormat plain = Format(0), trailing = Format(StringFormatFlagsMeasureTrailingSpaces);
    const float ab = page.Measure(u"ab", none, &plain).Width;
    const float space = page.Measure(u"a b", none, &plain).Width - ab;
    ASSERT_GT(space, 2.0f);
    EXPECT_FLOAT_EQ(page.Measure(u"ab   ", none, &plain).Width, ab);
    EXPECT_NEAR(page.Measure(u"ab   ", none, &trailing).Width, ab + 3 * space, 1.0f);
    {
        Page far(300, 60), farTrailing(300, 60);
        const StringFormat right = Format(0, StringAlignmentFar),
                           rightTrailing = Format(StringFormatFlagsMeasureTrailingSpaces, StringAlignmentFar);
        const Ink flush = far.Draw(u"ab   ", RectF(0, 0, 290, 40), &right);
        const Ink moved = farTrailing.Draw(u"ab   ", RectF(0, 0, 290, 40), &rightTrailing);
        EXPECT_NEAR(flush.right - moved.right, 3 * space, 1.5f) << "the far edge holds the spaces";
    }

    // An "m" in a rectangle as wide as its ink but narrower than its padded
    // box overhangs it on the right; it is moved back in unless the format
    // lets it overhang.
    {
        Page probe(60, 60), inside(60, 60), over(60, 60);
        const StringFormat kept = Format(StringFormatFlagsNoClip),
                           overhanging = Format(StringFormatFlagsNoClip | StringFormatFlagsNoFitBlackBox);
        const int inkWidth = probe.Draw(u"m", RectF(10, 10, 40, 30), &kept).Width();
        const RectF tight(10, 10, static_cast<REAL>(inkWidth + 1), 30);
        const Ink in = inside.Draw(u"m", tight, &kept);
        const Ink out = over.Draw(u"m", tight, &overhanging);
        ASSERT_TRUE(in.Any() && out.Any());
        EXPECT_LT(in.right, 10 + inkWidth + 1);
        EXPECT_GE(in.left, 10);
        EXPECT_GE(out.right, 10 + inkWidth + 1);
    }

    // A zero-width space shows (as a box) only with display format control.
    const StringFormat control = Format(StringFormatFlagsDisplayFormatControl);
    EXPECT_FLOAT_EQ(page.Measure(u"a\u200Bb", none, &plain).Width, ab);
    EXPECT_GT(page.Measure(u"a\u200Bb", none, &control).Width, ab + 2.0f);

    // A snowman, which the text face lacks, comes from another face unless
    // fallback is off: then the face's box for a missing character shows.
    const StringFormat noFallback = Format(StringFormatFlagsNoFontFallback);
    Page fallen(60, 60), boxed(60, 60);
    const Ink glyph = fallen.Draw(u"\u2603", RectF(10, 10, 40, 40), &plain);
    const Ink box = boxed.Draw(u"\u2603", RectF(10, 10, 40, 40), &noFallback);
    ASSERT_TRUE(glyph.Any() && box.Any());
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            Color a, b;
            fallen.bitmap.GetPixel(x, y, &a);
            boxed.bitmap.GetPixel(x, y, &b);
            differing += std::abs(a.GetR() - b.GetR()) > 64;
        }
    EXPECT_GT(differing, 20) << "the box and the other face's snowman look alike";
}
