// The drawing helpers: rounded-rectangle and arrow paths, colours,
// geometry, faded images, encoders, text and UI fonts.

#include "DrawingTestSupport.h"

#include "drawing/Colour.h"
#include "drawing/DrawImages.h"
#include "drawing/DrawPaths.h"
#include "drawing/DrawText.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/UiFont.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace Gdiplus;

namespace {

// The points of a path that are not curve control points: figure starts,
// line ends and curve ends.
std::vector<PointF> Anchors(const GraphicsPath& path)
{
    // A curve takes three entries in the point list, two control points and then its end, so each
    // curve adds one anchor. A start followed by one curve has four points and gives anchors 0 and
    // 3.
    std::vector<PointF> anchors;
    const auto& points = path.Points();
    const auto& types = path.Types();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The low three bits hold the point's type and the higher bits hold flags such as the
        // closing one, so the mask keeps a flagged curve point recognisable. Skipping two entries
        // lands on the curve's end, which relies on curve points coming in whole threes.
        if ((types[i] & 0x07) == PathPointTypeBezier)
            i += 2;
        anchors.push_back(points[i]);
    }
    return anchors;
}

void ExpectPoints(const std::vector<PointF>& actual, const std::vector<PointF>& expected)
{
    // The lengths must agree before the loop indexes both lists. A failure here leaves only this
    // helper, and the calling test goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].X, expected[i].X, 1e-4) << i;
        EXPECT_NEAR(actual[i].Y, expected[i].Y, 1e-4) << i;
    }
}

bool EndsClosed(const GraphicsPath& path)
{
    // The closing flag sits on the last point of a figure, so only the last figure is examined.
    // The emptiness test must come first because back() needs an element.
    return !path.Types().empty() && (path.Types().back() & PathPointTypeCloseSubpath);
}

} // namespace

TEST(DrawPaths, RoundRectanglesFollowTheCornerArcsAndLines)
{
    // Each quarter arc in a d x d box runs from its start angle's point to
    // its end's; lines only where the sides are longer than 2d (d for the
    // square corner); parts not joined by a line are joined straight.
    const struct {
        RectF rect;
        // When set, the bottom left corner is a plain point: the second case has the single anchor
        // (10, 70) where the first has the line end (18, 70) and the arc's ends (14, 70) and (10,
        // 66).
        bool square;
        std::vector<PointF> anchors;
    } cases[] = {
        {RectF(10, 20, 100, 50),
         false,
         {{10, 24},
          {14, 20},
          {18, 20},
          {102, 20},
          {106, 20},
          {110, 24},
          {110, 28},
          {110, 62},
          {110, 66},
          {106, 70},
          {102, 70},
          {18, 70},
          {14, 70},
          {10, 66},
          {10, 62},
          {10, 28}}},
        {RectF(10, 20, 100, 50),
         true,
         {{10, 24},
          {14, 20},
          {18, 20},
          {102, 20},
          {106, 20},
          {110, 24},
          {110, 28},
          {110, 62},
          {110, 66},
          {106, 70},
          {102, 70},
          {10, 70},
          {10, 28}}},
        {RectF(10, 20, 16, 16),
         false,
         {{10, 24}, {14, 20}, {22, 20}, {26, 24}, {26, 32}, {22, 36}, {14, 36}, {10, 32}}},
    };
    for (const auto& c : cases) {
        GraphicsPath path;
        // With d = 8 the top left arc runs from (10, 24) to (14, 20), and the top line from 10 + 8
        // = 18 to 110 - 8 = 102. The 16 x 16 case has sides of exactly 2d, so no lines are added
        // and only the eight arc ends remain.
        AddRoundRectPath(&path, c.rect, 8, c.square);
        ExpectPoints(Anchors(path), c.anchors);
        EXPECT_TRUE(EndsClosed(path));
    }
}

