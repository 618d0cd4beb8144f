// The view chain and the drawing primitives on a front panel, drawn at
// zoom 8 and 16: probed pixels against the geometry worked out by hand
// from the areas (grid units times the zoom, moved by the views above).

#include "GuiFixture.h"

#include "components/gui/InstViewChain.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace qmtest {
namespace {

constexpr short kViewScale = 1109, kViewSection = 84, kViewCache = 609;
constexpr short kDrawRect = 219, kFillRect = 218, kDrawEllipse = 221, kFillEllipse = 220, kDrawArc = 109;
constexpr short kDrawLine = 62, kDrawRRect = 98, kFillRRect = 53, kDrawText = 96, kDrawBitmap = 106;
constexpr short kDrawBitmapArea = 172, kDrawBitmapRC = 372, kGraphDots = 618, kGraphLines = 230;
constexpr short kPointLines = 241, kLinearGradient = 446, kRadialGradient = 447;

class ViewDrawingTest : public GuiTest, public ::testing::WithParamInterface<float> {
public:
    float Zoom() const { return GetParam(); }
    // A primitive below the port with an area, and its colour or pen.
    CInst* Primitive(short typeId, const RectF& area, int areaInput = 1)
    {
        CInst* p = Add(typeId);
        Link(port, 0, p, 0);
        Feed(p, areaInput, voArea)->area = area;
        return p;
    }
    void Colour(CInst* p, int input, Gdiplus::ARGB colour) { Feed(p, input, voColour)->colour = colour; }
    void Pen(CInst* p, int input, Gdiplus::ARGB colour, float width)
    {
        CValues* v = Feed(p, input, voPen);
        v->penColour = colour;
        v->penWidth = width;
    }
    void Expect(const std::string& name, std::vector<std::pair<PointF, Gdiplus::ARGB>> probes)
    {
        std::unique_ptr<Gdiplus::Bitmap> picture = Render(Zoom());
        const float z = Zoom();
        for (const auto& [at, colour] : probes) {
            const int x = static_cast<int>(at.X * z), y = static_cast<int>(at.Y * z);
            EXPECT_EQ(Pixel(*picture, x, y), colour)
                << name << " at grid (" << at.X << ", " << at.Y << "), pixel (" << x << ", " << y << ") zoom " << z;
        }
        KeepOnFailure(*picture, name + "-" + std::to_string(static_cast<int>(z)));
    }
};

// Port -> scale 2 -> section at (3, 2) -> cache -> a red rectangle at
// (2, 3, 4, 5): the views below the scale see twice the zoom, and the
// section moves their origin to grid (6, 4) of the panel, so the
// rectangle covers panel grid x 10 to 18, y 10 to 20.
TEST_P(ViewDrawingTest, ScaleSectionAndCacheMoveAndScaleTheDrawingBelow)
{
    CInst* scale = Add(kViewScale);
    Link(port, 0, scale, 0);
    FeedFloat(scale, 1, -2.0f); // a negative factor scales by its size
    CInst* section = Add(kViewSection);
    Link(scale, 0, section, 0);
    FeedFloat(section, 1, 3.0f);
    FeedFloat(section, 2, 2.0f);
    CInst* cache = Add(kViewCache);
    Link(section, 0, cache, 0);
    CInst* fill = Add(kFillRect);
    Link(cache, 0, fill, 0);
    Feed(fill, 1, voArea)->area = RectF(2, 3, 4, 5);
    Colour(fill, 2, kRed);
    Expect("scale-section-cache", {{{10.1f, 10.1f}, kRed},
                                   {{17.9f, 19.9f}, kRed},
                                   {{9.9f, 15}, kWhite},
                                   {{18.1f, 15}, kWhite},
                                   {{14, 9.9f}, kWhite},
                                   {{14, 20.1f}, kWhite}});
    // The cache's picture: the section's view (half the panel) at twice the zoom.
    const auto* cached = static_cast<CInstViewCache*>(cache)->GetCachedBitmap();
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->GetWidth(), static_cast<UINT>(port->GetArea().Width / 2 * 2 * Zoom()));
}

