// A drawing remembered by the pixels it found and left: drawn again over
// the same pixels it is copied in, and the result is byte for byte what
// drawing its shapes gives, for every way the second drawing can differ
// from the first (the pixels under it, a scroll by whole or part pixels, a
// clip, a transform); a drawing made from a whole-pixel origin is copied at
// other places over the same pixels, and one drawing keeps each background
// it is drawn over; too large a drawing (by its part on the surface), or
// one without a memo, is drawn, and one wholly outside what can be drawn
// on is left out. A frame that repeats the one before copies its drawings
// in without a compare up to the first difference (a drawing changed or
// left out, anything drawn or written outside the memo, a clip that cuts
// one, another fill, clip or size of the surface), equal to the frame
// drawn; on another surface too; and never a drawing the memo dropped.

#include "drawing/PixelMemo.h"

#include "drawing/DrawingScopes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

constexpr int kSize = 48;

// A background that differs from pixel to pixel, so that a copy put in the
// wrong place shows; moved by (dx, dy) pixels.
void PaintBackground(Bitmap& image, int dx = 0, int dy = 0)
{
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            image.SetPixel(x, y, Color(255, static_cast<BYTE>((x - dx) * 5), static_cast<BYTE>((y - dy) * 5), 90));
}

// An antialiased ring over a translucent disc, at a point that falls
// between pixels: most of its pixels are partly covered.
void DrawShapes(Graphics& g, float x, float y, ARGB colour = 0x9050A0F0)
{
    const CGraphicsQualityScope quality(&g, false);
    const SolidBrush disc{Color(colour)};
    g.FillEllipse(&disc, RectF(x - 7.3f, y - 7.3f, 14.6f, 14.6f));
    const Pen ring(Color(0xFF203040), 2.2f);
    g.DrawEllipse(&ring, RectF(x - 8, y - 6, 16, 12));
}

// What the shapes at (x, y) may draw on.
RectF RingBounds(float x, float y)
{
    return RectF(x - 9.2f, y - 7.4f, 18.4f, 14.75f);
}

std::string Describe(float x, float y)
{
    std::string description("test ring");
    DescribeValue(description, x);
    DescribeValue(description, y);
    return description;
}

// Draws the shapes at (x, y) through g's memo, counting the drawings.
void DrawThroughMemo(Graphics& g, float x, float y, int& drawn)
{
    DrawRemembered(
        g, Describe(x, y), [&] { return RingBounds(x, y); },
        [&] {
            ++drawn;
            DrawShapes(g, x, y);
        });
}

bool SamePixels(Bitmap& a, Bitmap& b, int size = kSize)
{
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Color p, q;
            a.GetPixel(x, y, &p);
            b.GetPixel(x, y, &q);
            if (p.GetValue() != q.GetValue()) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << p.GetValue() << " against "
                              << q.GetValue();
                return false;
            }
        }
    return true;
}

// How the second drawing differs from the first.
struct Second {
    const char* what;
    void (*prepare)(Bitmap& image, Graphics& g); // after the background is painted again
    bool copied;                                 // whether the memo puts its pixels in
};

const Second kSeconds[] = {
    {"over the same pixels", [](Bitmap&, Graphics&) {}, true},
    {"scrolled by whole pixels with what lies under it",
     [](Bitmap& image, Graphics& g) {
         PaintBackground(image, 7, -3);
         g.TranslateTransform(7, -3);
     },
     true},
    {"scrolled by whole pixels over other pixels", [](Bitmap&, Graphics& g) { g.TranslateTransform(7, -3); }, false},
    {"scrolled by half a pixel", [](Bitmap&, Graphics& g) { g.TranslateTransform(0.5f, 0); }, false},
    {"over one pixel changed under the ring",
     [](Bitmap& image, Graphics&) { image.SetPixel(14, 20, Color(0xFF000000)); }, false},
    {"over one pixel changed beside the box",
     [](Bitmap& image, Graphics&) { image.SetPixel(40, 40, Color(0xFF000000)); }, true},
    {"clipped to a part of the box", [](Bitmap&, Graphics& g) { g.SetClip(RectF(0, 0, 20, 48)); }, false},
    {"clipped beside the box", [](Bitmap&, Graphics& g) { g.SetClip(RectF(0, 0, 48, 34)); }, true},
    {"clipped to a round shape",
     [](Bitmap&, Graphics& g) {
         GraphicsPath round;
         round.AddEllipse(RectF(2, 2, 44, 44));
         g.SetClip(&round);
     },
     false},
    {"scaled", [](Bitmap&, Graphics& g) { g.ScaleTransform(1.5f, 1.5f); }, false},
};

