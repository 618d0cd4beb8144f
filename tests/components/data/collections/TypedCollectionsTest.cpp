// The typed collections for floats and integers: one suite run for both
// element types, then the cases where the two differ.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/collections/InstFloatCollections.h"
#include "components/data/collections/InstIntCollections.h"
#include "components/data/floats/FloatPulls.h"

#include <climits>
#include <cstring>

namespace {

using namespace qmtest;

// A value source that records the run-time ids it was pulled with.
inline constexpr short kIdSourceType = 950;

// Notes the id of each float or integer pull before the base class answers it. A test can then
// tell whether a component pulled with the id of the trigger it received or with another one.
class CIdSource : public CSource {
public:
    using CSource::CSource;
    float R2L_GetFloat(int id, short index) override { return ids.push_back(id), CSource::R2L_GetFloat(id, index); }
    int R2L_GetInt(int id, short index) override { return ids.push_back(id), CSource::R2L_GetInt(id, index); }
    // Both overrides append here, in the order of the pulls.
    std::vector<int> ids;
};

// Gives the typed suite all it needs to know about the float components: their type ids, the pin
// types, and how to set a source and pull a result. IntFamily must offer the same names with the
// same meaning, because the tests reach both only through TypeParam.
struct FloatFamily {
    using Element = FloatElement;
    using Value = float;
    static constexpr short kArray = 350, kFixed = 614, kHistory = 449, kGetAt = 348, kQueue = 559, kStack = 238;
    static constexpr int kValueType = ctFloat, kArrayType = ctFloatArray;
    static void Give(CSource& source, Value value) { source.f = value; }
    // Takes the values by copy and moves them in, which replaces the array the source held.
    static void GiveArray(CSource& source, std::vector<Value> values) { source.floats = std::move(values); }
    // The result is a pointer owned elsewhere, and it is null when the output does not answer this
    // array type.
    static FloatArray* ArrayOf(CInst& c, short output, int id) { return c.R2L_GetFloatArray(id, output); }
    static Value ValueOf(CInst& c, short output, int id) { return c.R2L_GetFloat(id, output); }
};

struct IntFamily {
    using Element = IntElement;
    using Value = int;
    static constexpr short kArray = 336, kFixed = 615, kHistory = 611, kGetAt = 337, kQueue = 587, kStack = 588;
    static constexpr int kValueType = ctInt, kArrayType = ctIntArray;
    static void Give(CSource& source, Value value) { source.i = value; }
    static void GiveArray(CSource& source, std::vector<Value> values) { source.ints = std::move(values); }
    static IntArray* ArrayOf(CInst& c, short output, int id) { return c.R2L_GetIntArray(id, output); }
    static Value ValueOf(CInst& c, short output, int id) { return c.R2L_GetInt(id, output); }
};

// Each test builds a component by its family's type id, feeds it through linked sources, triggers
// an input by index, and then compares the pulled contents and the trigger counts of its sinks.
// The tests write this-> before inherited helpers because the base class depends on the template
// parameter, and plain names would not be looked up there.
template <class Family>
class CollectionTest : public AdaptiveFixture {
protected:
    using Value = typename Family::Value;
    using Values = std::vector<Value>;

