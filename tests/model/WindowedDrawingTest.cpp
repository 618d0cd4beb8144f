// A module drawn into a small bitmap over part of it, told the bitmap's
// rectangle, gives the pixels it gives untold: what drawing leaves out
// because it lies outside the rectangle (components, labels, links, their
// ticks and arrowheads) would not have shown there anyway.

#include "ModelFixture.h"

#include "drawing/DrawingReach.h"
#include "drawing/DrawingScopes.h"
#include "platform/Gdiplus.h"
#include "tests/support/ScopedRunMode.h"

#include <cstdint>
#include <memory>

namespace qmtest {
namespace {

using namespace Gdiplus;

constexpr short kPartType = 99; // a primitive of the symbol table: two inputs, one output, a picture
constexpr ARGB kBackground = 0xFFD8D8D8;

class WindowedDrawingTest : public ModelTest {
protected:
    CInst* AddPart(int x, int y, const char* label)
    {
        CInst* part = root->GetContents().AddComponent(std::make_unique<CProbe>(kPartType, &engine, root.get(), x, y));
        part->SetLabel(label);
        return part;
    }

    // The module at the zoom, its view corner at (x, y) pixels, into a
    // bitmap of w x h, told or not what the bitmap covers.
    std::unique_ptr<Bitmap> Draw(float zoom, int x, int y, int w, int h, bool told)
    {
        auto image = std::make_unique<Bitmap>(w, h, PixelFormat32bppPARGB);
        Graphics g(image.get());
        g.Clear(Color(kBackground));
        const CGraphicsQualityScope quality(&g, false);
        std::unique_ptr<CDrawingReachScope> reach;
        if (told)
            reach = std::make_unique<CDrawingReachScope>(g, RectF(0, 0, static_cast<float>(w), static_cast<float>(h)));
        root->DrawContentsAt(g, zoom, static_cast<float>(x), static_cast<float>(y), {}, {}, true, 0, false, false,
                             false);
        return image;
    }

    ScopedRunMode editor{0};
};

ARGB PixelAt(Bitmap& image, int x, int y)
{
    Color c;
    image.GetPixel(x, y, &c);
    return c.GetValue();
}

TEST_F(WindowedDrawingTest, TellingTheReachChangesNoPixel)
{
    // Two rows of parts far apart, linked across the gap (straight, and
    // curved through bend points), one output feeding many links so that
    // its ticks run along the wires, and a label much wider than its part.
    CInst* left = AddPart(4, 4, "a label far wider than the part it names");
    CInst* right = AddPart(70, 6, "R");
    CInst* low = AddPart(10, 50, "Low");
    CInst* far = AddPart(80, 52, "Far");
    ASSERT_GT(left->GetRect(1).Width, 0.0f) << "the part's symbol is in the table";
    ASSERT_NE(Connect(left, 0, right, 0), nullptr);
    ASSERT_NE(Connect(left, 0, far, 1), nullptr);
    for (int i = 0; i < 12; ++i)
        ASSERT_NE(Connect(low, 0, right, 1), nullptr);
    CLink* curved = Connect(right, 0, low, 0);
    ASSERT_NE(curved, nullptr);
    curved->EnsurePoints().AddPoint(95, 30);
    curved->EnsurePoints().AddPoint(40, 34);
    curved->EnsurePoints().AddPoint(2, 44);

    constexpr float kZoom = 8;
    struct Window {
        const char* what;
        int x, y, w, h;
    };
    const Window windows[] = {
        {"the top left part with its label", 0, 0, 200, 120},
        {"only the overhanging label", 240, 0, 90, 40},
        {"the middle of the long links and the curve", 300, 150, 160, 160},
        {"the ticks leaving the lower part", 100, 380, 200, 100},
        {"around the right part's arrowheads", 520, 20, 90, 90},
        {"a sliver at the bottom right", 700, 440, 100, 72},
        {"the whole module", 0, 0, 800, 512},
        {"empty space between the rows", 160, 250, 60, 40},
    };
    for (const Window& window : windows) {
        SCOPED_TRACE(window.what);
        const std::unique_ptr<Bitmap> told = Draw(kZoom, window.x, window.y, window.w, window.h, true);
        const std::unique_ptr<Bitmap> untold = Draw(kZoom, window.x, window.y, window.w, window.h, false);
        int differing = 0;
        for (int y = 0; y < window.h; ++y)
            for (int x = 0; x < window.w; ++x)
                if (PixelAt(*told, x, y) != PixelAt(*untold, x, y) && differing++ < 3)
                    ADD_FAILURE() << "pixel " << window.x + x << "," << window.y + y;
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
} // namespace qmtest
