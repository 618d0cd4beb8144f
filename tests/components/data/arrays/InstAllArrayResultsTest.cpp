// Appending and sorting arrays.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/arrays/InstAllArrayResults.h"

namespace {

using namespace qmtest;

// Checks the append and sort components by linking array sources to them, pulling the result and
// recording what they fire. Both settle their pin types from a link, a preset type id or a saved
// record, and answer null to a pull of another array type. They treat run-time ids differently:
// append sends a new id on, while sort passes the incoming one and keeps one result for it.
class ArrayResultTest : public AdaptiveFixture {};

TEST_F(ArrayResultTest, AppendJoinsTheFirstArrayAndTheSecond)
{
    auto* append = Add<CInstAllArrayAppend>(1171);
    CSource* first = Source(ctFloatArray);
    first->floats = FloatArray{1.0f, 2.0f};
    Link(first, 0, append, 0);
    // One link settles both inputs and the output, though the second input is still unlinked.
    EXPECT_EQ(TypesOf(*append), (std::vector<int>{ctFloatArray, ctFloatArray, ctFloatArray}));
    ASSERT_NE(append->R2L_GetFloatArray(Id(), 0), nullptr);
    EXPECT_EQ(*append->R2L_GetFloatArray(Id(), 0), (FloatArray{1.0f, 2.0f})) << "an unlinked input is empty";
    EXPECT_EQ(append->R2L_GetIntArray(Id(), 0), nullptr);

    CSource* second = Source(ctFloatArray);
    second->floats = FloatArray{3.0f};
    Link(second, 0, append, 1);
    CSink* sink = Sink(append);
    const int id = Id();
    append->L2R_TriggerId(id, 1);
    ASSERT_EQ(sink->triggers.size(), 1u);
    // Append fires with an id of its own, and the joined array is pulled with that id.
    const int fresh = sink->triggers[0].first;
    EXPECT_NE(fresh, id);
    EXPECT_EQ(*append->R2L_GetFloatArray(fresh, 0), (FloatArray{1.0f, 2.0f, 3.0f}));
    // Simulates a loop in the links: without the drop, append would answer its own trigger again
    // and again.
    append->L2R_TriggerId(fresh, 0);
    EXPECT_EQ(sink->triggers.size(), 1u) << "the id it sent on is dropped when it comes back";

    auto* empty = Add<CInstAllArrayAppend>(1012);
    EXPECT_EQ(empty->GetInput(0)->GetType(), ctIntArray);
    // With no link to settle the types, the test does it by hand; the pull then gives an empty
    // array, not null.
    empty->ResolveTypes(false, -1);
    ASSERT_NE(empty->R2L_GetIntArray(Id(), 0), nullptr);
    EXPECT_TRUE(empty->R2L_GetIntArray(Id(), 0)->empty());
}

TEST_F(ArrayResultTest, SortOrdersNumbersAndBytewiseStrings)
{
    auto* sort = Add<CInstAllSort>(1169);
    CSource* strings = Source(ctStringArray);
    strings->strings = StringArray{"b", "B", "a"};
    Link(strings, 0, sort, 0);
    // Bytewise order puts capitals first: B is 0x42, a is 0x61 and b is 0x62.
    EXPECT_EQ(*sort->R2L_GetStringArray(Id(), 0), (StringArray{"B", "a", "b"}));

    // Older ids come from files; the load settles the preset types.
    auto* numbers = LoadInto<CInstAllSort>(147, {}, 100);
    EXPECT_EQ(numbers->GetTypeId(), 1169);
    CSource* floats = Source(ctFloatArray);
    floats->floats = FloatArray{3.0f, -1.0f, 2.5f, -1.0f};
    Link(floats, 0, numbers, 0);
    const int id = Id();
    ASSERT_NE(numbers->R2L_GetFloatArray(id, 0), nullptr);
    EXPECT_EQ(*numbers->R2L_GetFloatArray(id, 0), (FloatArray{-1.0f, -1.0f, 2.5f, 3.0f}));
    // The source changes after the first pull. The same id still gets the kept result, and only a
    // new id sorts the new values.
    floats->floats = FloatArray{9.0f};
    EXPECT_EQ(*numbers->R2L_GetFloatArray(id, 0), (FloatArray{-1.0f, -1.0f, 2.5f, 3.0f})) << "one result per id";
    EXPECT_EQ(*numbers->R2L_GetFloatArray(Id(), 0), (FloatArray{9.0f}));
    EXPECT_EQ(numbers->R2L_GetStringArray(Id(), 0), nullptr);

    auto* ints = Add<CInstAllSort>(1169);
    CSource* source = Source(ctIntArray);
    source->ints = IntArray{5, -3, 0};
    Link(source, 0, ints, 0);
    EXPECT_EQ(*ints->R2L_GetIntArray(Id(), 0), (IntArray{-3, 0, 5}));
    CSink* sink = Sink(ints);
    const int trigger = Id();
    ints->L2R_TriggerId(trigger, 0);
    // Sort passes the id on unchanged and drops its second arrival.
    ints->L2R_TriggerId(trigger, 0);
    EXPECT_EQ(sink->triggers, (std::vector<std::pair<int, short>>{{trigger, 0}}));
}

TEST_F(ArrayResultTest, OlderRecordsSettleTheirTypesWithoutTypeData)
{
    auto* sort = Add<CInstAllSort>(1169);
    sort->SetInputType(0, ctIntArray);
    const std::vector<BYTE> saved = SaveDataOf(*sort);
    auto* copy = LoadInto<CInstAllSort>(1169, saved, 160);
    EXPECT_EQ(TypesOf(*copy), (std::vector<int>{ctIntArray, ctIntArray}));

    // Created under an older id: nothing is read.
    auto* old = LoadInto<CInstAllSort>(277, {}, 160);
    EXPECT_EQ(TypesOf(*old), (std::vector<int>{ctStringArray, ctStringArray}));

    // From version 152 the saved types are read back, here strings; at 151 the older id alone
    // gives the float type.
    auto* append = Add<CInstAllArrayAppend>(1171);
    append->SetInputType(0, ctStringArray);
    auto* appendCopy = LoadInto<CInstAllArrayAppend>(1171, SaveDataOf(*append), 152);
    EXPECT_EQ(TypesOf(*appendCopy), (std::vector<int>{ctStringArray, ctStringArray, ctStringArray}));
    auto* oldAppend = LoadInto<CInstAllArrayAppend>(1010, {}, 151);
    EXPECT_EQ(TypesOf(*oldAppend), (std::vector<int>{ctFloatArray, ctFloatArray, ctFloatArray}));
}

} // namespace
