// A rubber band dragged with the mouse in qmedit, under an X server of the
// test's own and driven with xdotool: dragged to the right over two
// multipliers side by side it selects only the one it holds, dragged to the
// left over the same area both that it touches. The status line counts the
// selection, and Delete then Ctrl+S leave in the file exactly the
// components the band did not select. A screenshot in the middle of a drag
// shows the band's dashed outline, grey to the right and greenish to the
// left, gone after the release.

#include "tests/tools/QmeditSession.h"

#include "engine/Synth.h"
#include "model/InstCustom.h"
#include "model/LinkRef.h"
#include "model/ModuleContents.h"
#include "model/ModuleRef.h"
#include "model/RunMode.h"
#include "tools/common/SchematicFiles.h"

#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr short kMultiplyType = 20; // what qmexample's fanout kind fans out to

// A component of a schematic file's top module: its type and its
// rectangle in window pixels as qmedit opens the file.
struct Placed {
    short type = 0;
    RectF rect;
};

std::vector<Placed> ReadPlaced(const std::string& path)
{
    SetRunMode(0);
    CSynth engine;
    std::vector<Placed> placed;
    CInstCustom* top = LoadToolModuleFile(engine, path);
    const float zoom = top ? top->GetZoom() : 8.0f;
    const float ox = top ? std::round(top->GetViewOffset().X) : 0, oy = top ? std::round(top->GetViewOffset().Y) : 0;
    for (int i = 0; top && i < top->GetContents().GetComponentCount(); ++i) {
        CInst* c = top->GetContents().GetComponent(i);
        const RectF r = CModuleRef(c).GetViewRect(zoom);
        placed.push_back({c->GetTypeId(), RectF(r.X - ox, r.Y - oy, r.Width, r.Height)});
    }
    engine.SetClosing(true);
    return placed;
}

// Whether a window point lies on one of the top module's links, where a
// press grabs the link instead of starting a band.
bool OnALink(const std::string& path, float x, float y)
{
    SetRunMode(0);
    CSynth engine;
    bool on = false;
    if (CInstCustom* top = LoadToolModuleFile(engine, path)) {
        const float zoom = top->GetZoom();
        const PointF p(x + std::round(top->GetViewOffset().X), y + std::round(top->GetViewOffset().Y));
        for (CLink* link : top->GetContents().GetLinks())
            on = on || CLinkRef(link).HitTest(p, zoom);
    }
    engine.SetClosing(true);
    return on;
}

int CountOfType(const std::vector<Placed>& placed, short type)
{
    int n = 0;
    for (const Placed& p : placed)
        n += p.type == type ? 1 : 0;
    return n;
}

// The band's rule, by its own arithmetic: wholly inside (edges count), or
// overlapping (edges do not).
bool Inside(const RectF& r, const RectF& band)
{
    return r.X >= band.X && r.Y >= band.Y && r.GetRight() <= band.GetRight() && r.GetBottom() <= band.GetBottom();
}
bool Touching(const RectF& r, const RectF& band)
{
    return r.X < band.GetRight() && r.GetRight() > band.X && r.Y < band.GetBottom() && r.GetBottom() > band.Y;
}

class QmeditMarquee : public QmeditSession {
protected:
    // The window's pixels as the X server shows them, 0xRRGGBB.
    std::vector<std::uint32_t> Screenshot(int width, int height) { return Grab(0, 0, width, height); }
};

int Channel(unsigned long pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

TEST_F(QmeditMarquee, ABandDraggedRightSelectsWhatItHoldsAndDraggedLeftWhatItTouches)
{
    const std::string schematic = folder / "fanout.qms";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind fanout --count 2 " + schematic, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<Placed> before = ReadPlaced(schematic);
    std::vector<RectF> multipliers;
    for (const Placed& p : before)
        if (p.type == kMultiplyType)
            multipliers.push_back(p.rect);
    ASSERT_EQ(multipliers.size(), 2u);
    const RectF& first = multipliers[0].X < multipliers[1].X ? multipliers[0] : multipliers[1];
    const RectF& second = multipliers[0].X < multipliers[1].X ? multipliers[1] : multipliers[0];
    ASSERT_LT(first.GetRight(), second.X + second.Width / 2);

    // Between 5 pixels above-left of the first and 5 below the middle of
    // the second, pressed at the bottom (the links come in from above).
    const float left = first.X - 5, top = std::min(first.Y, second.Y) - 5;
    const float right = second.X + second.Width / 2, bottom = std::max(first.GetBottom(), second.GetBottom()) + 5;
    const RectF band(left, top, right - left, bottom - top);
    int inside = 0, touching = 0;
    for (const Placed& p : before) {
        ASSERT_FALSE(Touching(p.rect, RectF(left, bottom, 1, 1)) || Touching(p.rect, RectF(right, bottom, 1, 1)))
            << "both presses are on the background";
        inside += Inside(p.rect, band) ? 1 : 0;
        touching += Touching(p.rect, band) ? 1 : 0;
    }
    ASSERT_EQ(inside, 1) << "the band holds the first multiplier only";
    ASSERT_EQ(touching, 2) << "and touches both";
    ASSERT_FALSE(OnALink(schematic, left, bottom) || OnALink(schematic, right, bottom)) << "and on no link";

    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    const struct {
        const char* direction;
        float fromX, toX;
        int selected;
    } drags[] = {{"to the right", left, right, inside}, {"to the left", right, left, touching}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.direction);
        // Pressed, moved in steps, released; then the pointer rests on the background.
        Do(At(drag.fromX, bottom) + " mousedown 1 " + At((drag.fromX + drag.toX) / 2, (top + bottom) / 2)
           + " sleep 0.1 " + At(drag.toX, top) + " sleep 0.1 mouseup 1 sleep 0.2 " + At(4, 4) + " sleep 0.2 "
           + At(5, 5));
        if (drag.selected > 1) {
            const std::string text = std::to_string(drag.selected) + " Components Selected";
            EXPECT_TRUE(WaitFor([&] { return StatusLine(display, window).find(text) != std::string::npos; }))
                << "status: " << StatusLine(display, window);
        }
        Do("key Delete sleep 0.3 key ctrl+s");
        std::vector<Placed> after;
        EXPECT_TRUE(WaitFor([&] {
            after = ReadPlaced(schematic);
            return after.size() == before.size() - static_cast<std::size_t>(drag.selected);
        })) << "the file holds "
            << after.size() << " of " << before.size() << " components";
        EXPECT_EQ(CountOfType(after, kMultiplyType), 2 - drag.selected) << "only the multipliers were selected";
        Do("key ctrl+z sleep 0.3 key ctrl+s");
        EXPECT_TRUE(WaitFor([&] { return ReadPlaced(schematic).size() == before.size(); })) << "undone";
    }
}

