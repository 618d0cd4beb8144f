// The drawing layer over cairo and gdk-pixbuf: coverage of fills and lines,
// premultiplied pixels, path curves, matrices, clipping, image files and
// encoders. Expected pixels follow from the coverage arithmetic; curve
// points from the cubic approximation of a circle (k = 4/3 tan(θ/4)).

#include "platform/Gdiplus.h"

#include "tests/support/ScopedXdgFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

struct Canvas {
    explicit Canvas(int w, int h, Color background = 0xFFFFFFFF, PixelFormat format = PixelFormat32bppPARGB)
        : bitmap(w, h, format), graphics(&bitmap)
    {
        graphics.Clear(background);
    }
    ARGB At(int x, int y) const
    {
        Color c;
        bitmap.GetPixel(x, y, &c);
        return c.GetValue();
    }
    Bitmap bitmap;
    Graphics graphics;
};

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

CLSID EncoderFor(const std::u16string& mime)
{
    UINT count = 0, size = 0;
    GetImageEncodersSize(&count, &size);
    std::vector<ImageCodecInfo> encoders(count);
    GetImageEncoders(count, size, encoders.data());
    for (const ImageCodecInfo& e : encoders)
        if (mime == e.MimeType)
            return e.Clsid;
    ADD_FAILURE() << "no encoder";
    return CLSID{};
}

} // namespace

