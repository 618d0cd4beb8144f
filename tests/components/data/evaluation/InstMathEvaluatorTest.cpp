/*
 * Checks a formula component whose inputs grow and shrink with the variables in its text. Input 0
 * takes the formula and the inputs after it take one float per variable. A trigger on input 0
 * compiles the text, rebuilds the inputs and evaluates, while a trigger on a variable input
 * evaluates with the linked values. Unused inputs move to a reserve and return from it later, and
 * saving keeps the input count, width and value.
 */
#include "../adaptive/AdaptiveFixture.h"
#include "components/data/evaluation/InstMathEvaluator.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using qmtest::AdaptiveFixture;
using qmtest::CSource;

class MathEvaluatorComponentTest : public AdaptiveFixture {
protected:
    MathEvaluatorComponentTest()
    {
        evaluator = Add<CInstMathEvaluator>(CInstMathEvaluator::kTypeId);
        formula = Source(ctString, "formula");
        Link(formula, 0, evaluator, 0);
        sink = Sink(evaluator);
    }
    // Assigning the text is not enough: the trigger on input 0 makes the component read it, so
    // both steps belong together.
    void SetFormula(const char* text)
    {
        formula->s = text;
        evaluator->L2R_TriggerId(Id(), 0);
    }
    // Starts at 1 because input 0 is the formula. Along the way it checks that each live input's
    // index matches its position and that the inputs sit two units apart, input 1 at 5 and input 2
    // at 7. Parked inputs are not included.
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (int k = 1; k < evaluator->GetInputCount(); ++k) {
            EXPECT_EQ(evaluator->GetInput(k)->GetType(), ctFloat);
            EXPECT_EQ(evaluator->GetInput(k)->GetIndex(), k);
            EXPECT_EQ(evaluator->GetInput(k)->GetYOffset(), 2 * k + 3);
            labels.push_back(evaluator->GetInput(k)->GetLabel().GetString());
        }
        return labels;
    }
    // Only links the value; the tests send a trigger afterwards when they need it evaluated.
    CSource* FloatInto(int input, float value)
    {
        CSource* source = Source(ctFloat, "value");
        source->f = value;
        Link(source, 0, evaluator, input);
        return source;
    }

    CInstMathEvaluator* evaluator = nullptr;
    CSource* formula = nullptr;
    qmtest::CSink* sink = nullptr;
};

TEST_F(MathEvaluatorComponentTest, InputsFollowTheVariablesInNameOrder)
{
    ASSERT_EQ(evaluator->GetInputCount(), 1);
    ASSERT_EQ(evaluator->GetOutputCount(), 1);
    EXPECT_EQ(evaluator->GetInput(0)->GetType(), ctString);
    EXPECT_EQ(evaluator->GetOutput(0)->GetType(), ctFloat);

    SetFormula("a*b + c");
    EXPECT_TRUE(evaluator->IsCompiled());
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b", "c"}));
    // No variable is linked yet and each counts as 0, so the result is 0 * 0 + 0.
    EXPECT_EQ(evaluator->GetValue(), 0.0f);
    ASSERT_EQ(sink->triggers.size(), 1u);

    // Names are folded to lower case and sorted, so a takes input 1 and b input 2 whatever their
    // order in the text. The third input from the previous formula goes to the reserve.
    SetFormula("B*a");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(evaluator->GetReserveCount(), 1);

    FloatInto(1, 3.0f);
    FloatInto(2, 4.0f);
    const int id = Id();
    evaluator->L2R_TriggerId(id, 1);
    EXPECT_EQ(evaluator->GetValue(), 12.0f);
    EXPECT_EQ(evaluator->R2L_GetFloat(Id(), 0), 12.0f);
    ASSERT_FALSE(sink->triggers.empty());
    EXPECT_EQ(sink->triggers.back().first, id);
}

