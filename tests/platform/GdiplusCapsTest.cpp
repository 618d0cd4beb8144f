// The ends of a pen's lines on pixels, against the same shapes drawn by
// rsvg-convert from an SVG the test writes: each cap at each end (the
// anchors twice the pen wide, the arrow's tip a width beyond the end),
// the dash cap at every dash end within a line, an inset outline inside
// its rectangle, custom caps (a filled one with its base inset, a stroked
// one with its own stroke caps), and a translucent pen
// whose caps overlap the line laid on once. Where the two renderings
// differ, both pictures are kept in the build folder.

#include "platform/Gdiplus.h"
#include "tests/support/ScopedXdgFolders.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace Gdiplus;

namespace {

constexpr int kW = 130, kH = 60;
constexpr REAL kPenWidth = 8;

struct Case {
    const char* name;
    std::function<void(Graphics&)> draw;
    // The SVG elements of the same picture, black on white.
    std::string svg;
};

// The line (20, 30) to (100, 30) with the pen given its ends.
std::function<void(Graphics&)> Line(LineCap start, LineCap end, ARGB colour = 0xFF000000, REAL x2 = 100)
{
    return [=](Graphics& g) {
        Pen pen{Color(colour), kPenWidth};
        pen.SetStartCap(start);
        pen.SetEndCap(end);
        g.DrawLine(&pen, PointF(20, 30), PointF(x2, 30));
    };
}

std::string Body(double from = 20, double to = 100)
{
    return "<rect x='" + std::to_string(from) + "' y='26' width='" + std::to_string(to - from) + "' height='8'/>";
}

// Pixels whose grey levels differ by more than a step of the edges' smoothing.
int CountDifferences(Bitmap& ours, Bitmap& theirs)
{
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color a, b;
            ours.GetPixel(x, y, &a);
            theirs.GetPixel(x, y, &b);
            if (std::abs(a.GetR() - b.GetR()) > 48 || std::abs(a.GetG() - b.GetG()) > 48)
                ++differing;
        }
    return differing;
}

} // namespace

