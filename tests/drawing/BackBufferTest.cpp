// Back buffers and their draw contract, the quality, sharp and clip scopes,
// and the flicker-free memory context.

#include "DrawingTestSupport.h"

#include "drawing/BackBuffer.h"
#include "drawing/DrawingScopes.h"
#include "drawing/FlickerFreeDC.h"

using namespace Gdiplus;

namespace {

constexpr ARGB kRed = 0xFFFF0000;
constexpr ARGB kWhite = 0xFFFFFFFF;

// A 200 x 100 buffer rendered red.
void RenderRed(CBackBuffer& buffer)
{
    buffer.SetSize(200, 100);
    ASSERT_FALSE(buffer.DrawTo(nullptr, nullptr)); // made anew, empty
    buffer.GetGraphics()->Clear(kRed);
}

// The pixels of the canvas that are red form exactly the rectangle.
void ExpectRedExactly(const TestCanvas& canvas, int width, int height, const CRect& red)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(canvas.Pixel(x, y), red.PtInRect(CPoint(x, y)) ? kRed : kWhite) << x << "," << y;
}

} // namespace

TEST(BackBuffer, AreaDrawsCopyTheirPartAtItsOwnPlace)
{
    CBackBuffer buffer;
    RenderRed(buffer);
    const struct {
        CRect area; // left, top, right, bottom
        CRect drawn;
    } cases[] = {
        {CRect(10, 20, 110, 70), CRect(10, 20, 110, 70)},
        {CRect(150, 50, 260, 90), CRect(150, 50, 200, 90)}, // over the right edge: the overlap only
        {CRect(-20, -10, 5, 5), CRect(0, 0, 5, 5)},
        {CRect(210, 10, 250, 20), CRect()}, // wholly outside: nothing
    };
    for (const auto& c : cases) {
        TestCanvas target(300, 200);
        EXPECT_TRUE(buffer.DrawTo(&target.graphics, &c.area));
        ExpectRedExactly(target, 300, 200, c.drawn);
    }
    TestCanvas whole(300, 200);
    EXPECT_TRUE(buffer.DrawTo(&whole.graphics, nullptr));
    ExpectRedExactly(whole, 300, 200, CRect(0, 0, 200, 100));
}

TEST(BackBuffer, TheDrawContract)
{
    TestCanvas target(250, 120);
    CBackBuffer buffer;
    buffer.SetSize(200, 100);
    EXPECT_FALSE(buffer.DrawCachedTo(&target.graphics)); // made, empty: render
    buffer.GetGraphics()->Clear(kRed);
    EXPECT_TRUE(buffer.DrawCachedTo(&target.graphics));
    EXPECT_EQ(target.Pixel(199, 99), kRed);
    EXPECT_EQ(target.Pixel(200, 99), kWhite);

    const Bitmap* kept = buffer.GetBitmap();
    buffer.SetSize(200, 100);
    EXPECT_EQ(buffer.GetBitmap(), kept); // the same size keeps the buffer
    buffer.SetSize(201, 100);
    EXPECT_EQ(buffer.GetBitmap(), nullptr);
    EXPECT_FALSE(buffer.DrawCachedTo(&target.graphics));

    // Release drops the content; Release and Recreate make it anew at once.
    buffer.Release();
    buffer.Recreate();
    EXPECT_TRUE(buffer.DrawTo(&target.graphics, nullptr));
    // A buffer made anew shows its new content, not an old cached copy.
    EXPECT_TRUE(buffer.DrawCachedTo(&target.graphics));
    buffer.GetGraphics()->Clear(0xFF0000FF);
    buffer.Recreate();
    buffer.GetGraphics()->Clear(0xFF00FF00);
    EXPECT_TRUE(buffer.DrawCachedTo(&target.graphics));
    EXPECT_EQ(target.Pixel(5, 5), 0xFF00FF00u);

    // A zero dimension: Recreate does nothing; the first draw makes a buffer
    // without pixels and asks for a render, the next ones draw nothing.
    CBackBuffer empty;
    empty.SetSize(0, 100);
    empty.Recreate();
    EXPECT_EQ(empty.GetBitmap(), nullptr);
    EXPECT_FALSE(empty.DrawCachedTo(&target.graphics));
    EXPECT_TRUE(empty.DrawCachedTo(&target.graphics));
    EXPECT_TRUE(empty.DrawTo(&target.graphics, nullptr));
}

