// The integer operators, hexadecimal text, the counted loop and the
// transition detector.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/integer/InstIntOperators.h"

#include <climits>

namespace {

using namespace qmtest;

class IntOperatorTest : public AdaptiveFixture {
protected:
    CSource* IntInto(CInst* c, int input, int value, const char* name = "")
    {
        CSource* source = Source(ctInt, name);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    // The sources are named after the inputs they feed, so the log shows the order of the pulls.
    // For an operator with one input b is ignored. The log is cleared last, after the links are
    // made, so that it starts empty for the test.
    CInst* Operator(short type, int a, int b)
    {
        CInst* op = Add(type);
        IntInto(op, 0, a, "0");
        if (op->GetInputCount() > 1)
            IntInto(op, 1, b, "1");
        log.clear();
        return op;
    }
};

TEST_F(IntOperatorTest, OperatorsComputeAtEveryPull)
{
    // Shift counts work modulo 32: 33 acts as 1, 32 as 0 and -1 as 31, which is why 1 shifted left
    // by -1 gives INT_MIN. The right shift 509 copies the sign bit, so -8 becomes -4 and INT_MIN
    // shifted by 31 becomes -1. Negating INT_MIN gives INT_MIN again, because 2^31 doesn't fit an
    // int.
    const struct {
        short type;
        int a, b, expected;
    } cases[] = {
        {507, 0b1100, 0b1010, 0b1000},
        {1022, 0b1100, 0b1010, 0b1110},
        {1021, 0b1100, 0b1010, 0b0110},
        {1023, 0, 0, -1},
        {1023, 0x0F0F0F0F, 0, static_cast<int>(0xF0F0F0F0)},
        {303, 5, 0, -5},
        {303, INT_MIN, 0, INT_MIN},
        {508, 1, 33, 2},
        {508, 1, 31, INT_MIN},
        {508, 0x40000001, 1, static_cast<int>(0x80000002)},
        {508, 3, 32, 3},
        {508, 1, -1, INT_MIN},
        {509, -8, 1, -4},
        {509, INT_MIN, 31, -1},
        {509, 64, -1, 0},
        {509, 7, 32, 7},
    };
    for (const auto& c : cases) {
        CInst* op = Operator(c.type, c.a, c.b);
        EXPECT_EQ(op->R2L_GetInt(Id(), 0), c.expected) << c.type << " " << c.a << " " << c.b;
        if (op->GetInputCount() > 1) {
            EXPECT_EQ(log, (std::vector<std::string>{"1", "0"})) << "input 1 first, " << c.type;
        }
    }
}

TEST_F(IntOperatorTest, HexTextHasAnEvenNumberOfDigits)
{
    // A leading zero is added just where the number of digits would be odd: 0x123 gives 0123, but
    // 4096 stays 1000. Negative values show their 32 bits as unsigned.
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "00"}, {10, "0A"}, {255, "FF"}, {4096, "1000"}, {-1, "FFFFFFFF"}, {0x123, "0123"}};
    for (const auto& c : cases)
        EXPECT_EQ(Operator(510, c.value, 0)->R2L_GetString(Id(), 0), CString(c.text)) << c.value;
}

TEST_F(IntOperatorTest, OperatorsPassATriggerOncePerWave)
{
    for (short type : {507, 1022, 1021, 1023, 303, 508, 509, 510}) {
        CInst* op = Operator(type, 1, 2);
        CSink* sink = Sink(op);
        const int id = Id();
        op->L2R_TriggerId(id, 0);
        op->L2R_TriggerId(id, 0);
        op->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(sink->triggers.size(), 2u) << type;
    }
}

// Records the loop's value at every step trigger.
class CStepSink : public CSink {
public:
    using CSink::CSink;
    // Pulls the counter from inside the step, while the loop is still running, so the list holds
    // what a receiver sees at that moment. With rerun set it also triggers the loop's run input
    // from within the run.
    void L2R_TriggerId(int id, short index) override
    {
        CSink::L2R_TriggerId(id, index);
        values.push_back(loop->R2L_GetInt(id, 0));
        if (rerun)
            loop->L2R_TriggerId(id, 2);
    }
    // Must be set before the sink is linked, because a new link can trigger the sink at once and
    // the handler dereferences this pointer.
    CInst* loop = nullptr;
    bool rerun = false;
    std::vector<int> values;
};

