// A shape of one colour drawn from its remembered coverage gives the bytes
// the drawing library gives when it rasterizes the shape in place: for
// every kind of shape the drawing objects make (rings, discs, lines with
// round caps, arcs, rectangles, filled and stroked paths), opaque and
// translucent colours, several zooms and places within a pixel, in both
// smoothed modes, over pixels of every value (opaque and translucent), the first
// time and from the kept coverage at another place, within a clip of whole
// pixels. Where the coverage cannot reproduce
// the drawing (a clip or the surface's edge across the shape, a scaled
// transform, aliased drawing, a shape beyond its bounds) nothing is
// drawn and the caller is told to draw the shape itself. Every connector
// type's icon, drawn so, is the icon rasterized.

#include "drawing/CoverageMask.h"

#include "DrawingTestSupport.h"
#include "drawing/DrawImages.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/GraphicsShapes.h"
#include "drawing/PixelMemo.h"
#include "model/ConnectorType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>

using namespace Gdiplus;

namespace {

constexpr int kSize = 64;

// Pixels of every value: random premultiplied pixels, all opaque or of
// random alpha, the same for a given seed.
void PaintNoise(Bitmap& image, unsigned seed, bool opaque)
{
    std::mt19937 random(seed);
    Graphics g(&image);
    Graphics::PixelRows rows;
    ASSERT_TRUE(g.GetTargetPixels(Rect(0, 0, kSize, kSize), rows));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const unsigned a = opaque ? 255 : random() % 256;
            std::uint32_t pixel = a << 24;
            for (int shift = 0; shift < 24; shift += 8)
                pixel |= (a == 0 ? 0 : static_cast<std::uint32_t>(random() % (a + 1))) << shift;
            std::memcpy(rows.first + y * rows.stride + x * 4, &pixel, 4);
        }
    g.TargetPixelsWritten(rows.box);
}

// The first pixel where two pictures differ, written out with both pictures
// kept; empty when they are the same.
std::string FirstDifference(Bitmap& drawn, Bitmap& rasterized, const std::string& name)
{
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Color p, q;
            drawn.GetPixel(x, y, &p);
            rasterized.GetPixel(x, y, &q);
            if (p.GetValue() == q.GetValue())
                continue;
            CLSID png;
            GetEncoderClsid("image/png", png);
            const std::string kept = TestOutputFolder() + "/coverage-" + name;
            const std::u16string wide(kept.begin(), kept.end());
            drawn.Save((wide + u".png").c_str(), &png);
            rasterized.Save((wide + u"-rasterized.png").c_str(), &png);
            std::ostringstream out;
            out << "pixel " << x << "," << y << ": " << std::hex << p.GetValue() << " against " << q.GetValue()
                << " rasterized; pictures kept as " << kept << ".png and " << kept << "-rasterized.png";
            return out.str();
        }
    return {};
}

// A closed figure of lines and an arc, with corners.
GraphicsPath DFrame()
{
    GraphicsPath path;
    path.AddLine(-0.8f, -0.9f, 0.0f, -0.9f);
    path.AddArc(RectF(-0.9f, -0.9f, 1.8f, 1.8f), -90.0f, 180.0f);
    path.AddLine(0.0f, 0.9f, -0.8f, 0.9f);
    path.CloseFigure();
    return path;
}

struct ShapeCase {
    const char* name;
    std::unique_ptr<CGraphicsObj> (*make)(ARGB colour);
    float room; // grid units beyond the rectangle that the pen reaches
};

const ShapeCase kShapes[] = {
    {"ring",
     [](ARGB c) -> std::unique_ptr<CGraphicsObj> {
         return std::make_unique<CGOEllipse>(RectF(-0.9f, -0.7f, 1.8f, 1.4f), Color(c), 0.22f, DashStyleSolid);
     },
     0.11f},
    {"disc",
     [](ARGB c) -> std::unique_ptr<CGraphicsObj> {
         return std::make_unique<CGOEllipseFilled>(RectF(-0.55f, -0.55f, 1.1f, 1.1f), Color(c));
     },
     0.0f},
    {"line with round caps",
     [](ARGB c) -> std::unique_ptr<CGraphicsObj> {
         return std::make_unique<CGOLine>(RectF(-0.6f, 0.3f, 1.2f, -0.7f), Color(c), 0.3f, DashStyleSolid);
     },
     0.15f},
    {"level line",
     [](ARGB c) -> std::unique_ptr<CGraphicsObj> {
         return std::make_unique<CGOLine>(RectF(-0.6f, 0.0f, 1.2f, 0.0f), Color(c), 0.25f, DashStyleSolid);
     },
     0.125f},
    {"arc",
     [](ARGB c) -> std::unique_ptr<CGraphicsObj> {
         return std::make_unique<CGOArc>(RectF(-0.8f, -0.8f, 1.6f, 1.6f), Color(c), 0.2f, 30.0f, 230.0f,
                                         DashStyleSolid);
     },
     0.1f},
    {"rectangle",
     [](ARGB c) -> std::unique_ptr<CGraphicsObj> {
         return std::make_unique<CGORectFilled>(RectF(-0.45f, -0.3f, 0.9f, 0.65f), Color(c));
     },
     0.0f},
    {"filled path",
     [](ARGB c) -> std::unique_ptr<CGraphicsObj> {
         const GraphicsPath path = DFrame();
         return std::make_unique<CGOPathFilled>(&path, Color(c));
     },
     0.0f},
    {"stroked path",
     [](ARGB c) -> std::unique_ptr<CGraphicsObj> {
         const GraphicsPath path = DFrame();
         return std::make_unique<CGOPath>(&path, Color(c), 0.15f, DashStyleSolid);
     },
     // The corners' mitres reach beyond half the pen: coverage that
     // touches the box's margin is refused.
     0.075f},
};

