// The connector under the pointer in the editor's window at zoom 8, on the
// test's clock: the ring where a link can start or end, pulsing with the
// 20 ms ticks, and the value readout that shows after 0.3 s and is fully
// opaque by 0.42 s. What the hover draws is drawn onto white and compared
// with colours worked out from the drawing rules.

#include "EditorFixture.h"

#include "model/Link.h"
#include "platform/GdiplusGraphics.h"
#include "platform/GdiplusImage.h"
#include "platform/WindowInput.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace qmtest {
namespace {

using namespace Gdiplus;

constexpr int kZoom = 8;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr int kMultiplierType = 20;

// src over white, each channel rounded.
ARGB OverWhite(ARGB src)
{
    const double a = ((src >> 24) & 0xFF) / 255.0;
    ARGB out = 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const double s = (src >> shift) & 0xFF;
        out |= static_cast<ARGB>(std::lround(s * a + 255 * (1 - a))) << shift;
    }
    return out;
}

bool Near(ARGB a, ARGB b, int tolerance = 3)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

ARGB Faded(ARGB colour, float opacity)
{
    const auto alpha = static_cast<ARGB>(static_cast<float>((colour >> 24) & 0xFF) * opacity);
    return (alpha << 24) | (colour & 0xFFFFFF);
}

class SchematicWndConnectorHoverTest : public EditorTest {
protected:
    SchematicWndConnectorHoverTest() { root->SetZoom(kZoom); }
    ~SchematicWndConnectorHoverTest() override { qm::NoteModifiers(false, false, false); }

    // A multiplier: a component with a body, two inputs and an output.
    CInst* AddMultiplier(int x, int y)
    {
        return root->GetContents().AddComponent(root->CreateComponent(kMultiplierType, &synth, x, y));
    }
    // The pointer on the connector's position.
    void Hover(CConnectorBase* connector)
    {
        const CPoint at = connector->GetPos();
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x * kZoom, at.y * kZoom));
    }
    // What the hover draws, onto white.
    std::unique_ptr<Bitmap> DrawHover()
    {
        auto image = std::make_unique<Bitmap>(kWidth, kHeight, PixelFormat32bppARGB);
        Graphics g(image.get());
        const SolidBrush white{Color(kWhite)};
        g.FillRectangle(&white, 0, 0, kWidth, kHeight);
        window.DrawConnectorHover(g);
        return image;
    }
    static ARGB PixelAt(const Bitmap& image, int x, int y)
    {
        Color c;
        image.GetPixel(x, y, &c);
        return c.GetValue();
    }
    // The ring's leftmost pixel: the hit square (2 units) grown by the pen
    // (a quarter unit), the pen centred on the ellipse.
    static ARGB RingPixel(const Bitmap& image, CConnectorBase* connector)
    {
        const CPoint at = connector->GetPos();
        return PixelAt(image, at.x * kZoom - kZoom - 2, at.y * kZoom);
    }
    // Pixels of the readout's area near colour.
    int CountInReadout(const Bitmap& image, ARGB colour)
    {
        const RectF r = window.ConnectorReadoutRect();
        int count = 0;
        for (int y = static_cast<int>(r.Y); y < static_cast<int>(r.Y + r.Height); ++y)
            for (int x = static_cast<int>(r.X); x < static_cast<int>(r.X + r.Width); ++x)
                count += x >= 0 && y >= 0 && x < kWidth && y < kHeight && Near(PixelAt(image, x, y), colour, 1);
        return count;
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            loop.Step(20);
    }
};

// 25 + trunc(|1 - phase mod 2| x 200) in alpha 0x96.
ARGB RingColour(float phase)
{
    const int grey = 25 + static_cast<int>(std::fabs(1 - std::fmod(phase, 2.0f)) * 200);
    return 0x96000000 | static_cast<ARGB>(grey << 16 | grey << 8 | grey);
}

