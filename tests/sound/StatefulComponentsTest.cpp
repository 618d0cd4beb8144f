// The stateful stream components as the factory makes them: the pins of
// their symbols, the id they are saved under, templates that assemble into
// the stages they need; the counter and the glide rendered in a mono
// process against their definitions.

#include "StatefulStreamFixture.h"

#include "model/symbols/PrimitiveSymbol.h"

#include "sound/streams/InstStreamCounter.h"
#include "sound/streams/InstStreamDelay.h"
#include "sound/streams/InstStreamGlide.h"

#include <cmath>

namespace qmtest {
namespace {

using StatefulComponentsTest = StatefulStreamTest;

TEST_F(StatefulComponentsTest, EveryTypeIdMakesItsComponentWithThePinsOfItsSymbolAndCodeThatAssembles)
{
    const int S = ctStream, B = ctStreamBoolean, D = ctStreamDouble;
    struct Case {
        short typeId;
        short savedAs;
        std::vector<int> inputs, outputs;
        std::vector<int> buffers; // stage buffers that hold code
    };
    // Ids 72, 157 and 196 make the component that is saved as 27, with the same pins. Four rows
    // (77, 1141, 30 and 1143) have their code in buffers 2 and 3, the others in buffer 1 alone.
    const Case cases[] = {
        {40, 40, {S, S, S, S, S, S}, {S}, {1}},
        {1157, 1157, {D, D, D, D, D, D}, {D}, {1}},
        {41, 41, {S, S}, {S, S, S, S, S}, {1}},
        {1158, 1158, {D, D}, {D, D, D, D, D}, {1}},
        {343, 343, {ctTrigger}, {S}, {1}},
        {1144, 1144, {ctTrigger}, {D}, {1}},
        {77, 77, {S, ctInt}, {S}, {2, 3}},
        {1141, 1141, {D, ctInt}, {D}, {2, 3}},
        {30, 30, {S}, {S}, {2, 3}},
        {1143, 1143, {D}, {D}, {2, 3}},
        {533, 533, {S, S}, {S}, {1}},
        {27, 27, {S, S, B}, {S}, {1}},
        {72, 27, {S, S, B}, {S}, {1}},
        {157, 27, {S, S, B}, {S}, {1}},
        {196, 27, {S, S, B}, {S}, {1}},
        {1149, 1149, {D, D, B}, {D}, {1}},
        {165, 165, {S, S, B}, {S}, {1}},
        {1150, 1150, {D, D, B}, {D}, {1}},
        {33, 33, {S, S, B}, {S}, {1}},
        {1148, 1148, {D, D, B}, {D}, {1}},
        {36, 36, {}, {S}, {1}},
        {32, 32, {S, B}, {S}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        CInstStreamBase* component = Make(c.typeId);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeId(), c.savedAs);
        // The counts stop the test on a mismatch, since the loops below index the pins by them.
        ASSERT_EQ(component->GetInputCount(), static_cast<int>(c.inputs.size()));
        ASSERT_EQ(component->GetOutputCount(), static_cast<int>(c.outputs.size()));
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_EQ(component->GetInput(static_cast<int>(i))->GetType(), c.inputs[i]) << "input " << i;
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(component->GetOutput(static_cast<int>(i))->GetType(), c.outputs[i]) << "output " << i;
        const CAsmCode* code = component->GetCode();
        ASSERT_NE(code, nullptr);
        EXPECT_FALSE(code->IsCompileFailed());
        // Goes through every buffer, so code in a stage that a row does not list fails as well:
        // for id 77, buffers 2 and 3 must hold code and the others none.
        for (int buffer = 0; buffer < CAsmCode::kStageCount; ++buffer) {
            const bool expected = std::find(c.buffers.begin(), c.buffers.end(), buffer) != c.buffers.end();
            EXPECT_EQ(code->GetStageSize(buffer) > 0, expected) << "buffer " << buffer;
        }
        EXPECT_FALSE(component->GetName().IsEmpty());
    }
}

TEST(StatefulComponentSymbols, LayOutInTheEditorWithTheOutputsOnTheRightEdge)
{
    ScopedRunMode editor(0);
    PrimitiveSymbolTable table;
    BuildPrimitiveSymbolTable(table);
    // The ids of the table above without 72, 157 and 196, which are saved as 27.
    for (int id : {27, 30, 32, 33, 36, 40, 41, 77, 165, 343, 533, 1141, 1143, 1144, 1148, 1149, 1150, 1157, 1158}) {
        SCOPED_TRACE(id);
        const CPrimitiveSymbol* symbol = table[static_cast<std::size_t>(id)].get();
        ASSERT_NE(symbol, nullptr);
        EXPECT_GE(symbol->GetElements().size(), 2u) << "body and title";
        EXPECT_GT(symbol->GetWidth(), 2.0f);
        // Output pins sit 2 short of the width: a symbol 10 wide has them at column 8.
        for (const CSymbolPin& pin : symbol->GetOutputPins())
            EXPECT_FLOAT_EQ(pin.column, symbol->GetWidth() - 2.0f);
        EXPECT_EQ(symbol->GetFlags() & CPrimitiveSymbol::tfToolbox, static_cast<DWORD>(CPrimitiveSymbol::tfToolbox));
    }
}

TEST_F(StatefulComponentsTest, CounterCountsSamplesFromZeroAndAResetStartsItAgain)
{
    for (short typeId : {CInstStreamCounter::kTypeId, CInstStreamCounterDouble::kTypeId}) {
        SCOPED_TRACE(typeId);
        CInstStreamBase* counter = Make(typeId);
        // The input type decides how the recorder reads lanes, 4 bytes for ctMono and 8 for
        // ctMonoDouble, so it has to match the counter's.
        CRecordingOutput* out = Recorder({typeId == CInstStreamCounter::kTypeId ? ctMono : ctMonoDouble});
        Connect(counter, 0, out, 0);
        // Initialises every component in the root and then compiles, so all links have to be made
        // before it.
        CompileMono(out);
        RenderMono(out, 5);
        counter->L2R_TriggerId(NextGeneration(), 0);
        RenderMono(out, 3);
        // The recorder appends over both renders: five samples from 0 to 4, then three from 0
        // after the reset.
        EXPECT_EQ(out->Lane(0, 2), (std::vector<double>{0, 1, 2, 3, 4, 0, 1, 2}));
    }
}

class GlideTest : public StatefulStreamTest {
protected:
    // A glide whose target is from until sample 200, then to; its time
    // input gives time samples.
    std::vector<double> Glide(double from, double to, double time, int samples)
    {
        // 4096 is a power of two, so the source adds no padding, and it is longer than the runs
        // here, so the index does not wrap back to the first frames.
        std::vector<Quad> target(4096, All(from));
        for (std::size_t n = 200; n < target.size(); ++n)
            target[n] = All(to);
        CInstStreamBase* glide = Make(CInstStreamGlide::kTypeId);
        Connect(Sequence(ctMono, target), 0, glide, 0);
        // One frame gives an index mask of 0, so the same time is read at every sample.
        Connect(Sequence(ctMono, {All(time)}), 0, glide, 1);
        CRecordingOutput* out = Recorder({ctMono});
        Connect(glide, 0, out, 0);
        CompileMono(out);
        RenderMono(out, samples);
        return out->Lane(0, 1);
    }
};

TEST_F(GlideTest, FirstPlanningJumpsAndANewTargetIsReachedLinearlyOverTheTime)
{
    // 40 ms at 44.1 kHz as the de-zipper gives it: 1664 samples. The new
    // target of sample 200 is planned at sample 256 and reached at 1920.
    const std::vector<double> y = Glide(0.25, 1.25, 1664, 2100);
    EXPECT_EQ(y[0], 0.25) << "the first planning jumps to the target";
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ(y[static_cast<std::size_t>(n)], 0.25) << n;
    const double step = 1.0 / 1664;
    // The first step is already in sample 256, hence n - 255: 1 step at 256, 1664 steps and so
    // 1.25 at 1919. The tolerance allows for float rounding that adds up over the steps.
    for (int n = 256; n < 1920; ++n)
        ASSERT_NEAR(y[static_cast<std::size_t>(n)], 0.25 + (n - 255) * step, 1e-5) << n;
    EXPECT_NEAR(y[1919], 1.25, 1e-5);
    // Equality, not nearness: the planning at 1920 puts the output on the target and drops the
    // rounding left by the ramp.
    for (int n = 1920; n < 2100; ++n)
        ASSERT_EQ(y[static_cast<std::size_t>(n)], 1.25) << "exactly on the target from the next planning " << n;
}

TEST_F(GlideTest, TimesOfOneOrLessJumpAtTheNextPlanning)
{
    for (double time : {0.0, 1.0, -5.0}) {
        SCOPED_TRACE(time);
        const std::vector<double> y = Glide(-1.0, 3.0, time, 300);
        // No ramp for 0, 1 or -5: the output keeps -1 past the change at 200 and is 3 from 256 on,
        // both exactly.
        for (int n = 0; n < 300; ++n)
            ASSERT_EQ(y[static_cast<std::size_t>(n)], n < 256 ? -1.0 : 3.0) << n;
    }
}

} // namespace
} // namespace qmtest
