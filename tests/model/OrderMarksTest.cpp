// The order ticks at a wire's end against the same ticks drawn one line at a
// time from their formula (tick j from t to t - 1 + zoom / 3, t = (zoom / 10
// + zoom / 3) j + 1 + start), in several directions, at zooms from 1 to 20,
// under a clip of two rectangles and with the end far outside the picture:
// as many ticks as are drawn one by one give the same bytes; with more, the
// picture differs from the one by one drawing by a few levels of shade where
// ticks stand apart, and by their joint coverage where they touch one
// pixel, on the very pixels it touches.

#include "model/OrderMarks.h"

#include "drawing/DrawingScopes.h"
#include "platform/Gdiplus.h"
#include "tests/support/KeptBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace qmtest {
namespace {

using namespace Gdiplus;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr ARGB kTickColour = 0x80000000;

struct Ray {
    PointF end;
    float angle; // degrees
    int count;
    float start; // in grid units
};

// Ends inside the picture in several directions, and one far to its left
// whose ticks enter it after some 1,400 of them.
const Ray kRays[] = {
    {PointF(160.3f, 120.7f), 0.0f, 9, 1.2f},      {PointF(160.3f, 120.7f), 90.0f, 40, 2.2f},
    {PointF(40.5f, 30.25f), 53.13f, 200, 1.2f},   {PointF(300.0f, 20.0f), 135.0f, 120, 2.2f},
    {PointF(10.0f, 230.0f), -17.0f, 1000, 1.2f},  {PointF(-5000.0f, 100.4f), 0.0f, 32767, 2.2f},
    {PointF(170.0f, 110.0f), 200.0f, 3, 1.2f},    {PointF(20.0f, 20.0f), 30.0f, kSeparateTicks, 2.2f},
};

PointF Direction(float degrees)
{
    const double a = degrees * 3.14159265358979 / 180.0;
    return PointF(static_cast<REAL>(std::cos(a)), static_cast<REAL>(std::sin(a)));
}

// A background of stripes of two shades, so that what lies under each tick differs.
void PaintBackground(Graphics& g)
{
    g.Clear(Color(0xFFD7D7D7));
    const Pen line(Color(0xFF4070C0), 1.0f);
    for (int x = 3; x < kWidth; x += 11)
        g.DrawLine(&line, static_cast<REAL>(x) + 0.5f, 0.0f, static_cast<REAL>(x) + 0.5f, kHeight);
}

enum class Way { Marks, OneByOne };

std::unique_ptr<Bitmap> Draw(Way way, const Ray& ray, float zoom, bool clipped)
{
    auto image = std::make_unique<Bitmap>(kWidth, kHeight, PixelFormat32bppPARGB);
    Graphics g(image.get());
    PaintBackground(g);
    if (clipped) {
        g.SetClip(RectF(0, 0, 150, 240));
        g.SetClip(RectF(170, 100, 150, 140), CombineModeUnion);
    }
    const CGraphicsQualityScope quality(&g, false);
    const Pen pen(Color(kTickColour), 0.5f * zoom);
    const PointF d = Direction(ray.angle);
    const float start = ray.start * zoom;
    if (way == Way::Marks) {
        DrawOrderMarks(g, pen, ray.end, d, ray.count, zoom, start);
    } else {
        for (int j = 0; j < ray.count; ++j) {
            const float t = (zoom / 10.0f + zoom / 3.0f) * j + 1.0f + start, t2 = t - 1.0f + zoom / 3.0f;
            g.DrawLine(&pen, PointF(ray.end.X + d.X * t, ray.end.Y + d.Y * t),
                       PointF(ray.end.X + d.X * t2, ray.end.Y + d.Y * t2));
        }
    }
    return image;
}

ARGB At(Bitmap& image, int x, int y)
{
    Color c;
    image.GetPixel(x, y, &c);
    return c.GetValue();
}

// The pixels where a and b differ.
int Differences(Bitmap& a, Bitmap& b)
{
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            differ += At(a, x, y) != At(b, x, y) ? 1 : 0;
        }
    return differ;
}

constexpr float kZooms[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 8.0f, 12.0f, 20.0f};

std::string Describe(const Ray& ray, float zoom, bool clipped)
{
    return "zoom " + std::to_string(zoom) + ", angle " + std::to_string(ray.angle) + ", " + std::to_string(ray.count)
           + " ticks" + (clipped ? ", clipped" : "");
}

TEST(OrderMarksTest, TicksThatCanBeCountedLeaveThePixelsOfTicksDrawnOneByOne)
{
    for (const float zoom : kZooms)
        for (const Ray& ray : kRays)
            for (const bool clipped : {false, true}) {
                if (ray.count > kSeparateTicks)
                    continue;
                SCOPED_TRACE(Describe(ray, zoom, clipped));
                const auto marks = Draw(Way::Marks, ray, zoom, clipped);
                const auto reference = Draw(Way::OneByOne, ray, zoom, clipped);
                EXPECT_EQ(Differences(*marks, *reference), 0);
                KeepBitmapOnFailure(*marks, "OrderMarks", "counted-marks");
                KeepBitmapOnFailure(*reference, "OrderMarks", "counted-reference");
            }
}

// The largest difference of a channel of two pixels, and how much darker
// than under over is in its darkest channel.
int Apart(ARGB a, ARGB b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}
int Darkened(ARGB over, ARGB under)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, static_cast<int>((under >> shift) & 0xFF) - static_cast<int>((over >> shift) & 0xFF));
    return most;
}

TEST(OrderMarksTest, ManyTicksCoverThePixelsOfTicksDrawnOneByOne)
{
    Bitmap plain(kWidth, kHeight, PixelFormat32bppPARGB);
    {
        Graphics g(&plain);
        PaintBackground(g);
    }
    for (const float zoom : kZooms)
        for (const Ray& ray : kRays)
            for (const bool clipped : {false, true}) {
                if (ray.count <= kSeparateTicks)
                    continue;
                SCOPED_TRACE(Describe(ray, zoom, clipped));
                const auto marks = Draw(Way::Marks, ray, zoom, clipped);
                const auto reference = Draw(Way::OneByOne, ray, zoom, clipped);
                // Ticks that never share a pixel (their gap, 0.1 zoom + 1, wider
                // than a pixel's diagonal) differ only in how slanted edges
                // round; closer ones by their joint coverage.
                const int shade = 0.1f * zoom + 1.0f > 1.4143f ? 8 : 64;
                int touched = 0, wrong = 0;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        const ARGB m = At(*marks, x, y), r = At(*reference, x, y), p = At(plain, x, y);
                        touched += r != p ? 1 : 0;
                        // A pixel one drawing darkens clearly the other darkens too.
                        const bool oneOnly = (Darkened(m, p) > 8 && Darkened(r, p) == 0)
                                             || (Darkened(r, p) > 8 && Darkened(m, p) == 0);
                        if ((Apart(m, r) > shade || oneOnly) && ++wrong <= 3) {
                            ADD_FAILURE() << std::hex << "at " << std::dec << x << "," << y << std::hex << ": " << m
                                          << " where one by one gives " << r << " over " << p;
                        }
                    }
                // Ticks of no length (zoom 3) draw nothing; the clip hides some rays.
                if (zoom != 3.0f && !clipped) {
                    EXPECT_GT(touched, 0);
                }
                EXPECT_EQ(wrong, 0);
                KeepBitmapOnFailure(*marks, "OrderMarks", "many-marks");
                KeepBitmapOnFailure(*reference, "OrderMarks", "many-reference");
            }
}

} // namespace
} // namespace qmtest
