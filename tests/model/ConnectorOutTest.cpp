/*
 * Checks how an output turns its owner's answer into the type a pull asks for, how it shows its
 * value as text and how it passes a trigger on to its links. In the conversion tests, Output sets
 * the type and canned answer of a fresh probe, and the getters are then called on the connector
 * itself. Where an answer fills several fields, the result shows which of them the output reads
 * for that type.
 */
#include "ModelFixture.h"

#include <cmath>
#include <limits>

namespace qmtest {
namespace {

// A producer whose output 0 has the type under test, pulled through a link.
class ConversionTest : public ModelTest {
protected:
    CConnectorOut* Output(int type, const Answer& answer)
    {
        CProbe* producer = AddProbe();
        producer->SetOutputType(0, type);
        producer->answers[0] = answer;
        return producer->GetOutput(0);
    }
};

TEST_F(ConversionTest, StringOutputs)
{
    struct TextCase {
        const char* text;
        bool boolean;
        int integer;
        float number;
    };
    // Words such as on, yes, t and true count as true in either case and give the number 1, but a
    // leading space spoils the match. Other texts are read as a leading number, so "12abc" gives
    // 12 and "-3.75" gives the integer -3. Such a number is still false as a Boolean, and one too
    // large for an int is held at the maximum.
    const TextCase cases[] = {
        {"on", true, 1, 1.0f},        {"Yes", true, 1, 1.0f},
        {"t", true, 1, 1.0f},         {"TRUE", true, 1, 1.0f},
        {" yes", false, 0, 0.0f},     {"12abc", false, 12, 12.0f},
        {"-3.75", false, -3, -3.75f}, {"", false, 0, 0.0f},
        {"no", false, 0, 0.0f},       {"99999999999", false, std::numeric_limits<int>::max(), 1e11f},
    };
    for (const TextCase& c : cases) {
        CConnectorOut* out = Output(ctString, {.s = c.text});
        EXPECT_EQ(out->GetBoolean(1), c.boolean) << c.text;
        EXPECT_EQ(out->GetInt(1), c.integer) << c.text;
        EXPECT_FLOAT_EQ(out->GetFloat(1), c.number) << c.text;
        EXPECT_EQ(out->GetString(1), c.text);
    }
}

TEST_F(ConversionTest, FloatOutputsBecomeIntegersNudgedAwayFromZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The value is nudged away from zero and then cut. 2.999995 reaches 3 but 2.99999 does not, so
    // the nudge lies between about 0.000005 and 0.00001. Values outside the int range are clamped
    // and NaN gives 0, because a plain cast of either is undefined in C++.
    const std::pair<float, int> cases[] = {
        {-2.7f, -2},
        {2.999995f, 3},
        {2.99999f, 2},
        {-2.999995f, -3},
        {0.0f, 0},
        {1e20f, std::numeric_limits<int>::max()},
        {-1e20f, std::numeric_limits<int>::min()},
        {nan, 0},
    };
    for (const auto& [value, integer] : cases)
        EXPECT_EQ(Output(ctFloat, {.f = value})->GetInt(1), integer) << value;

    CConnectorOut* out = Output(ctFloat, {.f = 0.1f});
    EXPECT_TRUE(out->GetBoolean(1));
    EXPECT_EQ(out->GetString(1), "0.1");
    // The preference holds until the end of the test, so both pulls below use it. 0.1f must still
    // read "0.1" and not show the digits of its binary rounding, while a third needs eight digits
    // to read back as the same float.
    ScopedModelPreferences exact({.displayExactFloats = true});
    EXPECT_EQ(out->GetString(1), "0.1");
    EXPECT_EQ(Output(ctFloat, {.f = 1.0f / 3.0f})->GetString(1), "0.33333334");
}

TEST_F(ConversionTest, IntBooleanAndTriggerOutputs)
{
    CConnectorOut* ints = Output(ctInt, {.i = -42});
    EXPECT_EQ(ints->GetInt(1), -42);
    EXPECT_EQ(ints->GetFloat(1), -42.0f);
    EXPECT_TRUE(ints->GetBoolean(1));
    EXPECT_EQ(ints->GetString(1), "-42");

    CConnectorOut* booleans = Output(ctBoolean, {.b = true});
    EXPECT_EQ(booleans->GetInt(1), 1);
    EXPECT_EQ(booleans->GetFloat(1), 1.0f);
    EXPECT_EQ(booleans->GetString(1), "True");
    EXPECT_EQ(Output(ctBoolean, {.b = false})->GetString(1), "False");

    // All the plain fields are filled, so the zeros and the empty text below show that a trigger
    // output does not pass on its owner's values.
    CConnectorOut* trigger = Output(ctTrigger, {.i = 5, .f = 5.0f, .b = true, .s = "x"});
    EXPECT_EQ(trigger->GetInt(1), 0);
    EXPECT_EQ(trigger->GetFloat(1), 0.0f);
    EXPECT_FALSE(trigger->GetBoolean(1));
    EXPECT_EQ(trigger->GetString(1), "");
}

TEST_F(ConversionTest, ArrayOutputs)
{
    FloatArray floats{1.5f, -2.0f};
    IntArray ints{3, 4, 5};
    StringArray texts{"a", "bc"};
    CConnectorOut* f = Output(ctFloatArray, {.floatArray = &floats});
    // A float list read as a number gives its element count, 2, and not its first element, 1.5.
    EXPECT_EQ(f->GetInt(1), 2);
    EXPECT_EQ(f->GetFloat(1), 2.0f);
    EXPECT_TRUE(f->GetBoolean(1));
    // Every element ends with a line break, including the last one.
    EXPECT_EQ(f->GetString(1), "1.5\r\n-2\r\n");
    EXPECT_EQ(f->GetFloatArray(1), &floats);

    // An IntArray output answers Int and Boolean pulls with the owner's own.
    CConnectorOut* i = Output(ctIntArray, {.i = 7, .b = true, .intArray = &ints});
    // The 7 comes from the owner's integer answer; the element count would have been 3.
    EXPECT_EQ(i->GetInt(1), 7);
    EXPECT_EQ(i->GetFloat(1), 3.0f);
    EXPECT_TRUE(i->GetBoolean(1));
    EXPECT_EQ(i->GetString(1), "3\r\n4\r\n5\r\n");

    CConnectorOut* s = Output(ctStringArray, {.stringArray = &texts});
    EXPECT_EQ(s->GetInt(1), 2);
    EXPECT_EQ(s->GetString(1), "a\r\nbc\r\n");

    // Here the owner answers with a null list, which must read as an empty one.
    CConnectorOut* none = Output(ctFloatArray, {});
    EXPECT_EQ(none->GetInt(1), 0);
    EXPECT_FALSE(none->GetBoolean(1));
    EXPECT_EQ(none->GetString(1), "");
}

TEST_F(ConversionTest, BoardOutputsNamedUniqueAnswerWholeNumbers)
{
    constexpr short kBoardType = 1074;
    CPrimitiveSymbol& board = CreatePrimitiveSymbol(kBoardType);
    board.AddOutputPin(1, ctString, "Unique Id", "hint");
    board.AddOutputPin(2, ctString, "Name", "hint");
    CProbe* probe = static_cast<CProbe*>(
        root->GetContents().AddComponent(std::make_unique<CProbe>(kBoardType, &engine, root.get(), 0, 0)));
    probe->answers[0] = {.i = 1234, .s = "77"};
    probe->answers[1] = {.i = 1234, .s = "77"};
    // Both outputs are text outputs with the same answers, so only the pin name differs. "Unique
    // Id" takes the owner's integer 1234 directly, while "Name" converts the text "77".
    EXPECT_EQ(probe->GetOutput(0)->GetInt(1), 1234);
    EXPECT_EQ(probe->GetOutput(1)->GetInt(1), 77);
}

TEST_F(ModelTest, ValueTextsAreCut)
{
    IntArray forty(40);
    for (int i = 0; i < 40; ++i)
        forty[i] = i;
    StringArray texts{"short", CString('w', 35)};
    FloatArray floats{0.5f, 2.0f};

    struct TextCase {
        int type;
        Answer answer;
        CString text;
    };
    // Only the first 30 of the 40 elements are shown, so the text ends in "28, 29,...]", with no
    // space before the dots. Long strings inside a list are cut as well: 35 letters become 30 and
    // three dots.
    CString fortyText("[");
    for (int i = 0; i < 30; ++i)
        fortyText.AppendFormat(i ? ", %d" : "%d", i);
    fortyText += ",...]";
    const TextCase cases[] = {
        {ctIntArray, {.intArray = &forty}, fortyText},
        {ctIntArray, {}, "[]"},
        {ctFloatArray, {.floatArray = &floats}, "[0.5, 2]"},
        {ctStringArray, {.stringArray = &texts}, "[short, " + CString('w', 30) + "...]"},
        {ctString, {.s = "hello"}, "hello"},
        {ctFloat, {.f = 2.5f}, "2.5"},
        {ctInt, {.i = 12}, "12"},
        {ctBoolean, {.b = true}, "True"},
        {ctMidi, {.i = 12}, ""},
    };
    for (const TextCase& c : cases) {
        CProbe* producer = AddProbe();
        producer->SetOutputType(0, c.type);
        producer->answers[0] = c.answer;
        EXPECT_EQ(producer->GetOutput(0)->GetValueText(), c.text) << c.type;
    }
}

TEST_F(ModelTest, OutputTriggersEveryLinkInOrderAndCounts)
{
    CProbe* source = AddProbe();
    CProbe* a = AddProbe();
    CProbe* b = AddProbe();
    Connect(source, 0, a, 2);
    Connect(source, 0, b, 1);

    // The multi-link depth is raised while two or more links are triggered.
    struct DepthProbe : CProbe {
        using CProbe::CProbe;
        // The depth has to be read here, while the trigger is running, because the engine is back
        // at 0 by the time Trigger returns.
        void L2R_TriggerId(int id, short index) override
        {
            depthSeen = GetEngine()->GetMultiLinkTriggerDepth();
            inMultiLink = IsInMultiLinkTrigger();
            CProbe::L2R_TriggerId(id, index);
        }
        // Starts at a value the engine should not report, so a probe that is never triggered
        // cannot pass the check.
        int depthSeen = -1;
        bool inMultiLink = false;
    };
    auto* c = static_cast<DepthProbe*>(
        root->GetContents().AddComponent(std::make_unique<DepthProbe>(kProbeType, &engine, root.get(), 0, 0)));
    Connect(source, 0, c, 0);

    source->GetOutput(0)->Trigger(77);
    EXPECT_EQ(a->triggers, (std::vector<std::pair<int, short>>{{77, 2}}));
    EXPECT_EQ(b->triggers, (std::vector<std::pair<int, short>>{{77, 1}}));
    EXPECT_EQ(c->depthSeen, 1);
    EXPECT_TRUE(c->inMultiLink);
    EXPECT_EQ(engine.GetMultiLinkTriggerDepth(), 0);
    // The output counts one trigger however many links it serves, here three, and each input
    // counts its own.
    EXPECT_EQ(source->GetOutput(0)->GetTriggerCount(), 1u);
    EXPECT_EQ(a->GetInput(2)->GetTriggerCount(), 1u);
}

} // namespace
} // namespace qmtest
