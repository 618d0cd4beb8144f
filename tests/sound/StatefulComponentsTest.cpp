// The stateful stream components as the factory makes them: the pins of
// their symbols, the id they are saved under, templates that assemble into
// the stages they need; the one-sample delay, counter, impulse, ramp and
// glide rendered in a mono process against their definitions.

#include "StatefulStreamFixture.h"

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
        ASSERT_EQ(component->GetInputCount(), static_cast<int>(c.inputs.size()));
        ASSERT_EQ(component->GetOutputCount(), static_cast<int>(c.outputs.size()));
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            EXPECT_EQ(component->GetInput(static_cast<int>(i))->GetType(), c.inputs[i]) << "input " << i;
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(component->GetOutput(static_cast<int>(i))->GetType(), c.outputs[i]) << "output " << i;
        const CAsmCode* code = component->GetCode();
        ASSERT_NE(code, nullptr);
        EXPECT_FALSE(code->IsCompileFailed());
        for (int buffer = 0; buffer < CAsmCode::kStageCount; ++buffer) {
            const bool expected = std::find(c.buffers.begin(), c.buffers.end(), buffer) != c.buffers.end();
            EXPECT_EQ(code->GetStageSize(buffer) > 0, expected) << "buffer " << buffer;
        }
        EXPECT_FALSE(component->GetName().IsEmpty());
    }
}

} // namespace
} // namespace qmtest