TEST(DrawPaths, ArrowsAreSevenPointsAndOtherDirectionsPointDown)
{
    const RectF rect(10, 20, 100, 50);
    const struct {
        int direction;
        std::vector<PointF> points;
    } cases[] = {
        {4, {{10, 35}, {80, 35}, {80, 20}, {110, 45}, {80, 70}, {80, 55}, {10, 55}}},
        {1, {{110, 55}, {40, 55}, {40, 70}, {10, 45}, {40, 20}, {40, 35}, {110, 35}}},
        {3, {{40, 20}, {40, 55}, {10, 55}, {60, 70}, {110, 55}, {80, 55}, {80, 20}}},
        {2, {{80, 70}, {80, 35}, {110, 35}, {60, 20}, {10, 35}, {40, 35}, {40, 70}}},
        {0, {{40, 20}, {40, 55}, {10, 55}, {60, 70}, {110, 55}, {80, 55}, {80, 20}}},
        {8, {{40, 20}, {40, 55}, {10, 55}, {60, 70}, {110, 55}, {80, 55}, {80, 20}}},
    };
    for (const auto& c : cases) {
        GraphicsPath path;
        // 0.3 is the head's share of the length and 0.4 the shaft's share of the breadth. For
        // direction 4 the head starts at 110 - 0.3 x 100 = 80, and the shaft is 0.4 x 50 = 20 high
        // about the middle, from 35 to 55. For the vertical directions the two sides change roles:
        // the head is 15 high and the shaft 40 wide.
        AddArrowPath(&path, rect, c.direction, 0.3f, 0.4f);
        // An arrow has straight edges only, so its raw points are compared without going through
        // Anchors; the order of the points counts too.
        ExpectPoints(path.Points(), c.points);
        EXPECT_TRUE(EndsClosed(path)) << c.direction;
    }
    // Filled: the tip column is covered, the corners beside the shaft are not.
    TestCanvas canvas(120, 80);
    const SolidBrush black(0xFF000000);
    FillArrow(&canvas.graphics, &black, rect, 4, 0.3f, 0.4f);
    // At x = 105 the head has narrowed to about 4 pixels either side of y = 45. The next two
    // samples lie at x = 20, one inside the shaft's 35 to 55 and one above it.
    EXPECT_EQ(canvas.Pixel(105, 45), 0xFF000000u);
    EXPECT_EQ(canvas.Pixel(20, 45), 0xFF000000u);
    EXPECT_EQ(canvas.Pixel(20, 25), 0xFFFFFFFFu);
}

TEST(Colour, HsvBlendAndLuminanceTables)
{
    const struct {
        ARGB colour;
        // Hue is in degrees, the other two run from 0 to 255. For 0xFF123456 the channels are 18,
        // 52 and 86: the spread is 68, so s = 68 x 255 / 86, rounded to 202, and h = 240 - 60 x 34
        // / 68 = 210. Red with a blue of 1 has a hue just below 360 that rounds up to 360 and is
        // not wrapped to 0. Greys give 0 for both h and s, and alpha has no effect.
        int h, s, v;
    } hsv[] = {{0xFFFF0000, 0, 255, 255},   {0xFFFFFF00, 60, 255, 255}, {0xFFFF00FF, 300, 255, 255},
               {0xFF00FFFF, 180, 255, 255}, {0xFF808080, 0, 0, 128},    {0xFF123456, 210, 202, 86},
               {0xFFFF0001, 360, 255, 255}, {0xFF000000, 0, 0, 0},      {0x00FF0000, 0, 255, 255}};
    for (const auto& c : hsv) {
        // None of the expected values is -1, so an output that ColorToHSV leaves unset shows up as
        // a failure.
        int h = -1, s = -1, v = -1;
        ColorToHSV(c.colour, h, s, v);
        EXPECT_EQ(h, c.h) << std::hex << c.colour;
        EXPECT_EQ(s, c.s) << std::hex << c.colour;
        EXPECT_EQ(v, c.v) << std::hex << c.colour;
    }
    const struct {
        ARGB from, to;
        // The factor is not limited to 0..1, but each resulting channel is limited to a byte: at 2
        // the red is 0x10 + 2 x 0x30 = 0x70, and at -1 it would be negative and becomes 0.
        // Fractions are cut off, so 127.5 gives 0x7F, and alpha is blended like the colours.
        float t;
        ARGB blended;
    } blends[] = {{0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF7F7F7F},  {0xFF102030, 0xFF405060, 2.0f, 0xFF708090},
                  {0xFF102030, 0xFF405060, -1.0f, 0xFF000000}, {0xFF102030, 0xFF405060, 0.0f, 0xFF102030},
                  {0xFF102030, 0xFF405060, 1.0f, 0xFF405060},  {0x00000000, 0xFFFFFFFF, 0.25f, 0x3F3F3F3F}};
    for (const auto& b : blends)
        EXPECT_EQ(BlendColor(b.from, b.to, b.t).GetValue(), b.blended) << b.t;
    EXPECT_FLOAT_EQ(ColorLuminance(0xFFFFFFFF), 1.0f);
    // A grey gives its own level, so the channel weights add up to one. The next check isolates
    // red's weight of 0.3 and shows that alpha is ignored.
    EXPECT_NEAR(ColorLuminance(0xFF808080), 128.0f / 255.0f, 1e-6);
    EXPECT_NEAR(ColorLuminance(0x00FF0000), 0.3f, 1e-6);
}