TEST(PixelMemo, ADrawingOverTheSamePixelsIsCopiedAndEqualsTheDrawnShapes)
{
    for (const Second& second : kSeconds) {
        SCOPED_TRACE(second.what);
        CPixelMemo memo;
        Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
        int drawn = 0;
        {
            PaintBackground(image);
            Graphics g(&image);
            const CPixelMemoScope scope(g, &memo);
            DrawThroughMemo(g, 20.3f, 21.6f, drawn);
        }
        ASSERT_EQ(drawn, 1);
        ASSERT_EQ(memo.GetCount(), 1u) << "the first drawing is remembered";

        // Drawn again through the memo, and drawn directly on a copy of
        // what lay under it.
        PaintBackground(image);
        Bitmap direct(kSize, kSize, PixelFormat32bppPARGB);
        PaintBackground(direct);
        {
            Graphics g(&image), h(&direct);
            second.prepare(image, g);
            second.prepare(direct, h);
            const CPixelMemoScope scope(g, &memo);
            DrawThroughMemo(g, 20.3f, 21.6f, drawn);
            DrawShapes(h, 20.3f, 21.6f);
        }
        EXPECT_EQ(drawn, second.copied ? 1 : 2);
        EXPECT_EQ(memo.GetHits(), second.copied ? 1u : 0u);
        EXPECT_TRUE(SamePixels(image, direct));
    }
}

// Too large is what the drawing can change on the surface: a drawable part
// of more than the memo's largest box (a square a few pixels wider than it).
TEST(PixelMemo, TooLargeADrawingOrOneWithoutAMemoIsDrawnEachTime)
{
    CPixelMemo memo;
    Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
    Graphics g(&image);
    constexpr int kWide = 520;
    static_assert(kWide * kWide > CPixelMemo::kLargestBox);
    Bitmap wide(kWide, kWide, PixelFormat32bppPARGB);
    Graphics w(&wide);
    int drawn = 0;
    const auto drawLarge = [&] {
        DrawRemembered(
            w, "large", [] { return RectF(0, 0, kWide, kWide); }, [&] { ++drawn; });
    };
    for (int i = 0; i < 2; ++i)
        DrawThroughMemo(g, 20, 20, drawn);
    EXPECT_EQ(drawn, 2) << "no scope, no memo";
    {
        const CPixelMemoScope scope(g, &memo);
        const CPixelMemoScope wideScope(w, &memo);
        drawLarge();
        drawLarge();
        const CPixelMemoScope none(g, nullptr);
        DrawThroughMemo(g, 20, 20, drawn);
    }
    EXPECT_EQ(drawn, 5);
    EXPECT_EQ(memo.GetCount(), 0u);
}

// A long line whose box reaches far beyond the surface on both sides (a
// wire across the window) is remembered by the part of its box on the
// surface: copied in over the same pixels, equal to the line drawn, and
// drawn again when a pixel under it changes.
TEST(PixelMemo, ADrawingLargerThanTheSurfaceIsRememberedByItsPartOnIt)
{
    const auto line = [](Graphics& g) {
        const CGraphicsQualityScope quality(&g, false);
        const Pen pen(Color(0xC0E03020), 3.3f);
        g.DrawLine(&pen, PointF(-900.2f, 12.4f), PointF(1200.7f, 31.1f));
    };
    const auto bounds = [] { return RectF(-902, 10, 2104, 24); };
    CPixelMemo memo;
    Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
    Bitmap direct(kSize, kSize, PixelFormat32bppPARGB);
    int drawn = 0;
    const auto paint = [&](int changedX) {
        PaintBackground(image);
        PaintBackground(direct);
        if (changedX >= 0) {
            image.SetPixel(changedX, 22, Color(0xFF000000));
            direct.SetPixel(changedX, 22, Color(0xFF000000));
        }
        Graphics g(&image), h(&direct);
        const CPixelMemoScope scope(g, &memo);
        DrawRemembered(g, "long line", bounds, [&] {
            ++drawn;
            line(g);
        });
        line(h);
    };
    paint(-1);
    EXPECT_EQ(memo.GetCount(), 1u);
    paint(-1);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(memo.GetHits(), 1u);
    EXPECT_TRUE(SamePixels(image, direct));
    paint(30);
    EXPECT_EQ(drawn, 2);
    EXPECT_TRUE(SamePixels(image, direct));
}

