// The view chain's shaping components and the drawing transforms: what the
// views below them see of draws, mouse events, cursor queries and the
// requests they send back up, worked out from the geometry by hand.

#include "GuiFixture.h"

#include "components/gui/InstViewChain.h"

#include <cmath>
#include <limits>

namespace qmtest {
namespace {

// Two set-ups carry these tests. In the first, Between links one component between two probes:
// draws, mouse events and cursor queries enter at the source's output 0 and are read from what the
// lower probe recorded, while redraw requests and area queries enter at the lower probe's input 0
// and go up to the source. In the second, NewPanel, RedBelow and ExpectPixels build a chain on the
// panel's port, render it and compare single pixels. Between has to run before MouseThrough or
// Draw, because both use the two probe pointers it sets.
constexpr short kViewArea = 420, kViewSize = 421, kViewResize = 12, kViewScale = 1109, kViewSection = 84;
constexpr short kViewCache = 609, kFillRect = 218, kDrawClip = 428, kDrawRotate = 107, kDrawScale = 162;
constexpr short kDrawLoop = 116, kSmooth = 224;

using K = CViewMouseEvent::Kind;

class TransformTest : public GuiTest {
protected:
    // source -> component -> below, the source a probe that answers a view
    // area of 40 x 30 and records what comes back up.
    CInst* Between(short typeId)
    {
        // Each call makes new probes, so a test that loops over cases gets counts and recorded
        // requests that start empty. The pointers to the previous chain are overwritten.
        source = Probe();
        CInst* c = Add(typeId);
        Link(source, 0, c, 0);
        below = Probe();
        Link(c, 0, below, 0);
        return c;
    }
    int Id() { return synth.NewRunTimeId(); }
    // A mouse event through the component; the point it left below at.
    PointF MouseThrough(float x, float y)
    {
        // Cleared first, so that back() below can only be an event from this call.
        below->events.clear();
        CViewMouseEvent e = Event(K::mouseMoved, x, y);
        source->GetOutput(0)->MouseEvent(Id(), e);
        // The event goes down by reference and a component may change its point on the way. The
        // caller has to find its own coordinates again after the call, or whatever it passes the
        // event to next would get the moved point.
        EXPECT_FLOAT_EQ(e.m_point.X, x); // put back for the caller
        EXPECT_FLOAT_EQ(e.m_point.Y, y);
        // If the component lets no event through, the answer is a point far outside the
        // coordinates the tests expect, so the comparison fails instead of reading an empty list.
        return below->events.empty() ? PointF(-999, -999) : below->events.back().point;
    }
    void Draw(float zoom, float x = 0, float y = 0)
    {
        // The small bitmap only provides a Graphics to pass along. The tests that use this helper
        // read the probes' records or the cache's picture, not these pixels.
        Gdiplus::Bitmap bitmap(8, 8, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(&bitmap);
        source->GetOutput(0)->Draw(Id(), g, x, y, zoom, nullptr);
    }
    // A red rectangle drawn below the component, on the panel.
    CInst* RedBelow(CInst* over, const RectF& area)
    {
        // The area is in the grid units of the view it hangs on, so the transforms above decide
        // where it lands on the panel. The panel tests link it to the port as well, next to a
        // transform, as a sibling that must stay untouched.
        CInst* fill = Add(kFillRect);
        Link(over, 0, fill, 0);
        Feed(fill, 1, voArea)->area = area;
        Feed(fill, 2, voColour)->colour = kRed;
        return fill;
    }
    // Probe points are in panel grid units, and the cast cuts off the fraction: (2.1, 3.1) at zoom
    // 8 is 16.8, 24.8 and so pixel (16, 24), the first one inside a shape that starts at (2, 3).
    void ExpectPixels(const std::string& name, float zoom, std::vector<std::pair<PointF, Gdiplus::ARGB>> probes)
    {
        std::unique_ptr<Gdiplus::Bitmap> picture = Render(zoom);
        for (const auto& [at, colour] : probes)
            EXPECT_EQ(Pixel(*picture, static_cast<int>(at.X * zoom), static_cast<int>(at.Y * zoom)), colour)
                << name << " at grid (" << at.X << ", " << at.Y << ")";
        KeepOnFailure(*picture, name);
    }

    // Null until Between runs or a test sets them itself; afterwards they refer to the latest
    // chain only.
    CViewProbe* source = nullptr;
    CViewProbe* below = nullptr;
};

TEST_F(TransformTest, AScaleDividesMousePointsAndMultipliesRequests)
{
    // The point sent is (10, 4). Factor 2 gives (5, 2), and -2 gives the same because only its
    // size counts. Factor 0 acts as 1 instead of dividing by zero, and 0.5 gives (20, 8).
    const struct {
        float factor;
        PointF reaches;
    } cases[] = {{2, {5, 2}}, {-2, {5, 2}}, {0, {10, 4}}, {0.5f, {20, 8}}};
    for (const auto& c : cases) {
        CInst* scale = Between(kViewScale);
        FeedFloat(scale, 1, c.factor);
        const PointF p = MouseThrough(10, 4);
        EXPECT_FLOAT_EQ(p.X, c.reaches.X) << "factor " << c.factor;
        EXPECT_FLOAT_EQ(p.Y, c.reaches.Y) << "factor " << c.factor;
    }
    // A new chain at factor 2, since the last one in the loop scales by 0.5.
    CInst* scale = Between(kViewScale);
    FeedFloat(scale, 1, 2);
    // Requests go the other way, so position and size are multiplied: (1, 2, 3, 4) becomes (2, 4,
    // 6, 8).
    below->GetInput(0)->RedrawArea(Id(), RectF(1, 2, 3, 4));
    ASSERT_EQ(source->redrawAreas.size(), 1u);
    EXPECT_EQ(source->redrawAreas[0], RectF(2, 4, 6, 8));
    // The view below is half as large, and a draw reaches it at twice the zoom.
    const RectF* area = below->GetInput(0)->GetViewArea(Id());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(*area, RectF(0, 0, 20, 15));
    Draw(8);
    EXPECT_EQ(below->zooms, (std::vector<float>{16}));
}

TEST_F(TransformTest, ASectionMovesPointsAndLimitsCursorQueries)
{
    CInst* section = Between(kViewSection);
    FeedFloat(section, 1, 3);
    FeedFloat(section, 2, 2);
    // The section starts at (3, 2). A point left of it is not passed on, (7, 5) arrives as (4, 3),
    // and the corner itself counts as inside and arrives as (0, 0).
    const struct {
        PointF at;
        bool passed;
        PointF reaches;
    } cases[] = {{{2, 5}, false, {}}, {{7, 5}, true, {4, 3}}, {{3, 2}, true, {0, 0}}};
    for (const auto& c : cases) {
        // Forgets the query of the case before, which would otherwise make a blocked query look
        // passed.
        below->queried.reset();
        source->GetOutput(0)->GetMousePositionInfo(Id(), c.at);
        ASSERT_EQ(below->queried.has_value(), c.passed) << c.at.X << ", " << c.at.Y;
        if (c.passed) {
            EXPECT_EQ(*below->queried, c.reaches);
        }
    }
    EXPECT_EQ(MouseThrough(7, 5), PointF(4, 3));
    // With limits the query stops beyond them, and the area is cut.
    FeedFloat(section, 3, 5);
    // Inputs 3 and 4 limit width and height. The section now spans x 3 to 8, so the query at x 9
    // lies beyond it.
    FeedFloat(section, 4, 50);
    below->queried.reset();
    source->GetOutput(0)->GetMousePositionInfo(Id(), PointF(9, 5));
    EXPECT_FALSE(below->queried.has_value());
    const RectF* area = below->GetInput(0)->GetViewArea(Id());
    ASSERT_NE(area, nullptr);
    // The width is cut to the limit 5. The height limit 50 exceeds the view's 30, so 30 stays; the
    // section's offset of 2 is not taken off.
    EXPECT_EQ(*area, RectF(0, 0, 5, 30));
    // A full redraw from below asks for the section's box only.
    below->GetInput(0)->Redraw(Id());
    ASSERT_EQ(source->redrawAreas.size(), 1u);
    // The box is in the source's coordinates and uses the limits as fed, so its height is 50
    // although the view below is told 30.
    EXPECT_EQ(source->redrawAreas[0], RectF(3, 2, 5, 50));
}

TEST_F(TransformTest, ACacheDrawsTheViewsBelowOncePerZoom)
{
    CInst* cache = Between(kViewCache);
    const auto* picture = static_cast<CInstViewCache*>(cache);
    Draw(8);
    ASSERT_NE(picture->GetCachedBitmap(), nullptr);
    // The picture has the view area's size in pixels: 40 x 8 = 320 wide and 30 x 8 = 240 high.
    EXPECT_EQ(picture->GetCachedBitmap()->GetWidth(), 320u);
    EXPECT_EQ(picture->GetCachedBitmap()->GetHeight(), 240u);
    // Same zoom, so the stored picture is used and the probe's count stays at 1. The new zoom
    // further down needs a new picture, 40 x 16 = 640 wide.
    Draw(8);
    EXPECT_EQ(below->draws, 1);
    Draw(16);
    EXPECT_EQ(below->draws, 2);
    EXPECT_EQ(picture->GetCachedBitmap()->GetWidth(), 640u);
    Draw(16);
    EXPECT_EQ(below->draws, 2);
    // A trigger only discards; the next draw draws again.
    CValues* clear = Feed(cache, 1, voTrigger);
    clear->GetOutput(voTrigger)->Trigger(Id());
    EXPECT_EQ(below->draws, 2);
    EXPECT_EQ(picture->GetCachedBitmap(), nullptr);
    Draw(16);
    EXPECT_EQ(below->draws, 3);
    // A redraw asked for from below discards it too, and goes on up.
    below->GetInput(0)->Redraw(Id());
    EXPECT_EQ(source->redraws, 1);
    Draw(16);
    EXPECT_EQ(below->draws, 4);
    // Without a view area nothing is drawn.
    source->viewArea.reset();
    // Drops the picture kept from zoom 16 first. Otherwise the next draw could be served from it,
    // and the unchanged count would say nothing about the missing area.
    below->GetInput(0)->Redraw(Id());
    Draw(16);
    EXPECT_EQ(below->draws, 4);
}

TEST_F(TransformTest, AreaAndSizeReportTheViewAndNothingWithoutOne)
{
    CInst* area = Add(kViewArea);
    CInst* size = Add(kViewSize);
    // Not linked to a view yet: the area answers null, and both outputs of the size answer 0.
    EXPECT_EQ(area->R2L_GetArea(Id(), 0), nullptr);
    EXPECT_EQ(size->R2L_GetFloat(Id(), 0), 0.0f);
    EXPECT_EQ(size->R2L_GetFloat(Id(), 1), 0.0f);
    source = Probe();
    // The origin is deliberately not zero: the answer keeps the width 12 and height 7 but starts
    // at (0, 0).
    source->viewArea = RectF(3, 4, 12, 7);
    Link(source, 0, area, 0);
    Link(source, 0, size, 0);
    const RectF* answer = area->R2L_GetArea(Id(), 0);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(*answer, RectF(0, 0, 12, 7));
    EXPECT_EQ(size->R2L_GetFloat(Id(), 0), 12.0f);
    EXPECT_EQ(size->R2L_GetFloat(Id(), 1), 7.0f);
}

TEST_F(TransformTest, AResizeGivesThePanelItsSizeOnlyOnItsTrigger)
{
    CInst* resize = Add(kViewResize);
    Link(port, 0, resize, 0);
    // A copy of the area, so the comparison after feeding the new size is against the old values.
    const RectF before = port->GetViewArea();
    FeedFloat(resize, 1, 12);
    FeedFloat(resize, 2, 9);
    EXPECT_EQ(port->GetViewArea(), before);
    CValues* set = Feed(resize, 3, voTrigger);
    set->GetOutput(voTrigger)->Trigger(Id());
    EXPECT_EQ(port->GetViewArea().Width, 12.0f);
    EXPECT_EQ(port->GetViewArea().Height, 9.0f);
    // Without a panel behind the view nothing happens.
    CInst* loose = Add(kViewResize);
    // No expectation follows; the trigger only has to return although input 0 has no link.
    CValues* trigger = Feed(loose, 3, voTrigger);
    trigger->GetOutput(voTrigger)->Trigger(Id());
}

TEST_F(TransformTest, ARotationTurnsTheDrawingAndTurnsMouseAndRedrawsBack)
{
    CInst* rotate = Between(kDrawRotate);
    FeedFloat(rotate, 1, 10);
    FeedFloat(rotate, 2, 10);
    FeedFloat(rotate, 3, 90);
    // Mouse points take the inverse turn. Seen from the centre (10, 10) the point is (0, 2), which
    // a quarter turn anticlockwise makes (2, 0), so it arrives at (12, 10).
    const PointF p = MouseThrough(10, 12);
    EXPECT_NEAR(p.X, 12, 1e-4);
    EXPECT_NEAR(p.Y, 10, 1e-4);
    // A redraw request takes the forward turn, like the drawing: the 4 x 2 box right of and below
    // the centre becomes x 8 to 10, y 10 to 14. The tolerances allow for rounding, as a right
    // angle in radians is not exact.
    below->GetInput(0)->RedrawArea(Id(), RectF(10, 10, 4, 2));
    ASSERT_EQ(source->redrawAreas.size(), 1u);
    const RectF r = source->redrawAreas[0];
    EXPECT_NEAR(r.X, 8, 1e-4);
    EXPECT_NEAR(r.Y, 10, 1e-4);
    EXPECT_NEAR(r.Width, 2, 1e-4);
    EXPECT_NEAR(r.Height, 4, 1e-4);

    // On the panel: (10, 10, 4, 2) turned a quarter clockwise about (10, 10)
    // covers x 8 to 10, y 10 to 14; a rectangle drawn beside the rotation
    // is not turned.
    NewPanel();
    CInst* turn = Add(kDrawRotate);
    Link(port, 0, turn, 0);
    FeedFloat(turn, 1, 10);
    FeedFloat(turn, 2, 10);
    FeedFloat(turn, 3, 90);
    RedBelow(turn, RectF(10, 10, 4, 2));
    RedBelow(port, RectF(20, 2, 4, 2));
    // (12, 11) lies in the rectangle as it was before the turn, so white there shows that it was
    // moved and not painted twice. (22, 3) is red only if the sibling kept its place.
    ExpectPixels("rotate", 8,
                 {{{9, 12}, kRed},
                  {{8.2f, 13.8f}, kRed},
                  {{12, 11}, kWhite},
                  {{7.8f, 12}, kWhite},
                  {{22, 3}, kRed},
                  {{21, 5}, kWhite}});
}

TEST_F(TransformTest, AScalingScalesTheDrawingAndDividesTheMouse)
{
    CInst* scale = Between(kDrawScale);
    FeedFloat(scale, 1, 2);
    FeedFloat(scale, 2, 3);
    EXPECT_EQ(MouseThrough(4, 9), PointF(2, 3));
    // Unlike the view scale, this component does not pass an area request up as an area. After
    // this call and the full redraw below, the source has seen one redraw in total.
    below->GetInput(0)->RedrawArea(Id(), RectF(1, 1, 1, 1));
    EXPECT_TRUE(source->redrawAreas.empty());
    below->GetInput(0)->Redraw(Id());
    EXPECT_EQ(source->redraws, 1);

    NewPanel();
    CInst* onPanel = Add(kDrawScale);
    Link(port, 0, onPanel, 0);
    FeedFloat(onPanel, 1, 2);
    FeedFloat(onPanel, 2, 3);
    // Factors 2 across and 3 down make this x 2 to 6, y 3 to 9; the probes lie 0.1 inside and
    // outside those edges.
    RedBelow(onPanel, RectF(1, 1, 2, 2));
    ExpectPixels("scale", 8, {{{2.1f, 3.1f}, kRed}, {{5.9f, 8.9f}, kRed}, {{6.1f, 5}, kWhite}, {{4, 9.1f}, kWhite}});
}

TEST_F(TransformTest, AClipLimitsOnlyTheViewsBelowIt)
{
    const struct {
        const char* name;
        // The mode numbers are the component's own and not GDI+'s CombineMode values, where 0
        // replaces and 3 is xor.
        int mode;
        RectF clip;
        std::vector<std::pair<PointF, Gdiplus::ARGB>> probes;
    } cases[] = {
        {"clip-intersect", 0, RectF(2, 2, 4, 4), {{{3, 3}, kRed}, {{7, 3}, kWhite}, {{1, 1}, kWhite}}},
        {"clip-exclude", 3, RectF(2, 2, 4, 4), {{{3, 3}, kWhite}, {{7, 3}, kRed}, {{1, 1}, kRed}}},
        {"clip-outside", 0, RectF(100, 100, 4, 4), {{{3, 3}, kWhite}, {{1, 1}, kWhite}}},
    };
    for (const auto& c : cases) {
        NewPanel();
        CInst* clip = Add(kDrawClip);
        Link(port, 0, clip, 0);
        Feed(clip, 1, voArea)->area = c.clip;
        Feed(clip, 2, voInt)->integer = c.mode;
        RedBelow(clip, RectF(0, 0, 10, 10));
        RedBelow(port, RectF(12, 0, 4, 4)); // beside the clip: drawn whole
        // A copy, because the cases are const; the probe added to it is the centre of the square
        // beside the clip.
        auto probes = c.probes;
        probes.push_back({{14, 2}, kRed});
        ExpectPixels(c.name, 8, probes);
    }
}

// Two clips in a row: the first intersects with A = (0, 0, 6, 6), the
// second combines B = (4, 4, 6, 6) in its mode; a red square (0, 0, 12, 12)
// below both shows the combined region.
TEST_F(TransformTest, ASecondClipCombinesWithTheFirstInItsMode)
{
    // All five points lie inside the red square, so white at any of them comes from the clip. The
    // last two are in neither A nor B, and no mode here paints them.
    const PointF onlyA(1, 1), both(5, 5), onlyB(8, 8), neither(8, 1), neitherToo(1, 8);
    const struct {
        const char* name;
        int mode;
        // Complement keeps the part of B outside A, exclude the part of A outside B. Mode 7 gives
        // the same picture as 4, xor.
        bool a, ab, b; // red where only A, both, only B lie
    } cases[] = {
        {"clip-intersect2", 0, false, true, false}, {"clip-union", 1, true, true, true},
        {"clip-complement", 2, false, false, true}, {"clip-exclude2", 3, true, false, false},
        {"clip-xor", 4, true, false, true},         {"clip-xor7", 7, true, false, true},
    };
    for (const auto& c : cases) {
        NewPanel();
        CInst* first = Add(kDrawClip);
        Link(port, 0, first, 0);
        // No mode is fed here, so this clip runs with its default, which acts as an intersection.
        Feed(first, 1, voArea)->area = RectF(0, 0, 6, 6);
        CInst* second = Add(kDrawClip);
        Link(first, 0, second, 0);
        Feed(second, 1, voArea)->area = RectF(4, 4, 6, 6);
        Feed(second, 2, voInt)->integer = c.mode;
        RedBelow(second, RectF(0, 0, 12, 12));
        RedBelow(port, RectF(12, 0, 4, 4)); // beside the clips: drawn whole
        const auto red = [](bool on) { return on ? kRed : kWhite; };
        // The edge probes fall on neighbouring pixels at both zooms: 4.05 and 3.95 give columns 32
        // and 31 at zoom 8, and 64 and 63 at zoom 16.
        for (float zoom : {8.0f, 16.0f})
            ExpectPixels(c.name, zoom,
                         {{onlyA, red(c.a)},
                          {both, red(c.ab)},
                          {onlyB, red(c.b)},
                          {neither, kWhite},
                          {neitherToo, kWhite},
                          {{14, 2}, kRed},
                          // the edges of B, just inside and just outside
                          {{4.05f, 8}, red(c.b)},
                          {{3.95f, 8}, kWhite},
                          {{8, 9.95f}, red(c.b)},
                          {{8, 10.05f}, kWhite}});
    }
}

TEST_F(TransformTest, ALoopDrawsBelowOncePerValue)
{
    // The end value is excluded: 0 to 5 by 1 draws at 0, 1, 2, 3, 4, and 2 to 3 by 0.5 draws at 2
    // and 2.5. A step away from the end would never arrive, so the loop stops after 1001 draws, at
    // -1000. A step of 0 draws nothing.
    const struct {
        float start, step, end;
        int draws;
        float last;
    } cases[] = {{0, 1, 5, 5, 4}, {0, -1, 5, 1001, -1000}, {0, 0, 5, 0, 0}, {2, 0.5f, 3, 2, 2.5f}};
    for (const auto& c : cases) {
        CInst* loop = Between(kDrawLoop);
        FeedFloat(loop, 1, c.start);
        FeedFloat(loop, 2, c.step);
        FeedFloat(loop, 3, c.end);
        CViewProbe* values = Probe();
        // Output 1 carries the loop's current value and triggers once per draw. After the loop it
        // still answers the last value drawn.
        Link(loop, 1, values, 1);
        Draw(8);
        EXPECT_EQ(below->draws, c.draws) << c.start << " " << c.step << " " << c.end;
        EXPECT_EQ(values->triggers, c.draws);
        EXPECT_FLOAT_EQ(loop->R2L_GetFloat(Id(), 1), c.last);
    }
}

TEST_F(TransformTest, SmoothingAndTextHintHoldForTheViewsBelowOnly)
{
    // An empty optional leaves the input unlinked, which differs from feeding false: with both
    // unlinked the text hint is ClearType, with both false it is the system default. Smoothing
    // alone changes the hint to antialiasing unless ClearType is asked for as well.
    const struct {
        std::optional<bool> smooth, clearType;
        Gdiplus::SmoothingMode smoothing;
        Gdiplus::TextRenderingHint hint;
    } cases[] = {
        {std::nullopt, std::nullopt, Gdiplus::SmoothingModeNone, Gdiplus::TextRenderingHintClearTypeGridFit},
        {true, std::nullopt, Gdiplus::SmoothingModeHighQuality, Gdiplus::TextRenderingHintAntiAlias},
        {true, true, Gdiplus::SmoothingModeHighQuality, Gdiplus::TextRenderingHintClearTypeGridFit},
        {false, false, Gdiplus::SmoothingModeNone, Gdiplus::TextRenderingHintSystemDefault},
    };
    for (const auto& c : cases) {
        CInst* smooth = Between(kSmooth);
        if (c.smooth)
            Feed(smooth, 1, voBoolean)->truth = *c.smooth;
        if (c.clearType)
            Feed(smooth, 2, voBoolean)->truth = *c.clearType;
        Gdiplus::Bitmap bitmap(8, 8, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(&bitmap);
        // This mode differs from both modes the component sets, None and HighQuality, so finding
        // it again after the draw shows that it was restored.
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        source->GetOutput(0)->Draw(Id(), g, 0, 0, 8, nullptr);
        EXPECT_EQ(below->smoothing, c.smoothing);
        EXPECT_EQ(below->textHint, c.hint);
        EXPECT_EQ(g.GetSmoothingMode(), Gdiplus::SmoothingModeAntiAlias);
    }
}

// Areas that are not numbers or have no size, and draws at zoom 0, paint
// nothing and break nothing; the views below still draw.
TEST_F(TransformTest, BadGeometryDrawsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In turn: position not a number, width not a number, no size, negative size, infinite
    // position, and a finite size far larger than the panel.
    const RectF areas[] = {RectF(nan, 2, 4, 4), RectF(2, 2, nan, 4), RectF(2, 2, 0, 0),
                           RectF(6, 6, -4, -4), RectF(inf, 0, 4, 4), RectF(2, 2, 1e30f, 1e30f)};
    for (const short type : {kFillRect, kDrawClip}) {
        for (const RectF& area : areas) {
            NewPanel();
            CInst* c = Add(type);
            Link(port, 0, c, 0);
            Feed(c, 1, voArea)->area = area;
            if (type == kFillRect)
                Feed(c, 2, voColour)->colour = kRed;
            CViewProbe* after = Probe();
            Link(c, 0, after, 0);
            std::unique_ptr<Gdiplus::Bitmap> picture = Render(8);
            // The huge rectangle is left out because it starts on the panel and may well cover it.
            // For the others every seventh pixel in both directions is sampled.
            if (type == kFillRect && area.Width < 1e29f) {
                for (int y = 0; y < static_cast<int>(picture->GetHeight()); y += 7)
                    for (int x = 0; x < static_cast<int>(picture->GetWidth()); x += 7)
                        ASSERT_EQ(Pixel(*picture, x, y), kWhite) << area.X << " " << area.Width << " at " << x;
            }
            // The condition reads as (fill, or finite product) ? 1 : 0. A fill passes the draw on
            // whatever its area is. A clip does so for zero, negative and huge sizes, whose
            // products 0, -24 and 2e30 are finite, but not when the area holds NaN or infinity.
            EXPECT_EQ(after->draws, type == kFillRect || std::isfinite(area.X * area.Width) ? 1 : 0);
        }
    }
    // Zoom 0, a negative and a non-number zoom.
    for (float zoom : {0.0f, -8.0f, nan}) {
        NewPanel();
        RedBelow(port, RectF(0, 0, 10, 10));
        CInst* cache = Add(kViewCache);
        Link(port, 0, cache, 0);
        RedBelow(cache, RectF(0, 0, 10, 10));
        Gdiplus::Bitmap bitmap(40, 30, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(&bitmap);
        g.Clear(Gdiplus::Color(kWhite));
        // Called directly with a bitmap made here, so the bitmap's size does not depend on the bad
        // zoom. It was cleared to white beforehand so that any paint would show.
        port->DrawPanel(0, 0, g, zoom, nullptr, false);
        // These are pixel coordinates: at a zoom of 8 both red squares would cover this pixel.
        EXPECT_EQ(Pixel(bitmap, 5, 5), kWhite) << zoom;
        EXPECT_EQ(static_cast<CInstViewCache*>(cache)->GetCachedBitmap(), nullptr);
    }
}

} // namespace
} // namespace qmtest
