// The drawing resources of schematics' Ruby code: pens, solid brushes,
// string formats and line caps, their keywords and the stored texts that
// saved schematics hold. Expected texts are worked out by hand from the
// colour fields (alpha, red, green, blue) and the drawing layer's numbering
// of styles, caps and flags.

#include "RubyFixture.h"

#include "RubyDrawingProbe.h"

#include <string>

namespace qmtest {
namespace {

// The probe is needed because the stored texts carry only some settings: a pen's text has its
// colour and width, but not its dash style, caps or joins.
class RubyDrawingResourcesTest : public RubyTest {
protected:
    RubyDrawingResourcesTest() { DefineDrawingProbe(); }
};

// A pen's text is alpha:red:green:blue:width with six decimals; a brush's is the same without the
// width.
TEST_F(RubyDrawingResourcesTest, PensAndBrushesStoreTheirColourFieldsAndWidth)
{
    // Fields are read in order and missing ones count as 0. In '-1:256:2', -1 becomes 255, 256
    // becomes 0, 2 stays, and blue and width are 0, which gives 255:0:2:0:0.000000. For a brush
    // 260 becomes 4 and a fifth field is ignored. The constructor takes a width that is no number
    // as 0, but setWidth(nil) raises. setColor and setBrush ignore values of another kind, so the
    // earlier colour stays, and a brush passes on its colour but leaves the pen's width alone.
    const EvalCase cases[] = {
        {"Pen.new._dump(0)", "\"255:0:0:0:1.000000\""},
        {"Pen.new(nil, 3)._dump(0)", "\"255:0:0:0:3.000000\""},
        {"Pen.new(Color.new(255, 0, 0), 'wide')._dump(0)", "\"255:255:0:0:0.000000\""},
        {"Pen.new(Color.new(128, 1, 2, 3), 2.5, :ignored)._dump(0)", "\"128:1:2:3:2.500000\""},
        {"Pen._load(Pen.new._dump(0))._dump(0)", "\"255:0:0:0:1.000000\""},
        {"Pen._load('511:0:0:0:2')._dump(0)", "\"255:0:0:0:2.000000\""}, // fields modulo 256
        {"Pen._load('')._dump(0)", "\"0:0:0:0:0.000000\""},
        {"Pen._load('255:1:2:3:1.5:junk')._dump(0)", "\"255:1:2:3:1.500000\""}, // the width is read by atof
        {"Pen._load('-1:256:2')._dump(0)", "\"255:0:2:0:0.000000\""},
        {"Pen._load(5)", "raised: no implicit conversion of Integer into String"},
        {"p = Pen.new; p.setWidth(4); p.getWidth", "4.0"},
        {"Pen.new.setWidth(nil)", "raised: no implicit conversion to float from nil"},
        {"p = Pen.new; p.setColor(Color.new(9, 8, 7)); p.setColor(5); p._dump(0)", "\"255:9:8:7:1.000000\""},
        {"p = Pen.new(Color.new(0, 0, 255), 2); q = p.dup; q._dump(0)", "\"255:0:0:255:2.000000\""},
        // A copy only from its own kind: another object's data is no pen or brush.
        {"Pen.new.send(:initialize_copy, Brush.new)", "raised: wrong argument type (expected Pen)"},
        {"Brush.new.send(:initialize_copy, Pen.new)", "raised: wrong argument type (expected Brush)"},
        {"p = Pen.new(Color.new(0, 0, 255)); [Color.new(1, 1, 1), Pen.new, nil].each { |v| p.setBrush(v) }; "
         "p._dump(0)",
         "\"255:0:0:255:1.000000\""},
        {"p = Pen.new; p.setBrush(Brush.new(Color.new(10, 20, 30))); p._dump(0)", "\"255:10:20:30:1.000000\""},
        {"Brush.new._dump(0)", "\"255:0:0:0\""},
        {"Brush.new(Color.new(255, 0, 0))._dump(0)", "\"255:255:0:0\""},
        {"Brush._load('128:1:2:3')._dump(0)", "\"128:1:2:3\""},
        {"Brush._load('1:2:3:260:99')._dump(0)", "\"1:2:3:4\""},
        {"b = Brush.new(Color.new(7, 7, 7)); c = b.clone; b.setColor(Color.new(1, 1, 1)); [b._dump(0), c._dump(0)]",
         "[\"255:1:1:1\", \"255:7:7:7\"]"},
        {"Marshal.load(Marshal.dump([Pen.new(Color.new(5, 6, 7), 3), Brush.new])).map { |o| o._dump(0) }",
         "[\"255:5:6:7:3.000000\", \"255:0:0:0\"]"},
    };
    // A case that raises is compared by "raised: " and the exception's message, so the error texts
    // are part of what is checked.
    ExpectAll(cases);
}

// pen settings: [dash style, start cap, end cap, dash cap, line join,
// alignment, miter limit, transform m11, m22, custom start cap?, custom end
// cap's width scale].
TEST_F(RubyDrawingResourcesTest, PenKeywordsFollowTheDrawingLayersNumbers)
{
    // A slice such as [1, 2] means two entries from index 1, here the start and end caps. Keywords
    // ignore case, and numbers are also taken as text. A value that is not accepted gives 0: dash
    // style '5', dash cap 'square', and 'custom' or '255' as a start cap, though an end cap takes
    // both as 255. Longer words must not be taken for the shorter ones inside them: 'roundanchor'
    // is 18, not the 2 of 'round'. Where 0 is expected after two calls, the first sets another
    // value, so the second is seen to bring it back.
    const EvalCase cases[] = {
        {"p = Pen.new; QmDrawing.pen(p)", "[0, 0, 0, 0, 0, 0, 10.0, 1.0, 1.0, false, nil]"},
        {"p = Pen.new; p.setDashStyle('dashdot'); QmDrawing.pen(p)[0]", "3"},
        {"p = Pen.new; p.setDashStyle('DashDotDot'); p.setDashStyle(nil); QmDrawing.pen(p)[0]", "0"},
        {"p = Pen.new; p.setDashStyle('2'); QmDrawing.pen(p)[0]", "2"},
        {"p = Pen.new; p.setDashStyle(:dash); QmDrawing.pen(p)[0]", "1"},
        {"p = Pen.new; p.setDashStyle('5'); QmDrawing.pen(p)[0]", "0"},
        {"p = Pen.new; p.setStartCap('CUSTOM'); p.setEndCap('custom'); QmDrawing.pen(p)[1, 2]", "[0, 255]"},
        {"p = Pen.new; p.setStartCap('255'); p.setEndCap('255'); QmDrawing.pen(p)[1, 2]", "[0, 255]"},
        {"p = Pen.new; p.setStartCap('round'); p.setEndCap('ArrowAnchor'); QmDrawing.pen(p)[1, 2]", "[2, 20]"},
        {"p = Pen.new; p.setStartCap('17'); p.setEndCap('triangle'); QmDrawing.pen(p)[1, 2]", "[17, 3]"},
        {"p = Pen.new; p.setStartCap('diamondanchor'); p.setEndCap('flat'); QmDrawing.pen(p)[1, 2]", "[19, 0]"},
        {"p = Pen.new; p.setStartCap('roundanchor'); p.setEndCap('16'); QmDrawing.pen(p)[1, 2]", "[18, 16]"},
        {"p = Pen.new; p.setDashCap('square'); QmDrawing.pen(p)[3]", "0"},
        {"p = Pen.new; p.setDashCap('Round'); QmDrawing.pen(p)[3]", "2"},
        {"p = Pen.new; p.setDashCap('3'); QmDrawing.pen(p)[3]", "3"},
        {"p = Pen.new; p.setLineJoin('miterclipped'); QmDrawing.pen(p)[4]", "3"},
        {"p = Pen.new; p.setLineJoin('BEVEL'); QmDrawing.pen(p)[4]", "1"},
        {"p = Pen.new; p.setLineJoin('2'); QmDrawing.pen(p)[4]", "2"},
        {"p = Pen.new; p.setLineJoin('round'); p.setLineJoin('miter'); QmDrawing.pen(p)[4]", "0"},
        {"p = Pen.new; p.setAlignment('Inset'); QmDrawing.pen(p)[5]", "1"},
        {"p = Pen.new; p.setAlignment('1'); p.setAlignment('outset'); QmDrawing.pen(p)[5]", "0"},
        {"p = Pen.new; p.setMiterLimit(3); p.scaleTransform(2, 0.5); QmDrawing.pen(p)[6, 3]", "[3.0, 2.0, 0.5]"},
        {"p = Pen.new; p.scaleTransform(2, 2); p.resetTransform; QmDrawing.pen(p)[7, 2]", "[1.0, 1.0]"},
        // A copy takes the colour and the width, nothing else.
        {"p = Pen.new(Color.new(1, 2, 3), 5); p.setDashStyle('dot'); p.setEndCap('round'); q = p.dup; "
         "[q._dump(0), QmDrawing.pen(q)[0, 3]]",
         "[\"255:1:2:3:5.000000\", [0, 0, 0]]"},
    };
    ExpectAll(cases);
}

// The stored text is flags:alignment:line alignment, all as decimal numbers, and fields missing
// from a loaded text are 0.
TEST_F(RubyDrawingResourcesTest, StringFormatKeywordsAndStoredText)
{
    // Flag words are added up whatever separates them, comma or space: NoWrap and LineLimit give
    // 4096 + 8192 = 12288. The two alignments know different words: 'right' is 2 for the alignment
    // but leaves the line alignment at 0, where 'bottom' is 2. Both take a word for the middle as
    // 1. Since allocate is undefined, Ruby code cannot get a StringFormat that skipped its setup
    // that way.
    const EvalCase cases[] = {
        {"StringFormat.new._dump(0)", "\"0:0:0\""},
        {"f = StringFormat.new; f.setFlags('NoWrap, LineLimit'); f._dump(0)", "\"12288:0:0\""}, // 0x1000 + 0x2000
        {"f = StringFormat.new; f.setFlags(0x4000); f._dump(0)", "\"16384:0:0\""},
        {"f = StringFormat.new; f.setFlags('r2l vertical nofit unicode fallback trailing clip'); f._dump(0)",
         "\"19495:0:0\""}, // 0x1 + 0x2 + 0x4 + 0x20 + 0x400 + 0x800 + 0x4000
        {"f = StringFormat.new; f.setFlags(nil); f._dump(0)", "\"0:0:0\""},
        {"f = StringFormat.new; f.setAlignment('RIGHT'); f.setLineAlignment('right'); f._dump(0)", "\"0:2:0\""},
        {"f = StringFormat.new; f.setAlignment('Middle'); f.setLineAlignment('bottom'); f._dump(0)", "\"0:1:2\""},
        {"f = StringFormat.new; f.setAlignment(2); f.setLineAlignment('centre'); f._dump(0)", "\"0:2:1\""},
        {"f = StringFormat.new; f.setAlignment('left'); f._dump(0)", "\"0:0:0\""},
        {"StringFormat._load('4096:1:2')._dump(0)", "\"4096:1:2\""},
        {"StringFormat._load('4096')._dump(0)", "\"4096:0:0\""},
        {"StringFormat.new(1)", "raised: wrong number of arguments (given 1, expected 0)"},
        {"StringFormat.allocate", "raised: allocator undefined for StringFormat"},
    };
    ExpectAll(cases);
}

// Keywords are found inside the text, and several may match, so their precedence matters.
TEST_F(RubyDrawingResourcesTest, StringFormatTrimmingSteps)
{
    // Words for the path or the middle win over the rest: 'path word' is 5, not 2, and 'middle
    // char' is 5, not 1. Next comes the ellipsis, which is 4 together with 'word' and 3 otherwise,
    // so 'CharEll' and 'dots' both give 3. Plain 'word' is 2 and 'character' 1. The inner quotes
    // belong to Ruby, so the bare 3 passes an Integer.
    const EvalCase cases[] = {
        {"'word ellipsis'", "4"}, {"'CharEll'", "3"},   {"'dots'", "3"},        {"'word'", "2"},   {"'character'", "1"},
        {"'none'", "0"},          {"'path word'", "5"}, {"'middle char'", "5"}, {"'centre'", "5"}, {"3", "3"},
    };
    // The cases hold only the argument, so ExpectAll cannot run them as they are; the loop builds
    // the whole expression around each one.
    for (const EvalCase& c : cases)
        EXPECT_EQ(
            EvalRuby(std::string("f = StringFormat.new; f.setTrimming(") + c.expression + "); QmDrawing.trimming(f)"),
            c.expected)
            << c.expression;
}

// line cap settings: [base inset, stroke start cap, stroke end cap, stroke
// join, fill path?, stroke path?].
TEST_F(RubyDrawingResourcesTest, LineCapsTakeTheirSettingsAndPensCopyThem)
{
    // The third argument is the base inset, and one that is no number gives 0.0. Without paths
    // both path flags are false. Stroke caps take fewer kinds than a pen's ends: 'arrowanchor'
    // gives 0 here but 20 as a pen's end cap. In the last case the slice [9, 2] reads whether
    // there is a custom start cap, and the end cap's width scale. The 5 is no cap and is ignored,
    // hence false, and the scale stays 2.0 although the cap itself was later set to 9.
    const EvalCase cases[] = {
        {"QmDrawing.line_cap(CustomLineCap.new(nil, nil, 2))", "[2.0, 0, 0, 0, false, false]"},
        {"QmDrawing.line_cap(CustomLineCap.new(5, 'x', :y))", "[0.0, 0, 0, 0, false, false]"},
        {"CustomLineCap.new(nil, nil)", "raised: wrong number of arguments (given 2, expected 3)"},
        {"c = CustomLineCap.new(nil, nil, 1.5); c.setStrokeCaps('round', '3'); c.setStrokeJoin('Round'); "
         "QmDrawing.line_cap(c)",
         "[1.5, 2, 3, 2, false, false]"},
        {"c = CustomLineCap.new(nil, nil, 0); c.setStrokeCaps('square', 'arrowanchor'); QmDrawing.line_cap(c)[1, 2]",
         "[1, 0]"},
        // The pen keeps a copy: later changes to the cap do not reach it.
        {"c = CustomLineCap.new(nil, nil, 0); c.setWidthScale(2); p = Pen.new; p.setCustomEndCap(c); "
         "p.setCustomStartCap(5); c.setWidthScale(9); QmDrawing.pen(p)[9, 2]",
         "[false, 2.0]"},
    };
    ExpectAll(cases);
}

} // namespace
} // namespace qmtest
