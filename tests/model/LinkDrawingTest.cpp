// The order marks of a connector that holds the most links a record
// counts: one tick per earlier link at each end of a link, for every link
// of 32,767 on one output, drawn as far as the drawing shows them.

#include "ModelFixture.h"

#include "drawing/DrawingScopes.h"
#include "platform/Gdiplus.h"
#include "tests/support/ScopedRunMode.h"

#include <cmath>

namespace qmtest {
namespace {

using namespace Gdiplus;

constexpr float kZoom = 20.0f;
constexpr ARGB kBackground = 0xFFD8D8D8;

// Ticks at the source end, in pixels along the link from the output's
// point: tick j spans t(j) to t(j) + zoom / 3 - 1, t(j) = (zoom / 10 +
// zoom / 3) j + 1 + 1.2 zoom. The pen of the ticks is half a grid unit wide
// (5 pixels to each side at zoom 20), the wire's 0.3 (3 pixels): a probe 4
// pixels beside the link's line finds a tick and no wire.
double TickStart(int j)
{
    return (kZoom / 10 + kZoom / 3) * j + 1 + 1.2 * kZoom;
}
double TickMiddle(int j)
{
    return TickStart(j) + (kZoom / 3 - 1) / 2;
}
double GapMiddle(int j)
{
    return TickStart(j) + (kZoom / 3 - 1) + (kZoom / 10 + 1) / 2;
}

class LinkDrawingTest : public ModelTest {
protected:
    ScopedRunMode editor{0};
};

TEST_F(LinkDrawingTest, ThirtyTwoThousandLinksOnOneOutputDrawTheirOrderMarks)
{
    // Output 0 of the hub at (46, 43) feeds 32,767 links: the first to the
    // right, the second up, the last down, all others to a sink 30 grid
    // units left and 15 down, whose ticks at both ends keep off the probes.
    CProbe* hub = AddProbe(40, 40);
    CProbe* right = AddProbe(80, 40);
    CProbe* up = AddProbe(46, 2);
    CProbe* down = AddProbe(46, 80);
    CProbe* sink = AddProbe(16, 55);
    CLink* first = Connect(hub, 0, right, 0);
    CLink* second = Connect(hub, 0, up, 0);
    for (int i = 2; i < CModuleContents::kMaxRecordCount - 1; ++i)
        Connect(hub, 0, sink, 0);
    CLink* last = Connect(hub, 0, down, 0);
    CConnectorOut* output = hub->GetOutput(0);
    ASSERT_EQ(output->GetLinkCount(), 32767);
    ASSERT_EQ(output->GetPos(), CPoint(46, 43));
    ASSERT_EQ(output->FindLink(first), 0);
    ASSERT_EQ(output->FindLink(second), 1);
    ASSERT_EQ(output->FindLink(last), 32766);

    // A canvas around the output whose point falls on pixel (20.5, 40.5).
    constexpr int kWidth = 62, kHeight = 105;
    constexpr double px = 20.5, py = 40.5;
    Bitmap image(kWidth, kHeight, PixelFormat32bppPARGB);
    Graphics g(&image);
    g.Clear(Color(kBackground));
    {
        const CGraphicsQualityScope quality(&g, false);
        root->DrawContentsAt(g, kZoom, 46 * kZoom - px, 43 * kZoom - py, {}, {hub, right, up, down, sink}, false, 0,
                             false, false, false);
    }
    const auto pixel = [&image](double x, double y) {
        Color c;
        image.GetPixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), &c);
        return c.GetValue();
    };
    const auto inside = [](double x, double y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; };
    // A tick, half black over the background, darkens it to half.
    const auto dark = [](ARGB c) { return (c & 0xFF) < 0x80; };

