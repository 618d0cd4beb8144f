// Primitive-symbol records: pins, the layout of titled boxes, ready-made
// designs and the table.

#include "drawing/GraphicsObj.h"
#include "drawing/SymbolPieces.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorType.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/RunMode.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Gdiplus.h"
#include "platform/TextException.h"

#include <gtest/gtest.h>
#include "tests/support/ScopedRunMode.h"

#include <cmath>
#include <vector>

namespace {

using qmtest::ScopedRunMode;

// The layout's measuring context: a graphics on a small bitmap.
struct MeasuringContext {
    // The bitmap is declared before the graphics that draws on it, so it is constructed first and
    // destroyed last. Swapping the two members would hand the graphics a bitmap that does not
    // exist yet.
    Gdiplus::Bitmap bitmap{10, 10, Gdiplus::PixelFormat32bppPARGB};
    Gdiplus::Graphics graphics{&bitmap};
};

float MeasuredWidth(CGraphicsObj& element, Gdiplus::Graphics* context)
{
    return element.Measure(context, nullptr, nullptr).Width;
}

// A component with no symbol of its own, for building connectors.
class CProbeless : public CInst {
public:
    CProbeless(short typeId, CInstCustom* parent) : CInst(typeId, nullptr, parent, 0, 0) {}
};

// A free slot for records the tests make.
constexpr int kTestSlot = 960;

} // namespace

TEST(PrimitiveSymbol, LayoutFitsTheBodyToMeasuredTitleAndLabels)
{
    // Mode 0 is what makes records keep drawable elements. Under mode 2 the same building calls
    // leave GetElements() empty, and the indices used below would not exist.
    ScopedRunMode editor(0);
    MeasuringContext context;
    CPrimitiveSymbol symbol(kTestSlot);
    symbol.SetTitle("title", false);
    // The order of these calls fixes the element indices used below: body 0, title 1, group label
    // 2, "in" 3, long output label 4, "second" 5. Input pin 2 has empty texts and takes no index,
    // so adding or moving a labelled pin shifts the indices after it.
    symbol.AddInputGroupLabel(1, 2, "group");
    symbol.AddInputPin(1, ctFloat, "in", "h");
    symbol.AddInputPin(2, ctFloat, CString(), CString());
    symbol.AddOutputPin(1, ctFloat, "a much longer output name", "h");
    symbol.AddOutputPin(3, ctFloat, "second", "h");
    const auto& elements = symbol.GetElements();
    // Natural widths are taken before Layout sets the rectangles, in element order, so measured[e]
    // belongs to elements[e].
    std::vector<float> measured;
    for (const auto& [flags, element] : elements)
        measured.push_back(MeasuredWidth(*element, &context.graphics));
    symbol.Layout(&context.graphics);

    // Inner width: whole grid units, wide enough for the title and for row 0
    // (group + input label, then the long output label, with 2 between).
    const float inner = symbol.GetWidth() - 2.0f;
    EXPECT_EQ(inner, std::floor(inner));
    EXPECT_GE(inner, measured[1]);
    EXPECT_GE(inner, measured[2] + measured[3] + measured[4] + 2.0f);
    // Together with the whole-number check and the lower bound, this allows one value only, the
    // sum rounded up. Labels adding up to 10.4 need 12.4, so inner must be 13. It also relies on
    // row 0 being the widest part: a wider title would break the bound.
    EXPECT_LT(inner, measured[2] + measured[3] + measured[4] + 3.0f);
    // The lowest pin is output 3, at y 7. Added to the starting height of 2, that gives 9.
    EXPECT_FLOAT_EQ(symbol.GetHeight(), 9.0f);
    for (const CSymbolPin& pin : symbol.GetOutputPins())
        EXPECT_FLOAT_EQ(pin.column, inner);
    for (std::size_t e = 0; e < elements.size(); ++e) {
        const DWORD flags = elements[e].first;
        const RectF rect = elements[e].second->GetRect();
        // An element can carry several flags at once, such as sefInputLabel with sefLine, so
        // single bits are tested instead of comparing the whole value.
        if (flags & sefOutputLabel) {
            EXPECT_FLOAT_EQ(rect.Width, measured[e]);
            EXPECT_FLOAT_EQ(rect.X + rect.Width, inner); // ends at the right edge
        }
        if (flags & sefBackground) {
            EXPECT_FLOAT_EQ(rect.Width, inner);
            EXPECT_FLOAT_EQ(rect.Height, 9.0f);
        }
        // Pin 2 has no label, so the row of pin 1 decides this width.
        if (flags & sefInputGroupLabel) { // the widest input row it spans: group and label
            EXPECT_FLOAT_EQ(rect.Width, measured[2] + measured[3]);
        }
    }
}