// Idle, an output or a linked input takes a link; an input without links
// does not, and with the left Alt key held nothing is hovered.
TEST_F(SchematicWndConnectorHoverTest, TheRingMarksWhereALinkCanStartOrEnd)
{
    CInst* source = AddMultiplier(4, 4);
    CInst* part = AddMultiplier(20, 4);
    CInst* linked = AddMultiplier(20, 12);
    auto* link = new CLink(root);
    link->SetFrom(source->GetOutput(0));
    link->SetTo(linked->GetInput(0));
    root->GetContents().AddLink(link);
    struct Case {
        const char* what;
        CConnectorBase* connector;
        bool alt;
        bool hovered, ring;
    };
    const Case cases[] = {
        {"an output", part->GetOutput(0), false, true, true},
        {"an input without links", part->GetInput(0), false, true, false},
        {"an input with a link", linked->GetInput(0), false, true, true},
        {"with Alt held", part->GetOutput(0), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessage(window.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(790, 390));
        ASSERT_EQ(window.GetHoveredConnector(), nullptr) << "nothing out on the background";
        qm::NoteModifiers(false, false, c.alt);
        Hover(c.connector);
        qm::NoteModifiers(false, false, false);
        EXPECT_EQ(window.GetHoveredConnector(), c.hovered ? c.connector : nullptr);
        const auto image = DrawHover();
        EXPECT_TRUE(Near(RingPixel(*image, c.connector), c.ring ? OverWhite(RingColour(0)) : kWhite))
            << std::hex << RingPixel(*image, c.connector);
    }
}

// The phase goes on 0.02 s a tick: the ring's grey follows it, and the
// readout's box (an Int output's data readout) shows from 0.3 s, at a
// tenth of its opacity for each 0.01 s after, until it is opaque.
TEST_F(SchematicWndConnectorHoverTest, TheRingPulsesAndTheReadoutFadesInFromAThirdOfASecond)
{
    CInst* part = AddMultiplier(20, 10);
    CConnectorBase* out = part->GetOutput(0);
    out->SetType(ctInt);
    const ARGB box = out->GetColour(0.75f);
    Hover(out);
    ASSERT_EQ(window.GetHoveredConnector(), out);
    struct Step {
        int ticks;     // from the start of the hover
        float opacity; // of the box; 0 for none
    };
    const Step steps[] = {{14, 0}, {16, 0.2f}, {21, 1}, {25, 1}};
    int done = 0;
    for (const Step& s : steps) {
        Ticks(s.ticks - done);
        done = s.ticks;
        SCOPED_TRACE(s.ticks);
        const float phase = 0.02f * static_cast<float>(s.ticks);
        EXPECT_NEAR(window.GetConnectorHoverPhase(), phase, 1e-4);
        const auto image = DrawHover();
        EXPECT_TRUE(Near(RingPixel(*image, out), OverWhite(RingColour(phase)), 4))
            << std::hex << RingPixel(*image, out) << " at phase " << phase;
        const int faint = CountInReadout(*image, OverWhite(Faded(box, 0.2f)));
        const int opaque = CountInReadout(*image, OverWhite(box));
        if (s.opacity == 0) {
            EXPECT_EQ(CountInReadout(*image, kWhite), static_cast<int>(window.ConnectorReadoutRect().Width)
                                                          * static_cast<int>(window.ConnectorReadoutRect().Height))
                << "no readout yet";
        } else if (s.opacity < 1) {
            EXPECT_GT(faint, 100) << "the box at a fifth of its opacity";
            EXPECT_EQ(opaque, 0);
        } else {
            EXPECT_GT(opaque, 100) << "the box at full opacity";
        }
    }
}

// Types without a readout: the ring only. A Float output has one.
TEST_F(SchematicWndConnectorHoverTest, AConnectorOfATypeWithoutReadoutShowsTheRingOnly)
{
    struct Case {
        int type;
        bool readout;
    };
    const Case cases[] = {{ctPoly, false}, {ctStream, false}, {ctMidi, false}, {ctFloat, true}};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CInst* part = AddMultiplier(20, 4 + 8 * row++);
        CConnectorBase* out = part->GetOutput(0);
        out->SetType(c.type);
        Hover(out);
        ASSERT_EQ(window.GetHoveredConnector(), out);
        Ticks(25);
        const auto image = DrawHover();
        EXPECT_TRUE(Near(RingPixel(*image, out), OverWhite(RingColour(0.5f)), 4));
        const RectF r = window.ConnectorReadoutRect();
        const int blank = CountInReadout(*image, kWhite);
        const int all = static_cast<int>(r.Width) * static_cast<int>(r.Height);
        if (c.readout)
            EXPECT_LT(blank, all);
        else
            EXPECT_EQ(blank, all);
    }
}

} // namespace
} // namespace qmtest
