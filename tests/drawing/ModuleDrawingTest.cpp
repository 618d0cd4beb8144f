// Modules drawn in their parent's schematic: the body with the labels of
// their ports in tabs and the icons of their connectors, and, in the
// editor, the error badge and the hatched frame of a module in error. The
// images are compared with references drawn independently from the same
// geometry (tests/drawing/reference/make_module_references.py, an SVG
// rendered by rsvg-convert); pixel probes check what the rules decide.

#include "DrawingTestSupport.h"

#include "drawing/DrawingScopes.h"
#include "model/ComponentFactory.h"
#include "model/InstCustom.h"
#include "model/InstWirelessOut.h"
#include "tests/support/FakeModelEngine.h"
#include "tests/support/ScopedRunMode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using namespace Gdiplus;

namespace {

using qmtest::ScopedRunMode;

constexpr float kZoom = 8.0f;
constexpr ARGB kBackground = 0xFFD8D8D8;
constexpr ARGB kBadge = 0xFFA01414;
constexpr ARGB kTab = 0xFF8C8C8C;

class ModuleDrawing : public ::testing::Test {
protected:
    // A module at grid point (2, 1) with ports of these labels, its shown
    // width width and, with error, its error mark.
    CInstCustom& AddModule(int width, bool error, std::initializer_list<const char*> inputs = {"In", "Gain", "<0>"},
                           std::initializer_list<const char*> outputs = {"Out"})
    {
        auto* module = static_cast<CInstCustom*>(
            root.GetContents().AddComponent(std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, &root, 2, 1)));
        for (const char* label : inputs)
            module->GetContents().AddComponent(CreateComponentById(138, &engine, module, 0, 0))->SetLabel(label);
        for (const char* label : outputs)
            module->GetContents().AddComponent(CreateComponentById(139, &engine, module, 0, 0))->SetLabel(label);
        // The shown width is two less than the size asked for; the height follows the ports.
        module->SetSize(static_cast<float>(width + 2), 0.0f);
        if (error)
            module->SetErrorState();
        return *module;
    }

    static void Draw(CInstCustom& module, TestCanvas& canvas, float zoom = kZoom)
    {
        const CGraphicsQualityScope quality(&canvas.graphics, false);
        module.Draw(canvas.graphics, zoom, 0);
    }

    ScopedRunMode editor{0};
    qmtest::FakeModelEngine engine;
    CInstCustom root{0, &engine, nullptr, 0, 0};
};

// Notes how many view locks its engine holds while it is drawn.
class LockProbe : public CInst {
public:
    LockProbe(qmtest::FakeModelEngine& engine, CInstCustom* parent) : CInst(0, &engine, parent, 0, 0), m_engine(engine)
    {}
    void Draw(Gdiplus::Graphics& /*g*/, float /*zoom*/, int /*value*/) override { locksSeen = m_engine.viewLocks; }
    int locksSeen = -1;

private:
    qmtest::FakeModelEngine& m_engine;
};

} // namespace

TEST_F(ModuleDrawing, BodiesPortLabelsAndErrorBadgesMatchTheirReferences)
{
    // The bold badge text lands a fraction of a pixel apart in the two
    // renderers at a few glyph edges.
    const struct {
        int width;
        bool error;
        const char* reference;
        int outliers;
    } cases[] = {
        {10, false, "module-ports.png", 0},
        {15, true, "module-error-15.png", 16},
        {14, true, "module-error-14.png", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        CInstCustom& module = AddModule(c.width, c.error);
        ASSERT_EQ(module.GetGuiWidth(), c.width);
        ASSERT_EQ(module.GetGuiHeight(), 8);
        // 2 grid units left and 1 above the body, 1 beyond it.
        TestCanvas canvas(static_cast<int>((2 + c.width + 1) * kZoom), static_cast<int>((1 + 8 + 1) * kZoom),
                          kBackground);
        Draw(module, canvas);
        EXPECT_TRUE(MatchesReference(canvas.bitmap, c.reference, 12, c.outliers));
    }
}

TEST_F(ModuleDrawing, TheErrorBadgeSpansTheBodyFromFifteenUnitsAndIsDrawnInTheEditorOnly)
{
    // Body (1, 1) to (1 + w, 9) grid units; the badge runs along the bottom,
    // 12 units long from 15 units of width, a quarter unit below that.
    for (int width : {14, 15, 20}) {
        SCOPED_TRACE(width);
        for (int mode : {0, 2}) {
            ScopedRunMode runMode(mode);
            CInstCustom& module = AddModule(width, true);
            TestCanvas canvas(static_cast<int>((width + 3) * kZoom), static_cast<int>(10 * kZoom), kBackground);
            Draw(module, canvas);
            const int bottom = static_cast<int>(9 * kZoom) - 3;
            const bool editor = mode == 0;
            EXPECT_EQ(canvas.Pixel(static_cast<int>(3 * kZoom), bottom) == kBadge, editor);
            EXPECT_EQ(canvas.Pixel(static_cast<int>(10 * kZoom), bottom) == kBadge, editor && width >= 15);
            root.GetContents().Clear();
        }
    }
}

TEST_F(ModuleDrawing, ARowWithBothLabelsEmptyIsSkipped)
{
    // "<0>" counts as no label: of two inputs "<0>" and "In" only the second
    // row has a tab; the rows lie 2 units apart from 1.2 below the top.
    CInstCustom& module = AddModule(10, false, {"<0>", "In"}, {});
    TestCanvas canvas(static_cast<int>(13 * kZoom), static_cast<int>(8 * kZoom), kBackground);
    Draw(module, canvas);
    const int x = static_cast<int>(2.0f * kZoom);
    EXPECT_NE(canvas.Pixel(x, static_cast<int>(2.6f * kZoom)), kTab);
    EXPECT_EQ(canvas.Pixel(x, static_cast<int>(4.6f * kZoom)), kTab);
}

TEST_F(ModuleDrawing, TheWirelessMarkIsGreenWhenConnectedAndItsDotSitsInItsBox)
{
    // The dot: a circle of 0.27 units whose box starts 0.59 right and
    // 0.865 below the mark's point; at zoom 20 its middle is pixel
    // (point + 14.5, point + 20).
    for (const bool connected : {true, false}) {
        TestCanvas canvas(60, 60, kBackground);
        CInstCustom::DrawWirelessMark(canvas.graphics, PointF(10, 10), 20.0f, connected);
        EXPECT_EQ(canvas.Pixel(24, 30), connected ? 0xFF96FF96u : 0xFFD2D2D2u);
        EXPECT_EQ(canvas.Pixel(10, 10), kBackground);
    }
}

TEST_F(ModuleDrawing, PlainDrawingKeepsTheBodyAndBadgeAndLeavesOutTheWirelessMarkAndConnectors)
{
    // At zoom 20 the body runs from (20, 20) to (220, 100); the left
    // connector's icon reaches out of the body at pixel row 60, the
    // wireless mark's dot sits at (p.x + w - 3 + 0.725, p.y + h - 2 + 1)
    // units, and the narrow badge covers the body's bottom left corner.
    constexpr float z = 20.0f;
    CInstCustom& module = AddModule(10, true, {"In"}, {"Out"});
    module.GetContents().AddComponent(
        std::make_unique<CInstWirelessOut>(CInstWirelessOut::kUpwardTypeId, &engine, &module, 0, 0));
    ASSERT_EQ(module.GetGuiHeight(), 4);
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "decorated");
        engine.plainDrawing = plain;
        TestCanvas canvas(12 * 20, 6 * 20, kBackground);
        Draw(module, canvas, z);
        EXPECT_EQ(canvas.Pixel(8, 60) != kBackground, !plain) << "connector";
        EXPECT_EQ(canvas.Pixel(194, 80) == 0xFFD2D2D2u, !plain) << "wireless dot";
        EXPECT_EQ(canvas.Pixel(55, 92), kBadge);
        EXPECT_EQ(canvas.Pixel(120, 30), canvas.Pixel(120, 90)) << "body";
        EXPECT_NE(canvas.Pixel(120, 30), kBackground) << "body";
    }
}