TEST(BackBuffer, AnInvalidatedBufferKeepsItsBitmapAndShowsTheNewRender)
{
    TestCanvas target(200, 100);
    CBackBuffer buffer;
    RenderRed(buffer);
    ASSERT_TRUE(buffer.DrawCachedTo(&target.graphics));
    ASSERT_EQ(target.Pixel(10, 10), kRed);
    // The last render left a clip and a transform behind.
    buffer.GetGraphics()->SetClip(RectF(0, 0, 5, 5));
    buffer.GetGraphics()->TranslateTransform(50.0f, 50.0f);

    const Bitmap* kept = buffer.GetBitmap();
    buffer.Invalidate();
    EXPECT_FALSE(buffer.DrawCachedTo(&target.graphics)); // render first
    EXPECT_EQ(buffer.GetBitmap(), kept);
    // The render starts unclipped and untransformed: a clear covers it all.
    buffer.GetGraphics()->Clear(0xFF0000FF);
    EXPECT_TRUE(buffer.DrawCachedTo(&target.graphics));
    EXPECT_EQ(target.Pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(target.Pixel(199, 99), 0xFF0000FFu);

    // An area draw after Invalidate asks for the render too, and the whole
    // draw that follows shows it, not the cached copy of the render before.
    buffer.Invalidate();
    const Rect area(0, 0, 200, 100);
    EXPECT_FALSE(buffer.DrawAreaTo(&target.graphics, &area));
    buffer.GetGraphics()->Clear(0xFF00FF00);
    EXPECT_TRUE(buffer.DrawCachedTo(&target.graphics));
    EXPECT_EQ(target.Pixel(120, 60), 0xFF00FF00u);
    EXPECT_EQ(buffer.GetBitmap(), kept);

    // A new size still makes the buffer anew.
    buffer.Invalidate();
    buffer.SetSize(150, 100);
    EXPECT_EQ(buffer.GetBitmap(), nullptr);
    EXPECT_FALSE(buffer.DrawCachedTo(&target.graphics));
    EXPECT_NE(buffer.GetGraphics(), nullptr);

    // Without a bitmap Invalidate changes nothing: the draw makes one.
    CBackBuffer none;
    none.SetSize(20, 10);
    none.Invalidate();
    EXPECT_FALSE(none.DrawCachedTo(&target.graphics));
    none.GetGraphics()->Clear(kRed);
    EXPECT_TRUE(none.DrawCachedTo(&target.graphics));
}

TEST(BackBuffer, ACachedCopyThatNoLongerFitsCostsOneRender)
{
    // The cached copy is made for the 32-bit ARGB target; a target with
    // another pixel layout refuses it once, then the remade buffer fits.
    CBackBuffer buffer;
    buffer.SetSize(20, 10);
    TestCanvas argb(20, 10);
    Bitmap rgbBitmap(20, 10, PixelFormat32bppRGB);
    Graphics rgb(&rgbBitmap);
    EXPECT_FALSE(buffer.DrawCachedTo(&argb.graphics));
    EXPECT_TRUE(buffer.DrawCachedTo(&argb.graphics));
    EXPECT_FALSE(buffer.DrawCachedTo(&rgb));
    EXPECT_EQ(rgb.GetLastStatus(), WrongState);
    EXPECT_TRUE(buffer.DrawCachedTo(&rgb));

    // A target that cannot draw at all does not make its owner render for ever.
    Bitmap none(0, 0);
    Graphics broken(&none);
    CBackBuffer stuck;
    stuck.SetSize(20, 10);
    EXPECT_FALSE(stuck.DrawCachedTo(&broken));
    EXPECT_TRUE(stuck.DrawCachedTo(&broken));
    EXPECT_TRUE(stuck.DrawCachedTo(&broken));
}

TEST(DrawingScopes, NestedScopesRestoreInReverseOrder)
{
    TestCanvas canvas(10, 10);
    Graphics* g = &canvas.graphics;
    g->SetSmoothingMode(SmoothingModeHighSpeed);
    g->SetTextRenderingHint(TextRenderingHintSingleBitPerPixel);
    {
        const CGraphicsQualityScope quality(g, false);
        EXPECT_EQ(g->GetSmoothingMode(), SmoothingModeHighQuality);
        EXPECT_EQ(g->GetTextRenderingHint(), TextRenderingHintAntiAlias);
        {
            const CGraphicsSharpScope sharp(g, false);
            EXPECT_EQ(g->GetSmoothingMode(), SmoothingModeNone);
            EXPECT_EQ(g->GetTextRenderingHint(), TextRenderingHintSystemDefault);
            const CGraphicsQualityScope clearType(g, true);
            EXPECT_EQ(g->GetTextRenderingHint(), TextRenderingHintClearTypeGridFit);
        }
        EXPECT_EQ(g->GetSmoothingMode(), SmoothingModeHighQuality);
        EXPECT_EQ(g->GetTextRenderingHint(), TextRenderingHintAntiAlias);
    }
    EXPECT_EQ(g->GetSmoothingMode(), SmoothingModeHighSpeed);
    EXPECT_EQ(g->GetTextRenderingHint(), TextRenderingHintSingleBitPerPixel);
    const CGraphicsSharpScope clearTypeSharp(g, true);
    EXPECT_EQ(g->GetTextRenderingHint(), TextRenderingHintClearTypeGridFit);
}

TEST(DrawingScopes, AnInnerClipEndsInTheOuterClipNotUnclipped)
{
    TestCanvas canvas(10, 10);
    const SolidBrush black(0xFF000000);
    {
        const CClipRectScope outer(&canvas.graphics, RectF(1, 1, 8, 8));
        {
            const CClipRectScope inner(&canvas.graphics, RectF(4, 4, 2, 2));
            canvas.graphics.FillRectangle(&black, RectF(0, 0, 10, 10));
            EXPECT_EQ(canvas.Pixel(4, 4), 0xFF000000u);
            EXPECT_EQ(canvas.Pixel(3, 3), kWhite);
        }
        canvas.graphics.FillRectangle(&black, RectF(0, 0, 10, 10));
        EXPECT_EQ(canvas.Pixel(1, 1), 0xFF000000u);
        EXPECT_EQ(canvas.Pixel(0, 0), kWhite);
        EXPECT_EQ(canvas.Pixel(9, 9), kWhite);
    }
    canvas.graphics.FillRectangle(&black, RectF(0, 0, 10, 10));
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFF000000u);
}

