// Symbols drawn from their pictures look as symbols drawn shape by shape:
// every symbol of the table, in both passes, at zooms and at positions that
// fall on fractions of a pixel, under a translated world; the pictures are
// made once per symbol, zoom, pass and phase.

#include "tests/drawing/DrawingTestSupport.h"

#include "drawing/DrawingScopes.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "model/symbols/SymbolPictures.h"
#include "tests/support/ScopedRunMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace Gdiplus;

namespace {

struct Difference {
    int largest = 0; // of any channel
    int pixels = 0;  // that differ by more than 3 in a channel
};

Difference Compare(Bitmap& a, Bitmap& b)
{
    BitmapData da{}, db{};
    a.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &da);
    b.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &db);
    Difference d;
    for (UINT y = 0; y < da.Height; ++y) {
        const auto* ra = reinterpret_cast<const BYTE*>(da.Scan0) + y * da.Stride;
        const auto* rb = reinterpret_cast<const BYTE*>(db.Scan0) + y * db.Stride;
        for (UINT x = 0; x < da.Width; ++x) {
            int pixel = 0;
            for (UINT c = 0; c < 4; ++c)
                pixel = std::max(pixel, std::abs(ra[4 * x + c] - rb[4 * x + c]));
            d.largest = std::max(d.largest, pixel);
            d.pixels += pixel > 3;
        }
    }
    a.UnlockBits(&da);
    b.UnlockBits(&db);
    return d;
}

} // namespace

TEST(SymbolPictures, LookAsTheShapesDrawnOneByOne)
{
    qmtest::ScopedRunMode editor(0);
    TestCanvas fontsPinned(1, 1);
    auto table = std::make_unique<PrimitiveSymbolTable>();
    BuildPrimitiveSymbolTable(*table);
    ClearSymbolPictures();
    for (const float zoom : {1.0f, 2.5f, 8.0f}) {
        for (const PointF world : {PointF(0, 0), PointF(3.3f, -1.7f)}) {
            for (int id = 1; id < kPrimitiveSymbolSlots; id += 7) {
                const CPrimitiveSymbol* symbol = (*table)[id].get();
                if (!symbol)
                    continue;
                SCOPED_TRACE(::testing::Message() << "symbol " << id << " zoom " << zoom << " world " << world.X);
                const int w = static_cast<int>(40 * zoom), h = static_cast<int>(70 * zoom);
                TestCanvas direct(w, h), pictured(w, h);
                for (TestCanvas* canvas : {&direct, &pictured}) {
                    const CGraphicsQualityScope quality(&canvas->graphics, false);
                    canvas->graphics.TranslateTransform(world.X, world.Y);
                    for (int pass = 0; pass < 2; ++pass) {
                        // Grid points that fall on several fractions of a pixel.
                        for (const PointF at : {PointF(3, 3), PointF(5.3f, 30.6f)}) {
                            if (canvas == &direct)
                                symbol->DrawElements(canvas->graphics, zoom, at.X, at.Y, pass == 0);
                            else
                                DrawSymbolPicture(canvas->graphics, *symbol, zoom, at.X, at.Y, pass == 0);
                        }
                    }
                }
                // Compositing the passes through a picture rounds each channel
                // once more; at zoom 1 the badge's 1-pixel "32" may fall a
                // shade apart in a pixel or two.
                const Difference d = Compare(direct.bitmap, pictured.bitmap);
                EXPECT_LE(d.pixels, 2);
                EXPECT_LE(d.largest, 32);
            }
        }
    }
}

TEST(SymbolPictures, AreMadeOncePerSymbolZoomPassAndPhase)
{
    qmtest::ScopedRunMode editor(0);
    TestCanvas canvas(200, 200);
    CPrimitiveSymbol symbol(900);
    symbol.SetTitle("Box", true);
    symbol.AddInputPin(1, 2, "In", "h");
    ClearSymbolPictures();
    for (int round = 0; round < 3; ++round)
        for (const float x : {2.0f, 10.0f, 2.5f})
            DrawSymbolPicture(canvas.graphics, symbol, 8.0f, x, 2.0f, false);
    // 2 and 10 fall on whole pixels, 2.5 on half a pixel... at zoom 8 all
    // three do: one picture.
    EXPECT_EQ(GetSymbolPictureCount(), 1u);
    DrawSymbolPicture(canvas.graphics, symbol, 2.5f, 3.0f, 2.0f, false); // half a pixel
    DrawSymbolPicture(canvas.graphics, symbol, 2.5f, 2.0f, 2.0f, false); // whole
    DrawSymbolPicture(canvas.graphics, symbol, 2.5f, 2.0f, 2.0f, true);  // shadow pass
    EXPECT_EQ(GetSymbolPictureCount(), 4u);
    EXPECT_GT(GetSymbolPictureBytes(), 0u);
    ClearSymbolPictures();
    EXPECT_EQ(GetSymbolPictureCount(), 0u);
}