TEST(DrawingGeometry, ScalingAlignmentUnionsAndNormalising)
{
    // The last argument says whether the position is scaled along with the size; without it the
    // corner stays at (1, 2).
    EXPECT_TRUE(ScaleRect(RectF(1, 2, 3, 4), 2.5f, true).Equals(RectF(2.5f, 5, 7.5f, 10)));
    EXPECT_TRUE(ScaleRect(RectF(1, 2, 3, 4), 2.5f, false).Equals(RectF(1, 2, 7.5f, 10)));
    EXPECT_TRUE(ScalePoint(PointF(1, -2), 3).Equals(PointF(3, -6)));
    EXPECT_TRUE(ScalePointXY(PointF(2, 3), PointF(4, 5)).Equals(PointF(8, 15)));
    std::vector<PointF> points{{1, 1}, {2, 3}};
    ScalePoints(points, 2);
    EXPECT_TRUE(points[1].Equals(PointF(4, 6)));
    std::vector<PointF> none;
    ScalePoints(none, 2);
    EXPECT_TRUE(none.empty());

    const RectF item(0, 0, 20, 10), box(0, 0, 100, 50);
    // The two codes are horizontal, then vertical: 0 is near, 1 centred, 2 far. Here x = (100 -
    // 20) / 2 = 40 and y = 50 - 10 = 40. An unknown code such as the 7 below centres, giving y =
    // (50 - 10) / 2 = 20.
    EXPECT_TRUE(AlignRectInRect(item, box, 1, 2).Equals(RectF(40, 40, 20, 10)));
    EXPECT_TRUE(AlignRectInRect(item, box, 0, 0).Equals(RectF(0, 0, 20, 10)));
    EXPECT_TRUE(AlignRectInRect(item, box, 2, 7).Equals(RectF(80, 20, 20, 10)));

    EXPECT_TRUE(UnionRectPoint(RectF(1, 1, 2, 2), PointF(5, 0)).Equals(RectF(1, 0, 4, 3)));
    // A rectangle with a zero side counts as empty and adds nothing to the union, whichever
    // argument it is.
    EXPECT_TRUE(UnionRectsF(RectF(0, 0, 0, 5), RectF(1, 1, 2, 2)).Equals(RectF(1, 1, 2, 2)));
    EXPECT_TRUE(UnionRectsF(RectF(1, 1, 2, 2), RectF(7, 7, 3, 0)).Equals(RectF(1, 1, 2, 2)));
    // A negative width is neither empty nor normalised first: the left edge is min(0, 1) = 0 and
    // the right edge max(-2, 3) = 3. Callers that want the area from -2 included have to normalise
    // beforehand.
    EXPECT_TRUE(UnionRectsF(RectF(0, 0, -2, 5), RectF(1, 1, 2, 2)).Equals(RectF(0, 0, 3, 5)));
    EXPECT_TRUE(UnionRectsI(Rect(0, 0, 2, 2), Rect(5, 5, 1, 1)).Equals(Rect(0, 0, 6, 6)));
    EXPECT_TRUE(NormalizeRectF(RectF(10, 10, -4, -6)).Equals(RectF(6, 4, 4, 6)));
    EXPECT_TRUE(NormalizeRectI(Rect(10, 10, -4, 6)).Equals(Rect(6, 10, 4, 6)));
}