TEST(PrimitiveSymbol, LayoutRoundsEveryRowUpToAWholeWidth)
{
    // Row 1: labels on both sides; row 2: an input label with an extra width
    // of 2. A row needs its label sums plus 2, an extra-width row twice its
    // wider side plus the extra plus 2; each is rounded up, so that no row's
    // labels run into each other (with the sums fractional, cutting them
    // would leave the box narrower than its labels need).
    ScopedRunMode editor(0);
    MeasuringContext context;
    for (const char* wide : {"Frequency", "Resonance amount", "x"}) {
        CPrimitiveSymbol symbol(kTestSlot);
        symbol.SetTitle("T", true);
        symbol.AddInputPin(1, ctFloat, wide, "h");
        symbol.AddOutputPin(1, ctFloat, "Output level", "h");
        symbol.AddInputPin(2, ctFloat, "Gain", "h", 2.0f);
        symbol.Layout(&context.graphics);
        const auto& elements = symbol.GetElements();
        const float title = elements[1].second->Measure(&context.graphics, nullptr, nullptr).Width;
        const float a = elements[2].second->GetRect().Width, b = elements[3].second->GetRect().Width;
        const float gain = elements[4].second->GetRect().Width;
        // Whole sums would come out the same whether rounded up or cut, and the case would prove
        // nothing. These two checks stop the test if the font happens to give such widths.
        ASSERT_NE(a + b, std::floor(a + b)) << wide;
        ASSERT_NE(gain, std::floor(gain)) << wide;
        // The 4 is the extra width of 2 plus the gap of 2. With a title of 0.8, a + b of 9.2 and
        // gain of 4.3, the candidates are 1, 12 and 13, so the "Gain" row sets the width at 13.
        const float expected = std::max({std::ceil(title), std::ceil(a + b + 2.0f), std::ceil(2.0f * gain + 4.0f)});
        EXPECT_FLOAT_EQ(symbol.GetWidth() - 2.0f, expected) << wide;
    }
}