    // The value is set before the link is made, because linking alone can make a component read
    // its inputs. The source is returned so that a test can change the value later.
    CSource* ValueInto(CInst* c, int input, Value value)
    {
        CSource* source = Source(Family::kValueType);
        Family::Give(*source, value);
        Link(source, 0, c, input);
        return source;
    }
    // For sizes and indexes, which are integers in both families.
    CSource* IntInto(CInst* c, int input, int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    // Linking an array input can load the array at once, so the values must be in the source
    // beforehand.
    CSource* ArrayInto(CInst* c, int input, Values values)
    {
        CSource* source = Source(Family::kArrayType);
        Family::GiveArray(*source, std::move(values));
        Link(source, 0, c, input);
        return source;
    }
    // The array an output answers, or nothing.
    std::optional<Values> ArrayOf(CInst* c, short output = 0)
    {
        // Each call pulls with a new id and copies the elements, so the result does not change
        // with the component. No value means the output gave null, which differs from an empty
        // array.
        auto* array = Family::ArrayOf(*c, output, Id());
        return array ? std::optional<Values>(*array) : std::nullopt;
    }
    // How often each output fired, for the outputs given.
    static std::vector<std::size_t> Fired(const std::vector<CSink*>& sinks)
    {
        // Reading also clears the sinks, so each call reports only what fired since the call
        // before it.
        std::vector<std::size_t> counts;
        for (CSink* sink : sinks) {
            counts.push_back(sink->triggers.size());
            sink->triggers.clear();
        }
        return counts;
    }
};

using Families = ::testing::Types<FloatFamily, IntFamily>;
// Each TYPED_TEST below runs once for each of the two families.
TYPED_TEST_SUITE(CollectionTest, Families);

TYPED_TEST(CollectionTest, ComponentsHaveThePinsOfTheirSymbols)
{
    using F = TypeParam;
    const int v = F::kValueType, a = F::kArrayType;
    // The inputs come first, then the outputs, and the indexes in the later tests follow these
    // lists. The array, for example, has seven inputs (value, index, set, clear, array, insert,
    // remove) and three outputs (array, changed, size). Queue and stack have five inputs (value,
    // push, pop, clear, contents) and three outputs (next value, size, contents).
    const struct {
        short type;
        std::vector<int> pins;
    } cases[] = {
        {F::kArray, {v, ctInt, ctTrigger, ctTrigger, a, ctTrigger, ctTrigger, a, ctTrigger, ctInt}},
        {F::kFixed, {a, ctInt, v, ctTrigger, a}},
        {F::kHistory, {ctInt, v, ctTrigger, ctBoolean, a}},
        {F::kGetAt, {a, ctInt, ctTrigger, v, ctTrigger}},
        {F::kQueue, {v, ctTrigger, ctTrigger, ctTrigger, a, v, ctInt, a}},
        {F::kStack, {v, ctTrigger, ctTrigger, ctTrigger, a, v, ctInt, a}},
    };
    for (const auto& c : cases) {
        CInst* component = this->Add(c.type);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(TypesOf(*component), c.pins) << c.type;
        EXPECT_FALSE(component->GetName().IsEmpty()) << c.type;
    }
}

TYPED_TEST(CollectionTest, ArraySetInsertRemoveAndClear)
{
    using F = TypeParam;
    using Values = typename TestFixture::Values;
    CInst* array = this->Add(F::kArray);
    CSource* value = this->ValueInto(array, 0, 5);
    CSource* index = this->IntInto(array, 1, 3);
    CSink* out = this->Sink(array, 0);
    CSink* changed = this->Sink(array, 1);
    CSink* size = this->Sink(array, 2);
    const std::vector<CSink*> sinks{out, changed, size};

    // Set beyond the end pads with zeros and tells of the new size.
    array->L2R_TriggerId(this->Id(), 2);
    EXPECT_EQ(this->ArrayOf(array), (Values{0, 0, 0, 5}));
    EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{1, 1, 1}));
    // Output 2 gives the size, 4 after the set at index 3; an integer pull of the array output
    // gives 0.
    EXPECT_EQ(array->R2L_GetInt(this->Id(), 2), 4);
    EXPECT_EQ(array->R2L_GetInt(this->Id(), 0), 0);

    // Set at an existing index keeps the size.
    F::Give(*value, 7);
    index->i = 1;
    array->L2R_TriggerId(this->Id(), 2);
    EXPECT_EQ(this->ArrayOf(array), (Values{0, 7, 0, 5}));
    EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{1, 1, 0}));

    // Insert before an element, and insert beyond the end.
    F::Give(*value, 9);
    index->i = 0;
    array->L2R_TriggerId(this->Id(), 5);
    EXPECT_EQ(this->ArrayOf(array), (Values{9, 0, 7, 0, 5}));
    EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{1, 1, 1}));
    // The array has five elements, so the insert at 6 first pads index 5 with a zero and then adds
    // the 9, which makes seven.
    index->i = 6;
    array->L2R_TriggerId(this->Id(), 5);
    EXPECT_EQ(this->ArrayOf(array), (Values{9, 0, 7, 0, 5, 0, 9}));
    // Called only to clear the counts before the cases that must fire nothing.
    this->Fired(sinks);

    // Negative indexes and removes outside the array change and fire nothing.
    for (const auto& [input, at] : {std::pair{2, -1}, {5, -1}, {6, -1}, {6, 7}}) {
        // The pairs are a set, an insert and a remove at -1, and a remove at 7, one past the last
        // index of the seven elements.
        index->i = at;
        array->L2R_TriggerId(this->Id(), static_cast<short>(input));
        EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{0, 0, 0})) << input << " " << at;
    }
    EXPECT_EQ(this->ArrayOf(array)->size(), 7u);

    // Removes the 7 at index 2; the elements behind it move up, and the size goes from 7 to 6.
    index->i = 2;
    array->L2R_TriggerId(this->Id(), 6);
    EXPECT_EQ(this->ArrayOf(array), (Values{9, 0, 0, 5, 0, 9}));
    EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{1, 1, 1}));

    // Triggers on the value and index inputs do nothing.
    array->L2R_TriggerId(this->Id(), 0);
    array->L2R_TriggerId(this->Id(), 1);
    EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{0, 0, 0}));

    // Clear fires the array and the size but not the changed trigger, also
    // when already empty.
    for (int round = 0; round < 2; ++round) {
        array->L2R_TriggerId(this->Id(), 3);
        EXPECT_EQ(this->ArrayOf(array), Values{});
        EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{1, 0, 1}));
    }
}

