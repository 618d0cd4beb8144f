// The symbol pieces: where titles, pin labels and group labels sit, how
// they measure, the title's badge shift, and the tab outlines.

#include "DrawingTestSupport.h"

#include "drawing/DrawingGeometry.h"
#include "drawing/SymbolPieces.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace Gdiplus;

namespace {

// Checks the pieces of a drawn symbol in two ways: by the numbers they report (rectangles,
// measures, type ids, colours) and by the pixels they leave on a TestCanvas. Positions are in grid
// units that painting multiplies by a zoom, so the pixel checks scale their expected values too.
// Rectangles and path points are written out as numbers, while text is compared with a plain
// CGOSingleLineText measured or painted alongside, so no font metric is fixed here. The helpers
// serve the tests below: this one compares rectangles, Anchors reduces a path to its on-curve
// points and BlackInkCentre locates painted text.
void ExpectRect(const RectF& actual, const RectF& expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-5);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5);
    EXPECT_NEAR(actual.Width, expected.Width, 1e-5);
    EXPECT_NEAR(actual.Height, expected.Height, 1e-5);
}

// GDI+ stores a Bezier segment as three points, two controls and then the end, so stepping over
// two lands on the end point. The mask 0x07 keeps the kind of point and drops flags such as the
// closing mark. A path must hold complete Bezier triples, or the index would run past its points.
std::vector<PointF> Anchors(const GraphicsPath& path)
{
    std::vector<PointF> anchors;
    for (std::size_t i = 0; i < path.Points().size(); ++i) {
        if ((path.Types()[i] & 0x07) == PathPointTypeBezier)
            i += 2;
        anchors.push_back(path.Points()[i]);
    }
    return anchors;
}

// The x of the middle of the black ink (the title text), badge colours left out.
double BlackInkCentre(const TestCanvas& canvas, int width, int height)
{
    double sum = 0, weight = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Color c(canvas.Pixel(x, y));
            // Equal channels mean grey, which leaves coloured pixels out, and the limit of 200
            // drops the white ground and faint edges.
            if (c.GetR() == c.GetG() && c.GetG() == c.GetB() && c.GetR() < 200) {
                // Darker pixels weigh more, so the centre can be finer than one pixel; x + 0.5 is
                // the middle of the pixel.
                sum += (255.0 - c.GetR()) * (x + 0.5);
                weight += 255.0 - c.GetR();
            }
        }
    return weight > 0 ? sum / weight : -1;
}

} // namespace

TEST(SymbolPieces, WhereLabelsAndTitlesSit)
{
    CGOStdPrimitiveInputLabel in0(0, "a", 0), in3(3, "a", 0);
    // Pins are 2 units apart: pin 0 starts at 2.2 and pin 3 at 2.2 + 3 * 2 = 8.2.
    ExpectRect(in0.GetRect(), RectF(0, 2.2f, 0, 1.6f));
    // The text starts 1.25 in and loses 1.75 of the width, so a label whose width is still 0 gives
    // -1.75, and one of width 6 gives 4.25.
    ExpectRect(in0.GetTextRect(), RectF(1.25f, 2.31f, -1.75f, 1.6f));
    EXPECT_NEAR(in3.GetRect().Y, 8.2f, 1e-5);
    in0.SetRect(RectF(0, 2.2f, 6, 1.6f));
    ExpectRect(in0.GetTextRect(), RectF(1.25f, 2.31f, 4.25f, 1.6f));

    CGOStdPrimitiveOutputLabel out(0, "a", 0);
    // An output label moves its text 1.25 to the left and keeps the whole width.
    ExpectRect(out.GetTextRect(), RectF(-1.25f, 2.31f, 0, 1.6f));
    out.SetRect(RectF(0, 2.2f, 6, 1.6f));
    ExpectRect(out.GetTextRect(), RectF(-1.25f, 2.31f, 6, 1.6f));

    CGOStdPrimitiveInputGroupLabel inGroup(1, 3, "g");
    // First pin 1, three pins: the top is 2.2 + 1 * 2 = 4.2 and the height 3 * 2 - 0.4 = 5.6.
    ExpectRect(inGroup.GetRect(), RectF(0, 4.2f, 0, 5.6f));
    ExpectRect(inGroup.GetTextRect(), RectF(0, 4.31f, -0.5f, 5.6f));
    CGOStdPrimitiveOutputGroupLabel outGroup(1, 3, "g");
    ExpectRect(outGroup.GetTextRect(), RectF(0.5f, 4.31f, -0.5f, 5.6f));
    outGroup.SetRect(RectF(2, 4.2f, 6, 5.6f));
    ExpectRect(outGroup.GetTextRect(), RectF(2.5f, 4.31f, 5.5f, 5.6f));

    CGOStdPrimitiveTitle title(RectF(0, 0, 9, 0), "T", false);
    // The title sets its own height of 1.5, whatever the 0 passed in.
    ExpectRect(title.GetRect(), RectF(0, 0, 9, 1.5f));

    const std::unique_ptr<CGraphicsObj> pieces[] = {
        std::make_unique<CGOStdPrimitiveBackground>(RectF()),
        std::make_unique<CGOStdPrimitiveInputGroupLabel>(0, 1, "g"),
        std::make_unique<CGOStdPrimitiveOutputGroupLabel>(0, 1, "g"),
        std::make_unique<CGOStdPrimitiveInputLabel>(0, "a", 0),
        std::make_unique<CGOStdPrimitiveOutputLabel>(0, "a", 0),
        std::make_unique<CGOStdPrimitiveTitle>(RectF(), "t", true),
    };
    std::vector<int> types;
    for (const auto& p : pieces)
        types.push_back(p->GetType());
    // The ids follow the order in which the pieces are listed above.
    EXPECT_EQ(types, (std::vector<int>{20, 22, 23, 25, 26, 27}));
    EXPECT_EQ(pieces[0]->GetColor().GetValue(), 0xFF606060u);
    EXPECT_EQ(pieces[1]->GetColor().GetValue(), 0x80808080u);
    EXPECT_EQ(pieces[3]->GetColor().GetValue(), 0xFF808080u);
}

