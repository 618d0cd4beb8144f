// A hand-built symbol (body, badged title, two input labels, one output
// label, an input group label) drawn as a component draws it, shadow pass
// first, at three zooms, against reference images drawn independently from
// the same geometry (tests/drawing/reference/make_symbol_references.py, an
// SVG rendered by rsvg-convert).

#include "DrawingTestSupport.h"

#include "drawing/DrawingScopes.h"
#include "drawing/SymbolPieces.h"

#include <memory>
#include <vector>

using namespace Gdiplus;

namespace {

// The symbol's elements and whether each casts a shadow (the body) or is
// painted in the shadow pass too (everything else).
struct Element {
    std::unique_ptr<CGraphicsObj> shape;
    bool castsShadow;
};

std::vector<Element> HandBuiltSymbol()
{
    std::vector<Element> symbol;
    symbol.push_back({std::make_unique<CGOStdPrimitiveBackground>(RectF(0, 0, 12, 9)), true});
    symbol.push_back({std::make_unique<CGOStdPrimitiveTitle>(RectF(0, 0, 12, 0), "Mixer", false), false});
    auto a = std::make_unique<CGOStdPrimitiveInputLabel>(0, "Left", 0.0f);
    a->SetRect(RectF(0, 2.2f, 5, 1.6f));
    auto b = std::make_unique<CGOStdPrimitiveInputLabel>(1, "Right", 0.0f);
    b->SetRect(RectF(0, 4.2f, 5, 1.6f));
    auto out = std::make_unique<CGOStdPrimitiveOutputLabel>(0, "Out", 0.0f);
    out->SetRect(RectF(7, 2.2f, 5, 1.6f));
    auto group = std::make_unique<CGOStdPrimitiveInputGroupLabel>(2, 1, "Gain");
    group->SetRect(RectF(0, 6.2f, 7, 1.6f));
    symbol.push_back({std::move(a), false});
    symbol.push_back({std::move(b), false});
    symbol.push_back({std::move(out), false});
    symbol.push_back({std::move(group), false});
    return symbol;
}

void DrawSymbol(Graphics* graphics, float zoom)
{
    const CGraphicsQualityScope quality(graphics, false);
    const PointF offset(1, 1);
    std::vector<Element> symbol = HandBuiltSymbol();
    for (Element& e : symbol) {
        if (e.castsShadow)
            e.shape->DrawShadow(graphics, zoom, &offset);
        else
            e.shape->Paint(graphics, zoom, &offset);
    }
    for (Element& e : symbol)
        e.shape->Paint(graphics, zoom, &offset);
}

} // namespace

TEST(SymbolRender, HandBuiltSymbolMatchesItsReferenceAtEveryZoom)
{
    // Zoom, image size (14 x 11 grid units), reference, and how far the two
    // renderers may differ (their edges a fraction of a pixel apart pass).
    const struct {
        float zoom;
        int width, height;
        const char* reference;
        int tolerance, outliers;
    } cases[] = {
        {1.0f, 14, 11, "symbol-zoom-1.png", 12, 0},
        {2.5f, 35, 28, "symbol-zoom-2.5.png", 12, 2},
        {10.0f, 140, 110, "symbol-zoom-10.png", 12, 8},
    };
    for (const auto& c : cases) {
        TestCanvas canvas(c.width, c.height);
        DrawSymbol(&canvas.graphics, c.zoom);
        EXPECT_TRUE(MatchesReference(canvas.bitmap, c.reference, c.tolerance, c.outliers)) << "zoom " << c.zoom;
    }
}