TYPED_TEST(CollectionTest, LinkingLoadsOnlyThroughTheArrayInput)
{
    using F = TypeParam;
    using Values = typename TestFixture::Values;
    for (short type : {F::kArray, F::kQueue, F::kStack}) {
        CInst* collection = this->Add(type);
        // The array gives its contents at output 0, queue and stack at output 2.
        const short arrayOutput = type == F::kArray ? 0 : 2;
        CSink* out = this->Sink(collection, 0);
        // A trigger source linked to a trigger input (set / push) fires nothing.
        CSource* trigger = this->Source(ctTrigger);
        this->Link(trigger, 0, collection, type == F::kArray ? 2 : 1);
        // Input 3 is the clear trigger of all three components, and linking it must not fire
        // either.
        this->Link(trigger, 0, collection, 3);
        EXPECT_TRUE(out->triggers.empty()) << type;
        EXPECT_EQ(this->ArrayOf(collection, arrayOutput), Values{}) << type;

        // Linking input 4 loads the array without any trigger and fires the output once.
        this->ArrayInto(collection, 4, {4, 5, 6});
        EXPECT_EQ(this->ArrayOf(collection, arrayOutput), (Values{4, 5, 6})) << type;
        EXPECT_EQ(out->triggers.size(), 1u) << type;
    }

    // The fixed-size array keeps the default: linking its build input builds.
    CInst* fixed = this->Add(F::kFixed);
    // The size is linked before the build input, so the build that linking sets off already finds
    // 2. The pad input has no link and counts as 0, hence two zeros.
    this->IntInto(fixed, 1, 2);
    CSink* out = this->Sink(fixed, 0);
    this->Link(this->Source(ctTrigger), 0, fixed, 3);
    EXPECT_EQ(this->ArrayOf(fixed), (Values{0, 0}));
    EXPECT_EQ(out->triggers.size(), 1u);
}

TYPED_TEST(CollectionTest, ArrayInputCopiesOrEmpties)
{
    using F = TypeParam;
    using Values = typename TestFixture::Values;
    CInst* array = this->Add(F::kArray);
    // The link already loads {1, 2}. The sinks are made after it, so the counts below belong to
    // the explicit triggers alone.
    CSource* source = this->ArrayInto(array, 4, {1, 2});
    const std::vector<CSink*> sinks{this->Sink(array, 0), this->Sink(array, 1), this->Sink(array, 2)};
    F::GiveArray(*source, {3});
    array->L2R_TriggerId(this->Id(), 4);
    EXPECT_EQ(this->ArrayOf(array), Values{3});
    EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{1, 1, 1}));
    // A copy: later changes of the source do not show.
    F::GiveArray(*source, {8, 8});
    EXPECT_EQ(this->ArrayOf(array), Values{3});

    // Both members are reset so that the source has no array in either family. The array component
    // then empties itself and fires; queue and stack keep their contents in the same case.
    source->floats.reset();
    source->ints.reset();
    array->L2R_TriggerId(this->Id(), 4);
    EXPECT_EQ(this->ArrayOf(array), Values{});
    EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{1, 1, 1}));
}

TYPED_TEST(CollectionTest, FixedSizeBuildsFromSourceAndPad)
{
    using F = TypeParam;
    using Values = typename TestFixture::Values;
    // The size decides the length: a short source is filled up with the pad value 7, a long one is
    // cut, and a size of 0 or less gives an empty array. Without a source, all elements are the
    // pad.
    const struct {
        int size;
        std::optional<Values> source;
        Values expected;
    } cases[] = {
        {4, Values{1, 2}, {1, 2, 7, 7}}, {4, Values{1, 2, 3, 4, 5}, {1, 2, 3, 4}},
        {0, Values{1, 2}, {}},           {-3, Values{1, 2}, {}},
        {3, std::nullopt, {7, 7, 7}},
    };
    for (const auto& c : cases) {
        CInst* fixed = this->Add(F::kFixed);
        if (c.source)
            this->ArrayInto(fixed, 0, *c.source);
        this->IntInto(fixed, 1, c.size);
        this->ValueInto(fixed, 2, 7);
        CSink* out = this->Sink(fixed, 0);
        const int id = this->Id();
        // The id that starts the build must come out at the sink unchanged.
        fixed->L2R_TriggerId(id, 3);
        EXPECT_EQ(this->ArrayOf(fixed), c.expected) << c.size;
        ASSERT_EQ(out->triggers.size(), 1u) << c.size;
        EXPECT_EQ(out->triggers[0].first, id);
        EXPECT_FALSE(this->ArrayOf(fixed, 1)) << "only output 0 answers";
        // Other inputs build nothing.
        fixed->L2R_TriggerId(this->Id(), 1);
        EXPECT_EQ(out->triggers.size(), 1u);
    }
}