// Draws shape on g at zoom and offset, through its coverage or (rasterize)
// in place; answers whether the coverage drew it.
bool DrawShape(Graphics& g, CGraphicsObj& shape, const char* name, float zoom, const PointF& at, float room,
               bool rasterize)
{
    const auto paint = [&](Graphics& on, ARGB colour) {
        const Color kept = shape.GetColor();
        shape.SetColor(Color(colour));
        shape.Draw(&on, zoom, &at);
        shape.SetColor(kept);
    };
    if (rasterize) {
        paint(g, shape.GetColor().GetValue());
        return false;
    }
    std::string description(name);
    DescribeValue(description, zoom);
    DescribeValue(description, at);
    RectF units = NormalizeRectF(shape.GetRect());
    units.Inflate(room, room);
    const RectF bounds((units.X + at.X) * zoom, (units.Y + at.Y) * zoom, units.Width * zoom, units.Height * zoom);
    return DrawByCoverage(g, description, bounds, shape.GetColor().GetValue(), paint);
}

// How the surface is set up before the shape is drawn on it.
struct Setting {
    const char* name;
    void (*prepare)(Graphics& g);
};

const Setting kSettings[] = {
    {"plain", [](Graphics&) {}},
    {"moved by whole pixels", [](Graphics& g) { g.TranslateTransform(-3, 5); }},
    {"moved by part of a pixel", [](Graphics& g) { g.TranslateTransform(0.375f, -0.25f); }},
    {"clipped to whole pixels around the shape", [](Graphics& g) { g.SetClip(RectF(2, 3, 60, 58)); }},
};

TEST(CoverageMask, AShapeFromItsCoverageGivesTheBytesOfRasterizingIt)
{
    ClearCoverageMasks();
    const ARGB colours[] = {0xFF2060C0, 0xFFFFFFFF, 0x80000000, 0x9050A0F0, 0x01FF0000};
    const float zooms[] = {1.0f, 2.5f, 8.0f, 13.0f};
    const PointF places[] = {PointF(4.0f, 4.0f), PointF(4.3f, 3.85f), PointF(3.61f, 4.47f)};
    unsigned seed = 1;
    int compared = 0;
    for (const ShapeCase& shapeCase : kShapes)
        for (const ARGB colour : colours)
            for (const float zoom : zooms)
                for (const PointF& place : places)
                    for (const Setting& setting : kSettings)
                        for (const SmoothingMode smoothing : {SmoothingModeAntiAlias, SmoothingModeHighQuality}) {
                            const std::unique_ptr<CGraphicsObj> shape = shapeCase.make(colour);
                            // The place in grid units that puts the shape in the picture's middle.
                            const PointF at(place.X * 8.0f / zoom, place.Y * 8.0f / zoom);
                            const bool opaque = seed % 2 == 0;
                            Bitmap drawn(kSize, kSize, PixelFormat32bppPARGB);
                            Bitmap rasterized(kSize, kSize, PixelFormat32bppPARGB);
                            PaintNoise(drawn, seed, opaque);
                            PaintNoise(rasterized, seed, opaque);
                            ++seed;
                            bool used = false;
                            for (Bitmap* image : {&drawn, &rasterized}) {
                                Graphics g(image);
                                g.SetSmoothingMode(smoothing);
                                setting.prepare(g);
                                // The coverage made for the plain setting is kept for the one
                                // moved by whole pixels.
                                const bool viaCoverage = image == &drawn;
                                const bool first =
                                    DrawShape(g, *shape, shapeCase.name, zoom, at, shapeCase.room, !viaCoverage);
                                if (viaCoverage) {
                                    used = first;
                                    if (!first) {
                                        shape->Paint(&g, zoom, &at);
                                    }
                                }
                            }
                            std::ostringstream name;
                            name << shapeCase.name << " colour " << std::hex << colour << std::dec << " zoom " << zoom
                                 << " at " << place.X << "," << place.Y << " " << setting.name << " smoothing "
                                 << smoothing;
                            // The stroked path's mitres may reach the margin; every other shape is drawn
                            // from its coverage.
                            if (std::string(shapeCase.name) != "stroked path") {
                                EXPECT_TRUE(used) << name.str();
                            }
                            std::string file = name.str();
                            for (char& c : file)
                                if (c == ' ' || c == ',')
                                    c = '-';
                            const std::string difference = FirstDifference(drawn, rasterized, file);
                            ASSERT_TRUE(difference.empty()) << name.str() << ": " << difference;
                            ++compared;
                        }
    EXPECT_GT(GetCoverageMaskCount(), 0u);
    EXPECT_EQ(compared, 8 * 5 * 4 * 3 * 4 * 2);
}

