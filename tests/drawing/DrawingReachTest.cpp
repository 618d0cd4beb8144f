// The reach a scope tells for a graphics: its rectangle where it was put on
// the surface, moved into the world coordinates of the moment and cut to
// the clip; nothing for another graphics, under scaling, or after the scope.

#include "drawing/DrawingReach.h"

#include <gtest/gtest.h>

using namespace Gdiplus;

namespace {

TEST(DrawingReach, FollowsTranslationsAndTheClip)
{
    Bitmap image(40, 30, PixelFormat32bppPARGB);
    Graphics g(&image);
    struct Step {
        const char* what;
        void (*change)(Graphics&);
        RectF expected;
    };
    // The scope is put at (0, 0, 40, 30) with the world moved by (5, 5):
    // on the surface it covers (5, 5) to (45, 35).
    const Step steps[] = {
        {"as put", [](Graphics&) {}, {0, 0, 40, 30}},
        {"moved on by (-10, 0)", [](Graphics& h) { h.TranslateTransform(-10, 0); }, {10, 0, 40, 30}},
        {"clipped", [](Graphics& h) { h.SetClip(RectF(20, 10, 100, 5)); }, {20, 10, 30, 5}},
        {"moved back", [](Graphics& h) { h.TranslateTransform(10, 0); }, {10, 10, 30, 5}},
        {"clipped off the rectangle", [](Graphics& h) { h.SetClip(RectF(60, 0, 10, 10)); }, {}},
    };
    g.TranslateTransform(5, 5);
    const CDrawingReachScope scope(g, RectF(0, 0, 40, 30));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(g);
        RectF reach;
        ASSERT_TRUE(GetDrawingReach(g, reach));
        if (step.expected.Width > 0)
            EXPECT_TRUE(reach.Equals(step.expected))
                << reach.X << "," << reach.Y << " " << reach.Width << "x" << reach.Height;
        else
            EXPECT_TRUE(reach.IsEmptyArea());
    }
}

TEST(DrawingReach, KnownOnlyForTheScopedGraphicsUnderTranslations)
{
    Bitmap image(10, 10, PixelFormat32bppPARGB);
    Graphics g(&image), other(&image);
    RectF reach;
    EXPECT_FALSE(GetDrawingReach(g, reach)) << "no scope";
    {
        const CDrawingReachScope outer(g, RectF(0, 0, 10, 10));
        {
            const CDrawingReachScope inner(other, RectF(2, 2, 3, 3));
            ASSERT_TRUE(GetDrawingReach(g, reach)) << "an inner scope of another graphics hides no outer one";
            EXPECT_TRUE(reach.Equals(RectF(0, 0, 10, 10)));
            ASSERT_TRUE(GetDrawingReach(other, reach));
            EXPECT_TRUE(reach.Equals(RectF(2, 2, 3, 3)));
        }
        EXPECT_FALSE(GetDrawingReach(other, reach)) << "after its scope";
        g.ScaleTransform(2, 2);
        EXPECT_FALSE(GetDrawingReach(g, reach)) << "under scaling";
        g.ResetTransform();
        EXPECT_TRUE(GetDrawingReach(g, reach));
    }
    EXPECT_FALSE(GetDrawingReach(g, reach));
    g.RotateTransform(30);
    const CDrawingReachScope turned(g, RectF(0, 0, 10, 10));
    g.ResetTransform();
    EXPECT_FALSE(GetDrawingReach(g, reach)) << "a rectangle put under a rotation";
}

} // namespace