TEST(PrimitiveSymbol, LayoutNeedsBodyAndTitleAndAnEditorWithAContext)
{
    MeasuringContext context;
    Gdiplus::Graphics* measurer = &context.graphics;
    {
        // The inner block ends mode 0 before mode 2 is set below, so the two scopes do not nest.
        ScopedRunMode editor(0);
        CPrimitiveSymbol bare(kTestSlot);
        bare.AddInputPin(3, ctFloat, "a", "b");
        // Without SetTitle there is neither body nor title to fit. The exception is a plain int,
        // so a handler for CTextException would not catch it.
        EXPECT_THROW(bare.Layout(measurer), int);

        // Pins reaching y 7 on a symbol 2 high make it 9 high.
        CPrimitiveSymbol tall(kTestSlot);
        tall.SetTitle("t", true);
        tall.AddInputPin(3, ctFloat, CString(), CString());
        tall.Layout(measurer);
        EXPECT_FLOAT_EQ(tall.GetHeight(), 9.0f);
    }
    ScopedRunMode plugin(2);
    CPrimitiveSymbol box(kTestSlot);
    box.SetTitle("t", true);
    box.AddOutputPin(1, ctFloat, "out", "hint");
    box.Layout(measurer);
    // The measurer is valid here, so the run mode alone keeps Layout from fitting the box. The
    // width stays 0, the output column becomes 0 - 2 = -2, and the height stays 2 although there
    // is a pin.
    EXPECT_TRUE(box.GetElements().empty());
    EXPECT_FLOAT_EQ(box.GetX(), -1.0f);
    EXPECT_FLOAT_EQ(box.GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(box.GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(box.GetOutputPins()[0].column, -2.0f);
}

TEST(PrimitiveSymbol, PinTextsHintsAndLabelElements)
{
    ScopedRunMode editor(0);
    CPrimitiveSymbol symbol(kTestSlot);
    // A single text becomes the hint and leaves the label empty; with two texts the label comes
    // first.
    symbol.AddInputPin(1, ctInt, "only label");
    symbol.AddInputPin(2, ctInt, "label", "hint");
    const auto& pins = symbol.GetInputPins();
    EXPECT_EQ(pins[0].label, "");
    EXPECT_EQ(pins[0].hint, "only label");
    EXPECT_EQ(pins[1].label, "label");
    EXPECT_EQ(pins[1].hint, "hint");
    // Pin number n sits at 2n + 1, so pin 2 is at 5 and pin 3 at 7.
    EXPECT_FLOAT_EQ(pins[1].row, 5.0f);
    ASSERT_EQ(symbol.GetElements().size(), 1u); // only the labelled pin draws a label
    EXPECT_EQ(symbol.GetElements()[0].first, DWORD{sefInputLabel | sefLine});

    // The message itself is checked, so the exception is caught by hand, and FAIL() covers the
    // case where nothing is thrown. The text contains the number from kTestSlot and must change
    // with it.
    try {
        symbol.AddOutputConnectorSymbol(1.0f, 11, CString(), CString());
        FAIL();
    } catch (const CTextException& error) {
        EXPECT_EQ(error.GetText(), "Symbol 960: output symbol 11 not found");
    }
}

TEST(PrimitiveSymbol, DesignsOutsideTheEditorKeepPinsAndAreas)
{
    ScopedRunMode plugin(2);
    CPrimitiveSymbol edit(kTestSlot);
    edit.InitEditBox(ctFloat, ctFloat, 0xFF006000, "Float", 14.0f);
    EXPECT_TRUE(edit.GetElements().empty());
    ASSERT_NE(edit.GetArea("editArea"), nullptr);
    // The 14 passed in leaves an area 4 narrower and puts the output column 2 before it, at 12.
    EXPECT_FLOAT_EQ(edit.GetArea("editArea")->Width, 10.0f);
    // Area names are case-sensitive, and an unknown name gives null.
    EXPECT_EQ(edit.GetArea("EditArea"), nullptr);
    EXPECT_FLOAT_EQ(edit.GetOutputPins()[0].column, 12.0f);
    EXPECT_EQ(edit.GetTitle(), "Float");

    CPrimitiveSymbol op(kTestSlot);
    op.InitOperator(ctFloat, ctInt, "op");
    ASSERT_EQ(op.GetOutputPins().size(), 2u);
    // Neither type passed in is ctString: the design adds this second output by itself.
    EXPECT_EQ(op.GetOutputPins()[1].type->GetId(), ctString);
    EXPECT_FLOAT_EQ(op.GetOutputPins()[1].row, 3.0f);
}

TEST(PrimitiveSymbol, GlyphNamesMatchExactly)
{
    ScopedRunMode editor(0);
    CPrimitiveSymbol add(kTestSlot), lower(kTestSlot);
    add.InitMathsGlyph(ctFloat, ctFloat, ctFloat, 0xFF006000, 0xFFFFFFFF, "Add");
    // A name that matches no glyph exactly is not an error; it is drawn as text inside the circle.
    lower.InitMathsGlyph(ctFloat, ctFloat, ctFloat, 0xFF006000, 0xFFFFFFFF, "add");
    ASSERT_EQ(add.GetElements().size(), 3u); // circle and two lines
    EXPECT_NE(dynamic_cast<CGOLine*>(add.GetElements()[1].second.get()), nullptr);
    ASSERT_EQ(lower.GetElements().size(), 2u); // circle and the name as text
    auto* text = dynamic_cast<CGOSingleLineText*>(lower.GetElements()[1].second.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "add");
    EXPECT_TRUE(add.GetTitle().IsEmpty());
}

TEST(PrimitiveSymbol, TagColoursByConnectorType)
{
    ScopedRunMode editor(0);
    const struct {
        int type;
        DWORD colour;
    } cases[] = {{ctFloat, 0xFF006000},
                 {ctMidi, 0xFF600000},
                 {ctMono, 0xFF404080},
                 {ctTemplate, 0xFF404040},
                 {ctBoolean, 0xFF000000}};
    for (const auto& c : cases) {
        CPrimitiveSymbol tag(kTestSlot);
        tag.InitOutputTag(c.type, "T");
        EXPECT_EQ(tag.GetElements()[0].second->GetColor().GetValue(), c.colour) << c.type;
        EXPECT_FLOAT_EQ(tag.GetOutputPins()[0].column, 6.0f);
    }
}

TEST(PrimitiveSymbol, ConnectorsTakeTruncatedPinOffsets)
{
    CPrimitiveSymbol symbol(kTestSlot);
    symbol.AddInputConnectorSymbol(5.0f, ctInt, CString(), CString());
    // The fraction is dropped: 2.5 becomes 2, where rounding half up would give 3.
    symbol.AddInputConnectorSymbol(2.5f, ctFloat, CString(), CString());
    // The parent is declared before its component, so it outlives it.
    CInstCustom holder(CInstCustom::kTypeId, nullptr, nullptr, 0, 0);
    CProbeless component(kTestSlot, &holder);
    symbol.CreateInputConnectors(component);
    ASSERT_EQ(component.GetInputCount(), 2);
    // Connectors follow the order in which pins were added, not their height, so offset 5 comes
    // before 2.
    EXPECT_EQ(component.GetInput(0)->GetYOffset(), 5);
    EXPECT_EQ(component.GetInput(1)->GetYOffset(), 2);
    EXPECT_EQ(component.GetInput(1)->GetType(), ctFloat);
    EXPECT_TRUE(symbol.HasPinOfType(ctFloat));
    EXPECT_FALSE(symbol.HasPinOfType(ctString));
}

TEST(PrimitiveSymbolTable, LooksUpBuiltRecords)
{
    EXPECT_EQ(GetPrimitiveSymbol(0), nullptr);
    EXPECT_EQ(GetPrimitiveSymbol(1200), nullptr);
    EXPECT_EQ(GetPrimitiveSymbol(299), nullptr);
    const CPrimitiveSymbol* in = GetPrimitiveSymbol(138);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetTitle(), "In");
    ASSERT_EQ(in->GetOutputPins().size(), 1u);
    EXPECT_EQ(in->GetOutputPins()[0].type->GetId(), ctTemplate);
    const CPrimitiveSymbol* module = GetPrimitiveSymbol(1);
    ASSERT_NE(module, nullptr);
    EXPECT_FLOAT_EQ(module->GetY(), -2.0f);
    EXPECT_TRUE(module->GetInputPins().empty());
    // For the same number 1200, lookup answers null while creation throws.
    EXPECT_THROW(CreatePrimitiveSymbol(1200), CTextException);
    EXPECT_THROW(CreatePrimitiveSymbol(-1), CTextException);
}
