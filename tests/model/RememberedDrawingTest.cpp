// A module's components and links drawn through a pixel memo give the same
// bytes as drawn without one: the first time (everything drawn and
// remembered), again (everything copied), scrolled by whole pixels (copied
// at the new place), scrolled by part of a pixel, clipped, and cut by the
// edge of the picture; at a whole and at a fractional zoom. Wires are
// copied too, and drawn again whenever what they depend on changes: their
// colour and pen, their curve, their ends, their ticks, or a wire under
// them, or a part's frame drawn outside the memo among them. Each picture
// is a frame: one that repeats the frame before copies every drawing in
// as that one drew it, and one that differs from it gives the bytes drawn.

#include "ModelFixture.h"

#include "drawing/DrawingScopes.h"
#include "drawing/PixelMemo.h"
#include "platform/Gdiplus.h"
#include "tests/support/ScopedRunMode.h"

#include <functional>
#include <string>

namespace qmtest {
namespace {

using namespace Gdiplus;

constexpr int kWidth = 360;
constexpr int kHeight = 240;

// A part whose error can be turned on: a hatched frame over it, drawn
// outside the memo amid the remembered drawings.
class CPartInError : public CInst {
public:
    CPartInError(CInstCustom* parent, int x, int y) : CInst(99, nullptr, parent, x, y) { SetLabel("Error"); }
    bool HasError() override { return error; }

    bool error = false;
};

class RememberedDrawingTest : public ModelTest {
protected:
    // Parts of several connector types with labels (some alike), two on
    // top of each other, linked by straight, bent and curved wires, several
    // from one output (order ticks) and one at a limit.
    RememberedDrawingTest()
    {
        const short types[] = {99, 22, 134, 137, 6, 99};
        const char* labels[] = {"Pow", "Text", "List", "Select", "", "Pow"};
        for (int i = 0; i < 18; ++i) {
            CInst* c = AddComponent(types[i % 6], 2 + 7 * (i % 6), 2 + 8 * (i / 6));
            c->SetLabel(labels[i % 6]);
            parts.push_back(c);
        }
        AddComponent(99, 9, 10)->SetLabel("On top");
        // Under a wire, between parts drawn before and after it.
        inError = static_cast<CPartInError*>(
            root->GetContents().AddComponent(std::make_unique<CPartInError>(root.get(), 16, 13)));
        bent = Connect(parts[0], 0, parts[12], 1);
        bent->EnsurePoints().AddPoint(20, 12);
        bent->EnsurePoints().AddPoint(10, 20);
        straight = Connect(parts[5], 0, parts[17], 0);
        straight->EnsurePoints().AddPoint(44, 12);
        straight->SetStraight(true);
        second = Connect(parts[0], 0, parts[6], 0);
        Connect(parts[0], 0, parts[11], 1)->SetOverflowFlag(true, true);
        Connect(parts[6], 0, parts[5], 0);
        Connect(parts[11], 0, parts[17], 1);
    }

    // A background of stripes that scroll with the view (as the grid does),
    // so that what lies under each drawing differs.
    static void PaintBackground(Graphics& g, const PointF& view)
    {
        g.Clear(Color(0xFFD7D7D7));
        const Pen line(Color(0xFFC0C0C0), 1.0f);
        for (int x = 0; x < kWidth; ++x)
            if ((x + static_cast<int>(view.X)) % 9 == 0)
                g.DrawLine(&line, static_cast<REAL>(x) + 0.5f, 0.0f, static_cast<REAL>(x) + 0.5f, kHeight);
    }

    std::unique_ptr<Bitmap> Draw(float zoom, PointF view, const RectF* clip, CPixelMemo* memo, bool noLinks = false,
                                 SmoothingMode clipEdges = SmoothingModeNone)
    {
        auto image = std::make_unique<Bitmap>(kWidth, kHeight, PixelFormat32bppPARGB);
        Graphics g(image.get());
        PaintBackground(g, view);
        g.SetSmoothingMode(clipEdges);
        if (clip)
            g.SetClip(*clip);
        const CGraphicsQualityScope quality(&g, false);
        const CPixelMemoScope scope(g, memo);
        // The background depends on the view alone (the memo adds the clip).
        std::string background;
        DescribeValue(background, view.X);
        DescribeValue(background, view.Y);
        const CPixelMemoFrame frame(g, memo, background);
        root->DrawContentsAt(g, zoom, view.X, view.Y, {}, {}, true, 0, false, false, noLinks);
        return image;
    }

    static ::testing::AssertionResult Same(Bitmap& a, Bitmap& b)
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                Color p, q;
                a.GetPixel(x, y, &p);
                b.GetPixel(x, y, &q);
                if (p.GetValue() != q.GetValue())
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << std::hex
                                                         << p.GetValue() << " against " << q.GetValue();
            }
        return ::testing::AssertionSuccess();
    }

    ScopedRunMode editor{0};
    std::vector<CInst*> parts;
    CLink* bent = nullptr;
    CLink* straight = nullptr;
    CLink* second = nullptr;
    CPartInError* inError = nullptr;
};