TEST(DrawImages, FadedImagesAndEncoders)
{
    // Opaque red over white. Opacity 0.5 and grey 1: each colour channel is
    // the mean of the three (85) at half alpha: 0.5 x 85 + 0.5 x 255 = 170.
    Bitmap red(4, 4, PixelFormat32bppARGB);
    Graphics(&red).Clear(0xFFFF0000);
    const struct {
        // Both values are limited to 0..1, so opacity 2 draws like 1, opacity -1 draws nothing,
        // and grey 3 is full grey. The last case is 0.3 x 85 + 0.7 x 255 = 204, or 0xCC.
        float opacity, grey;
        ARGB expected;
    } cases[] = {{0.5f, 1.0f, 0xFFAAAAAA}, {1.0f, 0.0f, 0xFFFF0000},  {2.0f, 0.0f, 0xFFFF0000},
                 {0.0f, 0.0f, 0xFFFFFFFF}, {-1.0f, 1.0f, 0xFFFFFFFF}, {0.3f, 3.0f, 0xFFCCCCCC}};
    for (const auto& c : cases) {
        TestCanvas canvas(8, 8);
        // The 4 x 4 image placed at (2, 2) covers pixels 2 to 5, so (3, 3) is inside it and (1, 1)
        // must keep the white background.
        DrawImageFaded(&canvas.graphics, &red, 2, 2, c.opacity, c.grey);
        const Color got(canvas.Pixel(3, 3)), want(c.expected);
        EXPECT_NEAR(got.GetR(), want.GetR(), 1) << c.opacity << " " << c.grey;
        EXPECT_NEAR(got.GetG(), want.GetG(), 1) << c.opacity << " " << c.grey;
        EXPECT_EQ(canvas.Pixel(1, 1), 0xFFFFFFFFu);
    }
    TestCanvas canvas(2, 2);
    DrawImageFaded(&canvas.graphics, nullptr, 0, 0, 1, 0);
    EXPECT_EQ(canvas.Pixel(0, 0), 0xFFFFFFFFu);

    CLSID png{}, untouched{};
    EXPECT_GE(GetEncoderClsid("image/png", png), 0);
    EXPECT_NE(png, untouched);
    // A failed lookup returns -1 and leaves the caller's CLSID as it was. The MIME type is matched
    // with regard to case, so "image/PNG" finds nothing.
    CLSID kept = png;
    EXPECT_EQ(GetEncoderClsid("image/PNG", kept), -1);
    EXPECT_EQ(kept, png);
    for (const char* mime : {"image/bmp", "image/jpeg", "image/gif", "image/tiff"})
        EXPECT_GE(GetEncoderClsid(mime, kept), 0) << mime;
}