TEST(SymbolPieces, MeasuresAddTheRoomOfTabsAndBadges)
{
    // Each piece is its text's measure plus its own room.
    TestCanvas canvas(10, 10);
    Graphics* g = &canvas.graphics;
    CGOSingleLineText pinText(RectF(), "Cutoff", 12, 1.1f, 0xFF000000);
    CGOSingleLineText titleText(RectF(), "Cutoff", 10, 1.1f, 0xFF000000);
    const SizeF text = pinText.Measure(g, nullptr, nullptr);
    const SizeF titleSize = titleText.Measure(g, nullptr, nullptr);
    // A title built with false carries a badge and needs 2 units more than one built with true: 3
    // against 1.
    const struct {
        std::unique_ptr<CGraphicsObj> piece;
        float room;
        float textWidth;
    } cases[] = {
        {std::make_unique<CGOStdPrimitiveInputLabel>(0, "Cutoff", 0), 1.75f, text.Width},
        {std::make_unique<CGOStdPrimitiveOutputLabel>(2, "Cutoff", 1), 1.75f, text.Width},
        {std::make_unique<CGOStdPrimitiveInputGroupLabel>(0, 2, "Cutoff"), 1.5f, text.Width},
        {std::make_unique<CGOStdPrimitiveTitle>(RectF(0, 0, 9, 0), "Cutoff", true), 1.0f, titleSize.Width},
        {std::make_unique<CGOStdPrimitiveTitle>(RectF(0, 0, 9, 0), "Cutoff", false), 3.0f, titleSize.Width},
    };
    for (const auto& c : cases) {
        const SizeF size = c.piece->Measure(g, nullptr, nullptr);
        EXPECT_NEAR(size.Width, c.textWidth + c.room, 1e-5) << c.piece->GetType();
        // Titles too must be as high as the pin text, although their width is compared with the
        // text built with 10.
        EXPECT_NEAR(size.Height, text.Height, 1e-5);
    }
}