TEST_F(MathEvaluatorComponentTest, SurplusInputsParkUnlessLinked)
{
    SetFormula("a+b+c");
    ASSERT_EQ(evaluator->GetInputCount(), 4);
    // Kept to show by address that parking and returning preserve the same input object.
    CConnectorIn* third = evaluator->GetInput(3);

    SetFormula("a");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(evaluator->GetReserveCount(), 2);
    // The reserve is reachable after the live inputs, front first.
    EXPECT_EQ(evaluator->GetInputConnector(2)->GetIndex(), 2);
    EXPECT_EQ(evaluator->GetInputConnector(3), third);
    EXPECT_EQ(evaluator->GetInputConnector(4), nullptr);

    // Growing again brings the parked inputs back before making new ones.
    SetFormula("x+y+z+w");
    // Four variables need three more inputs than the one in use: the two parked ones return to
    // places 2 and 3, and one new input is made for place 4.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"w", "x", "y", "z"}));
    EXPECT_EQ(evaluator->GetInput(3), third);
    EXPECT_EQ(evaluator->GetReserveCount(), 0);

    // A linked trailing input stays, labelled n/a, and stops the parking.
    FloatInto(4, 1.0f);
    SetFormula("q");
    // Parking works from the end and stops at the first linked input. Inputs 2 and 3 are unlinked
    // but stay, since removing them would move linked input 4 to another index.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"q", "*n/a", "*n/a", "*n/a"}));
    EXPECT_EQ(evaluator->GetReserveCount(), 0);
}

TEST_F(MathEvaluatorComponentTest, FailedFormulasEvaluateTheirStartAndRecompile)
{
    // A failed compilation still leaves a value from the part that was understood: "1+" and "1 2"
    // give 1, and "max(1,2" gives 2 although its bracket is never closed. Where nothing usable was
    // read the value is 0.
    const struct {
        const char* text;
        float value;
        bool compiled;
    } cases[] = {
        {"1+", 1.0f, false},        {"1 2", 1.0f, false},    {"max(1,2", 2.0f, false}, {"", 0.0f, false},
        {"2*pi", 6.2831855f, true}, {"0x10+1", 17.0f, true}, {"%n%s", 0.0f, false},
    };
    for (const auto& c : cases) {
        SetFormula(c.text);
        EXPECT_EQ(evaluator->IsCompiled(), c.compiled) << c.text;
        EXPECT_EQ(evaluator->GetValue(), c.value) << c.text;
    }
    // A trigger on a variable input recompiles while the last compilation failed.
    formula->s = "1+";
    evaluator->L2R_TriggerId(Id(), 0);
    formula->s = "5";
    // The new text has not been announced on input 0, so the 5 can only come from a recompilation
    // started by this trigger.
    evaluator->L2R_TriggerId(Id(), 1);
    EXPECT_TRUE(evaluator->IsCompiled());
    EXPECT_EQ(evaluator->GetValue(), 5.0f);
}

TEST_F(MathEvaluatorComponentTest, SavedDataRestoresInputsWidthAndValue)
{
    SetFormula("a+b");
    FloatInto(1, 2.0f);
    FloatInto(2, 0.5f);
    evaluator->L2R_TriggerId(Id(), 1);
    evaluator->Resize(20.0f, 5.0f);
    // The inner width is the full width less 2, and the output sits at that offset.
    EXPECT_EQ(evaluator->GetInnerWidth(), 18.0f);
    EXPECT_EQ(evaluator->GetOutput(0)->GetXOffset(), 18);

    const std::vector<BYTE> bytes = SaveDataOf(*evaluator);
    // One byte holds the number of variable inputs, four hold the inner width and the last four
    // the value.
    ASSERT_EQ(bytes.size(), 9u);
    EXPECT_EQ(bytes[0], 2);
    auto* copy = LoadInto<CInstMathEvaluator>(CInstMathEvaluator::kTypeId, bytes, 0);
    EXPECT_EQ(copy->GetInputCount(), 3);
    EXPECT_EQ(copy->GetInnerWidth(), 18.0f);
    EXPECT_EQ(copy->GetValue(), 2.5f);
    EXPECT_EQ(copy->GetOutput(0)->GetXOffset(), 18);
    // Initialising compiles without evaluating: the loaded value stays.
    copy->Initialise();
    // The copy has no formula linked, so an evaluation here would have replaced 2.5 with 0.
    EXPECT_EQ(copy->GetValue(), 2.5f);

    const RectF rect = copy->GetRect(1.0f);
    EXPECT_EQ(rect.Width, 20.0f);
    // The height follows from the three inputs, 2 * 4 + 1 = 9, and not from the 5 given to Resize.
    EXPECT_EQ(rect.Height, 2.0f * 4 + 1);

    // A narrower saved width than the symbol's is raised to it.
    std::vector<BYTE> narrow = bytes;
    const float zero = 0.0f;
    // The width starts at byte 1, which is not aligned for a float, so it is copied bytewise.
    std::memcpy(&narrow[1], &zero, sizeof zero);
    auto* raised = LoadInto<CInstMathEvaluator>(CInstMathEvaluator::kTypeId, narrow, 0);
    EXPECT_EQ(raised->GetInnerWidth(), raised->GetSymbol()->GetWidth() - 2.0f);
}

} // namespace