TEST_F(QmeditMarquee, AScreenshotMidDragShowsTheBandsDashedOutlineUntilTheRelease)
{
    const std::string schematic = folder / "fanout.qms";
    const ShellResult made = RunShell(std::string(QMEXAMPLE) + " --kind fanout --count 2 " + schematic, folder);
    ASSERT_EQ(made.status, 0) << made.err;
    const float left = 100, top = 430, right = 420, bottom = 470; // below the links
    for (const Placed& p : ReadPlaced(schematic))
        ASSERT_FALSE(Touching(p.rect, RectF(left - 10, top - 10, right - left + 20, bottom - top + 20)))
            << "the band lies on the background, not on " << p.rect.X << "," << p.rect.Y << " " << p.rect.Width << " x "
            << p.rect.Height;
    ASSERT_FALSE(OnALink(schematic, left, top) || OnALink(schematic, right, top));
    Start(schematic);
    ASSERT_NE(window, 0u) << "qmedit showed no window";
    constexpr int kWidth = 640, kHeight = 480;
    Do(At(5, 5) + " sleep 0.5");

    const struct {
        const char* direction;
        float fromX, toX;
        bool green;
    } drags[] = {{"to the right", left, right, false}, {"to the left", right, left, true}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.direction);
        const std::vector<std::uint32_t> before = Screenshot(kWidth, kHeight);
        ASSERT_EQ(before.size(), static_cast<std::size_t>(kWidth * kHeight));
        Do(At(drag.fromX, top) + " mousedown 1 " + At((left + right) / 2, (top + bottom) / 2) + " sleep 0.1 "
           + At(drag.toX, bottom) + " sleep 1");
        const std::vector<std::uint32_t> during = Screenshot(kWidth, kHeight);
        Do("mouseup 1 sleep 0.5 " + At(5, 5) + " sleep 0.5");
        const std::vector<std::uint32_t> after = Screenshot(kWidth, kHeight);
        ASSERT_EQ(during.size(), before.size());
        ASSERT_EQ(after.size(), before.size());

        // Along the top edge (the pen straddles the rows above and at it),
        // and down the left edge: darker where the dashes are, as before in the gaps.
        int positions = 0, dashed = 0, greener = 0, restored = 0;
        const auto look = [&](int x, int y0, int y1, bool horizontal) {
            ++positions;
            int darkest = 0, green = 0, back = 0;
            for (int k = y0; k <= y1; ++k) {
                const std::size_t i =
                    horizontal ? static_cast<std::size_t>(k * kWidth + x) : static_cast<std::size_t>(x * kWidth + k);
                const int drop = Channel(before[i], 16) - Channel(during[i], 16);
                if (drop > darkest) {
                    darkest = drop;
                    green = (Channel(during[i], 8) - Channel(during[i], 16))
                            - (Channel(before[i], 8) - Channel(before[i], 16));
                }
                back = std::max(back, std::abs(Channel(after[i], 16) - Channel(before[i], 16)));
            }
            dashed += darkest >= 15 ? 1 : 0;
            greener += darkest >= 15 && green >= 5 ? 1 : 0;
            restored += back <= 3 ? 1 : 0;
        };
        const int t = static_cast<int>(top), l = static_cast<int>(left);
        for (int x = l + 4; x < static_cast<int>(right) - 4; ++x)
            look(x, t - 1, t, true);
        for (int y = t + 4; y < static_cast<int>(bottom) - 4; ++y)
            look(y, l - 1, l, false);
        EXPECT_GT(dashed, positions * 4 / 10) << dashed << " of " << positions << " edge pixels darker";
        EXPECT_LT(dashed, positions * 95 / 100) << "with gaps between the dashes";
        if (drag.green)
            EXPECT_GT(greener, dashed / 2) << "leftwards the band is greenish";
        else
            EXPECT_EQ(greener, 0) << "rightwards it is grey";
        EXPECT_GT(restored, positions * 95 / 100) << "the release takes the band away";
        const std::size_t inside = static_cast<std::size_t>(450 * kWidth + 260);
        EXPECT_EQ(during[inside], before[inside]) << "the band is an outline";
    }
}

} // namespace