TEST_F(IntOperatorTest, LoopStepsFromTheStartAndStopsAtItsCap)
{
    // A static local is initialised once per process, so the symbol and its creator are registered
    // a single time, before the first Add of type 951 needs them.
    static const bool registered = [] {
        CPrimitiveSymbol& sink = CreatePrimitiveSymbol(951);
        sink.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
        sink.AddInputPin(1, ctTemplate, "in");
        RegisterComponentCreator(951, CreateComponentOf<CStepSink>);
        return true;
    }();
    (void)registered;
    // Without the unlimited input the loop stops after 1000 steps, so a count of 5000 runs from 0
    // to 999. With it, 1500 steps from -3 end at 1496. A count of zero or less makes no steps, but
    // the output for the end still fires once.
    const struct {
        int count, start;
        bool unlimited;
        std::size_t steps;
        int first, last;
    } cases[] = {
        {5, 10, false, 5, 10, 14},        {5000, 0, false, 1000, 0, 999},
        {1500, -3, true, 1500, -3, 1496}, {0, 7, false, 0, 0, 0},
        {-4, 7, false, 0, 0, 0},          {10, INT_MAX - 2, false, 0, 0, 0}, // the end wraps below the start
    };
    for (const auto& c : cases) {
        CInst* loop = Add(272);
        IntInto(loop, 0, c.count);
        IntInto(loop, 1, c.start);
        CSource* unlimited = Source(ctBoolean);
        unlimited->b = c.unlimited;
        Link(unlimited, 0, loop, 3);
        auto* steps = Add<CStepSink>(951);
        // The pin is registered with a template type, so it is made a trigger input before the
        // link to the step output is created.
        steps->GetInput(0)->SetType(ctTrigger);
        steps->loop = loop;
        Link(loop, 1, steps, 0);
        steps->values.clear(); // the new link's own re-read
        CSink* done = Sink(loop, 2);
        loop->L2R_TriggerId(Id(), 0);
        EXPECT_TRUE(done->triggers.empty()) << "only the run input starts";
        loop->L2R_TriggerId(Id(), 2);
        ASSERT_EQ(steps->values.size(), c.steps) << c.count << " " << c.start;
        if (c.steps > 0) {
            EXPECT_EQ(steps->values.front(), c.first);
            EXPECT_EQ(steps->values.back(), c.last);
        }
        EXPECT_EQ(done->triggers.size(), 1u);
    }

    // A run trigger from the loop's own steps is refused.
    CInst* loop = Add(272);
    IntInto(loop, 0, 3);
    auto* steps = Add<CStepSink>(951);
    steps->GetInput(0)->SetType(ctTrigger);
    steps->loop = loop;
    steps->rerun = true;
    Link(loop, 1, steps, 0);
    steps->values.clear();
    CSink* done = Sink(loop, 2);
    loop->L2R_TriggerId(Id(), 2);
    // The start input is unlinked and counts from 0. Each of the three steps tried to start the
    // loop again, and the attempts must neither restart the count nor leave a second run for
    // later.
    EXPECT_EQ(steps->values, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(done->triggers.size(), 1u);
}

TEST_F(IntOperatorTest, TransitionFiresOnTheChangeItWatches)
{
    // The output fires when the previous value equals the first number and the new one equals the
    // second. Equal numbers fire without a change, as 2 followed by 2 shows. In {0, 1, 2, 1, 2}
    // the step from 1 to 2 occurs twice, while going straight from 0 to 2 doesn't count.
    const struct {
        int from, to;
        std::vector<int> values; // the first one read at initialisation
        std::size_t fired;
    } cases[] = {
        {1, 2, {1, 2}, 1}, {1, 2, {0, 2}, 0}, {1, 2, {2, 2}, 0}, {2, 2, {2, 2}, 1}, {1, 2, {0, 1, 2, 1, 2}, 2},
    };
    for (const auto& c : cases) {
        CInst* transition = Add(266);
        CSource* value = IntInto(transition, 0, c.values[0]);
        IntInto(transition, 1, c.from);
        IntInto(transition, 2, c.to);
        // The three sources are linked before this call because it reads the first value, which
        // becomes the previous one for the first trigger.
        transition->Initialise();
        CSink* sink = Sink(transition);
        for (std::size_t k = 1; k < c.values.size(); ++k) {
            value->i = c.values[k];
            transition->L2R_TriggerId(Id(), 0);
        }
        // A trigger at the input of a watched number must not count as a new value. In the case of
        // 2 followed by 2 it would otherwise fire a second time.
        transition->L2R_TriggerId(Id(), 1);
        EXPECT_EQ(sink->triggers.size(), c.fired) << c.from << "->" << c.to;
    }
}

} // namespace
