// Gradient brushes of the drawing layer: where their colours lie between
// the two ends (blend factors, colours of their own, bell and triangle
// shapes), their wrap modes and transforms, and path gradients with a
// colour per boundary point. A black-to-white gradient along x over 100
// pixels puts the pixel whose centre lies at x + 0.5 at t = (x + 0.5) / 100
// of the way; the expected greys are 255 times the blend at t.

#include "platform/Gdiplus.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Gdiplus;

namespace {

struct Canvas {
    Canvas(int w, int h) : bitmap(w, h, PixelFormat32bppARGB), graphics(&bitmap) { graphics.Clear(0xFFFFFFFF); }
    Color At(int x, int y) const
    {
        Color c;
        bitmap.GetPixel(x, y, &c);
        return c;
    }
    Bitmap bitmap;
    Graphics graphics;
};

constexpr ARGB kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

double Centre(int x, double length = 100)
{
    return (x + 0.5) / length;
}

TEST(GdiplusGradientStops, AcceptOnlyOrderedPositionsFromZeroToOne)
{
    const struct {
        std::vector<REAL> positions;
        Status expected;
    } cases[] = {
        {{0, 1}, Ok},
        {{0, 0.5f, 0.5f, 1}, Ok},
        {{0}, InvalidParameter},
        {{0.1f, 1}, InvalidParameter},
        {{0, 0.9f}, InvalidParameter},
        {{0, 0.6f, 0.4f, 1}, InvalidParameter},
        {{0, NAN, 1}, InvalidParameter},
    };
    for (const auto& c : cases) {
        GradientStops stops;
        const std::vector<REAL> factors(c.positions.size(), 0.5f);
        EXPECT_EQ(stops.SetBlend(factors.data(), c.positions.data(), static_cast<INT>(c.positions.size())), c.expected)
            << c.positions.size() << " positions";
        EXPECT_EQ(stops.GetBlendCount(), c.expected == Ok ? static_cast<INT>(c.positions.size()) : 0);
    }
    GradientStops stops;
    const REAL factors[] = {0, NAN};
    const REAL positions[] = {0, 1};
    EXPECT_EQ(stops.SetBlend(factors, positions, 2), InvalidParameter);
    EXPECT_EQ(stops.SetBellShape(-0.1f, 1), InvalidParameter);
    EXPECT_EQ(stops.SetTriangularShape(0.5f, 1.5f), InvalidParameter);
}

TEST(GdiplusLinearGradient, BlendFactorsAndColoursOfItsOwn)
{
    // Black to white and back: factor 2t up to the middle, 2 - 2t after it.
    Canvas blended(100, 4);
    LinearGradientBrush there(RectF(0, 0, 100, 4), kBlack, kWhite, 0);
    const REAL factors[] = {0, 1, 0};
    const REAL positions[] = {0, 0.5f, 1};
    ASSERT_EQ(there.SetBlend(factors, positions, 3), Ok);
    blended.graphics.FillRectangle(&there, RectF(0, 0, 100, 4));
    for (int x : {10, 25, 49, 50, 75, 90}) {
        const double t = Centre(x), factor = t < 0.5 ? 2 * t : 2 - 2 * t;
        EXPECT_NEAR(blended.At(x, 2).GetR(), 255 * factor, 2) << x;
    }

    // The triangle of focus 0.25 and scale 0.5: 2t up to a quarter, then
    // back down to 0 over the other three quarters.
    Canvas triangle(100, 4);
    LinearGradientBrush shaped(RectF(0, 0, 100, 4), kBlack, kWhite, 0);
    ASSERT_EQ(shaped.SetBlendTriangularShape(0.25f, 0.5f), Ok);
    triangle.graphics.FillRectangle(&shaped, RectF(0, 0, 100, 4));
    for (int x : {10, 24, 50, 90}) {
        const double t = Centre(x), factor = t < 0.25 ? 2 * t : 0.5 * (1 - t) / 0.75;
        EXPECT_NEAR(triangle.At(x, 2).GetR(), 255 * factor, 2) << x;
    }

    // Red, green and blue at 0, 0.5 and 1, whatever the two colours.
    Canvas own(100, 4);
    LinearGradientBrush colours(RectF(0, 0, 100, 4), kBlack, kWhite, 0);
    const Color preset[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    ASSERT_EQ(colours.SetInterpolationColors(preset, positions, 3), Ok);
    own.graphics.FillRectangle(&colours, RectF(0, 0, 100, 4));
    const Color quarter = own.At(25, 2), threeQuarters = own.At(75, 2);
    EXPECT_NEAR(quarter.GetR(), 255 * (1 - 2 * Centre(25)), 2);
    EXPECT_NEAR(quarter.GetG(), 255 * 2 * Centre(25), 2);
    EXPECT_EQ(quarter.GetB(), 0);
    EXPECT_EQ(threeQuarters.GetR(), 0);
    EXPECT_NEAR(threeQuarters.GetB(), 255 * (2 * Centre(75) - 1), 2);
}

TEST(GdiplusLinearGradient, WrapModesAndTheBrushTransform)
{
    // A gradient over 10 pixels drawn over 40: tiled it starts again at 10,
    // flipped it runs back from 10 to 20.
    Canvas tiled(40, 2), flipped(40, 2);
    LinearGradientBrush tile(RectF(0, 0, 10, 2), kBlack, kWhite, 0), flip(RectF(0, 0, 10, 2), kBlack, kWhite, 0);
    EXPECT_EQ(flip.SetWrapMode(WrapModeTileFlipX), Ok);
    EXPECT_EQ(flip.SetWrapMode(WrapModeClamp), InvalidParameter) << "a linear gradient does not clamp";
    EXPECT_EQ(flip.GetWrapMode(), WrapModeTileFlipX);
    tiled.graphics.FillRectangle(&tile, RectF(0, 0, 40, 2));
    flipped.graphics.FillRectangle(&flip, RectF(0, 0, 40, 2));
    EXPECT_NEAR(tiled.At(12, 1).GetR(), 255 * Centre(2, 10), 2);
    EXPECT_NEAR(flipped.At(12, 1).GetR(), 255 * (1 - Centre(2, 10)), 2);

    // Moved by 50 pixels and stretched twice as wide (the stretch applied
    // after the move): the span runs from 100 to 300.
    Canvas moved(300, 2);
    LinearGradientBrush shifted(RectF(0, 0, 100, 2), kBlack, kWhite, 0);
    shifted.TranslateTransform(50, 0);
    shifted.ScaleTransform(2, 1, MatrixOrderAppend);
    moved.graphics.FillRectangle(&shifted, RectF(0, 0, 300, 2));
    for (int x : {110, 200, 290})
        EXPECT_NEAR(moved.At(x, 1).GetR(), 255 * (x + 0.5 - 100) / 200, 2) << x;
    Matrix singular(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(shifted.SetTransform(&singular), InvalidParameter);
}

TEST(GdiplusPathGradient, EachBoundaryPointHasItsColour)
{
    // A triangle whose corners are red, green and blue around a black
    // centre at the corners' middle: near each corner its own colour.
    Canvas canvas(100, 100);
    const PointF corners[] = {PointF(0, 0), PointF(99, 0), PointF(0, 99)};
    PathGradientBrush gradient(corners, 3);
    EXPECT_EQ(gradient.GetPointCount(), 3);
    EXPECT_EQ(gradient.GetWrapMode(), WrapModeClamp);
    const Color colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    INT four = 4, three = 3;
    EXPECT_EQ(gradient.SetSurroundColors(colours, &four), InvalidParameter) << "more colours than points";
    EXPECT_EQ(gradient.GetSurroundColorCount(), 1);
    ASSERT_EQ(gradient.SetSurroundColors(colours, &three), Ok);
    gradient.SetCenterColor(kBlack);
    gradient.SetCenterPoint(PointF(33, 33));
    GraphicsPath triangle;
    triangle.AddPolygon(corners, 3);
    canvas.graphics.FillPath(&gradient, &triangle);
    const Color nearRed = canvas.At(2, 2), nearGreen = canvas.At(94, 2), nearBlue = canvas.At(2, 94);
    EXPECT_GT(nearRed.GetR(), 200);
    EXPECT_LT(nearRed.GetG() + nearRed.GetB(), 40);
    EXPECT_GT(nearGreen.GetG(), 200);
    EXPECT_LT(nearGreen.GetR() + nearGreen.GetB(), 40);
    EXPECT_GT(nearBlue.GetB(), 200);
    EXPECT_LT(nearBlue.GetR() + nearBlue.GetG(), 40);
    // Half way along the edge from red to green, on the boundary: both halves.
    const Color between = canvas.At(49, 0);
    EXPECT_NEAR(between.GetR(), 127, 12);
    EXPECT_NEAR(between.GetG(), 127, 12);
    const Color centre = canvas.At(33, 33);
    EXPECT_LT(centre.GetR() + centre.GetG() + centre.GetB(), 16) << "the centre";
    EXPECT_EQ(canvas.At(80, 80).GetValue(), kWhite) << "outside the triangle";
}

TEST(GdiplusPathGradient, TheBlendRunsFromTheBoundaryToTheCentre)
{
    // A square of 100 pixels with white in its centre and black round it;
    // factor 0 up to half way in, then up to 1 at the centre. Along the ray
    // from (0, 50) to the centre (50, 50), pixel x lies (x + 0.5) / 50 of
    // the way in.
    Canvas canvas(100, 100);
    GraphicsPath square;
    square.AddRectangle(RectF(0, 0, 100, 100));
    PathGradientBrush gradient(&square);
    const Color black = kBlack;
    INT one = 1;
    gradient.SetSurroundColors(&black, &one);
    gradient.SetCenterColor(kWhite);
    const REAL factors[] = {0, 0, 1};
    const REAL positions[] = {0, 0.5f, 1};
    ASSERT_EQ(gradient.SetBlend(factors, positions, 3), Ok);
    canvas.graphics.FillPath(&gradient, &square);
    for (int x : {5, 20, 30, 40, 48}) {
        const double p = (x + 0.5) / 50, factor = p < 0.5 ? 0 : (p - 0.5) / 0.5;
        // The drawing library paints the patches in pieces of about half a
        // pixel: half a pixel of the blend's slope (255 over 25 pixels).
        EXPECT_NEAR(canvas.At(x, 50).GetR(), 255 * factor, 6) << x;
    }
    // Moved 100 pixels right by its transform, the square paints nothing here.
    Canvas moved(100, 100);
    gradient.TranslateTransform(100, 0);
    moved.graphics.FillRectangle(&gradient, RectF(0, 0, 100, 100));
    EXPECT_EQ(moved.At(50, 50).GetValue(), kWhite);
}

} // namespace