TEST(SymbolPieces, ABadgedTitleBarelyWiderThanItsTextMovesTheTextRight)
{
    // Room d = width - measured: 0 < d < 2 moves the text (2 - d) / 2 right.
    TestCanvas probe(10, 10);
    const float measured =
        CGOStdPrimitiveTitle(RectF(), "Mixer", false).Measure(&probe.graphics, nullptr, nullptr).Width;
    const float zoom = 20;
    // From the formula above: (2 - 0.5) / 2 = 0.75 and (2 - 1.5) / 2 = 0.25; from a room of 2 on,
    // nothing moves.
    const struct {
        float room;
        float shift;
    } cases[] = {{0.5f, 0.75f}, {1.5f, 0.25f}, {2.0f, 0.0f}, {3.0f, 0.0f}};
    for (const auto& c : cases) {
        const float width = measured + c.room;
        TestCanvas canvas(static_cast<int>(std::ceil(width * zoom)) + 4, 40);
        CGOStdPrimitiveTitle title(RectF(0, 0, width, 0), "Mixer", false);
        title.Paint(&canvas.graphics, zoom, nullptr);
        // The same text drawn plain: centred in the bar, not moved.
        TestCanvas plain(canvas.bitmap.GetWidth(), 40);
        CGOSingleLineText text(RectF(0, 0.11f, width, 1.5f), "Mixer", 10, 1.1f, 0xFF000000);
        text.SetHAlign(StringAlignmentCenter);
        text.Paint(&plain.graphics, zoom, nullptr);
        // Comparing two painted texts cancels the font's own side bearings. A shift of 0.75 is 15
        // pixels at zoom 20, and the tolerance stays near half a pixel.
        EXPECT_NEAR(BlackInkCentre(canvas, canvas.bitmap.GetWidth(), 40)
                        - BlackInkCentre(plain, plain.bitmap.GetWidth(), 40),
                    c.shift * zoom, 0.6)
            << c.room;
    }
    CGOStdPrimitiveTitle recoloured(RectF(), "t", true);
    EXPECT_FALSE(recoloured.SetColor(0xFFFFFFFF));
    EXPECT_TRUE(recoloured.SetColor(0xFFFFE0E0));
    EXPECT_EQ(recoloured.GetColor().GetValue(), 0xFFFFE0E0u);
}

TEST(SymbolPieces, TabsAreRectanglesWithAHalfCircleEnd)
{
    // Zoom 10, offset (0.5, 0.5), rect (1, 2, 10, 1.6): pixels (15, 25, 100, 16).
    const RectF r = ScaleRect(RectF(1 + 0.5f, 2 + 0.5f, 10, 1.6f), 10, true);
    GraphicsPath input, output;
    AddInputTabPath(&input, r);
    AddOutputTabPath(&output, r);
    // The tab is 16 high, so its round end has radius 8 and its centre at x = 115 - 8 = 107. The
    // half circle is two quarter Beziers, which gives the anchors (115, 33) and (107, 41). The
    // output tab mirrors this around x = 23.
    const std::vector<PointF> inputAnchors{{31, 25},  {99, 25}, {107, 25}, {115, 33},
                                           {107, 41}, {99, 41}, {15, 41},  {15, 25}};
    const std::vector<PointF> outputAnchors{{31, 25}, {115, 25}, {115, 41}, {31, 41}, {23, 41}, {15, 33}, {23, 25}};
    for (const auto& [path, expected] : {std::pair{&input, inputAnchors}, std::pair{&output, outputAnchors}}) {
        const std::vector<PointF> anchors = Anchors(*path);
        // Stops here on a different count, since the loop indexes both lists together.
        ASSERT_EQ(anchors.size(), expected.size());
        for (std::size_t i = 0; i < anchors.size(); ++i) {
            EXPECT_NEAR(anchors[i].X, expected[i].X, 1e-3) << i;
            EXPECT_NEAR(anchors[i].Y, expected[i].Y, 1e-3) << i;
        }
        EXPECT_TRUE(path->Types().back() & PathPointTypeCloseSubpath);
    }

    // Filled: the rectangle up to the half disc of diameter 16 whose far
    // point touches the edge; aliased, a pixel is in when its centre is.
    CGOStdPrimitiveInputLabel label(0, "", 0);
    label.SetRect(RectF(1, 2, 10, 1.6f));
    TestCanvas canvas(130, 50);
    const PointF offset(0.5f, 0.5f);
    label.DrawPinTab(&canvas.graphics, 10, &offset);
    // Tests a pixel's centre: column 114 in row 33 gives 7.5 * 7.5 + 0.5 * 0.5 = 56.5, inside 64,
    // while column 115 gives 72.5 and is out.
    const auto inside = [](double x, double y) {
        const double cx = 107, cy = 33;
        return (x >= 15 && x <= 107 && y >= 25 && y <= 41) || (x - cx) * (x - cx) + (y - cy) * (y - cy) <= 64;
    };
    // The scanned area reaches past the tab on all sides, so stray pixels outside it count as
    // wrong as well as gaps within.
    int wrong = 0;
    for (int y = 20; y < 46; ++y)
        for (int x = 10; x < 125; ++x) {
            const bool filled = canvas.Pixel(x, y) == 0xFF808080u;
            wrong += filled != inside(x + 0.5, y + 0.5);
        }
    EXPECT_EQ(wrong, 0);
}
