// The gradient, texture and hatch brushes of schematics' Ruby code: what
// their constructors accept, their keywords, blends and transforms, read
// back from the drawing layer's brushes. Expected values are worked out by
// hand: the drawing layer's numbering of wrap modes and hatch styles, ARGB
// words of the colours, and the matrix products of the transforms (row
// vectors, a prepended operation applied to the points first).

#include "RubyFixture.h"

#include "RubyDrawingProbe.h"
#include "RubyTestImages.h"

#include <string>

namespace qmtest {
namespace {

const std::string kColours = "red = Color.new(255, 0, 0); blue = Color.new(0, 0, 255); ";
const std::string kLinear = kColours + "g = LinearGradientBrush.new([0, 0, 10, 2], red, blue, 0, false); ";
const std::string kTriangle = kColours + "g = PathGradientBrush.new([[0, 0], [4, 0], [0, 4]]); ";

class RubyGradientBrushesTest : public RubyTest {
protected:
    RubyGradientBrushesTest() { DefineDrawingProbe(); }
};

TEST_F(RubyGradientBrushesTest, LinearGradientsTakeARectangleAndTwoColours)
{
    const EvalCase cases[] = {
        {kLinear + "QmDrawing.brush(g).values_at(0, 1, 4, 5, 6)",
         "[\"linear\", 0, [4294901760, 4278190335], [0.0, 0.0, 10.0, 2.0], false]"},
        {kColours + "QmDrawing.brush(LinearGradientBrush.new([0, 0, 1, 1], red, blue, 45, true))[6]", "true"},
        {kColours + "QmDrawing.brush(LinearGradientBrush.new([0, 0, 1, 1], red, blue, 45, 1))[6]", "false"},
        {kColours + "LinearGradientBrush.new([0, 0, 1], red, blue, 0, false)", "nil"},
        {kColours + "LinearGradientBrush.new([0, 0, 1, 1], red, 5, 0, false)", "nil"},
        {kColours + "LinearGradientBrush.new(nil, red, blue, 0, false)", "nil"},
        {kColours + "LinearGradientBrush.new([0, 0, 1, 1], red, blue, 0)",
         "raised: wrong number of arguments (given 4, expected 5)"},
        // Only flip x (under four names) changes the tiling.
        {kLinear + "['flipy', 'FlipXY', 'flip', '1', 'clamp', nil].map { |m| g.setWrapMode(m); QmDrawing.brush(g)[1] }",
         "[0, 1, 1, 1, 0, 0]"},
    };
    ExpectAll(cases);
}

// stops: [blend factors, blend positions, colours, colour positions].
TEST_F(RubyGradientBrushesTest, BlendsAndInterpolationColoursSkipWhatIsNotAPair)
{
    const EvalCase cases[] = {
        {kLinear + "g.setBlend([[0, 0], 5, [1, 1]]); QmDrawing.brush(g)[2]", "[[0.0, 1.0], [0.0, 1.0], [], []]"},
        {kLinear + "g.setBlend([[0, 0], [0.5, 0.25], [1, 1]]); QmDrawing.brush(g)[2][0, 2]",
         "[[0.0, 0.5, 1.0], [0.0, 0.25, 1.0]]"},
        {kLinear + "g.setBlend([]); g.setBlend(5); QmDrawing.brush(g)[2]", "[[], [], [], []]"},
        // Positions that do not run from 0 to 1 are refused by the drawing
        // layer, which records an invalid parameter (2).
        {kLinear + "g.setBlend([[1, 0.5]]); b = QmDrawing.brush(g); [b[2], b[7]]", "[[[], [], [], []], 2]"},
        {kLinear + "g.setInterpolationColors([[red, 0], [5, 0.5], [blue], [blue, 1]]); QmDrawing.brush(g)[2]",
         "[[], [], [4294901760, 4278190335], [0.0, 1.0]]"},
        // The later of the two kinds replaces the earlier.
        {kLinear
             + "g.setInterpolationColors([[red, 0], [blue, 1]]); g.setBlend([[1, 0], [0, 1]]); "
               "QmDrawing.brush(g)[2]",
         "[[1.0, 0.0], [0.0, 1.0], [], []]"},
        // A triangle: 0 at the ends, the scale at the focus.
        {kLinear + "g.setBlendTriangularShape(0.25, 0.5); QmDrawing.brush(g)[2][0, 2]",
         "[[0.0, 0.5, 0.0], [0.0, 0.25, 1.0]]"},
        {kLinear + "g.setBlendTriangularShape(0, 1); QmDrawing.brush(g)[2][0, 2]", "[[1.0, 0.0], [0.0, 1.0]]"},
        // A bell: rises from 0 to the scale at the focus and falls back to 0.
        {kLinear
             + "g.setBlendBellShape(0.5, 0.8); f, p = QmDrawing.brush(g)[2]; "
               "[f.first, f[p.index(0.5)].round(6), f.last, p.first, p.last, f.each_cons(2).count { |a, b| b < a }]",
         "[0.0, 0.8, 0.0, 0.0, 1.0, 16]"},
        {kLinear + "g.setBlendBellShape(2, 1); QmDrawing.brush(g).values_at(2, 7)", "[[[], [], [], []], 2]"},
        {kTriangle
             + "g.setBlend([[0, 0], [1, 1]]); g.setInterpolationColors([[blue, 0], [red, 1]]); "
               "QmDrawing.brush(g)[2]",
         "[[], [], [4278190335, 4294901760], [0.0, 1.0]]"},
    };
    ExpectAll(cases);
}

// transform: m11, m12, m21, m22, dx, dy; prepended steps apply first.
TEST_F(RubyGradientBrushesTest, TransformsArePrependedToTheBrushesOwn)
{
    const std::string texture = std::string("t = TextureBrush.new(Bitmap._load('") + kTwoByTwo + "')); ";
    const EvalCase cases[] = {
        {kLinear + "g.rotateTransform(90); QmDrawing.brush(g)[3].map { |v| v.round(6) + 0.0 }",
         "[0.0, 1.0, -1.0, 0.0, 0.0, 0.0]"},
        // The translation is applied before the scale, so it is scaled too.
        {kLinear + "g.scaleTransform(2, 3); g.translateTransform(1, 1); QmDrawing.brush(g)[3]",
         "[2.0, 0.0, 0.0, 3.0, 2.0, 3.0]"},
        {kLinear + "g.scaleTransform(2, 3); g.resetTransform; QmDrawing.brush(g)[3]", "[1.0, 0.0, 0.0, 1.0, 0.0, 0.0]"},
        {kTriangle + "g.translateTransform(5, 'x'); QmDrawing.brush(g)[3]", "[1.0, 0.0, 0.0, 1.0, 5.0, 0.0]"},
        {texture + "t.scaleTransform(2, 2); t.translateTransform(1, 0); QmDrawing.brush(t)[2]",
         "[2.0, 0.0, 0.0, 2.0, 2.0, 0.0]"},
    };
    ExpectAll(cases);
}

TEST_F(RubyGradientBrushesTest, PathGradientsFollowAPathOrPoints)
{
    const EvalCase cases[] = {
        // A triangle of three points, clamped; the centre defaults to its
        // bounds' middle; white in the middle and round it.
        {kTriangle + "QmDrawing.brush(g).values_at(0, 1, 4, 5, 6, 7, 8)",
         "[\"path\", 4, 4294967295, [4294967295], 3, [2.0, 2.0], [0.0, 0.0]]"},
        {"PathGradientBrush.new([7, [2]])", "nil"},
        {"QmDrawing.brush(PathGradientBrush.new([[1, 1], 7, [2]]))[6]", "1"},
        {"PathGradientBrush.new([])", "nil"},
        {"PathGradientBrush.new(5)", "nil"},
        {"PathGradientBrush.new([[0, 0]], 1)", "raised: wrong number of arguments (given 2, expected 1)"},
        {"p = GraphicsPath.new; p.addRectangle([0, 0, 4, 2]); QmDrawing.brush(PathGradientBrush.new(p)).values_at(6, "
         "7)",
         "[4, [2.0, 1.0]]"},
        {kTriangle
             + "['flipx', 'FLIPY', '3', 'clamp', nil, 'notile', 'tile', 'other'].map { |m| g.setWrapMode(m); "
               "QmDrawing.brush(g)[1] }",
         "[1, 2, 3, 4, 4, 4, 0, 0]"},
        {kTriangle + "g.setSurroundColors([red, 5, blue]); QmDrawing.brush(g)[5]", "[4294901760, 4278190335]"},
        // More colours than the triangle has points: nothing set, the status is an invalid parameter.
        {kTriangle + "g.setSurroundColors([red, red, red, blue]); QmDrawing.brush(g).values_at(5, 9)",
         "[[4294967295], 2]"},
        {kTriangle + "g.setSurroundColors([]); g.setSurroundColors(nil); QmDrawing.brush(g)[5]", "[4294967295]"},
        {kTriangle
             + "g.setCenterColor(red); g.setCenterColor(7); g.setCenterPoint(1, 0.5); g.setFocusScales(0.5, 'x'); "
               "QmDrawing.brush(g).values_at(4, 7, 8)",
         "[4294901760, [1.0, 0.5], [0.5, 0.0]]"},
    };
    ExpectAll(cases);
}

TEST_F(RubyGradientBrushesTest, TexturesTakeOnlyABitmapAndTileByDefault)
{
    const std::string texture = std::string("t = TextureBrush.new(Bitmap._load('") + kTwoByTwo + "')); ";
    const EvalCase cases[] = {
        {texture + "QmDrawing.brush(t).values_at(0, 1)", "[\"texture\", 0]"},
        {"TextureBrush.new(5)", "nil"},
        {"TextureBrush.new(Color.new)", "nil"},
        {"TextureBrush.new(Bitmap._load('zz'))", "nil"}, // a bitmap without an image
        {texture
             + "['flipx', 'flipy', 'FlipXY', 'clamp', '4', nil, 'notile', 'x'].map { |m| t.setWrapMode(m); "
               "QmDrawing.brush(t)[1] }",
         "[1, 2, 3, 4, 4, 0, 0, 0]"},
    };
    ExpectAll(cases);
}

// hatch: [style, foreground, background].
TEST_F(RubyGradientBrushesTest, HatchStylesByNameOrNumber)
{
    const EvalCase cases[] = {
        {kColours + "QmDrawing.brush(HatchBrush.new('cross', red))", "[\"hatch\", 4, 4294901760, 0]"},
        {kColours + "QmDrawing.brush(HatchBrush.new('cross', red, blue))", "[\"hatch\", 4, 4294901760, 4278190335]"},
        // The background only with exactly three arguments.
        {kColours + "QmDrawing.brush(HatchBrush.new('cross', red, blue, blue))[3]", "0"},
        {kColours + "QmDrawing.brush(HatchBrush.new('cross', red, 5))[3]", "0"},
        {kColours
             + "%w[HORIZONTAL horizontal Vertical ForwardDiagonal DownwardDiagonal UpwardDiagonal 05percent "
               "LightHorizontal ZigZag SolidDiamond solid 0 1 52 53 -1].map { |s| "
               "QmDrawing.brush(HatchBrush.new(s, red))[1] }",
         "[0, 0, 1, 2, 2, 3, 6, 25, 36, 52, 0, 0, 1, 52, 0, 0]"},
        {kColours + "[nil, :largeCheckerBoard, 49].map { |s| QmDrawing.brush(HatchBrush.new(s, red))[1] }",
         "[0, 50, 49]"},
        {"HatchBrush.new('cross')", "nil"},
        {"HatchBrush.new('cross', 5)", "nil"},
        {"HatchBrush.new", "nil"},
    };
    ExpectAll(cases);
}

} // namespace
} // namespace qmtest