TEST(CoverageMask, WhereCoverageCannotReproduceTheDrawingNothingIsDrawn)
{
    const Setting kRefused[] = {
        {"clipped to a round shape",
         [](Graphics& g) {
             GraphicsPath round;
             round.AddEllipse(RectF(2, 2, 60, 60));
             g.SetClip(&round);
         }},
        {"scaled", [](Graphics& g) { g.ScaleTransform(1.5f, 1.5f); }},
        {"not smoothed", [](Graphics& g) { g.SetSmoothingMode(SmoothingModeNone); }},
        {"clipped to whole pixels across the shape", [](Graphics& g) { g.SetClip(RectF(0, 0, 33, 64)); }},
        {"cut by the surface's edge", [](Graphics& g) { g.TranslateTransform(-30, 0); }},
        {"clipped by two rectangles across the shape",
         [](Graphics& g) {
             g.SetClip(RectF(0, 0, 30, 64));
             g.SetClip(RectF(34, 0, 30, 64), CombineModeUnion);
         }},
    };
    for (const Setting& setting : kRefused) {
        const std::unique_ptr<CGraphicsObj> shape = kShapes[0].make(0xFF2060C0);
        Bitmap drawn(kSize, kSize, PixelFormat32bppPARGB);
        Bitmap untouched(kSize, kSize, PixelFormat32bppPARGB);
        PaintNoise(drawn, 7, false);
        PaintNoise(untouched, 7, false);
        Graphics g(&drawn);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        setting.prepare(g);
        EXPECT_FALSE(DrawShape(g, *shape, "ring", 8.0f, PointF(4.0f, 4.0f), kShapes[0].room, false)) << setting.name;
        const std::string difference = FirstDifference(drawn, untouched, std::string("refused-") + setting.name);
        EXPECT_TRUE(difference.empty()) << setting.name << ": " << difference;
    }
    // Within a rasterizing scope nothing is drawn from coverage.
    {
        const CRasterizeShapesScope rasterizing;
        const std::unique_ptr<CGraphicsObj> shape = kShapes[0].make(0xFF2060C0);
        Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
        Graphics g(&image);
        EXPECT_FALSE(DrawShape(g, *shape, "ring", 8.0f, PointF(4.0f, 4.0f), kShapes[0].room, false));
    }
    // A shape whose bounds leave out part of what it covers is refused, not cut.
    const std::unique_ptr<CGraphicsObj> shape = kShapes[0].make(0xFF2060C0);
    Bitmap image(kSize, kSize, PixelFormat32bppPARGB);
    Graphics g(&image);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    EXPECT_FALSE(DrawShape(g, *shape, "ring too tight", 8.0f, PointF(4.0f, 4.0f), -0.3f, false));
}

TEST(CoverageMask, EveryConnectorIconIsTheIconRasterized)
{
    ClearCoverageMasks();
    const float zooms[] = {1.0f, 2.0f, 3.7f, 8.0f, 16.0f};
    const PointF places[] = {PointF(32.0f, 32.0f), PointF(31.3f, 32.55f)};
    unsigned seed = 100;
    int icons = 0;
    for (unsigned id = 0; id < kConnectorTypeSlots; ++id) {
        const CConnectorType* type = GetConnectorType(id);
        if (!type || type->GetIcon().empty())
            continue;
        ++icons;
        for (const float zoom : zooms)
            for (const PointF& place : places)
                for (const bool shadow : {true, false}) {
                    const bool opaque = seed % 2 == 0;
                    Bitmap drawn(kSize, kSize, PixelFormat32bppPARGB);
                    Bitmap rasterized(kSize, kSize, PixelFormat32bppPARGB);
                    PaintNoise(drawn, seed, opaque);
                    PaintNoise(rasterized, seed, opaque);
                    ++seed;
                    for (Bitmap* image : {&drawn, &rasterized}) {
                        Graphics g(image);
                        g.SetSmoothingMode(SmoothingModeHighQuality);
                        std::unique_ptr<CRasterizeShapesScope> rasterizing;
                        if (image == &rasterized)
                            rasterizing = std::make_unique<CRasterizeShapesScope>();
                        type->Draw(g, zoom, place.X / zoom, place.Y / zoom, shadow);
                    }
                    std::ostringstream name;
                    name << "icon-" << id << "-zoom-" << zoom << "-at-" << place.X << "-" << place.Y
                         << (shadow ? "-shadow" : "");
                    const std::string difference = FirstDifference(drawn, rasterized, name.str());
                    ASSERT_TRUE(difference.empty()) << name.str() << ": " << difference;
                }
    }
    EXPECT_GT(icons, 30);
    // Drawn from coverage, not rasterized in place.
    EXPECT_GT(GetCoverageMaskCount(), static_cast<std::size_t>(icons));
}

} // namespace