// Sizes and indexes from links are bounded: a fixed size beyond the longest
// computed array is cut to it, and a set or insert at an index that would
// grow the array past it changes nothing.
TYPED_TEST(CollectionTest, HugeSizesAndIndexesFromLinksAreBounded)
{
    using F = TypeParam;
    using Values = typename TestFixture::Values;
    // One step over the limit checks the limit itself; INT_MAX also checks that no sum based on
    // the size overflows.
    for (const int size : {kMaxComputedArrayLength + 1, INT_MAX}) {
        CInst* fixed = this->Add(F::kFixed);
        this->IntInto(fixed, 1, size);
        fixed->L2R_TriggerId(this->Id(), 3);
        const auto built = this->ArrayOf(fixed);
        ASSERT_TRUE(built);
        EXPECT_EQ(built->size(), static_cast<std::size_t>(kMaxComputedArrayLength)) << size;
    }
    // A set at index n needs n + 1 elements. An index equal to the limit is therefore refused and
    // leaves the two elements, while the limit minus one is the highest index accepted and fills
    // the array exactly.
    const struct {
        short trigger; // 2 set, 5 insert
        int index;
        std::size_t expectedSize;
    } cases[] = {
        {2, INT_MAX, 2},
        {5, INT_MAX, 2},
        {2, kMaxComputedArrayLength, 2},
        {5, kMaxComputedArrayLength, 2},
        {2, kMaxComputedArrayLength - 1, static_cast<std::size_t>(kMaxComputedArrayLength)},
    };
    for (const auto& c : cases) {
        CInst* array = this->Add(F::kArray);
        this->ArrayInto(array, 4, Values{1, 2});
        array->L2R_TriggerId(this->Id(), 4);
        this->ValueInto(array, 0, 9);
        this->IntInto(array, 1, c.index);
        array->L2R_TriggerId(this->Id(), c.trigger);
        const auto after = this->ArrayOf(array);
        // Stops here if the output gave nothing, because the optional is read next.
        ASSERT_TRUE(after);
        EXPECT_EQ(after->size(), c.expectedSize) << c.trigger << " at " << c.index;
        // Only the case that grows the array has the new value at its end; the refused ones still
        // hold {1, 2}.
        if (after->size() == c.expectedSize && c.expectedSize > 2) {
            EXPECT_EQ(after->back(), static_cast<typename F::Value>(9));
        }
    }
}

TYPED_TEST(CollectionTest, HistoryKeepsTheLastValues)
{
    using F = TypeParam;
    using Values = typename TestFixture::Values;
    CInst* history = this->Add(F::kHistory);
    CSource* length = this->IntInto(history, 0, 3);
    CSource* value = this->ValueInto(history, 1, 0);
    CSource* oldestFirst = this->Source(ctBoolean);
    this->Link(oldestFirst, 0, history, 3);
    CSink* out = this->Sink(history, 0);

    // A new history is empty until its length is read; this trigger fills it with three zeros.
    history->L2R_TriggerId(this->Id(), 0);
    EXPECT_EQ(this->ArrayOf(history), (Values{0, 0, 0}));
    // Four pushes into three places drop the 1, so newest first gives {4, 3, 2}.
    for (int v : {1, 2, 3, 4}) {
        F::Give(*value, static_cast<typename F::Value>(v));
        history->L2R_TriggerId(this->Id(), 2);
    }
    EXPECT_EQ(this->ArrayOf(history), (Values{4, 3, 2}));
    // The order input is read at the pull, so switching it needs no trigger.
    oldestFirst->b = true;
    EXPECT_EQ(this->ArrayOf(history), (Values{2, 3, 4}));

    // Growing: the pull during that wave sees the zeros as the oldest.
    out->triggers.clear();
    length->i = 5;
    const int id = this->Id();
    history->L2R_TriggerId(id, 0);
    ASSERT_EQ(out->triggers.size(), 1u);
    EXPECT_EQ(out->triggers[0].first, id) << "growing passes the wave's id on";
    EXPECT_EQ(this->ArrayOf(history), (Values{0, 0, 2, 3, 4}));

    // The same length fires nothing; shrinking drops the oldest.
    history->L2R_TriggerId(this->Id(), 0);
    EXPECT_EQ(out->triggers.size(), 1u);
    // From {2, 3, 4}, oldest first, the two newest values stay.
    length->i = 2;
    history->L2R_TriggerId(this->Id(), 0);
    EXPECT_EQ(out->triggers.size(), 2u);
    EXPECT_EQ(this->ArrayOf(history), (Values{3, 4}));

    // Negative lengths count as 0, and a history of length 0 keeps nothing.
    length->i = -4;
    history->L2R_TriggerId(this->Id(), 0);
    history->L2R_TriggerId(this->Id(), 2);
    EXPECT_EQ(this->ArrayOf(history), Values{});
    // The change to length 0 and the push after it bring the count from 2 to 4, although nothing
    // is kept.
    EXPECT_EQ(out->triggers.size(), 4u);

    // Switching the order input fires nothing.
    history->L2R_TriggerId(this->Id(), 3);
    history->L2R_TriggerId(this->Id(), 1);
    EXPECT_EQ(out->triggers.size(), 4u);
}

