// The rules by which values cross between native code and Ruby: texts,
// numbers, points, rectangles, integer lists, and the connector value
// carrier in both directions.

#include "RubyFixture.h"
#include "RubyProbe.h"

#include "platform/Gdiplus.h"
#include "model/MidiMessage.h"

namespace qmtest {
namespace {

// The fixture's constructor runs before each test body, so the QmTest functions are defined before
// an expression names them.
class RubyConvertTest : public RubyTest {
protected:
    RubyConvertTest() { DefineTestModule(); }
};

// Every case compares the inspected result as text, so a Ruby String shows its quotes: "\"\"" is
// an empty text, while a bare false is Ruby's false, the answer for a value of the wrong shape.
TEST_F(RubyConvertTest, NumbersTextsPointsRectanglesAndIntegerLists)
{
    // A point takes the first two numbers, each times the scale: [1, 2, 3] at scale 2 gives [2.0,
    // 4.0]. Its coordinates are held within 1e8 either way. A point list drops elements that are
    // no points, so [1, 2] gives an empty list and not one point. In single precision 0.1 is
    // 0.100000001490116, and times 8 that gives the expected 0.800000011920929; double precision
    // throughout would show 0.8.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"QmTest.to_cstring(nil)", "\"\""},
        {"QmTest.to_cstring(false)", "\"\""},
        {"QmTest.to_cstring(true)", "\"true\""},
        {"QmTest.to_cstring(:abc)", "\"abc\""},
        {"QmTest.to_cstring(\"a\\0b\")", "\"a\""},
        {"o = Object.new; def o.to_s; raise 'no'; end; QmTest.to_cstring(o)", "\"\""},
        {"QmTest.to_int(2.9)", "2"},
        {"QmTest.to_int(-2.9)", "-2"},
        {"QmTest.to_int('7')", "0"},
        {"QmTest.to_int(nil)", "0"},
        {"QmTest.to_int(2**30)", "1073741824"}, // not an immediate on i386, still an int32
        {"QmTest.to_int(-2**31)", "-2147483648"},
        {"QmTest.to_int(2**40)", "0"},         // no 32-bit value
        {"QmTest.to_int(1e20)", "2147483647"}, // held within the range
        {"QmTest.to_double(3)", "3.0"},
        {"QmTest.to_double(2**40)", "1099511627776.0"},
        {"QmTest.to_double('1')", "0.0"},
        {"QmTest.to_float_scaled(0.1, 8)", "0.800000011920929"}, // single precision, then scaled
        {"QmTest.to_float_scaled(3, 0.5)", "1.5"},
        {"QmTest.to_float_scaled(true, 2)", "0.0"},
        {"QmTest.to_int_vector(['7', 2.9, -2.9, 4, true, nil, 'x'])", "[7, 2, -2, 4, 1, 0, 0]"},
        {"QmTest.to_int_vector(5)", "false"},
        {"QmTest.to_point([1e9, -1e9], 1)", "[100000000.0, -100000000.0]"},
        {"QmTest.to_point([1, 2, 3], 2)", "[2.0, 4.0]"},
        {"QmTest.to_point([5], 1)", "false"},
        {"QmTest.to_rect([1, 2, 3], 1)", "false"},
        {"QmTest.to_rect([1, 2, 3, 4, 5], 1)", "[1.0, 2.0, 3.0, 4.0]"},
        {"QmTest.to_rect([1e9, 0, 0, 0], 1)", "[1000000000.0, 0.0, 0.0, 0.0]"}, // rectangles are not clamped
        {"QmTest.to_point_array([[1, 2], 7, [3, 4]], 1)", "[[1.0, 2.0], [3.0, 4.0]]"},
        {"QmTest.to_point_array([1, 2], 1)", "[]"},
        {"QmTest.to_point_array([], 1)", "[]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvalRuby(c.expression), c.expected) << c.expression;
}

TEST_F(RubyConvertTest, CarriersFromRubyTakeBooleansFloatsTextsAndIntegersThatFit)
{
    // Type 0 is a carrier without a value. 2**40 gets it because it does not fit 32 bits, and a
    // Symbol gets it too, although to_cstring accepts one.
    const struct {
        const char* expression;
        int type;
    } cases[] = {
        {"true", ctBoolean}, {"false", ctBoolean}, {"nil", 0},   {"2.5", ctFloat}, {"'text'", ctString},
        {"3", ctInt},        {"2**30", ctInt},     {"2**40", 0}, {"[1]", 0},       {":sym", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FromRubyOf(c.expression).GetType(), c.type) << c.expression;
    // The types alone would not show a wrong value. A Ruby Float is narrowed to single precision,
    // and a text ends at its first NUL, so "a\0b" arrives as "a".
    EXPECT_TRUE(FromRubyOf("true").GetBoolean());
    EXPECT_EQ(FromRubyOf("0.1").GetFloat(), 0.1f);
    EXPECT_EQ(FromRubyOf("\"a\\0b\"").GetText(), "a");
    EXPECT_EQ(FromRubyOf("2**30").GetInt(), 1073741824);
}

TEST_F(RubyConvertTest, CarriersToRubyByConnectorType)
{
    EXPECT_EQ(InspectToRuby(CTypedValue::String("abc")), "\"abc\"");
    EXPECT_EQ(InspectToRuby(CTypedValue::Float(2.5f)), "2.5");
    EXPECT_EQ(InspectToRuby(CTypedValue::Int(-4)), "-4");
    EXPECT_EQ(InspectToRuby(CTypedValue::Boolean(true)), "true");
    EXPECT_EQ(InspectToRuby(CTypedValue()), "nil");
    // For these two the inspected text is only searched for the class name, not compared whole.
    EXPECT_NE(InspectToRuby(CTypedValue::ConnectorReference(2, "gain")).find("RubyEditConnector"), std::string::npos);
    CTypedValue midi;
    midi.SetMidi(CMidiMessage(0x90, 1, 60, 100));
    EXPECT_NE(InspectToRuby(midi).find("Midi"), std::string::npos);
    // The conversion leaves the carrier its message: 60 is the third constructor argument.
    EXPECT_EQ(midi.GetMidi()->m_data1, 60);
}

TEST_F(RubyConvertTest, InputsAreReadIntoCarriersThatOwnTheirValues)
{
    // A Ruby component whose outputs feed inputs of another: the typed
    // pulls answer, and the carrier keeps its copy.
    CInstRubyEdit* source = AddRuby("@v = 1");
    CInstRubyEdit* target = AddRuby();
    source->GetOutput(0)->SetType(ctFloatArray);
    target->GetInput(0)->SetType(ctFloatArray);
    Connect(source, 0, target, 0);
    // A text element counts by its leading number, so '3.25x' gives 3.25; true gives 1.0 and nil
    // 0.0.
    SetCode(source, "def init\n output 0, [1.5, 2, '3.25x', true, nil]\nend");
    CTypedValue carrier;
    carrier.ReadInput(target->GetInput(0), source->NewTriggerId());
    EXPECT_EQ(carrier.GetType(), ctFloatArray);
    EXPECT_EQ(InspectToRuby(carrier), "[1.5, 2.0, 3.25, 1.0, 0.0]");
    // The source now puts out an empty list. A carrier that only pointed at the source's data
    // would show that here.
    SetCode(source, "def init\n output 0, []\nend");
    EXPECT_EQ(InspectToRuby(carrier), "[1.5, 2.0, 3.25, 1.0, 0.0]") << "the carrier's own copy";
    CTypedValue none;
    // A null input is allowed and leaves the carrier empty.
    none.ReadInput(nullptr, 1);
    EXPECT_FALSE(none.HasValue());
}

} // namespace
} // namespace qmtest