TEST(FlickerFreeDC, PaintsOffScreenAndCopiesTheAreaWhenItGoes)
{
    // The target: a context over a 300 x 200 bitmap's pixels, white, with
    // its window origin moved, so that the painted area is in its logical
    // units; its background colour is blue.
    TestCanvas pixels(300, 200);
    HDC__ device;
    device.surface = pixels.bitmap.Surface();
    CDC target;
    target.Attach(&device);
    target.SetWindowOrg(5, 5);
    target.SetBkColor(RGB(0, 0, 255));

    const CRect area(10, 20, 110, 70); // device pixels (5, 15) to (105, 65)
    {
        Gdiplus::CFlickerFreeDC dc(&target, &area);
        EXPECT_EQ(dc.GetWindowOrg(), CPoint(10, 20));
        dc.FillSolidRect(20, 30, 10, 10, RGB(255, 0, 0)); // device (15, 25) to (25, 35)
        EXPECT_EQ(pixels.Pixel(20, 30), kWhite);          // nothing reaches the target yet
    }
    const struct {
        int x, y;
        ARGB colour;
    } cases[] = {{5, 15, 0xFF0000FF},  {104, 64, 0xFF0000FF}, {15, 25, kRed},    {24, 34, kRed},
                 {25, 35, 0xFF0000FF}, {4, 15, kWhite},       {105, 64, kWhite}, {50, 65, kWhite}};
    for (const auto& c : cases)
        EXPECT_EQ(pixels.Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;

    // Without a rectangle the target's clip box is painted.
    {
        Gdiplus::CFlickerFreeDC dc(&target);
        dc.FillSolidRect(5, 5, 1, 1, RGB(0, 255, 0));
    }
    EXPECT_EQ(pixels.Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(pixels.Pixel(299, 199), 0xFF0000FFu);
    target.Detach();
}

TEST(FlickerFreeDC, OnAPrintingContextDrawsStraightOntoIt)
{
    TestCanvas pixels(50, 50);
    HDC__ device;
    device.surface = pixels.bitmap.Surface();
    CDC printer;
    printer.Attach(&device);
    printer.m_bPrinting = TRUE;
    printer.SetBkColor(RGB(0, 0, 0));
    const CRect area(10, 10, 20, 20);
    {
        Gdiplus::CFlickerFreeDC dc(&printer, &area);
        EXPECT_TRUE(dc.IsPrinting());
        EXPECT_EQ(dc.m_hDC, printer.m_hDC);
        EXPECT_EQ(pixels.Pixel(15, 15), 0xFF000000u); // the background, at once
        dc.FillSolidRect(12, 12, 2, 2, RGB(255, 0, 0));
        EXPECT_EQ(pixels.Pixel(12, 12), kRed);
    }
    EXPECT_EQ(printer.m_hDC, &device); // the target's context outlives the object
    EXPECT_EQ(pixels.Pixel(9, 9), kWhite);
    printer.Detach();
}
