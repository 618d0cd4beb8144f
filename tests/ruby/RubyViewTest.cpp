// The View that a Ruby component's draw method paints on, on a front panel
// rendered at 200 % (16 pixels a grid unit) or 100 % (8). Expected pixels
// are worked out from the geometry: a grid rectangle (x, y, w, h) covers the
// device pixels from x * step to (x + w) * step, a pen of width p grid units
// covers p * step pixels centred on its line, and pixels are probed well
// inside or outside the shapes, so that edge smoothing does not matter.

#include "RubyPanelFixture.h"
#include "RubyTestImages.h"

#include "platform/GdiplusGraphics.h"
#include "tests/support/Valgrind.h"

#include <string>

namespace qmtest {
namespace {

// Colours are 0xAARRGGBB, all three opaque, to be compared with whole pixels including alpha.
constexpr Gdiplus::ARGB kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

// A PNG whose header claims 20000 x 20000 pixels (IHDR with that size, an
// IDAT of one zlib-compressed row), written as RubyTestImages.h's are.
const char kHuge[] = "89504e470d0a1a0a0000000d4948445200004e2000004e200806000000e37046390000000b49444154789c6360400300"
                     "00110001ee26064f0000000049454e44ae426082";

// One device pixel, the exact colour expected there, and the words that identify it in a failure
// message.
struct Probe {
    int x, y;
    Gdiplus::ARGB colour;
    const char* what;
};

class RubyViewTest : public RubyPanelTest {
protected:
    // Taking the array by reference lets N be deduced, so tables of any length can be passed
    // without a count.
    template <std::size_t N>
    void ExpectPixels(Gdiplus::Bitmap& picture, const Probe (&probes)[N], const char* name)
    {
        // EXPECT rather than ASSERT, so that one wrong pixel does not hide the others.
        for (const Probe& p : probes)
            EXPECT_EQ(Pixel(picture, p.x, p.y), p.colour) << p.what << " at (" << p.x << ", " << p.y << ")";
        // Comes after the probes, because their failures decide whether the picture is kept.
        KeepOnFailure(picture, name);
    }
    // Gives a line of Ruby such as TWO = '8950...'. The name must start with a capital: a constant
    // is visible inside draw, a local variable outside it would not be. The hex digits need no
    // escaping within the quotes.
    std::string Hex(const char* name, const char* hex) { return std::string(name) + " = '" + hex + "'\n"; }
};

TEST_F(RubyViewTest, ShapesLieOnTheGridAtTheGridStep)
{
    // The calls cover accepted and refused argument forms. A Color in place of a brush or pen,
    // drawLines with a brush, and drawCurve with four arguments draw nothing; drawPath takes its
    // path and its brush or pen in either order. star visits its five tips in steps of 144
    // degrees, so the outline crosses itself and goes round the middle twice. Winding therefore
    // fills the middle, and alternate filling, which the unknown mode 'other' falls back to,
    // leaves it empty.
    SetCode(ruby,
            "def star(cx, cy, r)\n"
            " (0...5).map { |k| a = (-90 + 144 * k) * Math::PI / 180; [cx + r * Math.cos(a), cy + r * Math.sin(a)] }\n"
            "end\n"
            "def draw(v)\n"
            " @seen = [v.gridStep, v.defaultGridStep, v.width, v.height]\n"
            " red = Brush.new(Color.new(255, 0, 0))\n"
            " blue = Pen.new(Color.new(0, 0, 255), 0.125)\n"
            " v.drawRectangle(red, [1, 1, 2, 2])\n"
            " v.drawRectangle(blue, [4, 1, 2, 2])\n"
            " v.drawRectangle(Color.new(255, 0, 0), [7, 1, 2, 2])\n"
            " v.drawEllipse(red, [10, 1, 2, 2])\n"
            " v.drawLine(blue, [0, 5], [4, 5])\n"
            " v.drawPie(red, [0, 7, 4, 4], 0, 90)\n"
            " v.drawPolygon(red, [[6, 7], [10, 7], [6, 11]])\n"
            " v.drawBeziers(blue, [[12, 7], [13, 7], [14, 7], [15, 7]])\n"
            " v.drawCurve(blue, [[0, 13], [2, 13], [4, 13]])\n"
            " v.drawCurve(blue, [[0, 15], [2, 15], [4, 15], [6, 15]], 1, 1)\n"
            " v.drawCurve(blue, [[0, 17], [2, 17], [4, 17], [6, 17]], 1, 1, 0.5)\n"
            " v.drawClosedCurve(red, [[8, 13], [12, 13], [12, 17], [8, 17]], 0)\n"
            " v.drawClosedCurve(red, star(24, 5, 3), 0, 'Winding')\n"
            " v.drawClosedCurve(red, star(32, 5, 3), 0, 'other')\n"
            " p = GraphicsPath.new; p.addRectangle([14, 13, 2, 2]); v.drawPath(red, p)\n"
            " q = GraphicsPath.new; q.addRectangle([17, 13, 2, 2]); v.drawPath(q, blue)\n"
            " v.drawRoundRect(red, [20, 13, 4, 2], 1)\n"
            " v.drawLines(red, [[0, 0], [1, 1]])\n"
            " v.drawArc(Pen.new(Color.new(0, 0, 255), 0.25), [28, 13, 4, 4], 180, 90)\n"
            "end\n");
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(16);
    // Width and height are in grid units, so the panel is 640 x 480 pixels at this step; the
    // default step stays 8 whatever the zoom.
    EXPECT_EQ(EvalIn(ruby, "@seen"), "[16.0, 8.0, 40.0, 30.0]");
    // At 16 pixels a unit the rectangle [1, 1, 2, 2] covers pixels 16 to 47. The blue pen is 0.125
    // * 16 = 2 pixels wide, so an edge at x = 64 colours columns 63 and 64. Angles run clockwise
    // from the right, which puts the pie's quarter below and right of its centre (32, 144). The
    // curve with offset 1 and one segment runs from its second point to its third, x = 32 to 64.
    // The arc at 225 degrees lies at 480 - 22.6 and 240 - 22.6.
    const Probe probes[] = {
        {16, 16, kRed, "filled rectangle, first pixel"},
        {47, 47, kRed, "filled rectangle, last pixel"},
        {15, 30, kPanelWhite, "left of the rectangle"},
        {48, 30, kPanelWhite, "right of the rectangle"},
        {63, 30, kBlue, "outline's left edge, outer half"},
        {64, 30, kBlue, "outline's left edge, inner half"},
        {61, 30, kPanelWhite, "outside the outline"},
        {80, 32, kPanelWhite, "inside the outline"},
        {128, 32, kPanelWhite, "a colour is no brush"},
        {176, 32, kRed, "the disc's centre"},
        {161, 17, kPanelWhite, "the disc's corner"},
        {30, 79, kBlue, "line, upper row"},
        {30, 80, kBlue, "line, lower row"},
        {30, 77, kPanelWhite, "above the line"},
        {66, 80, kPanelWhite, "past the line's end"},
        {44, 156, kRed, "the pie's quarter"},
        {20, 156, kPanelWhite, "beside the pie"},
        {44, 132, kPanelWhite, "above the pie"},
        {100, 120, kRed, "inside the triangle"},
        {150, 170, kPanelWhite, "outside the triangle"},
        {216, 112, kBlue, "the straight Bezier"},
        {216, 116, kPanelWhite, "below the Bezier"},
        {32, 208, kBlue, "the straight curve"},
        {48, 240, kPanelWhite, "a curve with four arguments draws nothing"},
        {48, 272, kBlue, "the curve's one segment"},
        {16, 272, kPanelWhite, "before that segment"},
        {80, 272, kPanelWhite, "after that segment"},
        {160, 240, kRed, "a closed curve of tension 0 is the square"},
        {126, 240, kPanelWhite, "left of the square"},
        {384, 80, kRed, "a star filled by winding has its middle"},
        {512, 80, kPanelWhite, "a star filled alternately has not"},
        {512, 44, kRed, "but has its tips"},
        {240, 224, kRed, "the filled path"},
        {272, 224, kBlue, "the outlined path"},
        {288, 224, kPanelWhite, "inside the outlined path"},
        {320, 208, kPanelWhite, "the round rectangle's corner"},
        {322, 216, kRed, "the round rectangle's left side"},
        {352, 224, kRed, "the round rectangle's middle"},
        {8, 8, kPanelWhite, "lines with a brush draw nothing"},
        // The arc about (480, 240) of radius 32 from 180 to 270 degrees.
        {457, 217, kBlue, "the arc at 225 degrees"},
        {502, 262, kPanelWhite, "no arc at 45 degrees"},
    };
    ExpectPixels(*picture, probes, "view-shapes");
}

TEST_F(RubyViewTest, BitmapsAtTheirNaturalSizeHalfTransparentTurnedAndInSections)
{
    // A bitmap drawn at a point has 8 of its pixels to a grid unit. The optional numbers after the
    // rectangle are alpha and the angle in degrees, turning about the rectangle's centre.
    // Nearest-neighbour mode is set before the sections, because smoothing would blend the single
    // enlarged pixel with its neighbours and spoil the exact colour. The section's source
    // rectangle is in bitmap pixels and its target in grid units. The call with 5 for a bitmap
    // must neither draw nor raise, or the code would end in an error.
    const std::string code = Hex("WIDE", kWide) + Hex("TWO", kTwoByTwo)
                             + "def draw(v)\n"
                               " wide = Bitmap._load(WIDE); two = Bitmap._load(TWO)\n"
                               " v.drawBitmap(wide, [1, 1])\n"
                               " v.drawBitmap(wide, [1, 4, 4, 1], 128)\n"
                               " v.drawBitmap(wide, [10, 4, 4, 1], 255, 90)\n"
                               " v.setInterpolationMode('nearest')\n"
                               " v.drawBitmapSection(two, [1, 0, 1, 1], [1, 8, 2, 2])\n"
                               " v.drawBitmapSection(wide, nil, [4, 8])\n"
                               " v.drawBitmap(5, [20, 20])\n"
                               "end\n";
    SetCode(ruby, code.c_str());
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(16);
    const Probe probes[] = {
        // 64 x 16 pixels are 8 x 2 grid units, 128 x 32 pixels at 200 %
        // (its outermost pixels blend with what lies beside it).
        {17, 17, kBlack, "natural size, near its first pixel"},
        {142, 46, kBlack, "natural size, near its last pixel"},
        {144, 30, kPanelWhite, "right of it"},
        {30, 48, kPanelWhite, "below it"},
        // Turned a quarter about (192, 72): now 16 wide and 64 high.
        {192, 45, kBlack, "turned, above where it lay"},
        {165, 72, kPanelWhite, "turned, beside where it lay"},
        // One pixel of the 2 x 2 bitmap (0x40, 0x50, 0x60) over 32 x 32 pixels.
        {30, 140, 0xFF405060, "the section"},
        {100, 140, kBlack, "a section of no rectangle is the whole bitmap"},
        {200, 140, kPanelWhite, "beside it"},
        {330, 330, kPanelWhite, "no bitmap, nothing drawn"},
    };
    ExpectPixels(*picture, probes, "view-bitmaps");
    // Black at alpha 128 over white: 255 - 128 = 127 in each channel.
    const Gdiplus::Color half(Pixel(*picture, 40, 72));
    // One step either way is allowed for rounding in the blend; equal channels show that no tint
    // crept in.
    EXPECT_NEAR(half.GetR(), 127, 1);
    EXPECT_EQ(half.GetR(), half.GetG());
    EXPECT_EQ(half.GetG(), half.GetB());
}

// Gradients and textures are laid out in grid units and drawn at the
// view's scale: a black-to-white gradient over grid x 0 to 10 at 200 % runs
// over 160 pixels, pixel x at (x + 0.5) / 160 of the way; moved by 10 grid
// units it starts at pixel 160. A texture shows its pixels at 8 to the grid
// unit: the 2 x 2 bitmap repeats every 4 pixels at 200 %.
TEST_F(RubyViewTest, BrushesLaidOutInGridUnitsAreScaledWithTheView)
{
    // The moved gradient has a brush of its own, because g is used again for the pen and must stay
    // unmoved. The pen is one unit wide, so its line at y = 5 covers rows 72 to 87.
    const std::string code = Hex("TWO", kTwoByTwo)
                             + "def draw(v)\n"
                               " black = Color.new(0, 0, 0); white = Color.new(255, 255, 255)\n"
                               " g = LinearGradientBrush.new([0, 0, 10, 1], black, white, 0, false)\n"
                               " v.drawRectangle(g, [0, 0, 10, 1])\n"
                               " h = LinearGradientBrush.new([0, 0, 10, 1], black, white, 0, false)\n"
                               " h.translateTransform(10, 0)\n"
                               " v.drawRectangle(h, [10, 2, 10, 1])\n"
                               " pen = Pen.new(black, 1); pen.setBrush(g)\n"
                               " v.drawLine(pen, [0, 5], [10, 5])\n"
                               " v.drawRectangle(TextureBrush.new(Bitmap._load(TWO)), [0, 8, 4, 2])\n"
                               "end\n";
    SetCode(ruby, code.c_str());
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(16);
    // Both ends and three pixels between them; rows 8, 40 and 80 run through the middle of the two
    // rectangles and the line.
    for (int x : {0, 40, 80, 120, 159}) {
        // The gradient is sampled at the pixel's centre: x = 40 gives 255 * 40.5 / 160, about
        // 64.5. The checks below allow 2 for rounding.
        const double grey = 255 * (x + 0.5) / 160;
        EXPECT_NEAR(Gdiplus::Color(Pixel(*picture, x, 8)).GetR(), grey, 2) << "gradient at " << x;
        EXPECT_NEAR(Gdiplus::Color(Pixel(*picture, 160 + x, 40)).GetR(), grey, 2) << "moved gradient at " << x;
        EXPECT_NEAR(Gdiplus::Color(Pixel(*picture, x, 80)).GetR(), grey, 2) << "pen's gradient at " << x;
    }
    // Row 0 of the bitmap: 10 20 30, then 40 50 60; row 1: 70 80 90, a0 b0 c0.
    const Probe probes[] = {
        {0, 128, 0xFF102030, "texture pixel (0, 0)"},      {1, 129, 0xFF102030, "texture pixel (0, 0), doubled"},
        {2, 128, 0xFF405060, "texture pixel (1, 0)"},      {0, 130, 0xFF708090, "texture pixel (0, 1)"},
        {3, 131, 0xFFA0B0C0, "texture pixel (1, 1)"},      {4, 128, 0xFF102030, "the texture again"},
        {63, 159, 0xFFA0B0C0, "the texture's last pixel"}, {64, 140, kPanelWhite, "beside the rectangle"},
    };
    // The rectangle covers pixels 0 to 63 across and 128 to 159 down. Its last pixel is 63 and 31
    // from the corner, both 3 modulo 4, which is the second column and second row of the bitmap.
    ExpectPixels(*picture, probes, "view-brushes");
}

TEST_F(RubyViewTest, TextInAColourOrBlackAndItsMeasures)
{
    // The first text has a layout rectangle and a colour; the second has just a point, no format
    // and no colour, and so comes out black. The call with 1.5 is rescued within draw, because a
    // TypeError leaving the method would be reported as the component's error.
    SetCode(ruby, "def draw(v)\n"
                  " f = Font.new('Arial', 2, 0); fmt = StringFormat.new\n"
                  " v.drawString('Hello', f, fmt, [1, 1, 20, 4], Color.new(255, 0, 0))\n"
                  " v.drawString('Hello', f, nil, [1, 10], nil)\n"
                  " @m = [v.measureString('Hello', f, fmt, [0, 0, 20, 4]), v.measureString('Hello', f, fmt, [0, 0]),\n"
                  "       v.measureString('Hello', f, nil, [0, 0]), v.measureString(\"one\\ntwo\\nthree\", f, fmt, [0, "
                  "0, 20, 3])]\n"
                  " begin\n"
                  "  v.drawString(1.5, f, fmt, [0, 0, 4, 4], nil)\n"
                  " rescue TypeError\n"
                  "  @raised = true\n"
                  " end\n"
                  "end\n");
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(8);
    // Glyph shapes depend on the font in use, so pixels are counted by region instead of being
    // probed one by one.
    int red = 0, black = 0, elsewhere = 0;
    for (int y = 0; y < static_cast<int>(picture->GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(picture->GetWidth()); ++x) {
            const Gdiplus::Color c(Pixel(*picture, x, y));
            // The first region is exactly the layout rectangle [1, 1, 20, 4] times 8. The second
            // text has no rectangle, so its region is a generous box from its starting point (8,
            // 80).
            const bool inFirst = x >= 8 && x < 168 && y >= 8 && y < 40,
                       inSecond = x >= 8 && x < 120 && y >= 80 && y < 110;
            if (c.GetValue() == kPanelWhite)
                continue;
            // Smoothed edge pixels inside a region are neither clearly red nor clearly black and
            // are not counted; outside both regions any pixel that is not white counts as stray.
            if (inFirst && c.GetR() > 200 && c.GetG() < 100 && c.GetB() < 100)
                ++red;
            else if (inSecond && c.GetR() < 100 && c.GetG() < 100 && c.GetB() < 100)
                ++black;
            else if (!inFirst && !inSecond)
                ++elsewhere;
        }
    EXPECT_GT(red, 20) << "the first text in red";
    EXPECT_GT(black, 20) << "the second text in black";
    EXPECT_EQ(elsewhere, 0) << "text only where it was put";
    KeepOnFailure(*picture, "view-text");
    EXPECT_EQ(EvalIn(ruby, "m = @m[0]; [m['chars'], m['lines'], m['width'] > 0, m['height'] > 0, m['bounds'].size]"),
              "[5, 1, true, true, 4]");
    // A layout given as a point has no size, so no characters or lines fit in it, yet a width is
    // still measured.
    EXPECT_EQ(EvalIn(ruby, "m = @m[1]; [m['chars'], m['lines'], m['width'] > 0]"), "[0, 0, true]");
    EXPECT_EQ(EvalIn(ruby, "@m[2]"), "nil") << "no string format, no measures";
    // At 16 pixels a line, a height of 24 pixels holds the starts of two
    // lines: "one\n" and "two\n".
    EXPECT_EQ(EvalIn(ruby, "[@m[3]['chars'], @m[3]['lines']]"), "[8, 2]");
    EXPECT_EQ(EvalIn(ruby, "@raised"), "true");
}

TEST_F(RubyViewTest, ClipsCombineAndQualityModesAnswerWhatTheyWere)
{
    // Filling the whole view after each change makes the clip itself visible. The first is pixels
    // 8 to 39 with 16 to 23 cut out; the second joins columns 80 to 95 and 112 to 127, leaving a
    // gap. Mode names are accepted in either case. setClip(nil) comes between the two because the
    // view must be unclipped before the second starts.
    SetCode(ruby, "def draw(v)\n"
                  " red = Brush.new(Color.new(255, 0, 0)); blue = Brush.new(Color.new(0, 0, 255))\n"
                  " v.setClip([1, 1, 4, 4])\n"
                  " v.combineClip([2, 2, 1, 1], 'Exclude')\n"
                  " @clip = v.getClip\n"
                  " v.drawRectangle(red, [0, 0, 40, 30])\n"
                  " v.setClip(nil)\n"
                  " v.setClip([10, 1, 2, 2]); v.combineClip([14, 1, 2, 2], 'UNION')\n"
                  " v.drawRectangle(blue, [0, 0, 40, 30])\n"
                  " v.setClip([0, 0, 0, 0]); @empty = v.getClip\n"
                  " v.combineClip(nil, nil)\n"
                  " v.drawRectangle(blue, [20, 10, 1, 1])\n"
                  " @smooth = [v.setSmoothingMode(nil), v.setSmoothingMode('OFF'), v.setSmoothingMode('off')]\n"
                  " @hints = [v.setTextRenderingHint('cleartype'), v.setTextRenderingHint('AA'), "
                  "v.setTextRenderingHint('bogus')]\n"
                  " v.setInterpolationMode('HQBicubic'); a = v.getInterpolationMode\n"
                  " v.setInterpolationMode('bogus'); b = v.getInterpolationMode\n"
                  " v.setInterpolationMode('5'); @modes = [a, b, v.getInterpolationMode]\n"
                  "end\n");
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(8);
    const Probe probes[] = {
        {10, 10, kRed, "inside the clip"},
        {20, 20, kPanelWhite, "the part cut out"},
        {38, 38, kRed, "inside the clip, past the cut"},
        {5, 5, kPanelWhite, "outside the clip"},
        {42, 20, kPanelWhite, "right of the clip"},
        {88, 16, kBlue, "the first of the joined squares"},
        {120, 16, kBlue, "the second"},
        {104, 16, kPanelWhite, "between them"},
        {164, 84, kBlue, "nil and no mode reset the clip"},
    };
    ExpectPixels(*picture, probes, "view-clips");
    // getClip answers the bounding rectangle, which the hole cut out of the middle does not
    // change.
    EXPECT_EQ(EvalIn(ruby, "@clip"), "[1.0, 1.0, 4.0, 4.0]");
    EXPECT_EQ(EvalIn(ruby, "@empty"), "[0.0, 0.0, 40.0, 30.0]") << "an empty clip answers the view's own record";
    // Each call answers the mode that was in force before it: the first 'OFF' gives the 1 that
    // held after the nil call, the second gives the 0 that the first left. The nil call's own
    // answer is not compared.
    EXPECT_EQ(EvalIn(ruby, "@smooth[1, 2]"), "[1, 0]");
    // These are the drawing library's hint numbers, again one call late: 0 is the system default,
    // 5 is ClearType set by the first call, 4 is antialiasing set by the second.
    EXPECT_EQ(EvalIn(ruby, "@hints"), "[0, 5, 4]") << "smoothing off set the system default hint";
    // An unknown name selects the default mode, and a number given as text is accepted: 5 is the
    // library's nearest-neighbour mode.
    EXPECT_EQ(EvalIn(ruby, "@modes"), "[\"hqbicubic\", \"default\", \"nearest\"]");
}

// A draw request straight into a graphics of the test's own, with offsets
// (10, 20) at 200 %: the View reports them as its position, the surface is
// moved by them, and whatever the code changed is put back afterwards.
TEST_F(RubyViewTest, ADrawRequestsOffsetsMoveTheSurfaceAndItsStateIsPutBack)
{
    // The empty clip is there to make getClip answer the view's own record, which holds the
    // offsets. It is reset before the square is drawn, since nothing would show otherwise. The
    // last setClip is left in place on purpose, to give the request a clip to undo.
    SetCode(ruby, "def draw(v)\n"
                  " v.setSmoothingMode('off'); v.setTextRenderingHint('sbpp')\n"
                  " v.setClip([0, 0, 0, 0]); @record = v.getClip; v.resetClip\n"
                  " v.drawRectangle(Brush.new(Color.new(255, 0, 0)), [1, 1, 1, 1])\n"
                  " v.setClip([0, 0, 1, 1])\n"
                  "end\n");
    Gdiplus::Bitmap picture(64, 64, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&picture);
    // A new bitmap is transparent, so it is filled to give the untouched pixels a known colour.
    g.Clear(Gdiplus::Color(kPanelWhite));
    // Neither mode is the library's default, so resetting to defaults instead of restoring would
    // be noticed.
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    // Called directly instead of through Render, so that the offsets and the graphics are the
    // test's own.
    ruby->L2R_Draw(synth.NewRunTimeId(), g, 10, 20, 16, 0, nullptr);
    EXPECT_EQ(EvalIn(ruby, "@record"), "[10.0, 20.0, 40.0, 30.0]");
    // (16, 16, 16, 16) on the view is (6, -4, 16, 16) on the surface.
    const Probe probes[] = {
        {6, 0, kRed, "the moved square's first pixel"},
        {21, 11, kRed, "its last"},
        {22, 5, kPanelWhite, "right of it"},
        {5, 5, kPanelWhite, "left of it"},
        {10, 12, kPanelWhite, "below it"},
    };
    // The square's first 4 rows fall above the picture, so it is seen from row 0 to row 11, in
    // columns 6 to 21.
    ExpectPixels(picture, probes, "view-offsets");
    EXPECT_EQ(g.GetSmoothingMode(), Gdiplus::SmoothingModeAntiAlias);
    EXPECT_EQ(g.GetTextRenderingHint(), Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::Matrix transform;
    g.GetTransform(&transform);
    EXPECT_TRUE(transform.IsIdentity());
    Gdiplus::Region clip;
    g.GetClip(&clip);
    // An infinite region means no clip at all, as before the request.
    EXPECT_TRUE(clip.IsInfinite(&g));
}

TEST_F(RubyViewTest, AViewKeptPastItsDrawCallDrawsNothing)
{
    // The first draw stores its view, and the second paints with that old one while its own
    // request is running. A red panel would mean that the old view still reaches a surface.
    SetCode(ruby, "def draw(v)\n"
                  " if @old\n"
                  "  @old.drawRectangle(Brush.new(Color.new(255, 0, 0)), [0, 0, 40, 30])\n"
                  "  @kept = [@old.gridStep, @old.width, @old.getInterpolationMode]\n"
                  " else\n"
                  "  @old = v\n"
                  " end\n"
                  "end\n");
    // The returned picture is dropped at once, so the surface that the kept view belonged to is
    // gone before the second draw.
    Render(8);
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(8);
    EXPECT_EQ(Pixel(*picture, 100, 100), kPanelWhite);
    // The numbers stay readable because the view holds them itself; the interpolation mode belongs
    // to the surface and is nil without one.
    EXPECT_EQ(EvalIn(ruby, "@kept"), "[8.0, 40.0, nil]");
    EXPECT_EQ(EvalIn(ruby, "@old.drawEllipse(Brush.new, [0, 0, 1, 1])"), "nil");
    // Using a stale view is ignored quietly and does not put the component into an error state.
    EXPECT_EQ(ruby->GetErrorText(), "");
    EXPECT_EQ(EvalIn(ruby, "@old.defaultGridStep"), "8.0");
    EXPECT_EQ(EvalRuby("begin; View.new.gridStep; rescue TypeError; :type_error; end"), ":type_error")
        << "a View comes only from a draw request";
}

// Numbers that are not numbers, coordinates past the drawing library's
// range, bitmaps without pixels and one whose file claims 20000 x 20000
// pixels draw nothing; the surface still draws afterwards.
TEST_F(RubyViewTest, BadNumbersAndImpossibleBitmapsDrawNothing)
{
    // Each call has one impossible number or bitmap: not a number, a coordinate or width past the
    // range, text that is no bitmap, or the file whose 20000 x 20000 pixels would need 1.6 GB at 4
    // bytes each. None may raise, because an exception would end draw before the last square, and
    // that square shows that the surface still works.
    const std::string code = Hex("HUGE", kHuge)
                             + "def draw(v)\n"
                               " red = Brush.new(Color.new(255, 0, 0)); nan = 0.0 / 0.0\n"
                               " v.drawRectangle(red, [nan, 0, 4, 4])\n"
                               " v.drawRectangle(red, [0, 0, 1e30, 1e30])\n"
                               " v.drawEllipse(red, [-1e12, 0, 2e12, 20])\n"
                               " v.drawLine(Pen.new(Color.new(255, 0, 0), 1), [0, 1], [1e9, 1])\n"
                               " v.drawPolygon(red, [[0, 0], [nan, 2], [4, 4]])\n"
                               " v.drawPie(red, [0, 0, 40, 30], nan, 90)\n"
                               " v.drawRoundRect(red, [0, 0, 40, 30], nan)\n"
                               " v.drawClosedCurve(red, [[0, 0], [40, 0], [40, 1e30]], 0.5)\n"
                               " v.drawRectangle(Pen.new(Color.new(255, 0, 0), 1e30), [1, 1, 20, 20])\n"
                               " v.drawString('x', Font.new('Arial', 1e30, 0), nil, [0, 0], red)\n"
                               " @huge = Bitmap._load(HUGE)\n"
                               " v.drawBitmap(@huge, [0, 0, 40, 30])\n"
                               " v.drawBitmap(Bitmap._load('zz'), [0, 0, 40, 30])\n"
                               " v.drawBitmapSection(Bitmap._load(HUGE), [0, 0, 0, 0], [0, 0])\n"
                               " v.drawRectangle(red, [30, 20, 2, 2])\n"
                               "end\n";
    SetCode(ruby, code.c_str());
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(8);
    // The line to x = 1e9 would cover rows 4 to 11, so (100, 8) lies on it. The good square [30,
    // 20, 2, 2] covers 240 to 255 across and 160 to 175 down.
    const Probe probes[] = {
        {10, 10, kPanelWhite, "nothing of the bad shapes"},
        {100, 8, kPanelWhite, "no line far out of range"},
        {200, 100, kPanelWhite, "nothing in the middle"},
        {248, 168, kRed, "the good square after them"},
    };
    ExpectPixels(*picture, probes, "view-bad-input");
    // The refused file still gives a Bitmap object, with width 0, and a texture brush cannot be
    // made from it.
    EXPECT_EQ(EvalIn(ruby, "[@huge.widthPixels, TextureBrush.new(@huge)]"), "[0, nil]");
    EXPECT_EQ(ruby->GetErrorText(), "");
}

// A path of a million points is drawn within bounded time and memory: the
// path holds its points once, and the drawing library strokes them. Under
// valgrind 20,000 points: a million outlast the Ruby code's time there.
TEST_F(RubyViewTest, APathOfAMillionPointsIsDrawn)
{
    // Each pair is two points, so these are 20,000 and 1,000,000 points. Ruby allows the
    // underscores in the number.
    const std::string pairs = RunningOnValgrind() ? "10_000" : "500_000";
    // The path is built in the first draw and kept in @path, so later draws pay just for the
    // stroking. Its points go back and forth between (2, 2) and (4, 2). The joined text is a
    // temporary that lives until the end of this statement, so its pointer must not be used after
    // SetCode returns.
    SetCode(ruby, ("def draw(v)\n"
                   " @path ||= GraphicsPath.new.tap { |p| p.addLines([[2, 2], [4, 2]] * "
                   + pairs
                   + ") }\n"
                     " v.drawPath(@path, Pen.new(Color.new(0, 0, 255), 0.25))\n"
                     "end\n")
                      .c_str());
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(8);
    // The pen is 0.25 * 8 = 2 pixels wide, so the line at y = 16 covers rows 15 and 16; row 24 is
    // well clear of it.
    EXPECT_EQ(Pixel(*picture, 24, 16), kBlue);
    EXPECT_EQ(Pixel(*picture, 24, 24), kPanelWhite);
    KeepOnFailure(*picture, "view-million");
    EXPECT_EQ(ruby->GetErrorText(), "");
}

} // namespace
} // namespace qmtest