TEST(GdiplusCaps, EachEndIsTheShapeItsCapNames)
{
    if (std::system("rsvg-convert --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    const std::string dashBody =
        "<rect x='20' y='26' width='24' height='8'/><rect x='52' y='26' width='24' height='8'/>"
        "<rect x='84' y='26' width='16' height='8'/>";
    std::string dashCaps;
    for (int x : {44, 52, 76, 84})
        dashCaps += "<circle cx='" + std::to_string(x) + "' cy='30' r='4'/>";
    const Case cases[] = {
        {"square-round", Line(LineCapSquare, LineCapRound),
         Body() + "<rect x='16' y='26' width='4' height='8'/><circle cx='100' cy='30' r='4'/>"},
        {"triangle-arrow", Line(LineCapTriangle, LineCapArrowAnchor),
         Body() + "<path d='M20 26 L16 30 L20 34 Z'/><path d='M108 30 L92 22 L92 38 Z'/>"},
        {"squareanchor-diamond", Line(LineCapSquareAnchor, LineCapDiamondAnchor),
         Body() + "<rect x='12' y='22' width='16' height='16'/><path d='M108 30 L100 38 L92 30 L100 22 Z'/>"},
        {"roundanchor-flat", Line(LineCapRoundAnchor, LineCapFlat), Body() + "<circle cx='20' cy='30' r='8'/>"},
        {"arrow-at-the-start", Line(LineCapArrowAnchor, LineCapNoAnchor),
         Body() + "<path d='M12 30 L28 38 L28 22 Z'/>"},
        // Dashes 3 widths on and 1 off from the start; round ends within.
        {"dash-caps",
         [](Graphics& g) {
             Pen pen{Color(0xFF000000), kPenWidth};
             pen.SetDashStyle(DashStyleDash);
             pen.SetDashCap(DashCapRound);
             g.DrawLine(&pen, PointF(20, 30), PointF(100, 30));
         },
         dashBody + dashCaps},
        // Inset: the whole width inside the rectangle (20, 15) 80 x 30.
        {"inset",
         [](Graphics& g) {
             Pen pen{Color(0xFF000000), kPenWidth};
             pen.SetAlignment(PenAlignmentInset);
             g.DrawRectangle(&pen, RectF(20, 15, 80, 30));
         },
         "<path fill-rule='evenodd' d='M20 15 H100 V45 H20 Z M28 23 H92 V37 H28 Z'/>"},
        // A triangle in cap units (x across, y out of the line), base inset
        // 1: the line stops a width before the end, the cap sits at the end.
        {"custom",
         [](Graphics& g) {
             GraphicsPath triangle;
             triangle.AddLine(PointF(-1, 0), PointF(1, 0));
             triangle.AddLine(PointF(1, 0), PointF(0, 2));
             triangle.CloseFigure();
             CustomLineCap cap(&triangle, nullptr, LineCapFlat, 1);
             Pen pen{Color(0xFF000000), kPenWidth};
             pen.SetCustomEndCap(&cap);
             pen.SetEndCap(LineCapCustom);
             g.DrawLine(&pen, PointF(20, 30), PointF(100, 30));
         },
         Body(20, 92) + "<path d='M100 22 L100 38 L116 30 Z'/>"},
        // A stroke path in cap units, an open V back over the end: stroked
        // the pen wide, its own ends round, its corner mitred.
        {"custom-stroke",
         [](Graphics& g) {
             GraphicsPath v;
             v.AddLine(PointF(-1, -1), PointF(0, 0));
             v.AddLine(PointF(0, 0), PointF(1, -1));
             CustomLineCap cap(nullptr, &v, LineCapFlat, 0);
             cap.SetStrokeCaps(LineCapRound, LineCapRound);
             Pen pen{Color(0xFF000000), kPenWidth};
             pen.SetCustomEndCap(&cap);
             pen.SetEndCap(LineCapCustom);
             g.DrawLine(&pen, PointF(20, 30), PointF(100, 30));
         },
         Body()
             + "<polyline points='92,22 100,30 92,38' fill='none' stroke='black' stroke-width='8' "
               "stroke-linecap='round' stroke-linejoin='miter'/>"},
        // Half-transparent black: line and caps are one shape, laid on once.
        {"translucent", Line(LineCapSquare, LineCapRound, 0x80000000),
         "<g opacity='0.5019608'>" + Body() + "<rect x='16' y='26' width='4' height='8'/>"
             + "<circle cx='100' cy='30' r='4'/></g>"},
    };
    ScopedXdgFolders folders;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap ours(kW, kH, PixelFormat32bppARGB);
        {
            Graphics g(&ours);
            g.Clear(Color(0xFFFFFFFF));
            g.SetSmoothingMode(SmoothingModeAntiAlias);
            c.draw(g);
        }
        const std::string svg = folders.Path(std::string(c.name) + ".svg");
        const std::string png = folders.Path(std::string(c.name) + ".png");
        std::ofstream(svg) << "<svg xmlns='http://www.w3.org/2000/svg' width='" << kW << "' height='" << kH
                           << "'><rect width='100%' height='100%' fill='white'/>" << c.svg << "</svg>";
        ASSERT_EQ(std::system(("rsvg-convert -o " + png + " " + svg).c_str()), 0);
        const std::u16string wide(png.begin(), png.end());
        Bitmap theirs(reinterpret_cast<const WCHAR*>(wide.c_str()));
        ASSERT_EQ(theirs.GetWidth(), static_cast<UINT>(kW));
        const int differing = CountDifferences(ours, theirs);
        EXPECT_LE(differing, 6) << "pixels differ; see caps-" << c.name << "-ours.png and -reference.png";
        if (differing > 6) {
            const std::string kept = std::string(QM_BINARY_DIR) + "/caps-" + c.name;
            cairo_surface_write_to_png(ours.Surface(), (kept + "-ours.png").c_str());
            std::error_code ignored;
            std::filesystem::copy_file(png, kept + "-reference.png", std::filesystem::copy_options::overwrite_existing,
                                       ignored);
        }
    }
}
