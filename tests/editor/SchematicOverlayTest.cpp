// What the editor draws over a selection, on an opaque ground of its own:
// the grey laid over the components that Add to Toolbox leaves out, the
// tabs with the connectors' names, the badge around the wireless partner a
// Tab cycle shows, and the count of what a module holds. Each
// expected pixel is the drawing's colours composited over what lay under
// it, worked out here.

#include "EditorFixture.h"
#include "PixelChecks.h"

#include "../model/WirelessFixture.h"
#include "engine/Preferences.h"
#include "platform/Gdiplus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace qmtest {
namespace {

using namespace Gdiplus;

constexpr ARGB kGround = 0xFF203040;
constexpr ARGB kDim = 0x4B808080;
constexpr ARGB kTabTop = 0xC8E6E6E6, kTabBottom = 0xC8F0F0F0;
constexpr ARGB kBadgeFill = 0x324078FF;
constexpr ARGB kBadgeBox = 0xFFDCDCDC;

// a to b by t, each channel and alpha.
ARGB Between(ARGB a, ARGB b, double t)
{
    ARGB out = 0;
    for (int shift : {0, 8, 16, 24}) {
        const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        out |= static_cast<ARGB>(std::lround(x + (y - x) * t)) << shift;
    }
    return out;
}

class SchematicOverlayTest : public EditorTest {
protected:
    struct Flags {
        bool drawSelection = true;
        bool dimNonModules = false;
        bool showConnectorTabs = false;
        bool outlineOnly = false;
    };

    std::unique_ptr<Bitmap> Overlay(const Flags& f)
    {
        auto image = std::make_unique<Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
        Graphics g(image.get());
        SolidBrush ground{Color(kGround)};
        g.FillRectangle(&ground, 0, 0, kWidth, kHeight);
        Model().DrawOverlay(g, RectF(0, 0, kWidth, kHeight), f.drawSelection, f.dimNonModules, f.showConnectorTabs,
                            f.outlineOnly);
        return image;
    }

