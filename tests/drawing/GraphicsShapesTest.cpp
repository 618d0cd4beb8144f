// CGraphicsObj and the basic shapes: setters, hit tests, placement at a
// zoom and an offset, shadows and text measuring.

#include "DrawingTestSupport.h"

#include "drawing/GraphicsShapes.h"

#include <memory>
#include <vector>

using namespace Gdiplus;

namespace {

constexpr ARGB kBlack = 0xFF000000;
constexpr ARGB kWhite = 0xFFFFFFFF;

// The bounding box of the pixels that are not white.
Rect Inked(const TestCanvas& canvas, int width, int height)
{
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.Pixel(x, y) != kWhite) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect() : Rect(left, top, right - left + 1, bottom - top + 1);
}

} // namespace

TEST(GraphicsObj, SettersAnswerChangesAndHitTestsUseTheHalfOpenRectangle)
{
    CGORectFilled shape(RectF(2, 3, 4, 5), kBlack);
    EXPECT_FALSE(shape.SetColor(kBlack));
    EXPECT_TRUE(shape.SetColor(0xFF102030));
    EXPECT_FALSE(shape.SetSecondColor(0x80808080));
    EXPECT_TRUE(shape.SetSecondColor(0x80808081));
    EXPECT_FALSE(shape.SetShadowOffset(0.4f));
    EXPECT_TRUE(shape.SetShadowOffset(0.5f));
    EXPECT_FALSE(shape.SetVisible(true));

    const struct {
        PointF p;
        bool hit;
    } cases[] = {{{2, 3}, true}, {{6, 3}, false}, {{2, 8}, false}, {{5.99f, 7.99f}, true}, {{1.99f, 4}, false}};
    for (const auto& c : cases)
        EXPECT_EQ(shape.HitTest(&c.p) == &shape, c.hit) << c.p.X << "," << c.p.Y;
    EXPECT_TRUE(shape.SetVisible(false));
    const PointF inside(3, 4);
    EXPECT_EQ(shape.HitTest(&inside), nullptr);
    CGORectFilled backwards(RectF(6, 3, -4, 5), kBlack);
    EXPECT_EQ(backwards.HitTest(&inside), nullptr);

    GraphicsPath path;
    path.AddLine(0, 0, 1, 1);
    const std::unique_ptr<CGraphicsObj> shapes[] = {
        std::make_unique<CGraphicsObj>(RectF()),
        std::make_unique<CGOArc>(RectF(), kBlack, 1, 0, 90, DashStyleSolid),
        std::make_unique<CGOEllipse>(RectF(), kBlack, 1, DashStyleSolid),
        std::make_unique<CGOEllipseFilled>(RectF(), kBlack),
        std::make_unique<CGOLine>(RectF(), kBlack, 1, DashStyleSolid),
        std::make_unique<CGOPath>(&path, kBlack, 1, DashStyleSolid),
        std::make_unique<CGOPathFilled>(&path, kBlack),
        std::make_unique<CGORectFilled>(RectF(), kBlack),
        std::make_unique<CGORoundRectFilled>(RectF(), kBlack),
        std::make_unique<CGOSingleLineText>(RectF(), "t", 14, 1, kBlack),
    };
    std::vector<int> types;
    for (const auto& s : shapes)
        types.push_back(s->GetType());
    EXPECT_EQ(types, (std::vector<int>{0, 1, 3, 4, 5, 7, 8, 10, 11, 14}));
}

TEST(GraphicsShapes, PlacedAtOffsetTimesZoom)
{
    // (1, 1, 2, 2) at zoom 10 moved by (1, 0): pixels x 20..39, y 10..29.
    TestCanvas canvas(60, 40);
    CGORectFilled rect(RectF(1, 1, 2, 2), kBlack);
    const PointF offset(1, 0);
    rect.Paint(&canvas.graphics, 10, &offset);
    EXPECT_TRUE(Inked(canvas, 60, 40).Equals(Rect(20, 10, 20, 20)));

    // A hidden shape paints nothing; Draw draws it all the same.
    TestCanvas hidden(60, 40);
    rect.SetVisible(false);
    rect.Paint(&hidden.graphics, 10, &offset);
    EXPECT_TRUE(Inked(hidden, 60, 40).Equals(Rect()));
    rect.Draw(&hidden.graphics, 10, &offset);
    EXPECT_TRUE(Inked(hidden, 60, 40).Equals(Rect(20, 10, 20, 20)));

    // A line from (10, 10) to (0, 30), pen 0.2 x 10 = 2 pixels, round caps:
    // ink reaches a pen half-width beyond both ends.
    TestCanvas line(40, 40);
    CGOLine stroke(RectF(1, 1, -1, 2), kBlack, 0.2f, DashStyleSolid);
    stroke.Paint(&line.graphics, 10, nullptr);
    EXPECT_TRUE(Inked(line, 40, 40).Equals(Rect(0, 9, 11, 22)));
    EXPECT_EQ(line.Pixel(5, 20), kBlack); // the middle of the line

    // Round corners of diameter = zoom: at zoom 12 the corner pixel stays
    // white and the edge midpoints are filled.
    TestCanvas round(40, 40);
    CGORoundRectFilled rounded(RectF(0, 0, 2, 2), kBlack);
    rounded.Paint(&round.graphics, 12, nullptr);
    EXPECT_EQ(round.Pixel(0, 0), kWhite);
    EXPECT_EQ(round.Pixel(1, 1), kWhite);  // (1.5, 1.5) lies 6.4 from the corner circle's centre (6, 6)
    EXPECT_EQ(round.Pixel(12, 0), kBlack); // top edge
    EXPECT_EQ(round.Pixel(3, 3), kBlack);  // (3.5, 3.5) lies 3.5 from (6, 6): inside the corner circle
    EXPECT_EQ(round.Pixel(23, 23), kWhite);
}