TEST(PixelMemo, ADrawingWhollyOutsideWhatCanBeDrawnOnIsLeftOut)
{
    struct Case {
        const char* what;
        float x, y;
        void (*prepare)(Graphics& g);
        int drawn;
    };
    const Case cases[] = {
        {"beyond the surface's left edge", -12, 20, [](Graphics&) {}, 0},
        {"beyond its bottom edge", 20, 58, [](Graphics&) {}, 0},
        {"beside the clip", 20, 20, [](Graphics& g) { g.SetClip(RectF(32, 0, 16, 48)); }, 0},
        {"partly beyond the edge, drawn", -4, 20, [](Graphics&) {}, 1},
        {"under a round clip, drawn", 20, 20,
         [](Graphics& g) {
             GraphicsPath round;
             round.AddEllipse(RectF(2, 2, 44, 44));
             g.SetClip(&round);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPixelMemo memo;
        Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
        PaintBackground(image);
        Graphics g(&image);
        c.prepare(g);
        const CPixelMemoScope scope(g, &memo);
        int drawn = 0;
        DrawThroughMemo(g, c.x, c.y, drawn);
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(PixelMemo, ADrawingInsideARememberedOneIsPartOfIt)
{
    CPixelMemo memo;
    Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
    Graphics g(&image);
    const CPixelMemoScope scope(g, &memo);
    int outer = 0, inner = 0;
    const auto draw = [&] {
        PaintBackground(image);
        DrawRemembered(
            g, "outer", [] { return RectF(10, 10, 28, 28); },
            [&] {
                ++outer;
                DrawThroughMemo(g, 24, 24, inner);
            });
    };
    draw();
    draw();
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(memo.GetCount(), 1u) << "only the outer drawing is remembered";
}

// A background that repeats every 16 pixels each way, in a shade of its own.
void PaintTiles(Bitmap& image, BYTE shade)
{
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            image.SetPixel(x, y, Color(255, static_cast<BYTE>(x % 16 * 9), static_cast<BYTE>(y % 16 * 9), shade));
}

// The ring about the point, drawn from the point's whole pixel.
void DrawFromOrigin(Graphics& g, float x, float y, int& drawn)
{
    const CWholePixelOrigin origin(g, PointF(x, y));
    DrawThroughMemo(g, origin.GetRest().X, origin.GetRest().Y, drawn);
}

TEST(PixelMemo, ADrawingFromAWholePixelOriginIsCopiedWhereverItFindsThePixelsItFoundBefore)
{
    struct Place {
        const char* what;
        float x, y;
        BYTE shade;
        bool copied;
    };
    const Place places[] = {
        {"first", 14.25f, 12.5f, 40, false},
        {"16 pixels to the right, over the same pixels", 30.25f, 12.5f, 40, true},
        {"16 pixels down", 14.25f, 28.5f, 40, true},
        {"7 pixels to the right, over other pixels", 21.25f, 12.5f, 40, false},
        {"at another fraction of a pixel", 14.75f, 12.5f, 40, false},
        {"over another shade", 14.25f, 12.5f, 200, false},
        {"the first shade, kept beside the other", 30.25f, 28.5f, 40, true},
        {"the other shade, elsewhere", 14.25f, 28.5f, 200, true},
    };
    CPixelMemo memo;
    int drawn = 0;
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        Bitmap image(kSize, kSize, PixelFormat32bppPARGB), direct(kSize, kSize, PixelFormat32bppPARGB);
        PaintTiles(image, place.shade);
        PaintTiles(direct, place.shade);
        const int before = drawn;
        {
            Graphics g(&image), h(&direct);
            const CPixelMemoScope scope(g, &memo);
            DrawFromOrigin(g, place.x, place.y, drawn);
            int unused = 0;
            DrawFromOrigin(h, place.x, place.y, unused);
        }
        EXPECT_EQ(drawn - before, place.copied ? 0 : 1);
        EXPECT_TRUE(SamePixels(image, direct));
    }
}

TEST(PixelMemo, OneDrawingKeepsEveryBackgroundItIsDrawnOver)
{
    // The same ring at the same place over eight shades, then over each
    // again: each is copied in, whatever the number of backgrounds.
    CPixelMemo memo;
    Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
    Graphics g(&image);
    const CPixelMemoScope scope(g, &memo);
    int drawn = 0;
    for (int round = 0; round < 2; ++round)
        for (int shade = 0; shade < 8; ++shade) {
            PaintTiles(image, static_cast<BYTE>(shade * 30));
            DrawThroughMemo(g, 20.3f, 21.6f, drawn);
        }
    EXPECT_EQ(drawn, 8);
    EXPECT_EQ(memo.GetHits(), 8u);
    EXPECT_EQ(memo.GetCount(), 8u);
}

TEST(PixelMemo, KeepsNoMoreThanItsBytesDroppingTheLeastRecentlyUsed)
{
    // Each drawing keeps two copies of about 20 x 17 pixels.
    CPixelMemo memo(12000);
    Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
    PaintBackground(image);
    Graphics g(&image);
    const CPixelMemoScope scope(g, &memo);
    int drawn = 0;
    const float places[] = {12, 13, 14, 15, 16, 17, 18, 19};
    for (float x : places) {
        PaintBackground(image);
        DrawThroughMemo(g, x, 20, drawn);
        EXPECT_LE(memo.GetBytes(), 12000u);
    }
    ASSERT_LT(memo.GetCount(), std::size(places)) << "some were dropped";
    ASSERT_GT(memo.GetCount(), 1u);
    // The latest is kept and the first is gone.
    const int before = drawn;
    PaintBackground(image);
    DrawThroughMemo(g, 19, 20, drawn);
    EXPECT_EQ(drawn, before);
    PaintBackground(image);
    DrawThroughMemo(g, 12, 20, drawn);
    EXPECT_EQ(drawn, before + 1);
    memo.Clear();
    EXPECT_EQ(memo.GetCount(), 0u);
    EXPECT_EQ(memo.GetBytes(), 0u);
}

// Frames: a surface filled from a description, then translucent rings
// drawn through the memo, each over the one before, so that a ring copied
// in over pixels other than those it found shows.
struct Ring {
    float x, y;
    ARGB colour;
};

const Ring kRings[] = {
    {14.3f, 15.6f, 0xA0E04020},
    {22.3f, 19.6f, 0x8020A0E0},
    {29.3f, 24.6f, 0x9040E040},
    {25.3f, 32.6f, 0xB0C0C020},
};

// copy: drawn as a drawing that is little more than a copy
// (DrawCopyRemembered), described from its whole pixel.
void DrawRing(Graphics& g, const Ring& ring, int& drawn, bool copy = false)
{
    const auto draw = [&] {
        ++drawn;
        DrawShapes(g, ring.x, ring.y, ring.colour);
    };
    const float restX = ring.x - std::floor(ring.x), restY = ring.y - std::floor(ring.y);
    std::string description = copy ? Describe(restX, restY) : Describe(ring.x, ring.y);
    DescribeValue(description, ring.colour);
    if (!copy) {
        DrawRemembered(
            g, description, [&] { return RingBounds(ring.x, ring.y); }, draw);
        return;
    }
    DrawCopyRemembered(
        g, description, static_cast<int>(std::floor(ring.x)), static_cast<int>(std::floor(ring.y)),
        [&] { return RingBounds(restX, restY); }, draw);
}

// What a frame does besides drawing the rings: before the ring of each
// index (kRings' size: after the last), and how it is filled.
struct FrameSteps {
    std::function<void(Bitmap& image, Graphics& g, std::size_t ring)> before = [](Bitmap&, Graphics&, std::size_t) {};
    std::function<void(Graphics& g)> prepare = [](Graphics&) {}; // before the frame starts
    int scroll = 0;                                              // pixels, right and down
    int size = kSize;
    std::vector<Ring> rings{std::begin(kRings), std::end(kRings)};
    bool copies = false; // the rings drawn as copies (DrawCopyRemembered)
};

// The frame through the memo (null: drawn without one) into image.
void DrawFrameOfRings(Bitmap& image, CPixelMemo* memo, const FrameSteps& steps, int& drawn)
{
    Graphics g(&image);
    steps.prepare(g);
    PaintBackground(image, steps.scroll, steps.scroll);
    g.TranslateTransform(static_cast<REAL>(steps.scroll), static_cast<REAL>(steps.scroll));
    std::string fill("rings' frame");
    DescribeValue(fill, steps.scroll);
    const CPixelMemoScope scope(g, memo);
    const CPixelMemoFrame frame(g, memo, fill);
    for (std::size_t i = 0; i < steps.rings.size(); ++i) {
        steps.before(image, g, i);
        DrawRing(g, steps.rings[i], drawn, steps.copies);
    }
    steps.before(image, g, steps.rings.size());
}

// A frame drawn after one of the four rings alone, with a difference: the
// rings it copies in without a compare (as the frame before drew them), and
// its pixels against the same frame drawn without a memo.
TEST(PixelMemo, AFrameRepeatingTheOneBeforeCopiesItsDrawingsWithoutComparingThePixels)
{
    const Pen across(Color(0xFF000000), 1.0f);
    const auto lineBefore = [&](std::size_t at) {
        return [&, at](Bitmap&, Graphics& g, std::size_t ring) {
            if (ring == at)
                g.DrawLine(&across, 0.0f, 24.5f, 48.0f, 24.5f);
        };
    };
    struct Case {
        const char* what;
        FrameSteps second;
        std::size_t repeated;
    };
    std::vector<Case> cases = {
        {"the same frame", {}, 4},
        {"a line drawn outside the memo before the first ring", {.before = lineBefore(0)}, 0},
        {"a line drawn outside the memo before the third ring", {.before = lineBefore(2)}, 2},
        {"a pixel of the image set before the second ring",
         {.before =
              [](Bitmap& image, Graphics&, std::size_t ring) {
                  if (ring == 1)
                      image.SetPixel(22, 19, Color(0xFFFFFFFF));
              }},
         1},
        {"drawn on through another graphics of the surface before the second ring",
         {.before =
              [&](Bitmap& image, Graphics&, std::size_t ring) {
                  if (ring == 1) {
                      Graphics other(&image);
                      other.DrawLine(&across, 0.0f, 18.5f, 48.0f, 18.5f);
                  }
              }},
         1},
        {"a clip set before the third ring, cutting it",
         {.before =
              [](Bitmap&, Graphics& g, std::size_t ring) {
                  if (ring == 2)
                      g.SetClip(RectF(0, 0, 34, 48));
              }},
         2},
        {"scrolled by whole pixels (another fill)", {.scroll = 3}, 0},
        {"clipped before the frame starts", {.prepare = [](Graphics& g) { g.SetClip(RectF(0, 0, 40, 40)); }}, 0},
        {"on a larger surface", {.size = kSize + 8}, 0},
    };
    // The second ring in another colour: the third and fourth, over it,
    // find other pixels.
    Case changed{"the second ring in another colour", {}, 1};
    changed.second.rings[1].colour = 0x80E0A020;
    cases.push_back(changed);
    // The first ring gone: the second is the first drawn.
    Case gone{"the first ring left out", {}, 0};
    gone.second.rings.erase(gone.second.rings.begin());
    cases.push_back(gone);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPixelMemo memo;
        int drawn = 0;
        {
            Bitmap first(kSize, kSize, PixelFormat32bppPARGB);
            DrawFrameOfRings(first, &memo, {}, drawn);
        }
        ASSERT_EQ(drawn, 4);
        const int size = c.second.size;
        Bitmap remembered(size, size, PixelFormat32bppPARGB), direct(size, size, PixelFormat32bppPARGB);
        DrawFrameOfRings(remembered, &memo, c.second, drawn);
        int unused = 0;
        DrawFrameOfRings(direct, nullptr, c.second, unused);
        EXPECT_EQ(memo.GetRepeated(), c.repeated);
        EXPECT_TRUE(SamePixels(remembered, direct, size));
    }
}

TEST(PixelMemo, AFrameRepeatsTheOneBeforeOnAnotherSurfaceAndFrameAfterFrame)
{
    CPixelMemo memo;
    int drawn = 0;
    for (int frame = 0; frame < 3; ++frame) {
        Bitmap remembered(kSize, kSize, PixelFormat32bppPARGB), direct(kSize, kSize, PixelFormat32bppPARGB);
        DrawFrameOfRings(remembered, &memo, {}, drawn);
        int unused = 0;
        DrawFrameOfRings(direct, nullptr, {}, unused);
        EXPECT_TRUE(SamePixels(remembered, direct, kSize));
    }
    EXPECT_EQ(drawn, 4);
    EXPECT_EQ(memo.GetRepeated(), 8u);
    // Drawings outside a frame, or with another graphics than the frame's,
    // compare what they find.
    Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
    PaintBackground(image);
    Graphics g(&image);
    const CPixelMemoScope scope(g, &memo);
    for (const Ring& ring : kRings)
        DrawRing(g, ring, drawn);
    EXPECT_EQ(memo.GetRepeated(), 8u);
    memo.Clear();
    DrawFrameOfRings(image, &memo, {}, drawn);
    EXPECT_EQ(memo.GetRepeated(), 0u) << "a memo cleared keeps no frame";
}

// A memo too small for a frame's rings drops the first ones while drawing
// it: the next frame repeats nothing of what was dropped, nor anything
// after it, and still equals the frame drawn.
TEST(PixelMemo, AFrameRepeatsNoDrawingTheMemoDropped)
{
    CPixelMemo memo(7000); // about two rings
    int drawn = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Bitmap remembered(kSize, kSize, PixelFormat32bppPARGB), direct(kSize, kSize, PixelFormat32bppPARGB);
        DrawFrameOfRings(remembered, &memo, {}, drawn);
        int unused = 0;
        DrawFrameOfRings(direct, nullptr, {}, unused);
        EXPECT_TRUE(SamePixels(remembered, direct, kSize));
        ASSERT_LT(memo.GetCount(), 4u);
    }
    EXPECT_EQ(memo.GetRepeated(), 0u);
    EXPECT_EQ(drawn, 12);
}

// Drawings that are little more than a copy are drawn in a frame that does
// not repeat the one before, and noted; remembered in the next, which
// repeats it; copied in without a compare in the one after.
TEST(PixelMemo, ACopyIsRememberedOnlyWhereAFrameRepeatsTheOneBefore)
{
    struct Case {
        const char* what;
        FrameSteps second;
        int drawnSecond, drawnThird;
        std::size_t repeatedThird;
    };
    FrameSteps changed{.copies = true};
    changed.rings[2].colour = 0x80E0A020;
    const Case cases[] = {
        {"the same frames", {.copies = true}, 4, 0, 4},
        // Remembered in the second while it repeated the first, up to the
        // changed ring; the last, drawn after the frames parted, is
        // remembered in the third.
        {"the third ring in another colour in the second", changed, 4, 1, 3},
        {"a line drawn outside the memo before the second ring in the second",
         {.before =
              [](Bitmap&, Graphics& g, std::size_t ring) {
                  if (ring == 1) {
                      const Pen across(Color(0xFF000000), 1.0f);
                      g.DrawLine(&across, 0.0f, 20.5f, 48.0f, 20.5f);
                  }
              },
          .copies = true},
         4,
         3,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPixelMemo memo;
        int drawn = 0;
        const auto frame = [&](const FrameSteps& steps) {
            Bitmap remembered(kSize, kSize, PixelFormat32bppPARGB), direct(kSize, kSize, PixelFormat32bppPARGB);
            const int before = drawn;
            DrawFrameOfRings(remembered, &memo, steps, drawn);
            int unused = 0;
            DrawFrameOfRings(direct, nullptr, steps, unused);
            EXPECT_TRUE(SamePixels(remembered, direct, kSize));
            return drawn - before;
        };
        EXPECT_EQ(frame({.copies = true}), 4);
        EXPECT_EQ(memo.GetCount(), 0u) << "nothing kept in a frame that repeats none";
        EXPECT_EQ(frame(c.second), c.drawnSecond);
        EXPECT_EQ(memo.GetRepeated(), 0u);
        EXPECT_EQ(frame(c.second), c.drawnThird);
        EXPECT_EQ(memo.GetRepeated(), c.repeatedThird);
    }
}

} // namespace