TEST_F(RememberedDrawingTest, DrawingThroughAMemoGivesTheBytesOfDrawingTheShapes)
{
    const RectF clip(40, 30, 200, 120), between(40.5f, 30, 200, 120);
    struct Frame {
        const char* what;
        PointF view;
        const RectF* clip;
        bool copies;  // whether the memo copies some drawings in
        bool repeats; // ... some of them as the frame before drew them, without a compare
        SmoothingMode clipEdges = SmoothingModeNone;
    };
    // Icons and labels alike over the same pixels are copied from the
    // first of them within a frame, also the first at a new fraction of a
    // pixel.
    const Frame frames[] = {
        {"first", {0, 0}, nullptr, true, false},
        {"again", {0, 0}, nullptr, true, true},
        {"scrolled by whole pixels", {-37, 22}, nullptr, true, false},
        {"scrolled by part of a pixel", {0.5f, 0.25f}, nullptr, true, false},
        {"clipped", {0, 0}, &clip, true, false},
        // Its sharp edges cut whole pixels, those of "clipped": the same
        // frame as that one.
        {"clipped between pixels", {0, 0}, &between, true, true},
        {"clipped between pixels with smoothed edges", {0, 0}, &between, false, false, SmoothingModeAntiAlias},
        {"cut by the picture's edge", {-290, 0}, nullptr, true, false},
        {"cut the same way again", {-290, 0}, nullptr, true, true},
    };
    for (float zoom : {8.0f, 5.5f}) {
        CPixelMemo memo;
        for (const Frame& f : frames) {
            SCOPED_TRACE(std::string(f.what) + " at zoom " + std::to_string(zoom));
            const std::size_t hits = memo.GetHits(), repeated = memo.GetRepeated();
            const auto remembered = Draw(zoom, f.view, f.clip, &memo, false, f.clipEdges);
            const auto drawn = Draw(zoom, f.view, f.clip, nullptr, false, f.clipEdges);
            EXPECT_TRUE(Same(*remembered, *drawn));
            EXPECT_EQ(memo.GetHits() > hits, f.copies) << memo.GetHits() - hits << " copied";
            EXPECT_EQ(memo.GetRepeated() > repeated, f.repeats) << memo.GetRepeated() - repeated << " repeated";
        }
        EXPECT_GT(memo.GetCount(), 60u) << "icons, labels and wires are remembered";
    }
}

// Each change to what a wire depends on, made between two frames: the frame
// after it, drawn through the memo of the frames before, gives the bytes of
// drawing it without a memo, and drawn once more it is copied.
TEST_F(RememberedDrawingTest, WiresAreDrawnAgainWhenWhatTheyDependOnChanges)
{
    // parts[0]'s output feeds bent, then second and one more, whose ticks count bent.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"a wire at its limit (colour and dashes)", [&] { second->SetOverflowFlag(true, false); }},
        {"a wire made straight", [&] { bent->SetStraight(true); }},
        {"a bend point moved", [&] { straight->GetPoints()->SetPoint(0, 44, 14); }},
        {"a component moved with ends of wires", [&] { parts[6]->SetPosition(16, 13); }},
        {"the first link at an output gone (the later ones lose a tick)", [&] { bent->Delete(); }},
        {"a wire drawn over other wires", [&] { Connect(parts[5], 0, parts[12], 0); }},
        {"the wires under it moved back", [&] { parts[6]->SetPosition(2, 10); }},
        {"a part in error (its frame drawn outside the memo)", [&] { inError->error = true; }},
        {"the error gone", [&] { inError->error = false; }},
    };
    // Each change is made once (the link deleted is gone) and drawn at each
    // zoom, each with memos of its own frames before.
    const float zooms[] = {8.0f, 5.5f};
    CPixelMemo memos[2], withoutWiresAt[2];
    for (const Change& c : changes) {
        c.make();
        for (int z = 0; z < 2; ++z) {
            const float zoom = zooms[z];
            CPixelMemo& memo = memos[z];
            CPixelMemo& withoutWires = withoutWiresAt[z];
            SCOPED_TRACE(std::string(c.what) + " at zoom " + std::to_string(zoom));
            const auto remembered = Draw(zoom, {-3, 5}, nullptr, &memo);
            const auto drawn = Draw(zoom, {-3, 5}, nullptr, nullptr);
            EXPECT_TRUE(Same(*remembered, *drawn));
            // Drawn again, the wires are copied along with the icons and labels.
            const std::size_t hits = memo.GetHits();
            const auto again = Draw(zoom, {-3, 5}, nullptr, &memo);
            EXPECT_TRUE(Same(*again, *drawn));
            Draw(zoom, {-3, 5}, nullptr, &withoutWires, true);
            const std::size_t iconHits = withoutWires.GetHits();
            Draw(zoom, {-3, 5}, nullptr, &withoutWires, true);
            EXPECT_GT(memo.GetHits() - hits, withoutWires.GetHits() - iconHits);
        }
    }
}

} // namespace
} // namespace qmtest
