// Bitmaps, their locked pixels and stored texts, and graphics paths with
// their hit tests. The images are PNG files written by Python's zlib and
// struct modules (the script is beside each constant); expected pixel
// bytes, bounds and hits are worked out by hand from the geometry.

#include "RubyFixture.h"
#include "RubyTestImages.h"

#include "model/BitmapTable.h"
#include "platform/Gdiplus.h"
#include "tests/support/Valgrind.h"

#include <string>

namespace qmtest {
namespace {

// A 1 x 1 RGB PNG without alpha (colour type 2), the pixel 0a 14 1e, written the same way.
const char kOneRgb[] =
    "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63e01291030000"
    "68003d5408a3f70000000049454e44ae426082";

class RubyBitmapPathTest : public RubyTest {
protected:
    std::string Load(const char* hex) { return std::string("Bitmap._load('") + hex + "')"; }
};

TEST_F(RubyBitmapPathTest, BitmapSizesAndLockedPixelsInBlueGreenRedAlphaOrder)
{
    const std::string two = Load(kTwoByTwo), wide = Load(kWide);
    const EvalCase cases[] = {
        {wide + ".width", "8.0"},
        {wide + ".width(4)", "16.0"},
        {wide + ".width(0)", "64.0"},
        {wide + ".width(-1)", "64.0"},
        {wide + ".height", "2.0"},
        {wide + ".widthPixels", "64"},
        {wide + ".heightPixels", "16"},
        {"b = " + two + "; d = b.lock; [d.width, d.height, d.bpp, d.toArray]",
         "[2, 2, 4, [48, 32, 16, 255, 96, 80, 64, 255, 144, 128, 112, 255, 192, 176, 160, 255]]"},
        // fromArray writes no more than the buffer holds, each value's low 8 bits.
        {"b = " + two + "; d = b.lock; d.fromArray((1..40).map { |i| i + 256 }); d.toArray",
         "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16]"},
        {"b = " + two + "; d = b.lock; d.fromArray([1, nil])", "raised: no implicit conversion of nil into Integer"},
        {"b = " + two + "; d = b.lock; d.fromArray(7); d.toArray[0, 4]", "[48, 32, 16, 255]"},
        // What fromArray wrote is in the bitmap after unlock.
        {"b = " + two + "; d = b.lock; d.fromArray([1, 2, 3, 255]); b.unlock(d); b.lock.toArray[0, 8]",
         "[1, 2, 3, 255, 96, 80, 64, 255]"},
        // A bitmap without alpha is handed over 32 bits a pixel, opaque.
        {"d = " + Load(kOneRgb) + ".lock; [d.bpp, d.toArray]", "[4, [30, 20, 10, 255]]"},
        // After unlock the buffer is gone: nothing to read or write.
        {"b = " + two + "; d = b.lock; b.unlock(d); [d.width, d.pixels, d.toArray, d.fromArray([1])]",
         "[2, 0, [], nil]"},
        // A second lock before unlock is refused; after unlock it works again.
        {"b = " + two + "; d = b.lock; e = b.lock; [e.width, e.toArray.size, d.toArray.size]", "[0, 0, 16]"},
        {"b = " + two + "; b.unlock(b.lock); b.unlock(5); b.lock.toArray.size", "16"},
        {"b = Bitmap.new('/no/such/file.png'); [b.width, b.widthPixels, b._dump(0), b.lock.bpp]", "[0.0, 0, \"\", 0]"},
        {"Bitmap.new(5)", "raised: no implicit conversion of Integer into String"},
        {"Bitmap._load('')", "nil"},
        {"Bitmap._load('zz').widthPixels", "0"}, // not an image: a bitmap without one
    };
    ExpectAll(cases);
}

TEST_F(RubyBitmapPathTest, StoredTextsRoundTripAsHexOrAsTableReferences)
{
    const std::string two = Load(kTwoByTwo);
    // Without a current engine the text is the PNG in hexadecimal; read in
    // upper case it gives the same pixels.
    std::string upper = kTwoByTwo;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const EvalCase cases[] = {
        {"t = " + two + "._dump(0); [t.size.even?, Bitmap._load(t).lock.toArray[12, 4]]",
         "[true, [192, 176, 160, 255]]"},
        {"Bitmap._load('" + upper + "').lock.toArray[0, 4]", "[48, 32, 16, 255]"},
        {"Marshal.load(Marshal.dump(" + two + ")).widthPixels", "2"},
    };
    ExpectAll(cases);

    // Thirteen one-pixel images of different greys in the engine's table.
    CBitmapTable& table = *synth.GetBitmapTable();
    for (int i = 0; i < 13; ++i) {
        auto image = std::make_unique<Gdiplus::Bitmap>(1, 1, Gdiplus::PixelFormat32bppARGB);
        image->SetPixel(0, 0, Gdiplus::Color(255, static_cast<BYTE>(i * 10), 0, 0));
        table.AddImage(image);
    }
    ASSERT_EQ(table.GetCount(), 13);
    CInstRubyEdit* ruby = AddRuby();
    const EvalCase references[] = {
        {"Bitmap._load('005')._dump(0)", "\"005\""},
        {"Bitmap._load('0012 ')._dump(0)", "\"0012 \""},
        {"Bitmap._load('000')._dump(0)", "\"000\""},
        {"Bitmap._load('0013 ')", "nil"},
        {"Bitmap._load('00-1 ')", "nil"},
        {"Bitmap._load('005').lock.toArray", "[0, 0, 50, 255]"},
    };
    ExpectAll(references, ruby);
    // While a module file is written, bitmaps are stored in full.
    synth.SetBitmapTableRefsEnabled(false);
    EXPECT_EQ(EvalRubyFor(ruby, "t = Bitmap._load('005')._dump(0); [t.size.even?, Bitmap._load(t).lock.toArray]"),
              "[true, [0, 0, 50, 255]]");
    synth.SetBitmapTableRefsEnabled(true);
}

TEST_F(RubyBitmapPathTest, PathsBuildFiguresAndAnswerHitTests)
{
    const EvalCase cases[] = {
        {"GraphicsPath.new.getBounds", "[0.0, 0.0, 0.0, 0.0]"},
        {"p = GraphicsPath.new; p.addRectangle([1, 2, 3, 4]); [p.getPathData, p.getBounds]",
         "[[[1.0, 2.0], [4.0, 2.0], [4.0, 6.0], [1.0, 6.0]], [1.0, 2.0, 3.0, 4.0]]"},
        {"p = GraphicsPath.new; p.addLine([0, 0], 5); p.addLine([0, 0], [3, 4]); p.getPathData",
         "[[0.0, 0.0], [3.0, 4.0]]"},
        {"p = GraphicsPath.new; p.addLines([[0, 0], 7, [2, 0], [2, 2]]); p.getPathData",
         "[[0.0, 0.0], [2.0, 0.0], [2.0, 2.0]]"},
        {"p = GraphicsPath.new; p.addPolygon([]); p.addCurve([[0, 0], [1, 1], [2, 0]], 0, 1); p.getPathData",
         "[]"}, // three arguments add nothing
        {"p = GraphicsPath.new; p.addCurve([[0, 0], [3, 3], [6, 0]], 1, 1, 0); p.getPathData",
         "[[3.0, 3.0], [3.0, 3.0], [6.0, 0.0], [6.0, 0.0]]"}, // tension 0: control points on the ends
        {"p = GraphicsPath.new; p.addBeziers([[0, 0], [1, 0], [2, 0], [3, 0]]); p.getPathData.size", "4"},
        {"p = GraphicsPath.new; p.addPie([0, 0, 4, 4], 0, 90); p.getPathData.first", "[2.0, 2.0]"},
        {"p = GraphicsPath.new; q = GraphicsPath.new; q.addRectangle([0, 0, 1, 1]); p.addPath(q, false); "
         "p.addPath(5, true); p.getPathData.size",
         "4"},
        {"p = GraphicsPath.new; p.addEllipse([0, 0, 10, 10]); b = p.getBounds; b.map { |v| v.round(3) }",
         "[0.0, 0.0, 10.0, 10.0]"},
        // Hit tests: a 10 x 10 square at (10, 10).
        {"$sq = GraphicsPath.new; $sq.addRectangle([10, 10, 10, 10]); [$sq.isVisible([15, 15]), "
         "$sq.isVisible([25, 15]), $sq.isVisible, $sq.isVisible(5)]",
         "[true, false, false, false]"},
        {"[$sq.isOutlineVisible([15, 15]), $sq.isOutlineVisible([20, 15], Pen.new), "
         "$sq.isOutlineVisible([20.5, 15], Pen.new), $sq.isOutlineVisible([20.6, 15], Pen.new), "
         "$sq.isOutlineVisible([20, 15], Brush.new)]",
         "[false, true, true, false, false]"}, // pen width 1 is 8 pixels: reach 4 pixels, 0.5 units
        {"[$sq.isOutlineVisible([21, 15], Pen.new(nil, 2)), $sq.isOutlineVisible([21.1, 15], Pen.new(nil, 2))]",
         "[true, false]"},
        // Widening by a pen 2 wide turns the outline into a band one unit either side.
        {"$sq.widen(Pen.new(nil, 2)); [$sq.isVisible([15, 15]), $sq.isVisible([10.5, 15]), $sq.isVisible([9.2, 15]), "
         "$sq.isVisible([8.5, 15])]",
         "[false, true, true, false]"},
        {"$sq.widen(5, 6)", "raised: wrong argument type Integer (expected Data)"},
        {"$sq = nil", "nil"},
        // A triangle's winding fill and the even-odd rule of a path's figures.
        {"t = GraphicsPath.new; t.addPolygon([[0, 0], [10, 0], [0, 10]]); [t.isVisible([2, 2]), t.isVisible([6, 6])]",
         "[true, false]"},
    };
    ExpectAll(cases);
}

TEST_F(RubyBitmapPathTest, HugeAndBrokenInputIsRefusedWithinBounds)
{
    // Under valgrind a side of 200 (40,000 points): a million points there
    // outlast the post's wait, and the interpreter stays busy for the tests
    // after it.
    const int side = RunningOnValgrind() ? 200 : 1000;
    const std::string n = std::to_string(side), last = std::to_string(side - 1), mid = std::to_string(side / 2);
    const std::string bigPath = "p = GraphicsPath.new; p.addLines((0..." + n + ").to_a.product((0..." + n
                                + ").to_a)); [p.getBounds, p.isOutlineVisible([" + mid + ", " + mid
                                + ".01], Pen.new)]";
    const std::string bigPathResult = "[[0.0, 0.0, " + last + ".0, " + last + ".0], true]";
    const EvalCase cases[] = {
        // NaN and huge coordinates are held to the point range.
        {"p = GraphicsPath.new; p.addLine([0.0 / 0.0, 1e300], [-1e300, 2]); d = p.getPathData; "
         "[d[0][1], d[1][0], p.isVisible([0, 0]), p.isOutlineVisible([0, 0], Pen.new)]",
         "[100000000.0, -100000000.0, false, false]"},
        {"p = GraphicsPath.new; p.addRectangle([0, 0, 0, 0]); p.isVisible([0, 0])", "false"},
        // A path of a million points is built and hit-tested in one pass
        // (the points made by the interpreter's own product, since a block
        // run a million times under emulation can outlast the post's wait).
        {bigPath, bigPathResult.c_str()},
    };
    ExpectAll(cases);
}

} // namespace
} // namespace qmtest