TYPED_TEST(CollectionTest, GetAtReadsInRangeElementsOnItsTrigger)
{
    using F = TypeParam;
    using Value = typename F::Value;
    // Of three elements, index 1 gives 2 and index 0 gives 1. Index 3, index -1 and a missing
    // array all give 0.
    const struct {
        bool linked;
        int index;
        Value expected;
    } cases[] = {{true, 1, 2}, {true, 0, 1}, {true, 3, 0}, {true, -1, 0}, {false, 1, 0}};
    for (const auto& c : cases) {
        CInst* getAt = this->Add(F::kGetAt);
        if (c.linked)
            this->ArrayInto(getAt, 0, {1, 2, 3});
        this->IntInto(getAt, 1, c.index);
        CSink* element = this->Sink(getAt, 0);
        CSink* done = this->Sink(getAt, 1);
        // A trigger on the index input neither reads nor fires; the element is taken when input 2
        // is triggered.
        getAt->L2R_TriggerId(this->Id(), 1);
        EXPECT_TRUE(element->triggers.empty()) << "only the get input reads";
        getAt->L2R_TriggerId(this->Id(), 2);
        EXPECT_EQ(F::ValueOf(*getAt, 0, this->Id()), c.expected) << c.linked << " " << c.index;
        EXPECT_EQ(F::ValueOf(*getAt, 1, this->Id()), c.expected) << "whatever output is pulled";
        // Both outputs fire once for each read, also when the index was out of range.
        EXPECT_EQ(element->triggers.size(), 1u);
        EXPECT_EQ(done->triggers.size(), 1u);
    }
}

TYPED_TEST(CollectionTest, QueueAndStackPushPopAndClear)
{
    using F = TypeParam;
    using Values = typename TestFixture::Values;
    // Contents are listed with the next value out first: the queue gives the oldest and the stack
    // the newest. After one pop both have 2 next, so the check of the next value below needs no
    // case of its own.
    const struct {
        short type;
        Values afterPushes;
        Values afterPop;
    } cases[] = {{F::kQueue, {1, 2, 3}, {2, 3}}, {F::kStack, {3, 2, 1}, {2, 1}}};
    for (const auto& c : cases) {
        CInst* sequence = this->Add(c.type);
        CSource* value = this->ValueInto(sequence, 0, 0);
        const std::vector<CSink*> sinks{this->Sink(sequence, 0), this->Sink(sequence, 1), this->Sink(sequence, 2)};
        for (int v : {1, 2, 3}) {
            F::Give(*value, static_cast<typename F::Value>(v));
            sequence->L2R_TriggerId(this->Id(), 1);
        }
        // Each of the three pushes fires all three outputs.
        EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{3, 3, 3}));
        EXPECT_EQ(F::ValueOf(*sequence, 0, this->Id()), c.afterPushes.front()) << c.type;
        EXPECT_EQ(sequence->R2L_GetInt(this->Id(), 1), 3);
        EXPECT_EQ(this->ArrayOf(sequence, 2), c.afterPushes);
        EXPECT_FALSE(this->ArrayOf(sequence, 0)) << "only output 2 answers the contents";

        sequence->L2R_TriggerId(this->Id(), 2);
        EXPECT_EQ(this->ArrayOf(sequence, 2), c.afterPop);
        EXPECT_EQ(F::ValueOf(*sequence, 0, this->Id()), 2);
        EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{1, 1, 1}));

        // A trigger on the value input pushes nothing; only input 1 does.
        sequence->L2R_TriggerId(this->Id(), 0);
        EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{0, 0, 0}));

        // Clear fires also when empty; a pop of an empty one fires nothing.
        sequence->L2R_TriggerId(this->Id(), 3);
        sequence->L2R_TriggerId(this->Id(), 3);
        EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{2, 2, 2}));
        sequence->L2R_TriggerId(this->Id(), 2);
        EXPECT_EQ(this->Fired(sinks), (std::vector<std::size_t>{0, 0, 0}));
        // The next value of an empty sequence reads as 0.
        EXPECT_EQ(F::ValueOf(*sequence, 0, this->Id()), 0);
        EXPECT_EQ(sequence->R2L_GetInt(this->Id(), 1), 0);
    }
}

