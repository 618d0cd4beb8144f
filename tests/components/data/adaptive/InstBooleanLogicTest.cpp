// Boolean logic, edge triggers, and the area and character conversions.

#include "AdaptiveFixture.h"
#include "components/data/adaptive/InstAreaConversions.h"
#include "components/data/adaptive/InstBooleanLogic.h"

namespace {

using namespace qmtest;

// Gate() links one or two named Boolean sources to a component, and the tests then pull its output
// or send it triggers. The shared log records which sources were pulled and in which order, so
// short-circuiting can be checked apart from the result.
class LogicTest : public AdaptiveFixture {
protected:
    CInst* Gate(short typeId, bool a, bool b)
    {
        CInst* gate = Add(typeId);
        first = Source(ctBoolean, "0");
        first->b = a;
        Link(first, 0, gate, 0);
        // For a component with one input, b is ignored and second keeps its former value, so tests
        // of those use first alone.
        if (gate->GetInputCount() > 1) {
            second = Source(ctBoolean, "1");
            second->b = b;
            Link(second, 0, gate, 1);
        }
        log.clear();
        return gate;
    }

    CSource* first = nullptr;
    CSource* second = nullptr;
};

TEST_F(LogicTest, GatesReadOnlyTheInputsTheyNeed)
{
    // 439 is true when both inputs are, and stops after a false input 0. 440 is true when either
    // is, and stops after a true input 0. 1020 is true when they differ, so it needs both and
    // reads input 1 first. 256 negates its one input.
    const struct {
        short type;
        bool a, b, expected;
        std::vector<std::string> pulls;
    } cases[] = {
        {439, false, true, false, {"0"}},      {439, true, false, false, {"0", "1"}},
        {439, true, true, true, {"0", "1"}},   {440, true, false, true, {"0"}},
        {440, false, true, true, {"0", "1"}},  {440, false, false, false, {"0", "1"}},
        {1020, true, true, false, {"1", "0"}}, {1020, false, true, true, {"1", "0"}},
        {256, true, false, false, {"0"}},      {256, false, false, true, {"0"}},
    };
    for (const auto& c : cases) {
        CInst* gate = Gate(c.type, c.a, c.b);
        EXPECT_EQ(gate->R2L_GetBoolean(Id(), 0), c.expected) << c.type << " " << c.a << c.b;
        EXPECT_EQ(log, c.pulls) << c.type << " " << c.a << c.b;
    }

    // Unlinked inputs read false.
    CInst* lone = Add(439);
    EXPECT_FALSE(lone->R2L_GetBoolean(Id(), 0));
}

TEST_F(LogicTest, GatesPassATriggerOncePerWave)
{
    // With both inputs true, 1020 and 256 answer false, yet their trigger passes too: it does not
    // depend on the result.
    for (short type : {439, 440, 1020, 256}) {
        CInst* gate = Gate(type, true, true);
        CSink* sink = Sink(gate);
        const int id = Id();
        // The same id reaches both inputs as one wave. For 256, which has one input, the second
        // call names an input it does not have.
        gate->L2R_TriggerId(id, 0);
        gate->L2R_TriggerId(id, 1);
        ASSERT_EQ(sink->triggers.size(), 1u) << type;
        EXPECT_EQ(sink->triggers[0].first, id);
    }
}

// 197 fires when the value goes from false to true, 198 when it goes from true to false. The first
// value is compared with a remembered false.
TEST_F(LogicTest, EdgesFireOnTheirTransitionAndRememberTheLastValue)
{
    const struct {
        short type;
        // In the last row the values true, false, true, false rise twice, and the first rise is
        // the very first trigger. The second row rises once and never falls, so 198 stays silent.
        std::vector<bool> values;
        std::size_t fired;
    } cases[] = {
        {197, {false, true, true}, 1},
        {198, {false, true, true}, 0},
        {198, {true, false, false}, 1},
        {197, {true, false, true, false}, 2},
    };
    for (const auto& c : cases) {
        CInst* edge = Gate(c.type, false, false);
        CSink* sink = Sink(edge);
        for (bool value : c.values) {
            // Set before the trigger, since the edge reads its input when the trigger arrives.
            first->b = value;
            edge->L2R_TriggerId(Id(), 0);
        }
        EXPECT_EQ(sink->triggers.size(), c.fired) << c.type;
    }

    // Saved while true, a trigger bringing true does not fire after loading.
    CInst* edge = Gate(197, true, false);
    // Makes the edge remember true; saving then writes that one byte.
    edge->L2R_TriggerId(Id(), 0);
    const std::vector<BYTE> saved = SaveDataOf(*edge);
    EXPECT_EQ(saved, (std::vector<BYTE>{1}));
    auto* copy = LoadInto<CInstBoolEdge>(197, saved, 160);
    EXPECT_TRUE(copy->GetLastValue());
    CSource* source = Source(ctBoolean);
    source->b = true;
    Link(source, 0, copy, 0);
    // Attached before the trigger. Without the loaded value, true would count as a rise from false
    // and fire.
    CSink* sink = Sink(copy);
    copy->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(sink->triggers.empty());
    // Before version 40 nothing is read.
    EXPECT_FALSE(LoadInto<CInstBoolEdge>(197, saved, 39)->GetLastValue());
    // Version 40 reads the byte, and a value other than 1, here 7, also counts as true.
    EXPECT_TRUE(LoadInto<CInstBoolEdge>(198, {7}, 40)->GetLastValue());
}

// The area union, the area splitter and the character conversion are tested on their results and
// on how often they pass a trigger with a repeated id, which is not the same for all three.
class ConversionTest : public AdaptiveFixture {};

TEST_F(ConversionTest, AreaUnion)
{
    CInst* areaUnion = Add(133);
    EXPECT_EQ(TypesOf(*areaUnion), (std::vector<int>{8, 8, 8}));
    CSource* a = Source(ctArea);
    CSource* b = Source(ctArea);
    a->area = RectF(0, 0, 10, 10);
    Link(a, 0, areaUnion, 0);
    // One input unlinked: the other's area, unchanged.
    const RectF* only = areaUnion->R2L_GetArea(Id(), 0);
    ASSERT_NE(only, nullptr);
    // The very same object as in the source, not a copy, so the result is tied to the source's
    // area.
    EXPECT_EQ(only, &*a->area);
    // Across, 0 to 10 and 5 to 15 give 0 to 15. Down, 0 to 10 and -5 to 5 give -5 to 10. Both
    // sides are 15 long.
    b->area = RectF(5, -5, 10, 10);
    Link(b, 0, areaUnion, 1);
    const RectF* both = areaUnion->R2L_GetArea(Id(), 0);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->X, 0.0f);
    EXPECT_EQ(both->Y, -5.0f);
    EXPECT_EQ(both->Width, 15.0f);
    EXPECT_EQ(both->Height, 15.0f);
    // Both inputs are still linked but hold no area, and the union is then null and not an empty
    // rectangle.
    a->area.reset();
    b->area.reset();
    EXPECT_EQ(areaUnion->R2L_GetArea(Id(), 0), nullptr);