// One primitive at a time: pixels inside its shape take its colour, pixels
// just outside stay white.
TEST_P(ViewDrawingTest, EachPrimitivePaintsItsShape)
{
    const float z = Zoom();
    const float half = 0.5f / z; // half a pixel in grid units
    struct Case {
        const char* name;
        std::function<void(ViewDrawingTest&)> build;
        std::vector<std::pair<PointF, Gdiplus::ARGB>> probes;
    };
    const std::vector<Case> cases = {
        {"draw-rect",
         [](ViewDrawingTest& t) { t.Pen(t.Primitive(kDrawRect, RectF(2, 2, 6, 4)), 2, kBlue, 0.25f); },
         {{{2, 4}, kBlue}, {{8, 4}, kBlue}, {{5, 2}, kBlue}, {{5, 4}, kWhite}, {{1.5f, 4}, kWhite}}},
        {"fill-rect",
         [](ViewDrawingTest& t) { t.Colour(t.Primitive(kFillRect, RectF(2, 2, 6, 4)), 2, kRed); },
         {{{2 + half, 2 + half}, kRed}, {{8 - half, 6 - half}, kRed}, {{8 + half, 4}, kWhite}}},
        {"draw-ellipse",
         [](ViewDrawingTest& t) { t.Pen(t.Primitive(kDrawEllipse, RectF(2, 2, 8, 8)), 2, kBlue, 0.25f); },
         {{{2, 6}, kBlue}, {{10, 6}, kBlue}, {{6, 2}, kBlue}, {{6, 6}, kWhite}, {{2.5f, 2.5f}, kWhite}}},
        {"fill-ellipse",
         [](ViewDrawingTest& t) { t.Colour(t.Primitive(kFillEllipse, RectF(2, 2, 8, 8)), 2, kRed); },
         {{{6, 6}, kRed}, {{2.3f, 6}, kRed}, {{2.5f, 2.5f}, kWhite}, {{9.5f, 9.5f}, kWhite}}},
        // From 0 degrees (the right end) clockwise through 90 (the bottom).
        {"draw-arc",
         [](ViewDrawingTest& t) {
             CInst* arc = t.Primitive(kDrawArc, RectF(2, 2, 8, 8));
             t.Pen(arc, 2, kBlue, 0.25f);
             t.FeedFloat(arc, 3, 0.0f);
             t.FeedFloat(arc, 4, 90.0f);
         },
         {{{6 + 4 * std::cos(0.785f), 6 + 4 * std::sin(0.785f)}, kBlue},
          {{6 - 4 * std::cos(0.785f), 6 - 4 * std::sin(0.785f)}, kWhite},
          {{6, 2}, kWhite},
          {{2, 6}, kWhite}}},
        {"draw-line",
         [](ViewDrawingTest& t) { t.Pen(t.Primitive(kDrawLine, RectF(2, 2, 8, 4)), 2, kBlue, 0.25f); },
         {{{6, 4}, kBlue}, {{4, 3}, kBlue}, {{6, 6}, kWhite}, {{6, 2}, kWhite}}},
        // Unlinked corner: one grid unit, so the very corner stays white
        // while the straight edges are drawn (the edges lie on pixel
        // centres: 16.5 at zoom 8, 33 at zoom 16).
        {"draw-round-rect",
         [](ViewDrawingTest& t) { t.Pen(t.Primitive(kDrawRRect, RectF(2.0625f, 2.0625f, 8, 6)), 2, kBlue, 0.125f); },
         {{{6, 2.0625f}, kBlue}, {{2.0625f, 5}, kBlue}, {{2.0625f, 2.0625f}, kWhite}, {{6, 5}, kWhite}}},
        {"fill-round-rect",
         [](ViewDrawingTest& t) { t.Colour(t.Primitive(kFillRRect, RectF(2, 2, 8, 6)), 2, kRed); },
         {{{2.5f, 2.5f}, kRed}, {{6, 5}, kRed}, {{2 + half, 2 + half}, kWhite}, {{10 - half, 8 - half}, kWhite}}},
        // 100 x 50 pixels with no area: its natural size at the view's origin.
        {"draw-bitmap",
         [](ViewDrawingTest& t) {
             CInst* b = t.Add(kDrawBitmap);
             t.Link(t.port, 0, b, 0);
             CValues* v = t.Feed(b, 2, voBitmap);
             v->bitmap = std::make_unique<Gdiplus::Bitmap>(100, 50, Gdiplus::PixelFormat32bppARGB);
             Gdiplus::Graphics(v->bitmap.get()).Clear(Gdiplus::Color(kRed));
         },
         {{{12.5f - 3 * half, 6.25f - 3 * half}, kRed}, {{12.5f + half, 3}, kWhite}, {{6, 6.25f + half}, kWhite}}},
        // Half opacity over white: the red channel stays, green and blue
        // take 255 x (1 - 128 / 255) = 127.
        {"draw-bitmap-alpha",
         [](ViewDrawingTest& t) {
             CInst* b = t.Primitive(kDrawBitmap, RectF(2, 2, 4, 4));
             CValues* v = t.Feed(b, 2, voBitmap);
             v->bitmap = std::make_unique<Gdiplus::Bitmap>(10, 10, Gdiplus::PixelFormat32bppARGB);
             Gdiplus::Graphics(v->bitmap.get()).Clear(Gdiplus::Color(kRed));
             t.Feed(b, 3, voInt)->integer = 128;
         },
         {{{4, 4}, 0xFFFF7F7F}, {{6.5f, 4}, kWhite}}},
        // The right half of a red | blue bitmap into (2, 2, 4, 4).
        {"draw-bitmap-area",
         [](ViewDrawingTest& t) {
             CInst* b = t.Add(kDrawBitmapArea);
             t.Link(t.port, 0, b, 0);
             CValues* v = t.Feed(b, 1, voBitmap);
             v->bitmap = std::make_unique<Gdiplus::Bitmap>(20, 10, Gdiplus::PixelFormat32bppARGB);
             Gdiplus::Graphics g(v->bitmap.get());
             g.Clear(Gdiplus::Color(kRed));
             const Gdiplus::SolidBrush blue{Gdiplus::Color(kBlue)};
             g.FillRectangle(&blue, RectF(10, 0, 10, 10));
             t.Feed(b, 2, voArea)->area = RectF(10, 0, 10, 10);
             t.Feed(b, 3, voArea)->area = RectF(2, 2, 4, 4);
         },
         {{{4, 4}, kBlue}, {{2.5f, 2.5f}, kBlue}, {{6.5f, 4}, kWhite}}},
        // A colour matrix that sends red to blue: out blue = in red.
        {"draw-bitmap-matrix",
         [](ViewDrawingTest& t) {
             CInst* b = t.Primitive(kDrawBitmapRC, RectF(2, 2, 4, 4));
             CValues* v = t.Feed(b, 2, voBitmap);
             v->bitmap = std::make_unique<Gdiplus::Bitmap>(10, 10, Gdiplus::PixelFormat32bppARGB);
             Gdiplus::Graphics(v->bitmap.get()).Clear(Gdiplus::Color(kRed));
             Gdiplus::ColorMatrix m{};
             m.m[0][2] = 1;
             m.m[3][3] = 1;
             m.m[4][4] = 1;
             t.Feed(b, 3, voColourMatrix)->matrix = m;
         },
         {{{4, 4}, kBlue}}},
        // Unipolar values 0 and 1 across (4, 4, 20, 10): dots at the
        // bottom-left and top-right corners; bipolar 0 lies on the middle line.
        {"graph-dots",
         [](ViewDrawingTest& t) {
             CInst* d = t.Add(kGraphDots);
             t.Link(t.port, 0, d, 0);
             t.Feed(d, 1, voFloatArray)->values = FloatArray{0, 1};
             t.Feed(d, 2, voArea)->area = RectF(4, 4, 20, 10);
             t.Colour(d, 3, kRed);
             t.FeedFloat(d, 4, 0.5f);
             t.Feed(d, 5, voBoolean)->truth = false;
             CInst* mid = t.Add(kGraphDots);
             t.Link(t.port, 0, mid, 0);
             t.Feed(mid, 1, voFloatArray)->values = FloatArray{0, 0, 0};
             t.Feed(mid, 2, voArea)->area = RectF(4, 16, 20, 10);
             t.Colour(mid, 3, kBlue);
             t.FeedFloat(mid, 4, 0.5f);
         },
         {{{4.1f, 13.9f}, kRed}, {{23.9f, 4.1f}, kRed}, {{14, 9}, kWhite}, {{14, 21}, kBlue}, {{14, 17}, kWhite}}},
        // Logarithmic: the middle value of three lies at 0.9 of the width.
        {"graph-lines-log",
         [](ViewDrawingTest& t) {
             CInst* l = t.Add(kGraphLines);
             t.Link(t.port, 0, l, 0);
             t.Feed(l, 1, voFloatArray)->values = FloatArray{0, 1, 0};
             t.Feed(l, 2, voArea)->area = RectF(2, 2, 30, 20);
             t.Pen(l, 3, kBlue, 0.25f);
             t.Feed(l, 5, voBoolean)->truth = true;
             t.Feed(l, 7, voInt)->integer = 1;
         },
         {{{29, 2.1f}, kBlue}, {{17, 2.1f}, kWhite}, {{29, 12}, kBlue}, {{5, 12}, kWhite}}},
        // Bipolar points (-1, -1) to (1, 1): the rectangle's diagonal upwards.
        {"point-lines",
         [](ViewDrawingTest& t) {
             CInst* l = t.Primitive(kPointLines, RectF(2, 2, 20, 10));
             CValues* v = t.Feed(l, 2, voPointArray);
             v->xs = {-1, 1};
             v->ys = {-1, 1};
             t.Pen(l, 3, kBlue, 0.25f);
             t.Feed(l, 4, voBoolean)->truth = true;
         },
         {{{12, 7}, kBlue}, {{12, 3}, kWhite}}},
        // Red to blue at 0 degrees; "Ellipse" leaves the corners white.
        {"linear-gradient",
         [](ViewDrawingTest& t) {
             CInst* rect = t.Primitive(kLinearGradient, RectF(2, 2, 10, 10));
             t.Feed(rect, 2, voString)->text = "Rectangle";
             t.Colour(rect, 3, kRed);
             t.Colour(rect, 4, kBlue);
             CInst* ellipse = t.Primitive(kLinearGradient, RectF(14, 2, 10, 10));
             t.Feed(ellipse, 2, voString)->text = "Ellipse";
             t.Colour(ellipse, 3, kRed);
             t.Colour(ellipse, 4, kBlue);
         },
         {{{14.3f, 2.3f}, kWhite}}},
        {"radial-gradient",
         [](ViewDrawingTest& t) {
             CInst* ellipse = t.Primitive(kRadialGradient, RectF(2, 2, 10, 10));
             t.Feed(ellipse, 2, voString)->text = "round";
             t.Colour(ellipse, 3, kRed);
             t.Colour(ellipse, 4, kBlue);
         },
         {{{2.3f, 2.3f}, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPanel();
        c.build(*this);
        Expect(c.name, c.probes);
    }
}

// The gradients' colours run from the first colour to the second: near
// the start edge mostly red, near the end edge mostly blue, and for the
// radial one the centre colour in the middle.
TEST_P(ViewDrawingTest, GradientsRunFromTheirFirstToTheirSecondColour)
{
    CInst* linear = Primitive(kLinearGradient, RectF(2, 2, 10, 10));
    Colour(linear, 3, kRed);
    Colour(linear, 4, kBlue);
    CInst* radial = Primitive(kRadialGradient, RectF(14, 2, 10, 10));
    Feed(radial, 2, voString)->text = "RECTANGLE";
    Colour(radial, 3, kRed);
    Colour(radial, 4, kBlue);
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(Zoom());
    const float z = Zoom();
    const auto at = [&](float x, float y) { return Gdiplus::Color(Pixel(*picture, int(x * z), int(y * z))); };
    EXPECT_GT(at(2.2f, 7).GetR(), 200);
    EXPECT_LT(at(2.2f, 7).GetB(), 60);
    EXPECT_GT(at(11.8f, 7).GetB(), 200);
    EXPECT_LT(at(11.8f, 7).GetR(), 60);
    EXPECT_GT(at(19, 7).GetR(), 200);       // the centre
    EXPECT_GT(at(14.2f, 2.2f).GetB(), 150); // a corner of the rectangle: towards the surround
    KeepOnFailure(*picture, "gradients-" + std::to_string(static_cast<int>(z)));
}

// A round radial gradient over (2, 2, 20, 20), red in the centre and blue
// around, focus scales 0.5 across and 0.2 down. The path is the circle on
// the area enlarged by one pixel: radius R = 10 zoom + 1 about C = 12 zoom.
// Along the axes the centre colour reaches f R; from there to R the colour
// runs linearly, t = (d / R - f) / (1 - f) of the way to blue.
TEST_P(ViewDrawingTest, RadialFocusScalesWidenTheCentreColour)
{
    CInst* radial = Primitive(kRadialGradient, RectF(2, 2, 20, 20));
    Colour(radial, 3, kRed);
    Colour(radial, 4, kBlue);
    FeedFloat(radial, 7, 0.5f);
    FeedFloat(radial, 8, 0.2f);
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(Zoom());
    const double z = Zoom(), centre = 12 * z, radius = 10 * z + 1;
    const struct {
        bool across;    // along the x axis, else the y axis
        double reached; // distance from the centre in radii
        double focus;
    } probes[] = {{true, 0.3, 0.5},  {true, 0.75, 0.5}, {true, 0.9, 0.5},   {false, 0.1, 0.2},
                  {false, 0.6, 0.2}, {false, 0.9, 0.2}, {true, -0.75, 0.5}, {false, -0.6, 0.2}};
    for (const auto& p : probes) {
        const double d = p.reached * radius;
        const int px = static_cast<int>(std::floor(centre + (p.across ? d : 0)));
        const int py = static_cast<int>(std::floor(centre + (p.across ? 0 : d)));
        const double t = std::clamp((std::abs(p.reached) - p.focus) / (1 - p.focus), 0.0, 1.0);
        const Gdiplus::Color c(Pixel(*picture, px, py));
        EXPECT_NEAR(c.GetR(), 255 * (1 - t), 5) << "pixel (" << px << ", " << py << ")";
        EXPECT_NEAR(c.GetB(), 255 * t, 5) << "pixel (" << px << ", " << py << ")";
        EXPECT_EQ(c.GetG(), 0);
    }
    KeepOnFailure(*picture, "radial-focus-" + std::to_string(static_cast<int>(z)));
}

// Without a font the text is one grid unit high and centred in its area:
// the box of its painted pixels lies around the area's centre, within it.
TEST_P(ViewDrawingTest, TextWithoutFontIsCentredOneUnitHigh)
{
    CInst* text = Primitive(kDrawText, RectF(2, 2, 20, 6));
    Colour(text, 2, kRed);
    Feed(text, 3, voString)->text = "HHHH";
    std::unique_ptr<Gdiplus::Bitmap> picture = Render(Zoom());
    const float z = Zoom();
    int left = 10000, right = -1, top = 10000, bottom = -1;
    for (int y = 0; y < static_cast<int>(picture->GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(picture->GetWidth()); ++x)
            if (Pixel(*picture, x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing painted";
    EXPECT_NEAR((left + right + 1) / 2.0 / z, 12.0, 0.5);
    EXPECT_NEAR((top + bottom + 1) / 2.0 / z, 5.0, 0.5);
    EXPECT_GE(left, 2 * z);
    EXPECT_LE(right, 22 * z);
    EXPECT_LE(bottom - top + 1, 1.0 * z); // capitals: within the em
    EXPECT_GE(bottom - top + 1, 0.5 * z);
    KeepOnFailure(*picture, "text-" + std::to_string(static_cast<int>(z)));
}

INSTANTIATE_TEST_SUITE_P(Zooms, ViewDrawingTest, ::testing::Values(8.0f, 16.0f));

} // namespace
} // namespace qmtest