TEST(GraphicsShapes, PathsKeepTheirBoundsAndFlatPathsStillDraw)
{
    GraphicsPath triangle;
    const PointF corners[] = {{1, 1}, {3, 1}, {1, 2}};
    triangle.AddLines(corners, 3);
    triangle.CloseFigure();
    CGOPathFilled filled(&triangle, kBlack);
    EXPECT_TRUE(filled.GetRect().Equals(RectF(1, 1, 2, 1)));
    filled.SetRect(RectF(5, 5, 5, 5));
    EXPECT_TRUE(filled.GetRect().Equals(RectF(1, 1, 2, 1)));
    TestCanvas canvas(40, 30);
    const PointF offset(0.5f, 0.5f);
    filled.Paint(&canvas.graphics, 10, &offset);
    // Aliased: pixels whose centres lie inside; the slope leaves out (34, 15).
    EXPECT_TRUE(Inked(canvas, 40, 30).Equals(Rect(15, 15, 19, 10)));

    // A straight horizontal path has no height to divide by: it draws at
    // its points times the zoom.
    GraphicsPath flat;
    flat.AddLine(1, 1, 3, 1);
    CGOPath line(&flat, kBlack, 0.2f, DashStyleSolid);
    TestCanvas flatCanvas(40, 30);
    line.Paint(&flatCanvas.graphics, 10, nullptr);
    EXPECT_TRUE(Inked(flatCanvas, 40, 30).Equals(Rect(10, 9, 20, 2)));
}

TEST(GraphicsShapes, ShadowsAreGreyAtHalfAlphaMovedByTheOffset)
{
    // Opaque black casts 0x7F808080 moved by 0.4 units (4 pixels at zoom 10);
    // over white that is 255 - 127/255 x (255 - 128) = 192 (to rounding).
    TestCanvas canvas(40, 40);
    CGORectFilled rect(RectF(0, 0, 2, 2), kBlack);
    rect.DrawShadow(&canvas.graphics, 10, nullptr);
    EXPECT_TRUE(Inked(canvas, 40, 40).Equals(Rect(4, 4, 20, 20)));
    EXPECT_NEAR(Color(canvas.Pixel(10, 10)).GetR(), 255 - 127.0 / 255 * 127, 1);
    EXPECT_EQ(rect.GetColor().GetValue(), kBlack);

    // Alpha 0x81 shadows with alpha 0x40; a hidden shape casts none.
    CGORectFilled faint(RectF(0, 0, 1, 1), 0x81000000);
    TestCanvas clear(20, 20, 0x00000000);
    faint.DrawShadow(&clear.graphics, 10, nullptr);
    EXPECT_EQ(clear.Pixel(8, 8), 0x40808080u);
    faint.SetVisible(false);
    TestCanvas none(20, 20);
    faint.DrawShadow(&none.graphics, 10, nullptr);
    EXPECT_TRUE(Inked(none, 20, 20).Equals(Rect()));
}

TEST(GraphicsShapes, TextMeasuresTheSameAtEveryZoomAndDrawsCentred)
{
    TestCanvas canvas(200, 40);
    CGOSingleLineText text(RectF(0, 0, 20, 2), "Frequency", 14, 1.1f, kBlack);
    const SizeF measured = text.Measure(&canvas.graphics, nullptr, nullptr);
    EXPECT_GT(measured.Width, 3);
    EXPECT_NEAR(measured.Height, 1.1 * 1.117, 0.01); // one line: ascent + descent of the face
    // Measuring is at 8 pixels per unit whatever the zoom the text draws at.
    text.Paint(&canvas.graphics, 5, nullptr);
    EXPECT_TRUE(text.Measure(&canvas.graphics, nullptr, nullptr).Equals(measured));
    text.Paint(&canvas.graphics, 20, nullptr);
    EXPECT_TRUE(text.Measure(&canvas.graphics, nullptr, nullptr).Equals(measured));

    // Near at first; centred once set.
    TestCanvas near(200, 40), centred(200, 40);
    CGOSingleLineText label(RectF(0, 0, 20, 4), "Hi", 14, 2, kBlack);
    label.Paint(&near.graphics, 10, nullptr);
    EXPECT_TRUE(label.SetHAlign(StringAlignmentCenter));
    EXPECT_FALSE(label.SetHAlign(StringAlignmentCenter));
    label.Paint(&centred.graphics, 10, nullptr);
    const Rect a = Inked(near, 200, 40), b = Inked(centred, 200, 40);
    EXPECT_LT(a.X, 10);
    EXPECT_NEAR(b.X + b.Width / 2.0, 100, 1.5);
    EXPECT_EQ(a.Y, b.Y);
}