    // The first link has no tick: background where tick 0 and 1 would be.
    EXPECT_EQ(pixel(px + TickMiddle(0), py + 4), kBackground);
    EXPECT_EQ(pixel(px + TickMiddle(1), py + 4), kBackground);
    // The second has one.
    EXPECT_TRUE(dark(pixel(px - 4, py - TickMiddle(0))));
    EXPECT_EQ(pixel(px - 4, py - GapMiddle(0)), kBackground);
    EXPECT_EQ(pixel(px - 4, py - TickMiddle(1)), kBackground);
    // The last has 32,766: every one the canvas shows, with gaps between
    // them. The fifth (from pixel 100.2 to 105.8) is cut by the bottom edge.
    int shown = 0;
    for (int j = 0; inside(px + 4, py + TickMiddle(j)); ++j, ++shown) {
        EXPECT_TRUE(dark(pixel(px + 4, py + TickMiddle(j)))) << j;
        if (inside(px + 4, py + GapMiddle(j))) {
            EXPECT_EQ(pixel(px + 4, py + GapMiddle(j)), kBackground) << j;
        }
    }
    EXPECT_EQ(shown, 5);
}

// Wires into one input from sources on top of each other lie on each
// other: each draws the same line and the ticks of the one before it and
// one more. Only the wire with the most ticks is drawn, so every tick
// darkens the background once (half black over it), however many wires
// share it; wires from elsewhere are drawn with their own ticks.
TEST_F(LinkDrawingTest, WiresLyingOnEachOtherAreDrawnOnce)
{
    CProbe* sink = AddProbe(60, 40);
    ASSERT_NE(sink->GetInput(0), nullptr);
    const CPoint end = sink->GetInput(0)->GetPos();
    // Spot A: four outputs on the input's line, 30 units to its left; spot
    // B: one output 20 units below it, whose link lies between A's.
    CProbe* a[4];
    for (CProbe*& probe : a)
        probe = AddProbe(end.x - 36, end.y - 3);
    CProbe* b = AddProbe(end.x - 6, end.y + 17);
    for (int i = 0; i < 4; ++i) {
        Connect(a[i], 0, sink, 0);
        if (i == 1)
            Connect(b, 0, sink, 0);
    }
    ASSERT_EQ(a[0]->GetOutput(0)->GetPos(), CPoint(end.x - 30, end.y));
    ASSERT_EQ(sink->GetInput(0)->GetLinkCount(), 5);

    constexpr int kWidth = 120, kHeight = 120;
    constexpr double px = 100.5, py = 30.5; // the input's point
    Bitmap image(kWidth, kHeight, PixelFormat32bppPARGB);
    Graphics g(&image);
    g.Clear(Color(kBackground));
    {
        const CGraphicsQualityScope quality(&g, false);
        root->DrawContentsAt(g, kZoom, end.x * kZoom - px, end.y * kZoom - py, {}, {a[0], a[1], a[2], a[3], b, sink},
                             false, 0, false, false, false);
    }
    const auto blue = [&image](double x, double y) {
        Color c;
        image.GetPixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), &c);
        return static_cast<int>(c.GetB());
    };
    // Half black (alpha 0x80) over the background, once.
    const double once = (kBackground & 0xFF) * (255.0 - 0x80) / 255.0;
    // End ticks start 2.2 units from the end: tick j's middle.
    const auto endTick = [](int j) { return (kZoom / 10 + kZoom / 3) * j + 1 + 2.2 * kZoom + (kZoom / 3 - 1) / 2; };
    // A's last wire is the input's fifth link: four ticks, 4 pixels above
    // the line (the wire's pen reaches 3 pixels to the side, the ticks' 5).
    for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(blue(px - endTick(j), py - 4), once, 1.5) << j;
    EXPECT_EQ(blue(px - endTick(4), py - 4), static_cast<int>(kBackground & 0xFF));
    // B's wire, the input's third link, keeps its two ticks.
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(blue(px + 4, py + endTick(j)), once, 1.5) << j;
    EXPECT_EQ(blue(px + 4, py + endTick(2)), static_cast<int>(kBackground & 0xFF));
}

} // namespace
} // namespace qmtest