TEST_F(ModuleDrawing, TheSyncMarkClearsTheErrorBadgeWithinTheBody)
{
    // Two modules share a synchronisation id. The mark's box, z square,
    // sits 0.5 z in from the body's left edge and 1.5 z above its bottom;
    // beside an error badge it moves right by 14 z (2 z in a body narrower
    // than 15 units) but no further than the body's width less 2 z. The
    // probe is the right end of its arcs, half-white over the body, one
    // unit further on it finds none. Drawn
    // plainly: the mark belongs to the body and stays.
    constexpr float z = 20.0f;
    const struct {
        int width;
        bool error;
        int shift; // in zoom units
    } cases[] = {{10, false, 0}, {20, false, 0}, {10, true, 2}, {15, true, 13}, {20, true, 14}};
    engine.plainDrawing = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << (c.error ? " with error" : ""));
        CInstCustom& module = AddModule(c.width, c.error, {"In"}, {"Out"});
        module.SetSyncId(3);
        auto partner = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, &root, 40, 1);
        partner->SetSyncId(3);
        root.GetContents().AddComponent(std::move(partner));
        // On a dark ground the body is dark grey and the mark light.
        TestCanvas canvas((c.width + 3) * 20, 6 * 20, 0xFF202020);
        Draw(module, canvas, z);
        const auto marked = [&](int shift) {
            const ARGB pixel = canvas.Pixel(30 + shift * 20 + 19, 79);
            return ((pixel >> 16) & 0xFF) > 0x80 && ((pixel >> 8) & 0xFF) > 0x80 && (pixel & 0xFF) > 0x80;
        };
        EXPECT_TRUE(marked(c.shift));
        EXPECT_FALSE(marked(c.shift + 1));
        root.GetContents().Clear();
    }
}

TEST_F(ModuleDrawing, TheInsideIsDrawnUnderTheEnginesViewLock)
{
    auto* probe = static_cast<LockProbe*>(root.GetContents().AddComponent(std::make_unique<LockProbe>(engine, &root)));
    TestCanvas canvas(40, 40, kBackground);
    root.DrawForEditor(canvas.graphics);
    EXPECT_EQ(probe->locksSeen, 1);
    EXPECT_EQ(engine.viewLocks, 0);
}

TEST(ModuleRectangles, EdgesAndValuesAreTruncatedOrRounded)
{
    const CRect edges = ToRectEdges(1.7f, 2.2f, 3.6f, 4.9f); // right 5.3, bottom 7.1
    EXPECT_EQ(edges.left, 1);
    EXPECT_EQ(edges.top, 2);
    EXPECT_EQ(edges.right, 5);
    EXPECT_EQ(edges.bottom, 7);
    const Rect each = ToRect(1.7f, 2.2f, 3.6f, 4.9f);
    EXPECT_EQ(each.X, 1);
    EXPECT_EQ(each.Y, 2);
    EXPECT_EQ(each.Width, 3);
    EXPECT_EQ(each.Height, 4);
    const RectF rounded = RoundRectF(RectF(1.5f, 2.49f, 3.6f, -0.7f));
    EXPECT_TRUE(rounded.Equals(RectF(2, 2, 4, -1)));
}