TYPED_TEST(CollectionTest, ContentsInputPutsTheFirstElementNextOut)
{
    using F = TypeParam;
    using Values = typename TestFixture::Values;
    for (short type : {F::kQueue, F::kStack}) {
        CInst* sequence = this->Add(type);
        // Linking loads the contents, and 5, the first element, is next out for both types. A
        // stack thus takes the array top first, not as a row of pushes, which would leave 7 on
        // top.
        CSource* contents = this->ArrayInto(sequence, 4, {5, 6, 7});
        CSink* out = this->Sink(sequence, 0);
        EXPECT_EQ(F::ValueOf(*sequence, 0, this->Id()), 5) << type;
        sequence->L2R_TriggerId(this->Id(), 2);
        EXPECT_EQ(this->ArrayOf(sequence, 2), (Values{6, 7})) << type;
        EXPECT_EQ(F::ValueOf(*sequence, 0, this->Id()), 6);

        // No array leaves the contents and fires nothing.
        out->triggers.clear();
        // Clearing both members makes the source answer no array in either family.
        contents->floats.reset();
        contents->ints.reset();
        sequence->L2R_TriggerId(this->Id(), 4);
        EXPECT_EQ(this->ArrayOf(sequence, 2), (Values{6, 7}));
        EXPECT_TRUE(out->triggers.empty());
    }
}