    // Zoom 8, the view at the schematic's origin.
    void View()
    {
        root->SetZoom(8);
        Model().SetViewOffset(PointF(0, 0));
    }
    static CModuleRef H(CInst* c) { return CModuleRef(c); }
    RectF ViewRect(CInst* c) { return Model().SchematicToView(H(c).GetViewRect(Model().GetZoom())); }
};

// With the module highlight the selected part gets no blue but the grey over
// what it shows; the module beside it looks as in any selection.
TEST_F(SchematicOverlayTest, TheModuleHighlightGreysTheSelectedComponentsThatAreNoModules)
{
    View();
    CInstCustom* module = AddModule(10, 10);
    CInst* part = AddTransmitter(&synth, root, "level", ctFloat);
    part->SetPosition(30, 10);
    Model().SetSelected(H(module), true);
    Model().SetSelected(H(part), true);
    const auto bare = Overlay({.outlineOnly = true});
    const auto selected = Overlay({});
    const auto dimmed = Overlay({.dimNonModules = true});
    const RectF p = ViewRect(part), m = ViewRect(module);
    for (const PointF& at : {PointF(p.X + p.Width / 2, p.Y + p.Height / 2), PointF(p.X + 3, p.Y + p.Height / 2)}) {
        const int x = static_cast<int>(at.X), y = static_cast<int>(at.Y);
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_TRUE(Near(PixelAt(*dimmed, x, y), Over(kDim, PixelAt(*bare, x, y))));
        EXPECT_FALSE(Near(PixelAt(*selected, x, y), PixelAt(*dimmed, x, y))) << "no grey without the highlight";
    }
    for (int y = static_cast<int>(m.Y) + 2; y < static_cast<int>(m.Y + m.Height) - 2; ++y)
        for (int x = static_cast<int>(m.X) + 2; x < static_cast<int>(m.X + m.Width) - 2; ++x)
            ASSERT_EQ(PixelAt(*dimmed, x, y), PixelAt(*selected, x, y)) << "the module at " << x << "," << y;
}

// A named connector's tab lies beside it, open towards the component, its
// fill running from the top colour to the bottom one; an unnamed
// connector has none, and without the flag no tab shows.
TEST_F(SchematicOverlayTest, TheTabsNameTheSelectedComponentsConnectors)
{
    View();
    CInst* part = AddPart(40, 20);
    part->GetInput(0)->SetName("ace");
    part->GetOutput(0)->SetName("sum");
    Model().SetSelected(H(part), true);
    const auto tabs = Overlay({.showConnectorTabs = true});
    const auto without = Overlay({});
    const struct {
        const char* name;
        int connector;
        bool input;
    } cases[] = {{"input", 0, true}, {"output", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RectF t = Model().SchematicToView(Model().GetConnectorTabRect(H(part), c.connector));
        ASSERT_GT(t.Width, 8.0f);
        // Above the lower-case text: the row two pixels under the top edge.
        const int x = static_cast<int>(t.X + t.Width / 2), y = static_cast<int>(t.Y) + 2;
        const double along = (y + 0.5 - t.Y) / t.Height;
        EXPECT_TRUE(Near(PixelAt(*tabs, x, y), Over(Between(kTabTop, kTabBottom, along), kGround)));
        EXPECT_EQ(PixelAt(*without, x, y), kGround);
        // Beyond the rounded end, level with the top: the ground.
        const int outer = c.input ? static_cast<int>(t.X) : static_cast<int>(std::ceil(t.X + t.Width)) - 1;
        EXPECT_EQ(PixelAt(*tabs, outer, static_cast<int>(t.Y) + 1), kGround) << "rounded";
    }
    part->GetInput(0)->SetName("");
    const RectF named = Model().SchematicToView(Model().GetConnectorTabRect(H(part), 0));
    const auto one = Overlay({.showConnectorTabs = true});
    EXPECT_EQ(PixelAt(*one, static_cast<int>(named.X + named.Width / 2), static_cast<int>(named.Y) + 2), kGround)
        << "no tab for a connector without a name";
}

// Tab from a receiver in a module shows a transmitter of the root inside a circle reaching five
// zooms past it, with the counter's grey box at the circle's bottom; once
// the cycle is over the circle goes.
TEST_F(SchematicOverlayTest, TheWirelessPartnerShownByTabWearsABadgeWithItsCounter)
{
    View();
    CInstWirelessOut* t = AddTransmitter(&synth, root, "gain", ctFloat);
    t->SetPosition(30, 15);
    AddTransmitter(&synth, root, "gain", ctFloat)->SetPosition(10, 40);
    CInstCustom* m = AddModule(60, 15);
    CInstWirelessIn* r = AddReceiver(&synth, m, "gain", ctFloat);
    root->RefreshWirelessOuts();
    ASSERT_TRUE(Model().EnterModule(H(m)));
    Model().SetSelected(H(r), true);
    Model().SelectNextWirelessPartner(H(r));
    ASSERT_TRUE(Model().IsPartnerNavigationActive());
    ASSERT_EQ(Model().GetCurrentModule(), H(root));
    CInst* partner = Model().GetSelection().front().GetComponent();
    ASSERT_NE(partner, r);
    Model().SetViewOffset(PointF(0, 0));

    const float z = 8;
    const RectF body = ViewRect(partner);
    const float radius = std::max(body.Width, body.Height) / 2 + 5 * z;
    const PointF centre(body.X + body.Width / 2, body.Y + body.Height / 2);
    const auto badge = Overlay({});
    // Inside the circle, left of the transmitter, clear of the box below.
    const int x = static_cast<int>(centre.X - radius + 2 * z), y = static_cast<int>(centre.Y);
    EXPECT_TRUE(Near(PixelAt(*badge, x, y), Over(kBadgeFill, kGround)));
    EXPECT_EQ(PixelAt(*badge, static_cast<int>(centre.X - radius) - 2, y), kGround) << "outside the circle";
    int boxPixels = 0;
    for (int py = static_cast<int>(centre.Y + radius - 3 * z); py < static_cast<int>(centre.Y + radius); ++py)
        for (int px = static_cast<int>(centre.X - radius / 2); px < static_cast<int>(centre.X + radius / 2); ++px)
            boxPixels += PixelAt(*badge, px, py) == kBadgeBox;
    EXPECT_GT(boxPixels, 20) << "the counter's box";

    Model().ClearPartnerState();
    EXPECT_EQ(PixelAt(*Overlay({}), x, y), kGround);
}

// With the statistics on, a module that holds components shows their
// count, white, a zoom and a quarter in from its left edge, on the bottom.
TEST_F(SchematicOverlayTest, TheStatisticsCountAModulesContents)
{
    View();
    CInstCustom* module = AddModule(10, 10);
    AddModule(5, 5, module);
    Model().SetSelected(H(module), true);
    bool& statistics = CPreferences::Get().m_showModuleStatistics;
    const bool saved = statistics;
    statistics = false;
    const auto without = Overlay({});
    statistics = true;
    const auto with = Overlay({});
    statistics = saved;
    const RectF r = ViewRect(module);
    const float z = 8;
    int brighter = 0, misplaced = 0;
    for (int y = static_cast<int>(r.Y) - 8; y < static_cast<int>(r.Y + r.Height) + 8; ++y)
        for (int x = static_cast<int>(r.X) - 8; x < static_cast<int>(r.X + r.Width) + 8; ++x) {
            const ARGB before = PixelAt(*without, x, y), after = PixelAt(*with, x, y);
            if (after == before)
                continue;
            EXPECT_GE(after & 0xFF, before & 0xFF) << "white over it at " << x << "," << y;
            ++brighter;
            misplaced += x < static_cast<int>(r.X + 1.25f * z) || y < r.Y + r.Height / 2 || x >= r.X + r.Width
                         || y >= r.Y + r.Height;
        }
    EXPECT_GT(brighter, 10) << "the text (1/0)";
    EXPECT_EQ(misplaced, 0);
}

} // namespace
} // namespace qmtest