    CSink* sink = Sink(areaUnion);
    const int id = Id();
    areaUnion->L2R_TriggerId(id, 0);
    areaUnion->L2R_TriggerId(id, 1);
    EXPECT_EQ(sink->triggers.size(), 1u);
}

TEST_F(ConversionTest, AreaToFloatKeepsTheLastArea)
{
    CInst* toFloat = Add(130);
    EXPECT_EQ(TypesOf(*toFloat), (std::vector<int>{8, 2, 2, 2, 2}));
    CSource* area = Source(ctArea);
    area->area = RectF(1, 2, 3, 4);
    CLink* link = Link(area, 0, toFloat, 0);
    for (short k = 0; k < 4; ++k)
        EXPECT_EQ(toFloat->R2L_GetFloat(Id(), k), static_cast<float>(k + 1));
    // There are four outputs, 0 to 3; an index past them answers 0.
    EXPECT_EQ(toFloat->R2L_GetFloat(Id(), 4), 0.0f);
    // After unlinking, the outputs go on giving the area that was last read.
    Unlink(link);
    for (short k = 0; k < 4; ++k)
        EXPECT_EQ(toFloat->R2L_GetFloat(Id(), k), static_cast<float>(k + 1));

    // A trigger goes out of all four outputs in order, every time.
    std::vector<CSink*> sinks;
    for (int k = 0; k < 4; ++k)
        sinks.push_back(Sink(toFloat, k));
    const int id = Id();
    toFloat->L2R_TriggerId(id, 0);
    // The same id again: each output passes it a second time, whereas the union and the character
    // conversion pass a repeated id once.
    toFloat->L2R_TriggerId(id, 0);
    for (CSink* sink : sinks)
        EXPECT_EQ(sink->triggers.size(), 2u);
}

TEST_F(ConversionTest, CharacterOfTheLowByte)
{
    CInst* character = Add(431);
    EXPECT_EQ(TypesOf(*character), (std::vector<int>{3, 1}));
    CSource* code = Source(ctInt);
    Link(code, 0, character, 0);
    // 321 is 256 + 65 and -191 is -256 + 65, so both give the letter of 65. 256 has a low byte of
    // 0, like 0 itself.
    const struct {
        int code;
        const char* text;
    } cases[] = {{65, "A"}, {321, "A"}, {-191, "A"}, {0, "\0"}, {256, "\0"}, {233, "\xE9"}};
    for (const auto& c : cases) {
        code->i = c.code;
        const CString text = character->R2L_GetString(Id(), 0);
        // A code of 0 gives a string of one zero character and not an empty one. The length is
        // asserted first because the next line reads text[0].
        ASSERT_EQ(text.GetLength(), 1) << c.code;
        EXPECT_EQ(text[0], c.text[0]) << c.code;
    }
    CSink* sink = Sink(character);
    const int id = Id();
    character->L2R_TriggerId(id, 0);
    character->L2R_TriggerId(id, 0);
    EXPECT_EQ(sink->triggers.size(), 1u);
}

} // namespace