// Little-endian 32-bit fields, as the file holds them.
template <class... Fields>
std::vector<BYTE> Bytes(Fields... fields)
{
    // Copies the bytes of each field as they lie in memory, which is little-endian on Windows.
    // Bytes(2, 1) gives 2, 0, 0, 0, 1, 0, 0, 0.
    std::vector<BYTE> bytes;
    auto add = [&](auto field) {
        BYTE raw[4];
        // The buffer holds four bytes, so a double or a short passed by mistake fails to compile
        // instead of giving a wrong record.
        static_assert(sizeof field == 4);
        std::memcpy(raw, &field, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    };
    (add(fields), ...);
    return bytes;
}

TYPED_TEST(CollectionTest, SavedContentsRoundTrip)
{
    using F = TypeParam;
    using Value = typename F::Value;
    using Values = typename TestFixture::Values;
    // Later than the versions at which single components start to read their contents (89, 94 and
    // 110), so all of them read here.
    constexpr WORD kVersion = 130;

    // A stack is written bottom first and read back top first.
    CInst* stack = this->Add(F::kStack);
    // Given top first, so 3 is the top, while the record starts with the bottom value 1.
    this->ArrayInto(stack, 4, {3, 2, 1});
    const std::vector<BYTE> saved = this->SaveDataOf(*stack);
    EXPECT_EQ(saved, Bytes(3, Value(1), Value(2), Value(3)));
    CInst* loaded = this->LoadInto(F::kStack, saved, kVersion);
    EXPECT_EQ(this->ArrayOf(loaded, 2), (Values{3, 2, 1}));
    EXPECT_EQ(F::ValueOf(*loaded, 0, this->Id()), 3);

    // The queue front first; the array, fixed-size array and history in
    // their own order.
    CInst* queue = this->Add(F::kQueue);
    // The queue saves its contents in the order they will come out, so reading needs no reversal.
    this->ArrayInto(queue, 4, {4, 5});
    EXPECT_EQ(this->SaveDataOf(*queue), Bytes(2, Value(4), Value(5)));
    EXPECT_EQ(this->ArrayOf(this->LoadInto(F::kQueue, this->SaveDataOf(*queue), kVersion), 2), (Values{4, 5}));

    CInst* array = this->Add(F::kArray);
    this->ArrayInto(array, 4, {-2, 8});
    EXPECT_EQ(this->SaveDataOf(*array), Bytes(2, Value(-2), Value(8)));
    EXPECT_EQ(this->ArrayOf(this->LoadInto(F::kArray, this->SaveDataOf(*array), kVersion)), (Values{-2, 8}));

    // The history record holds the newest value first: 9 is the newest and 7 the oldest.
    const std::vector<BYTE> history = Bytes(3, Value(9), Value(8), Value(7));
    CInst* loadedHistory = this->LoadInto(F::kHistory, history, kVersion);
    EXPECT_EQ(this->ArrayOf(loadedHistory), (Values{9, 8, 7}));
    CSource* oldest = this->Source(ctBoolean);
    oldest->b = true;
    this->Link(oldest, 0, loadedHistory, 3);
    EXPECT_EQ(this->ArrayOf(loadedHistory), (Values{7, 8, 9})) << "the mirror is rebuilt on loading";
    // The order input affects only pulls: the record stays newest first although oldest first is
    // switched on.
    EXPECT_EQ(this->SaveDataOf(*loadedHistory), history);

    CInst* fixed = this->LoadInto(F::kFixed, Bytes(1, Value(6)), kVersion);
    EXPECT_EQ(this->ArrayOf(fixed), Values{6});

    // Counts of 0 or less read nothing more; a count beyond the data fails.
    EXPECT_EQ(this->ArrayOf(this->LoadInto(F::kArray, Bytes(-5, 77), kVersion)), Values{});
    // The count promises a million values and the data holds one, so the load must throw and not
    // return a partly filled queue.
    EXPECT_THROW(this->LoadInto(F::kQueue, Bytes(1000000, Value(1)), kVersion), CArchiveException);

    // Get-at keeps its element from version 94 on.
    CInst* getAt = this->Add(F::kGetAt);
    // Only the element read by the trigger is saved, not the linked array.
    this->ArrayInto(getAt, 0, {4});
    getAt->L2R_TriggerId(this->Id(), 2);
    EXPECT_EQ(this->SaveDataOf(*getAt), Bytes(Value(4)));
    // Emptied first, so that an entry found afterwards can come only from this load.
    this->engine.initQueue.clear();
    this->engine.loading = true;
    CInst* loadedGetAt = this->LoadInto(F::kGetAt, this->SaveDataOf(*getAt), 94);
    this->engine.loading = false;
    EXPECT_EQ(F::ValueOf(*loadedGetAt, 0, this->Id()), 4);
    // The element came from the record, so the component does not ask to be initialised.
    EXPECT_TRUE(this->engine.initQueue.empty());
}

TYPED_TEST(CollectionTest, OlderGetAtComputesItsElementAtInitialisation)
{
    using F = TypeParam;
    // A record of version 93 holds no element. While the engine is loading, the component puts
    // itself on the initialisation queue to compute the element later.
    this->engine.loading = true;
    CInst* getAt = this->LoadInto(F::kGetAt, {}, 93);
    this->engine.loading = false;
    ASSERT_EQ(this->engine.initQueue, std::vector<CInst*>{getAt});
    this->ArrayInto(getAt, 0, {4, 9});
    this->IntInto(getAt, 1, 1);
    // Linking the array and the index reads nothing yet; the element stays 0 until Initialise
    // picks index 1, the 9.
    EXPECT_EQ(F::ValueOf(*getAt, 0, this->Id()), 0);
    getAt->Initialise();
    EXPECT_EQ(F::ValueOf(*getAt, 0, this->Id()), 9);

    // A newer one leaves its element alone at initialisation.
    CInst* newer = this->LoadInto(F::kGetAt, Bytes(typename F::Value(3)), 94);
    this->ArrayInto(newer, 0, {4, 9});
    this->IntInto(newer, 1, 1);
    // The links would give 9, so a result of 3 shows that Initialise kept the saved element.
    newer->Initialise();
    EXPECT_EQ(F::ValueOf(*newer, 0, this->Id()), 3);
}

// Covers what the typed suite cannot share, where the float and integer components behave
// differently or need concrete numbers and texts.
class CollectionDifferenceTest : public AdaptiveFixture {
protected:
    CollectionDifferenceTest()
    {
        // A fixture is built for each test, so the static makes sure the symbol and its creator
        // are registered once per process.
        static const bool registered = [] {
            CPrimitiveSymbol& source = CreatePrimitiveSymbol(kIdSourceType);
            source.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
            // The pin has no fixed type, so IdSource can make it a float or an integer output
            // afterwards.
            source.AddOutputPin(1, ctTemplate, "out");
            RegisterComponentCreator(kIdSourceType, CreateComponentOf<CIdSource>);
            return true;
        }();
        (void)registered;
    }
    CIdSource* IdSource(int type)
    {
        auto* source = Add<CIdSource>(kIdSourceType);
        source->GetOutput(0)->SetType(type);
        return source;
    }
};

TEST_F(CollectionDifferenceTest, FloatQueuePullsThePushWithTheWavesId)
{
    // Of the four sequences, only the float queue (559) pulls the pushed value with the id of the
    // trigger; the others use a different id. Code shared between them must keep this difference.
    const struct {
        short type;
        int valueType;
        bool receivedId;
    } cases[] = {{559, ctFloat, true}, {587, ctInt, false}, {238, ctFloat, false}, {588, ctInt, false}};
    for (const auto& c : cases) {
        CInst* sequence = Add(c.type);
        CIdSource* value = IdSource(c.valueType);
        Link(value, 0, sequence, 0);
        // Drops ids noted while linking, so the single entry expected below comes from the push.
        value->ids.clear();
        const int id = Id();
        sequence->L2R_TriggerId(id, 1);
        // One push pulls the value exactly once; the check also guards the access to ids[0].
        ASSERT_EQ(value->ids.size(), 1u) << c.type;
        EXPECT_EQ(value->ids[0] == id, c.receivedId) << c.type;
    }
}

TEST_F(CollectionDifferenceTest, VersionGatesOfTheSavedContents)
{
    // The same two values as integers and as floats, so the component and the version are what
    // differ between the loads.
    const std::vector<BYTE> two = Bytes(2, 1, 2);
    const std::vector<BYTE> twoFloats = Bytes(2, 1.0f, 2.0f);
    // The float array reads at every version, the integer one after 88.
    EXPECT_EQ(*LoadInto(350, twoFloats, 40)->R2L_GetFloatArray(Id(), 0), (FloatArray{1, 2}));
    // At version 88 the data is left unread, and the array is there but empty, not null.
    EXPECT_TRUE(LoadInto(336, two, 88)->R2L_GetIntArray(Id(), 0)->empty());
    EXPECT_EQ(*LoadInto(336, two, 89)->R2L_GetIntArray(Id(), 0), (IntArray{1, 2}));
    // The float stack reads from version 110 on, the integer one always.
    EXPECT_TRUE(LoadInto(238, twoFloats, 109)->R2L_GetFloatArray(Id(), 2)->empty());
    // The record is bottom first, so 1, 2 comes back top first as 2, 1.
    EXPECT_EQ(*LoadInto(238, twoFloats, 110)->R2L_GetFloatArray(Id(), 2), (FloatArray{2, 1}));
    EXPECT_EQ(*LoadInto(588, two, 40)->R2L_GetIntArray(Id(), 2), (IntArray{2, 1}));
}

TEST_F(CollectionDifferenceTest, ArrayTextHasOneLinePerElement)
{
    // Floats are written with six decimals, and each line, the last one too, ends with a line
    // break.
    const struct {
        short type;
        int arrayType;
        const char* expected;
    } cases[] = {{350, ctFloatArray, "1.500000\r\n-2.000000\r\n"}, {336, ctIntArray, "1\r\n-2\r\n"}};
    for (const auto& c : cases) {
        CInst* array = Add(c.type);
        // Without elements there are no lines, so the text is empty.
        EXPECT_EQ(array->R2L_GetString(Id(), 0), CString()) << c.type;
        CSource* source = Source(c.arrayType);
        // Both arrays are filled so that one source setup serves both cases; its output type
        // decides which one is pulled.
        source->floats = FloatArray{1.5f, -2.0f};
        source->ints = IntArray{1, -2};
        // The link alone loads the array, so no trigger is needed before the text is pulled.
        Link(source, 0, array, 4);
        EXPECT_EQ(array->R2L_GetString(Id(), 0), CString(c.expected)) << c.type;
    }
}

TEST_F(CollectionDifferenceTest, EachMemberAnswersOnlyItsOwnTypesSlots)
{
    CInst* floats = Add(350);
    CInst* ints = Add(336);
    // The arrays are empty but present, so their own type gets a valid pointer, while a pull of
    // the other type gets null.
    EXPECT_NE(floats->R2L_GetFloatArray(Id(), 0), nullptr);
    EXPECT_EQ(floats->R2L_GetIntArray(Id(), 0), nullptr);
    EXPECT_NE(ints->R2L_GetIntArray(Id(), 0), nullptr);
    EXPECT_EQ(ints->R2L_GetFloatArray(Id(), 0), nullptr);
}

} // namespace
