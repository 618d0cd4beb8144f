#include "../adaptive/AdaptiveFixture.h"
#include "components/data/evaluation/InstStateMachine.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using qmtest::AdaptiveFixture;
using qmtest::CSink;
using qmtest::CSource;

class StateMachineTest : public AdaptiveFixture {
protected:
    StateMachineTest()
    {
        machine = Add<CInstStateMachine>(CInstStateMachine::kTypeId);
        value = Source(ctInt, "value");
        definition = Source(ctString, "definition");
        Link(value, 0, machine, 0);
        Link(definition, 0, machine, 1);
        state = Sink(machine, 0);
        valid = Sink(machine, 1);
    }
    void Define(const char* text)
    {
        definition->s = CString(text);
        machine->L2R_TriggerId(Id(), 1);
    }
    // The state reported after the value, or none when no trigger came.
    std::optional<int> Send(int v)
    {
        value->i = v;
        state->triggers.clear();
        machine->L2R_TriggerId(Id(), 0);
        if (state->triggers.empty())
            return std::nullopt;
        return machine->R2L_GetInt(Id(), 0);
    }
    bool Valid() { return machine->R2L_GetBoolean(Id(), 1); }

    CInstStateMachine* machine = nullptr;
    CSource* value = nullptr;
    CSource* definition = nullptr;
    qmtest::CSink* state = nullptr;
    qmtest::CSink* valid = nullptr;
};

const char kDefault[] = "s 0; 1 -> 2; s 2; 1 -> 0;";

TEST_F(StateMachineTest, DefaultMachineBeforeTheFirstReading)
{
    auto* fresh = Add<CInstStateMachine>(CInstStateMachine::kTypeId);
    EXPECT_EQ(fresh->GetInputCount(), 3);
    EXPECT_EQ(fresh->GetOutputCount(), 2);
    EXPECT_FALSE(fresh->R2L_GetBoolean(Id(), 1));
    Link(value, 0, fresh, 0);
    CSink* reported = Sink(fresh, 0);
    const std::pair<int, int> steps[] = {{1, 2}, {1, 0}, {5, 0}, {1, 2}};
    for (const auto& [sent, expected] : steps) {
        value->i = sent;
        fresh->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(fresh->R2L_GetInt(Id(), 0), expected);
    }
    EXPECT_EQ(reported->triggers.size(), 3u); // none for 5
    // Initialise reads the definition: an unlinked or empty text leaves no states.
    fresh->Initialise();
    EXPECT_TRUE(fresh->GetStates().empty());
    EXPECT_TRUE(fresh->R2L_GetBoolean(Id(), 1));
}

TEST_F(StateMachineTest, TextExamplesGiveTheirStatesAndValidFlag)
{
    Define(kDefault);
    EXPECT_TRUE(Valid());
    EXPECT_EQ(valid->triggers.size(), 1u);
    EXPECT_EQ(Send(1), 2);
    EXPECT_EQ(Send(1), 0);
    EXPECT_EQ(Send(5), std::nullopt);
    EXPECT_EQ(Send(1), 2);

    // Tokens separated by any white space, or by none where the grammar allows.
    Define("\ts0;\r\n1->2;\v\fs\n2 ;  1  ->  0 ;");
    EXPECT_TRUE(Valid());
    EXPECT_EQ(Send(1), 2);

    const struct {
        const char* text;
        bool valid;
        std::size_t states;
    } cases[] = {
        {"s 0; 1 -> 2; s 2; 1 -> 0;\n", false, 2}, // trailing white space is not read
        {"s 0; 1 -> 2; s 2; 1 -> 0; ", false, 2},
        {"4 -> 1; s 3; 1 -> 3;", true, 1}, // a transition before any state is dropped
        {"s 1; x", false, 1},              // a stray letter after a complete state
        {"s 1; s 2", false, 1},            // an unfinished state adds nothing
        {"s 1; 1 - > 2;", false, 1},       // the arrow's characters are adjacent
        {"S 1;", false, 0},                // the state letter is lower case
        {"s +7; -3 -> -4;", true, 1},      // signed numbers
        {"s 2147483647;", true, 1},
        {"s 2147483648;", false, 0}, // a number beyond 32 bits does not match
        {"s - 1;", false, 0},        // the sign sits directly before the digits
        {"", true, 0},
        {" \n ", true, 0}, // white space alone: skipped once, then the end
    };
    for (const auto& c : cases) {
        Define(c.text);
        EXPECT_EQ(Valid(), c.valid) << c.text;
        EXPECT_EQ(machine->GetStates().size(), c.states) << c.text;
    }
}

TEST_F(StateMachineTest, TargetsWithoutAStateAndRepeatedNumbers)
{
    // No state 9: the number shows 9 while state 1's transitions still apply.
    Define("s 1; 4 -> 9;");
    EXPECT_EQ(machine->R2L_GetInt(Id(), 0), 1);
    EXPECT_EQ(Send(4), 9);
    EXPECT_EQ(Send(4), 9);

    // Two states numbered 3: transitions lead to the last, reset to the text's first.
    Define("s 3; 1 -> 3; s 3; 2 -> 7; s 7; 0 -> 3;");
    EXPECT_EQ(Send(2), std::nullopt); // the first state 3 knows only 1
    EXPECT_EQ(Send(1), 3);
    EXPECT_EQ(Send(2), 7);
    EXPECT_EQ(Send(0), 3);
    EXPECT_EQ(Send(2), 7); // the last state 3 again
    state->triggers.clear();
    machine->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(state->triggers.size(), 1u);
    EXPECT_EQ(Send(2), std::nullopt); // back in the first state 3
}

TEST_F(StateMachineTest, ResetUsesThisMachinesFirstStateAfterAnotherReads)
{
    Define("s 5; 1 -> 6; s 6;");
    EXPECT_EQ(Send(1), 6);

    auto* other = Add<CInstStateMachine>(CInstStateMachine::kTypeId);
    other->ReadDefinition("s 40; 1 -> 41; s 41;");

    const int id = Id();
    machine->L2R_TriggerId(id, 2);
    ASSERT_FALSE(state->triggers.empty());
    EXPECT_EQ(state->triggers.back().first, id);
    EXPECT_EQ(machine->R2L_GetInt(Id(), 0), 5);
    EXPECT_EQ(other->R2L_GetInt(Id(), 0), 40);

    // A new reading reports the new first state at the next pull.
    Define("s 12;");
    EXPECT_EQ(machine->R2L_GetInt(Id(), 0), 12);
    // A reading without states keeps the number shown.
    Define("garbage");
    EXPECT_FALSE(Valid());
    EXPECT_EQ(machine->R2L_GetInt(Id(), 0), 12);
}

TEST_F(StateMachineTest, HugeAndHostileDefinitionsEndWithTheirItems)
{
    std::string many;
    for (int k = 0; k < 100000; ++k)
        many += "s " + std::to_string(k) + "; 1 -> " + std::to_string(k + 1) + ";\n";
    many.pop_back();
    Define(many.c_str());
    EXPECT_TRUE(Valid());
    EXPECT_EQ(machine->GetStates().size(), 100000u);
    EXPECT_EQ(Send(1), 1);
    EXPECT_EQ(Send(1), 2);

    const std::string digits(1 << 20, '9');
    Define(("s " + digits + ";").c_str());
    EXPECT_FALSE(Valid());
    EXPECT_TRUE(machine->GetStates().empty());

    const std::string arrows(1 << 20, '>');
    Define(("s 1; 1 -" + arrows).c_str());
    EXPECT_FALSE(Valid());
    EXPECT_EQ(machine->GetStates().size(), 1u);
}

} // namespace