TEST(DrawText, MeasuresAsTheTextLibraryWithASixthOfTheEmEachSide)
{
    // The independent measure: the text library's own logical width and
    // height of the text in the same face at the same size.
    TestCanvas canvas(10, 10);
    const std::unique_ptr<Font> font(CreateUiFont(10, 40));
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting and the rounding of glyph positions are switched off so that advances stay
    // fractional; widths snapped to whole pixels could miss the 0.01 tolerance below.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    pango_context_set_round_glyph_positions(context, FALSE);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_from_string("Liberation Sans");
    // The absolute size is in device units, which makes it 40 pixels and not 40 points, matching
    // the pixel size given to CreateUiFont.
    pango_font_description_set_absolute_size(description, 40 * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    for (const char* text : {"Mixer", "Left", "A wider label"}) {
        pango_layout_set_text(layout, text, -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const RectF box = MeasureText(&canvas.graphics, text, font.get(), 1000);
        // Pango's extents are in units of 1 / PANGO_SCALE pixel. The padding is a sixth of the em
        // on each side, 2 x 40 / 6 = 40 / 3, and applies to the width only. The limit of 1000 is
        // wide enough to keep these texts on one line.
        EXPECT_NEAR(box.Width, logical.width / double(PANGO_SCALE) + 40.0 / 3, 0.01) << text;
        EXPECT_NEAR(box.Height, logical.height / double(PANGO_SCALE), 0.01) << text;
        EXPECT_EQ(box.X, 0);
    }
    // The layout keeps its own copy of the description, so this one is freed separately. The font
    // map was created by this test and is not the shared default, so it has to be released here as
    // well.
    pango_font_description_free(description);
    g_object_unref(layout);
    cairo_font_options_destroy(options);
    g_object_unref(context);
    g_object_unref(map);

    // Empty text, a null font and a face that is not installed all measure as an empty rectangle.
    EXPECT_TRUE(MeasureText(&canvas.graphics, "", font.get(), 1000).Equals(RectF(0, 0, 0, 0)));
    EXPECT_TRUE(MeasureText(&canvas.graphics, "x", nullptr, 1000).Equals(RectF(0, 0, 0, 0)));
    EXPECT_TRUE(MeasureTextWithFace(&canvas.graphics, "x", u"No Such Face", 10, 0, 1000).Equals(RectF(0, 0, 0, 0)));
    // A limit of 120 pixels forces the four words onto several lines; more than twice the height
    // of one line means at least three.
    const RectF wrapped = MeasureText(&canvas.graphics, "one two three four", font.get(), 120);
    EXPECT_LE(wrapped.Width, 120);
    EXPECT_GT(wrapped.Height, 2 * MeasureText(&canvas.graphics, "one", font.get(), 1000).Height);
}

TEST(DrawText, AlignmentAboutAPointAndInARectangle)
{
    // Centre and centre about a point draw the text's measured box centred
    // on it: the same pixels as near and near at the box's corner.
    const std::unique_ptr<Font> font(CreateUiFont(10, 30));
    TestCanvas centred(200, 100), cornered(200, 100);
    DrawTextAt(&centred.graphics, PointF(100, 50), "Hxg", font.get(), 0xFF000000, 1, 1);
    const RectF box = MeasureText(&centred.graphics, "Hxg", font.get(), 1000);
    DrawTextAt(&cornered.graphics, PointF(100 - box.Width / 2, 50 - box.Height / 2), "Hxg", font.get(), 0xFF000000, 0,
               0);
    int inked = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const int a = Color(centred.Pixel(x, y)).GetR(), b = Color(cornered.Pixel(x, y)).GetR();
            ASSERT_NEAR(a, b, 2) << x << "," << y;
            // Counting dark pixels keeps the comparison from passing on two blank pictures.
            inked += a < 128;
        }
    EXPECT_GT(inked, 50);

    // Far in a rectangle leaves as much room at the right as near leaves at
    // the left (the padding and the symmetric H's bearing).
    TestCanvas far(200, 40), near(200, 40);
    DrawTextInRect(&far.graphics, RectF(0, 0, 150, 40), "HHH", font.get(), 0xFF000000, 2, 1, false);
    DrawTextInRect(&near.graphics, RectF(0, 0, 150, 40), "HHH", font.get(), 0xFF000000, 0, 1, false);
    // right becomes the column just after the last dark pixel and left the first dark column. Both
    // start at the opposite extreme, so a picture without ink fails the checks below.
    int right = 0, left = 200;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            if (Color(far.Pixel(x, y)).GetR() < 128)
                right = std::max(right, x + 1);
            if (Color(near.Pixel(x, y)).GetR() < 128)
                left = std::min(left, x);
        }
    EXPECT_NEAR(150 - right, left, 1);
    // The padding is a sixth of the 30 pixel em, 5 pixels, and one pixel is allowed for smoothing
    // at the edge of the stem.
    EXPECT_GT(left, 30 / 6 - 1);

    // A face that is not installed draws nothing.
    TestCanvas blank(50, 20);
    DrawTextAtNamedFont(&blank.graphics, PointF(25, 10), "x", "No Such Face", 12, 0, 0xFF000000, 1, 1);
    DrawTextInRectNamedFontW(&blank.graphics, RectF(0, 0, 50, 20), "x", u"No Such Face", 12, 0, 0xFF000000, 0, 0, true);
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(blank.Pixel(x, 10), 0xFFFFFFFFu);
}

TEST(DrawText, UiFontsAndInstalledFamilies)
{
    // The installed families are the pinned Liberation ones; the faces the
    // system names fall back as the UI font table says.
    EXPECT_EQ(GetInstalledFontNames(),
              (std::vector<CString>{"Liberation Mono", "Liberation Sans", "Liberation Serif"}));
    const struct {
        int id;
        const char* family;
        int style;
    } cases[] = {{10, "Liberation Sans", FontStyleRegular}, {1, "Liberation Sans", FontStyleBold},
                 {7, "Liberation Sans", FontStyleItalic},   {26, "Liberation Serif", FontStyleRegular},
                 {27, "Liberation Sans", FontStyleBold},    {40, "Liberation Sans", FontStyleRegular},
                 {0, "Liberation Sans", FontStyleRegular}};
    for (const auto& c : cases) {
        const std::unique_ptr<Font> font(CreateUiFont(c.id, 12));
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->IsAvailable()) << c.id;
        // This is the family actually found, which can differ from the face the UI font table asks
        // for; the style must survive that fallback.
        EXPECT_EQ(font->ResolvedFamily(), c.family) << c.id;
        EXPECT_EQ(font->GetStyle(), c.style) << c.id;
        EXPECT_EQ(font->GetUnit(), UnitPixel);
    }
    // An unknown face still yields a Font object, so callers have to ask IsAvailable or the
    // status, as a null check would not notice it.
    const std::unique_ptr<Font> missing(CreateGdiplusFont("No Such Face", 12, 0));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->IsAvailable());
    EXPECT_EQ(missing->GetLastStatus(), FontFamilyNotFound);
}