TEST(GdiplusFill, RectanglesCoverWholePixelsOrTheirShareOfThem)
{
    // Aliased: pixels whose centres lie inside. Antialiased: the covered share
    // of each pixel, black over white: 255 x (1 - share).
    Canvas sharp(10, 10);
    const SolidBrush black(0xFF000000);
    sharp.graphics.FillRectangle(&black, RectF(2, 3, 4, 5));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(sharp.At(x, y), (x >= 2 && x < 6 && y >= 3 && y < 8) ? 0xFF000000u : 0xFFFFFFFFu) << x << y;

    Canvas smooth(10, 10);
    smooth.graphics.SetSmoothingMode(SmoothingModeAntiAlias);
    smooth.graphics.FillRectangle(&black, RectF(1.5f, 1, 2, 1.25f));
    const struct {
        int x, y;
        double share;
    } cases[] = {{1, 1, 0.5}, {2, 1, 1.0}, {3, 1, 0.5}, {2, 2, 0.25}, {1, 2, 0.125}, {4, 1, 0.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(Color(smooth.At(c.x, c.y)).GetR(), 255 * (1 - c.share), 1.5) << c.x << "," << c.y;
}

TEST(GdiplusFill, PremultipliedPixelsAndCompositing)
{
    // 0x80FF0000 stored premultiplied: red 255 x 128 / 255 = 128; read back
    // straight. Over opaque white: green and blue 255 x (1 - 128/255) = 127.
    Canvas clear(2, 1, 0x00000000);
    const SolidBrush halfRed(0x80FF0000);
    clear.graphics.FillRectangle(&halfRed, RectF(0, 0, 2, 1));
    BitmapData data;
    ASSERT_EQ(clear.bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
    EXPECT_EQ(static_cast<const ARGB*>(data.Scan0)[0], 0x80800000u);
    clear.bitmap.UnlockBits(&data);
    ASSERT_EQ(clear.bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(static_cast<const ARGB*>(data.Scan0)[1], 0x80FF0000u);
    clear.bitmap.UnlockBits(&data);
    EXPECT_EQ(clear.At(0, 0), 0x80FF0000u);

    Canvas white(1, 1);
    white.graphics.FillRectangle(&halfRed, RectF(0, 0, 1, 1));
    const Color over(white.At(0, 0));
    EXPECT_EQ(over.GetA(), 255);
    EXPECT_EQ(over.GetR(), 255);
    EXPECT_NEAR(over.GetG(), 127, 1);
    EXPECT_NEAR(over.GetB(), 127, 1);

    // A write lock puts straight pixels back premultiplied.
    ASSERT_EQ(clear.bitmap.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    static_cast<ARGB*>(data.Scan0)[0] = 0x40FFFFFF;
    clear.bitmap.UnlockBits(&data);
    ASSERT_EQ(clear.bitmap.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
    EXPECT_EQ(static_cast<const ARGB*>(data.Scan0)[0], 0x40404040u);
    clear.bitmap.UnlockBits(&data);
}

TEST(GdiplusFill, LinearGradientsBlendAcrossTheRectangle)
{
    // Black to white downwards (90 degrees) over 100 rows: row y at its
    // centre is (y + 0.5) / 100 of the way.
    Canvas canvas(10, 100);
    const LinearGradientBrush down(RectF(0, 0, 10, 100), 0xFF000000, 0xFFFFFFFF, 90);
    canvas.graphics.FillRectangle(&down, RectF(0, 0, 10, 100));
    for (int y : {0, 25, 50, 99})
        EXPECT_NEAR(Color(canvas.At(5, y)).GetR(), 255 * (y + 0.5) / 100, 1.5) << y;
    EXPECT_EQ(canvas.At(0, 40), canvas.At(9, 40));

    // 45 degrees across a 100 x 50 rectangle spans its extent along the
    // diagonal direction, (100 + 50) / sqrt(2), about the centre.
    const LinearGradientBrush diagonal(RectF(0, 0, 100, 50), 0xFF000000, 0xFFFFFFFF, 45);
    const double half = 150 / std::sqrt(2.0) / 2, d = half / std::sqrt(2.0);
    EXPECT_NEAR(diagonal.StartPoint().X, 50 - d, 1e-4);
    EXPECT_NEAR(diagonal.StartPoint().Y, 25 - d, 1e-4);
    EXPECT_NEAR(diagonal.EndPoint().X, 50 + d, 1e-4);
    EXPECT_NEAR(diagonal.EndPoint().Y, 25 + d, 1e-4);
}

TEST(GdiplusLines, PenWidthCapsAndDashes)
{
    // A 2-pixel line along y = 5 covers rows 4 and 5; flat caps end at x 1
    // and 7; round caps reach one pen half-width further.
    Canvas flat(10, 10);
    const Pen pen(0xFF000000, 2);
    flat.graphics.DrawLine(&pen, PointF(1, 5), PointF(7, 5));
    EXPECT_EQ(flat.At(1, 4), 0xFF000000u);
    EXPECT_EQ(flat.At(6, 5), 0xFF000000u);
    EXPECT_EQ(flat.At(0, 5), 0xFFFFFFFFu);
    EXPECT_EQ(flat.At(7, 5), 0xFFFFFFFFu);
    EXPECT_EQ(flat.At(3, 3), 0xFFFFFFFFu);

    Canvas round(10, 10);
    Pen capped(0xFF000000, 2);
    capped.SetStartCap(LineCapRound);
    capped.SetEndCap(LineCapRound);
    round.graphics.DrawLine(&capped, PointF(2, 5), PointF(6, 5));
    EXPECT_EQ(round.At(1, 5), 0xFF000000u); // centre (1.5, 5.5) lies within 1 of (2, 5)
    EXPECT_EQ(round.At(6, 4), 0xFF000000u);
    EXPECT_EQ(round.At(1, 3), 0xFFFFFFFFu);

    // Dash: 3 pen widths on, 1 off, from the start.
    Canvas dashed(20, 3);
    Pen dash(0xFF000000, 1);
    dash.SetDashStyle(DashStyleDash);
    dashed.graphics.DrawLine(&dash, PointF(0, 1.5f), PointF(16, 1.5f));
    std::string pattern;
    for (int x = 0; x < 8; ++x)
        pattern += dashed.At(x, 1) == 0xFF000000u ? '#' : '.';
    EXPECT_EQ(pattern, "###.###.");
}

TEST(GdiplusPath, ArcsBecomeQuarterCurvesAndFiguresJoin)
{
    GraphicsPath path;
    path.AddArc(10, 20, 8, 8, 180, 90);
    path.AddLine(14, 20, 30, 20);
    path.CloseFigure();
    const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * 4; // radius 4
    const std::vector<PointF>& p = path.Points();
    const std::vector<BYTE>& t = path.Types();
    ASSERT_EQ(p.size(), 5u); // the line starts where the arc ends: no join point
    const double expected[5][2] = {{10, 24}, {10, 24 - k}, {14 - k, 20}, {14, 20}, {30, 20}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(p[i].X, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(p[i].Y, expected[i][1], 1e-4) << i;
    }
    EXPECT_EQ(std::vector<BYTE>(t.begin(), t.end()),
              (std::vector<BYTE>{PathPointTypeStart, PathPointTypeBezier, PathPointTypeBezier, PathPointTypeBezier,
                                 PathPointTypeLine | PathPointTypeCloseSubpath}));

    // A separate part joins the open figure's end with a straight line.
    GraphicsPath joined;
    joined.AddLine(0, 0, 5, 0);
    joined.AddLine(5, 5, 0, 5);
    EXPECT_EQ(joined.GetPointCount(), 4);

    // The direction angle of an ellipse: 45 degrees on (0, 0, 20, 10) is the
    // point (10 + t, 5 + t) with (t/10)^2 + (t/5)^2 = 1.
    GraphicsPath ellipse;
    ellipse.AddArc(0, 0, 20, 10, 45, 0);
    const double e = 1 / std::sqrt(1 / 100.0 + 1 / 25.0);
    EXPECT_NEAR(ellipse.Points()[0].X, 10 + e, 1e-4);
    EXPECT_NEAR(ellipse.Points()[0].Y, 5 + e, 1e-4);

    // Bounds follow the curves, not their control points; a quarter-circle
    // cubic strays at most 2.73e-4 of the radius from the circle.
    GraphicsPath circle;
    circle.AddArc(0, 0, 10, 10, 30, 360);
    RectF bounds;
    circle.GetBounds(&bounds);
    const double stray = 2.73e-4 * 5;
    EXPECT_NEAR(bounds.X, 0, stray);
    EXPECT_NEAR(bounds.Y, 0, stray);
    EXPECT_NEAR(bounds.Width, 10, 2 * stray);
    EXPECT_NEAR(bounds.Height, 10, 2 * stray);

    EXPECT_EQ(circle.AddArc(0, 0, 0, 10, 0, 90), InvalidParameter);
    EXPECT_EQ(circle.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(circle.GetLastStatus(), Ok);
}

TEST(GdiplusMatrix, PrependAppliesFirstAndSingularMatricesStay)
{
    Matrix m;
    m.Translate(10, 20);
    m.Scale(2, 3, MatrixOrderPrepend); // scale first, then translate
    PointF p(1, 1);
    m.TransformPoints(&p);
    EXPECT_FLOAT_EQ(p.X, 12);
    EXPECT_FLOAT_EQ(p.Y, 23);
    m.Scale(2, 2, MatrixOrderAppend); // after everything
    p = PointF(1, 1);
    m.TransformPoints(&p);
    EXPECT_FLOAT_EQ(p.X, 24);
    EXPECT_FLOAT_EQ(p.Y, 46);
    ASSERT_EQ(m.Invert(), Ok);
    m.TransformPoints(&p);
    EXPECT_NEAR(p.X, 1, 1e-5);
    EXPECT_NEAR(p.Y, 1, 1e-5);

    Matrix flat(1, 0, 0, 0, 5, 5);
    EXPECT_FALSE(flat.IsInvertible());
    EXPECT_EQ(flat.Invert(), InvalidParameter);
    REAL e[6];
    flat.GetElements(e);
    EXPECT_EQ(e[0], 1);
    EXPECT_EQ(e[4], 5);
}

TEST(GdiplusClip, ClipsReplaceIntersectAndRestore)
{
    Canvas canvas(10, 10);
    const SolidBrush black(0xFF000000);
    Region unclipped;
    canvas.graphics.GetClip(&unclipped);
    EXPECT_TRUE(unclipped.IsInfinite(&canvas.graphics));

    canvas.graphics.SetClip(RectF(2, 2, 6, 6));
    const Region right(RectF(4, 0, 10, 10));
    canvas.graphics.SetClip(&right, CombineModeIntersect);
    RectF bounds;
    canvas.graphics.GetClipBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(RectF(4, 2, 4, 6)));
    canvas.graphics.FillRectangle(&black, RectF(0, 0, 10, 10));
    EXPECT_EQ(canvas.At(4, 2), 0xFF000000u);
    EXPECT_EQ(canvas.At(7, 7), 0xFF000000u);
    EXPECT_EQ(canvas.At(3, 5), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(8, 5), 0xFFFFFFFFu);

    canvas.graphics.SetClip(&unclipped);
    canvas.graphics.FillRectangle(&black, RectF(0, 0, 1, 1));
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    // Either the whole plane or the whole plane, but not both: nothing.
    EXPECT_EQ(canvas.graphics.SetClip(&unclipped, CombineModeXor), Ok);
    canvas.graphics.FillRectangle(&black, RectF(0, 0, 10, 10));
    EXPECT_EQ(canvas.At(9, 9), 0xFFFFFFFFu);
}

// What drawing can reach: the surface, within the clip, in the world
// coordinates of the moment.
TEST(GdiplusClip, VisibleClipBoundsAreTheClipsWithinTheSurface)
{
    Canvas canvas(20, 10);
    RectF bounds;
    EXPECT_EQ(canvas.graphics.GetVisibleClipBounds(&bounds), Ok);
    EXPECT_TRUE(bounds.Equals(RectF(0, 0, 20, 10)));
    canvas.graphics.SetClip(RectF(15, 2, 10, 4));
    canvas.graphics.GetVisibleClipBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(RectF(15, 2, 5, 4)));
    canvas.graphics.TranslateTransform(-5, 1);
    canvas.graphics.GetVisibleClipBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(RectF(20, 1, 5, 4)));
    canvas.graphics.ResetClip();
    canvas.graphics.GetVisibleClipBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(RectF(5, -1, 20, 10)));
    EXPECT_EQ(canvas.graphics.GetVisibleClipBounds(nullptr), InvalidParameter);
}

// A mask clip made only over the region's bounds gives the pixels a
// whole-surface mask gives: a figure cut out of a small clip, drawn through
// a device context whose origin moves the surface.
TEST(GdiplusClip, ExcludedFiguresWithinASmallClip)
{
    Canvas canvas(40, 40);
    const SolidBrush black(0xFF000000);
    GraphicsPath circle;
    circle.AddEllipse(RectF(20, 20, 10, 10));
    canvas.graphics.TranslateTransform(3, 2);
    canvas.graphics.SetClip(RectF(18, 18, 14, 14));
    canvas.graphics.SetClip(&circle, CombineModeExclude);
    canvas.graphics.FillRectangle(&black, RectF(-10, -10, 60, 60));
    // Device pixels: the clip covers 21..34 x 20..33, the hole is centred on (28, 27) with radius 5.
    const struct {
        int x, y;
        ARGB expected;
    } pixels[] = {
        {21, 20, 0xFF000000u}, {34, 33, 0xFF000000u}, {20, 20, 0xFFFFFFFFu}, {35, 33, 0xFFFFFFFFu},
        {34, 34, 0xFFFFFFFFu}, {28, 27, 0xFFFFFFFFu}, {24, 27, 0xFFFFFFFFu}, {22, 27, 0xFF000000u},
        {22, 21, 0xFF000000u}, {0, 0, 0xFFFFFFFFu},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(canvas.At(p.x, p.y), p.expected) << p.x << "," << p.y;
}

// A clip's edges follow the smoothing mode in force when it was set, not
// that of whatever was drawn before the drawing that applies it: a clip
// between pixels (2.3 to 7.7) covers pixels 2 to 7 whole when set without
// smoothing (their centres lie inside), and pixels 2 and 7 seven tenths
// when set with it; a circle's edge pixels are whole or partly covered the
// same way.
TEST(GdiplusClip, AClipCutsTheSameWayWhateverWasDrawnBeforeIt)
{
    // What was drawn before leaves no pixel: only its smoothing could count.
    const SolidBrush black(0xFF000000), clear(0x00000000);
    GraphicsPath circle;
    circle.AddEllipse(RectF(1.5f, 1.5f, 7, 7));
    const struct {
        const char* what;
        SmoothingMode clipSmoothing;
        bool circle;
    } clips[] = {
        {"rectangle, sharp", SmoothingModeNone, false},
        {"rectangle, smoothed", SmoothingModeAntiAlias, false},
        {"circle, sharp", SmoothingModeNone, true},
        {"circle, smoothed", SmoothingModeAntiAlias, true},
    };
    for (const auto& c : clips) {
        SCOPED_TRACE(c.what);
        std::vector<ARGB> first;
        for (SmoothingMode before : {SmoothingModeNone, SmoothingModeAntiAlias, SmoothingModeHighQuality}) {
            Canvas canvas(10, 10);
            canvas.graphics.SetSmoothingMode(before);
            canvas.graphics.FillEllipse(&clear, RectF(2, 2, 6, 6));
            canvas.graphics.SetSmoothingMode(c.clipSmoothing);
            if (c.circle)
                canvas.graphics.SetClip(&circle);
            else
                canvas.graphics.SetClip(RectF(2.3f, 2.3f, 5.4f, 5.4f));
            // The drawing that applies the clip draws with the other mode.
            canvas.graphics.SetSmoothingMode(c.clipSmoothing == SmoothingModeNone ? SmoothingModeAntiAlias
                                                                                  : SmoothingModeNone);
            canvas.graphics.FillRectangle(&black, RectF(0, 0, 10, 10));
            std::vector<ARGB> pixels;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    pixels.push_back(canvas.At(x, y));
            if (first.empty())
                first = pixels;
            else
                EXPECT_EQ(pixels, first) << "drawn after a drawing with smoothing " << before;
        }
        const ARGB inner = first[5 * 10 + 5], edge = first[5 * 10 + (c.circle ? 1 : 2)];
        const ARGB outside = first[5 * 10 + (c.circle ? 0 : 1)];
        EXPECT_EQ(inner, 0xFF000000u);
        EXPECT_EQ(outside, 0xFFFFFFFFu);
        if (c.clipSmoothing == SmoothingModeNone)
            EXPECT_EQ(edge, c.circle ? 0xFFFFFFFFu : 0xFF000000u); // centre 1.5 on the circle's edge, 2.5 inside
        else
            EXPECT_TRUE(edge != 0xFF000000u && edge != 0xFFFFFFFFu) << std::hex << edge;
    }
}

// Moved by whole pixels, a clip covers its pixels moved, as a drawing does:
// a smoothed clip of a rectangle between pixels with a circle taken out, set
// under world offsets of whole pixels, some large enough that the figures'
// coordinates plus the offset, in single precision, would round.
TEST(GdiplusClip, AClipMovedByWholePixelsCoversItsPixelsMoved)
{
    constexpr int kSide = 24;
    const SolidBrush black(0xFF000000);
    const auto clipped = [&](int dx, int dy) {
        Canvas canvas(dx + kSide, dy + kSide);
        canvas.graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        canvas.graphics.TranslateTransform(static_cast<REAL>(dx), static_cast<REAL>(dy));
        canvas.graphics.SetClip(RectF(2.3f, 1.7f, 19.1f, 20.45f));
        GraphicsPath circle;
        circle.AddEllipse(RectF(6.35f, 5.9f, 9.6f, 9.6f));
        canvas.graphics.SetClip(&circle, CombineModeExclude);
        canvas.graphics.FillRectangle(&black, RectF(0, 0, kSide, kSide));
        std::vector<ARGB> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels.push_back(canvas.At(dx + x, dy + y));
        return pixels;
    };
    const std::vector<ARGB> here = clipped(0, 0);
    const ARGB edge = here[12 * kSide + 2]; // seven tenths covered
    EXPECT_TRUE(edge != 0xFF000000u && edge != 0xFFFFFFFFu) << std::hex << edge;
    EXPECT_EQ(here[12 * kSide + 4], 0xFF000000u);
    EXPECT_EQ(here[12 * kSide + 11], 0xFFFFFFFFu); // inside the circle
    const struct {
        int dx, dy;
    } offsets[] = {{1, 0}, {37, 22}, {517, 0}, {0, 300}, {2999, 5}, {1234, 777}};
    for (const auto& o : offsets)
        EXPECT_EQ(clipped(o.dx, o.dy), here) << "moved by " << o.dx << "," << o.dy;
}

// An image at its own size over white, its pixels composited as
// premultiplied colour over what lies under them (a half-covering red:
// 128 + 255 * 127 / 255 in red, 127 in green and blue): at whole pixels
// under a translation, within a clip, from a part of the image, and at a
// fraction of a pixel, where it spreads over the pixels it straddles.
TEST(GdiplusImage, AnImageAtItsOwnSizeCoversItsPixelsAndNoOthers)
{
    Bitmap image(3, 2, PixelFormat32bppARGB);
    image.SetPixel(0, 0, Color(0xFF0000FF));
    image.SetPixel(1, 0, Color(0x80FF0000));
    image.SetPixel(2, 0, Color(0x00000000));
    image.SetPixel(0, 1, Color(0xFF00FF00));
    image.SetPixel(1, 1, Color(0xFF000000));
    image.SetPixel(2, 1, Color(0xFFFFFFFF));
    const ARGB half = 0xFFFF7F7Fu, white = 0xFFFFFFFFu;
    const struct {
        const char* what;
        REAL dx, dy; // translation
        RectF clip;  // empty: none
        REAL x, y;
        int left, top; // where the image's corner lands
    } cases[] = {
        {"at whole pixels", 0, 0, {}, 2, 3, 2, 3},
        {"moved by the transform", 1.5f, -0.5f, {}, 2.5f, 3.5f, 4, 3},
        {"within a clip", 0, 0, RectF(3, 0, 10, 10), 2, 3, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(8, 8);
        canvas.graphics.TranslateTransform(c.dx, c.dy);
        if (c.clip.Width > 0)
            canvas.graphics.SetClip(c.clip);
        EXPECT_EQ(canvas.graphics.DrawImage(&image, c.x, c.y), Ok);
        const bool clipped = c.clip.Width > 0;
        const int l = c.left, t = c.top;
        EXPECT_EQ(canvas.At(l, t), clipped ? white : 0xFF0000FFu);
        EXPECT_EQ(canvas.At(l + 1, t), half);
        EXPECT_EQ(canvas.At(l + 2, t), white);
        EXPECT_EQ(canvas.At(l, t + 1), clipped ? white : 0xFF00FF00u);
        EXPECT_EQ(canvas.At(l + 1, t + 1), 0xFF000000u);
        // Nothing beyond the image.
        for (int x = l - 1; x <= l + 3; ++x) {
            EXPECT_EQ(canvas.At(x, t - 1), white) << x;
            EXPECT_EQ(canvas.At(x, t + 2), white) << x;
        }
        EXPECT_EQ(canvas.At(l - 1, t), white);
        EXPECT_EQ(canvas.At(l + 3, t + 1), white);
    }

    // The image's second column alone.
    Canvas part(8, 8);
    part.graphics.DrawImage(&image, RectF(2, 3, 1, 2), 1, 0, 1, 2, UnitPixel);
    EXPECT_EQ(part.At(2, 3), half);
    EXPECT_EQ(part.At(2, 4), 0xFF000000u);
    EXPECT_EQ(part.At(1, 3), white);
    EXPECT_EQ(part.At(3, 3), white);

    // Half a pixel to the right: the opaque black pixel covers half of
    // each pixel it straddles (128 below 255 in each colour, within a
    // level of rounding).
    Canvas between(8, 8);
    between.graphics.SetInterpolationMode(InterpolationModeBilinear);
    between.graphics.DrawImage(&image, 2.5f, 3.0f);
    const Color straddled(between.At(4, 4));
    EXPECT_NEAR(straddled.GetR(), 128, 1);
    EXPECT_EQ(straddled.GetR(), straddled.GetB());
}

TEST(GdiplusImage, ColourMatrixAndCachedCopies)
{
    // Grey: every colour channel the mean of the three; alpha halved; over white.
    Bitmap red(2, 2, PixelFormat32bppARGB);
    Graphics(&red).Clear(0xFFFF0000);
    const float third = 1.0f / 3;
    const ColorMatrix grey = {{{third, third, third, 0, 0},
                               {third, third, third, 0, 0},
                               {third, third, third, 0, 0},
                               {0, 0, 0, 0.5f, 0},
                               {0, 0, 0, 0, 1}}};
    ImageAttributes attributes;
    attributes.SetColorMatrix(&grey, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap);
    Canvas canvas(4, 4);
    canvas.graphics.DrawImage(&red, RectF(1, 1, 2, 2), 0, 0, 2, 2, UnitPixel, &attributes);
    const Color c(canvas.At(1, 1));
    EXPECT_NEAR(c.GetR(), 85 * 0.5 + 255 * 0.5, 1.5);
    EXPECT_EQ(c.GetR(), c.GetG());
    EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFFFu);

    // A cached copy draws on a surface of its layout and is refused by another.
    Canvas argb(2, 2);
    Canvas rgb(2, 2, 0xFFFFFFFF, PixelFormat32bppRGB);
    CachedBitmap cached(&red, &argb.graphics);
    EXPECT_EQ(argb.graphics.DrawCachedBitmap(&cached, 0, 0), Ok);
    EXPECT_EQ(argb.At(1, 1), 0xFFFF0000u);
    EXPECT_EQ(rgb.graphics.DrawCachedBitmap(&cached, 0, 0), WrongState);
    EXPECT_EQ(rgb.At(1, 1), 0xFFFFFFFFu);
    // Refreshed from a bitmap of its size it shows that bitmap's pixels; one
    // of another size is refused and the copy keeps what it held.
    Bitmap blue(2, 2, PixelFormat32bppPARGB);
    Graphics(&blue).Clear(0xFF0000FF);
    EXPECT_EQ(cached.Refresh(&blue), Ok);
    EXPECT_EQ(argb.graphics.DrawCachedBitmap(&cached, 0, 0), Ok);
    EXPECT_EQ(argb.At(1, 1), 0xFF0000FFu);
    Bitmap wide(3, 2, PixelFormat32bppPARGB);
    EXPECT_EQ(cached.Refresh(&wide), InvalidParameter);
    EXPECT_EQ(cached.Refresh(nullptr), InvalidParameter);
    argb.graphics.Clear(0xFFFFFFFF);
    EXPECT_EQ(argb.graphics.DrawCachedBitmap(&cached, 0, 0), Ok);
    EXPECT_EQ(argb.At(0, 0), 0xFF0000FFu);

    // A bitmap of no size has no pixels; its graphics fails every call.
    Bitmap none(0, 5);
    EXPECT_EQ(none.GetLastStatus(), InvalidParameter);
    Graphics nowhere(&none);
    EXPECT_EQ(nowhere.Clear(0xFF000000), InvalidParameter);
}

TEST(GdiplusImageFiles, EncodersWriteTheirFormatsAndFilesReadBack)
{
    ScopedXdgFolders folders;
    const std::string root = folders.Root();
    Bitmap image(3, 2, PixelFormat32bppARGB);
    image.SetPixel(0, 0, 0xFFFF0000);
    image.SetPixel(1, 0, 0x80FFFFFF);
    image.SetPixel(2, 1, 0xFF0000FF);

    // Each encoder's file starts with its format's magic bytes.
    const struct {
        const char16_t* mime;
        const char* file;
        std::vector<unsigned char> magic;
    } formats[] = {{u"image/bmp", "a.bmp", {'B', 'M'}},
                   {u"image/jpeg", "a.jpg", {0xFF, 0xD8, 0xFF}},
                   {u"image/tiff", "a.tif", {'I', 'I', 42, 0}},
                   {u"image/png", "a.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}}};
    for (const auto& f : formats) {
        const std::string path = root + "/" + f.file;
        const CLSID clsid = EncoderFor(f.mime);
        ASSERT_EQ(image.Save(Wide(path).c_str(), &clsid), Ok) << f.file;
        const std::vector<unsigned char> bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), f.magic.size());
        EXPECT_TRUE(std::equal(f.magic.begin(), f.magic.end(), bytes.begin())) << f.file;
    }
    // The BMP's 24-bit rows of three pixels, nine bytes, are padded to
    // twelve with zeros.
    const std::vector<unsigned char> saved = ReadBytes(root + "/a.bmp");
    ASSERT_GE(saved.size(), 14u);
    const std::size_t pixels = saved[10] | saved[11] << 8;
    ASSERT_EQ(saved.size(), pixels + 2 * 12);
    for (std::size_t row = 0; row < 2; ++row)
        for (std::size_t k = 9; k < 12; ++k)
            EXPECT_EQ(saved[pixels + row * 12 + k], 0) << "row " << row << ", byte " << k;
    // PNG keeps straight alpha through the round trip.
    Bitmap png(Wide(root + "/a.png").c_str());
    ASSERT_EQ(png.GetLastStatus(), Ok);
    EXPECT_EQ(png.GetPixelFormat(), PixelFormat32bppARGB);
    Color c;
    png.GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetValue(), 0x80FFFFFFu);
    png.GetPixel(2, 1, &c);
    EXPECT_EQ(c.GetValue(), 0xFF0000FFu);

    // A 2 x 1 BMP written by hand: 24-bit rows bottom-up, blue, green, red, padded to 4 bytes.
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0,    0,    0,    0,    54,   0,    0,    0,   40, 0,
                                 0,   0,   2,  0, 0, 0, 1,    0,    0,    0,    1,    0,    24,   0,   0,  0,
                                 0,   0,   8,  0, 0, 0, 0x13, 0x0B, 0,    0,    0x13, 0x0B, 0,    0,   0,  0,
                                 0,   0,   0,  0, 0, 0, 0x30, 0x20, 0x10, 0xFF, 0x00, 0x00, 0x00, 0x00};
    // The 1 x 1 GIF whose only colour (index 0, 0x102030) is its pixel.
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0x10, 0x20, 0x30, 0,  0,
                                 0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1,    0,    ';'};
    const struct {
        const char* file;
        const unsigned char* bytes;
        std::size_t size;
        ARGB first;
    } handMade[] = {{"h.bmp", bmp, sizeof bmp, 0xFF102030}, {"h.gif", gif, sizeof gif, 0xFF102030}};
    for (const auto& h : handMade) {
        const std::string path = root + "/" + h.file;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(h.bytes), h.size);
        Bitmap loaded(Wide(path).c_str());
        ASSERT_EQ(loaded.GetLastStatus(), Ok) << h.file;
        loaded.GetPixel(0, 0, &c);
        EXPECT_EQ(c.GetValue(), h.first) << h.file;
    }
    Bitmap second(Wide(root + "/h.bmp").c_str());
    second.GetPixel(1, 0, &c);
    EXPECT_EQ(c.GetValue(), 0xFF0000FFu);

    Bitmap missing(Wide(root + "/none.png").c_str());
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
    std::ofstream(root + "/junk.png") << "not an image";
    Bitmap junk(Wide(root + "/junk.png").c_str());
    EXPECT_EQ(junk.GetLastStatus(), UnknownImageFormat);
    EXPECT_EQ(junk.GetWidth(), 0u);
}

TEST(GdiplusTransform, WorldTransformMovesDrawingAndClipsStayWhereTheyWerePut)
{
    Canvas canvas(20, 10);
    const SolidBrush black(0xFF000000);
    canvas.graphics.TranslateTransform(10, 0);
    canvas.graphics.FillRectangle(&black, RectF(0, 0, 2, 2));
    EXPECT_EQ(canvas.At(10, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(0, 0), 0xFFFFFFFFu);

    // A clip set under the transform covers pixels 12..15; taken back out,
    // it is in the coordinates of the moment.
    canvas.graphics.SetClip(RectF(2, 4, 4, 4));
    Region saved;
    canvas.graphics.GetClip(&saved);
    RectF bounds;
    saved.GetBounds(&bounds, &canvas.graphics);
    EXPECT_TRUE(bounds.Equals(RectF(2, 4, 4, 4)));
    canvas.graphics.ResetTransform();
    canvas.graphics.GetClipBounds(&bounds);
    EXPECT_TRUE(bounds.Equals(RectF(12, 4, 4, 4)));
    canvas.graphics.FillRectangle(&black, RectF(0, 0, 20, 10));
    EXPECT_EQ(canvas.At(12, 4), 0xFF000000u);
    EXPECT_EQ(canvas.At(15, 7), 0xFF000000u);
    EXPECT_EQ(canvas.At(2, 4), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(16, 4), 0xFFFFFFFFu);

    // Matrices that cannot be inverted are refused.
    const Matrix singular(0, 0, 0, 0, 1, 1);
    EXPECT_EQ(canvas.graphics.SetTransform(&singular), InvalidParameter);
    EXPECT_EQ(canvas.graphics.ScaleTransform(0, 1), InvalidParameter);
    Matrix now;
    canvas.graphics.GetTransform(&now);
    EXPECT_TRUE(now.IsIdentity());
}

TEST(GdiplusClip, ExcludingAFigureLeavesItsInsideUntouched)
{
    Canvas canvas(20, 20);
    const SolidBrush black(0xFF000000);
    GraphicsPath circle;
    circle.AddEllipse(RectF(5, 5, 10, 10));
    const Region hole(&circle);
    EXPECT_EQ(canvas.graphics.SetClip(&hole, CombineModeExclude), Ok);
    canvas.graphics.FillRectangle(&black, RectF(0, 0, 20, 20));
    EXPECT_EQ(canvas.At(9, 9), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(10, 6), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(5, 5), 0xFF000000u); // the corner of the circle's box lies outside it
    EXPECT_EQ(canvas.At(19, 10), 0xFF000000u);
    // Two figures taken away, under a transform: what lies between them is
    // drawn (the frame of the outside stays within the fixed-point range
    // that clipping handles).
    Canvas wire(900, 500);
    wire.graphics.TranslateTransform(-160, -32);
    GraphicsPath start, end;
    start.AddEllipse(RectF(396.8f, 380.8f, 38.4f, 38.4f));
    end.AddEllipse(RectF(479.2f, 63.2f, 65.6f, 65.6f));
    wire.graphics.SetClip(&start, CombineModeExclude);
    wire.graphics.SetClip(&end, CombineModeExclude);
    const Pen blue(0xFF0000FF, 4.8f);
    wire.graphics.DrawLine(&blue, PointF(416, 400), PointF(512, 96));
    EXPECT_EQ(wire.At(304, 216), 0xFF0000FFu);
    EXPECT_EQ(wire.At(256, 368), 0xFFFFFFFFu); // at the start, inside the first figure

    // A region of two figures, their common part (1, 1, 4, 4), taken away.
    Canvas square(8, 8);
    Region two(RectF(0, 0, 5, 5));
    two.Intersect(RectF(1, 1, 5, 5));
    EXPECT_EQ(square.graphics.SetClip(&two, CombineModeExclude), Ok);
    square.graphics.FillRectangle(&black, RectF(0, 0, 8, 8));
    EXPECT_EQ(square.At(0, 0), 0xFF000000u);
    EXPECT_EQ(square.At(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(square.At(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(square.At(5, 4), 0xFF000000u);
    EXPECT_EQ(square.At(4, 0), 0xFF000000u);
}

TEST(GdiplusPath, CardinalSplinesAndFlattening)
{
    // Through (0, 0), (10, 10), (20, 0) with tension 0.5: the first curve's
    // control points are the point plus a sixth of the neighbours' chord.
    const PointF points[] = {{0, 0}, {10, 10}, {20, 0}};
    GraphicsPath curve;
    ASSERT_EQ(curve.AddCurve(points, 3, 0.5f), Ok);
    const std::vector<PointF> expected = {{0, 0},   {10.0f / 6, 10.0f / 6}, {10 - 20.0f / 6, 10},
                                          {10, 10}, {10 + 20.0f / 6, 10},   {20 - 10.0f / 6, 10.0f / 6},
                                          {20, 0}};
    ASSERT_EQ(curve.Points().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(curve.Points()[i].X, expected[i].X, 1e-4) << i;
        EXPECT_NEAR(curve.Points()[i].Y, expected[i].Y, 1e-4) << i;
    }
    EXPECT_EQ(GraphicsPath().AddCurve(points, 1), InvalidParameter);

    // A flattened circle of radius 50: lines only, every point on the circle
    // (within the cubic approximation's 0.027 % of the radius) and every
    // chord's middle within the flatness of it.
    GraphicsPath circle;
    circle.AddEllipse(RectF(0, 0, 100, 100));
    circle.Flatten(nullptr, 0.25f);
    const auto& flat = circle.Points();
    ASSERT_GT(flat.size(), 20u);
    for (std::size_t i = 0; i < flat.size(); ++i) {
        EXPECT_NE(circle.Types()[i] & 0x07, PathPointTypeBezier);
        EXPECT_NEAR(std::hypot(flat[i].X - 50, flat[i].Y - 50), 50, 0.014) << i;
        if (i > 0) {
            const double mx = (flat[i].X + flat[i - 1].X) / 2 - 50, my = (flat[i].Y + flat[i - 1].Y) / 2 - 50;
            EXPECT_LE(50 - std::hypot(mx, my), 0.3) << i;
        }
    }
    EXPECT_TRUE(circle.Types().back() & PathPointTypeCloseSubpath);
}

TEST(GdiplusLines, CustomDashesTexturePensAndArrowAnchors)
{
    // Pattern 4 on, 1 off, in pen widths.
    Canvas dashed(20, 3);
    Pen dash(0xFF000000, 1);
    const REAL pattern[] = {4, 1};
    ASSERT_EQ(dash.SetDashPattern(pattern, 2), Ok);
    EXPECT_EQ(dash.GetDashStyle(), DashStyleCustom);
    dashed.graphics.DrawLine(&dash, PointF(0, 1.5f), PointF(15, 1.5f));
    std::string seen;
    for (int x = 0; x < 10; ++x)
        seen += dashed.At(x, 1) == 0xFF000000u ? '#' : '.';
    EXPECT_EQ(seen, "####.####.");
    const REAL bad[] = {1, 0};
    EXPECT_EQ(dash.SetDashPattern(bad, 2), InvalidParameter);

    // A 2 x 2 checker scaled by 2: a pen of it paints 2-pixel squares.
    Bitmap checker(2, 2, PixelFormat32bppARGB);
    checker.SetPixel(0, 0, 0xFF000000);
    checker.SetPixel(1, 1, 0xFF000000);
    checker.SetPixel(1, 0, 0xFFFF0000);
    checker.SetPixel(0, 1, 0xFFFF0000);
    TextureBrush texture(&checker);
    texture.ScaleTransform(2, 2);
    Canvas filled(8, 8);
    filled.graphics.FillRectangle(&texture, RectF(0, 0, 8, 8));
    EXPECT_EQ(filled.At(0, 0), 0xFF000000u);
    EXPECT_EQ(filled.At(1, 1), 0xFF000000u);
    EXPECT_EQ(filled.At(2, 0), 0xFFFF0000u);
    EXPECT_EQ(filled.At(5, 6), 0xFFFF0000u);
    Canvas stroked(8, 8);
    const Pen texturePen(&texture, 8);
    stroked.graphics.DrawLine(&texturePen, PointF(0, 4), PointF(8, 4));
    EXPECT_EQ(stroked.At(2, 1), 0xFFFF0000u);
    EXPECT_EQ(stroked.At(3, 3), 0xFF000000u);

    // The arrow anchor reaches a pen width beyond the line's end, and is as
    // wide as two pen widths.
    Canvas arrow(20, 10);
    Pen anchor(0xFF000000, 2);
    anchor.SetEndCap(LineCapArrowAnchor);
    arrow.graphics.DrawLine(&anchor, PointF(2, 5), PointF(12, 5));
    EXPECT_EQ(arrow.At(12, 4), 0xFF000000u); // beyond the flat end
    EXPECT_EQ(arrow.At(10, 3), 0xFF000000u); // outside the line, inside the head
    EXPECT_EQ(arrow.At(14, 5), 0xFFFFFFFFu);
    EXPECT_EQ(arrow.At(4, 3), 0xFFFFFFFFu);
}

// The surface's own pixels for the part of a box that drawing can change:
// the box within the surface and within the one whole-pixel clip
// rectangle it meets, whatever translation is in force, and none when the
// clip meets it twice, cuts between pixels or the transform scales. The
// clip's rectangles follow every change of the clip, and drawing after a
// look at the pixels still goes where the transform of the moment says.
TEST(GdiplusTargetPixels, TheDrawablePartFollowsTheClipAndTheTransform)
{
    Canvas canvas(20, 10);
    Graphics& g = canvas.graphics;
    const Rect all(0, 0, 20, 10);
    Graphics::PixelRows rows;
    ASSERT_TRUE(g.GetTargetPixels(Rect(-5, -5, 40, 8), rows));
    EXPECT_TRUE(rows.box.Equals(Rect(0, 0, 20, 3)));
    EXPECT_EQ(rows.stride, 20 * 4);

    const struct {
        RectF clip;
        REAL dx, dy; // world translation when the clip is set
        Rect expected;
    } clips[] = {
        {RectF(2, 2, 6, 6), 0, 0, Rect(2, 2, 6, 6)},
        {RectF(10, 1, 5, 5), 0, 0, Rect(10, 1, 5, 5)},
        {RectF(1, 1, 4, 4), 3, 2, Rect(4, 3, 4, 4)},
        {RectF(15, 5, 10, 10), 0, 0, Rect(15, 5, 5, 5)},
    };
    for (const auto& c : clips) {
        g.ResetTransform();
        g.TranslateTransform(c.dx, c.dy);
        g.SetClip(c.clip);
        g.ResetTransform();
        ASSERT_TRUE(g.GetTargetPixels(all, rows)) << c.clip.X;
        EXPECT_TRUE(rows.box.Equals(c.expected))
            << rows.box.X << "," << rows.box.Y << " " << rows.box.Width << "x" << rows.box.Height;
        // The same rectangle under another translation: the box is in surface pixels.
        g.TranslateTransform(7, -3);
        ASSERT_TRUE(g.GetTargetPixels(all, rows));
        EXPECT_TRUE(rows.box.Equals(c.expected));
        // A box beside the clip has nothing to draw on.
        EXPECT_FALSE(g.GetTargetPixels(Rect(c.expected.X, c.expected.Y + c.expected.Height, 1, 1), rows));
    }

    // Written through the rows, read back as the bitmap's pixel.
    g.ResetClip();
    g.ResetTransform();
    ASSERT_TRUE(g.GetTargetPixels(Rect(3, 4, 2, 2), rows));
    const std::uint32_t red = 0xFFFF0000u;
    std::memcpy(rows.first + rows.stride + 4, &red, 4);
    g.TargetPixelsWritten(rows.box);
    EXPECT_EQ(canvas.At(4, 5), red);

    // Two rectangles of one clip both meeting the box; a clip edge between
    // pixels (smoothed); a scaled world.
    const Region left(RectF(0, 0, 5, 10));
    const Region right(RectF(10, 0, 5, 10));
    g.SetClip(&left);
    g.SetClip(&right, CombineModeUnion);
    EXPECT_FALSE(g.GetTargetPixels(all, rows));
    ASSERT_TRUE(g.GetTargetPixels(Rect(11, 2, 20, 2), rows));
    EXPECT_TRUE(rows.box.Equals(Rect(11, 2, 4, 2)));
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetClip(RectF(2.5f, 2, 6, 6));
    EXPECT_FALSE(g.GetTargetPixels(all, rows));
    g.SetSmoothingMode(SmoothingModeNone);
    g.ResetClip();
    g.ScaleTransform(2, 2);
    EXPECT_FALSE(g.GetTargetPixels(all, rows));

    // Looking at the pixels between transforms does not keep drawing at an
    // earlier one: each fill lands where its own transform puts it.
    const SolidBrush black(0xFF000000);
    g.ResetTransform();
    g.TranslateTransform(12, 0);
    ASSERT_TRUE(g.GetTargetPixels(all, rows));
    g.TranslateTransform(-10, 6);
    g.FillRectangle(&black, RectF(0, 0, 1, 1));
    EXPECT_EQ(canvas.At(2, 6), 0xFF000000u);
    EXPECT_EQ(canvas.At(12, 0), 0xFFFFFFFFu);
    Matrix moved(1, 0, 0, 1, 17, 8);
    g.SetTransform(&moved);
    ASSERT_TRUE(g.GetTargetPixels(all, rows));
    g.FillRectangle(&black, RectF(0, 0, 1, 1));
    EXPECT_EQ(canvas.At(17, 8), 0xFF000000u);
}
