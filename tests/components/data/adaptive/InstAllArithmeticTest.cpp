// The type-adaptive maths family: the value table of each member, the
// element-wise rules through links, older type ids and their saved data.

#include "AdaptiveFixture.h"
#include "components/data/adaptive/InstAllArithmetic.h"
#include "components/data/adaptive/InstAllUnary.h"

#include <cmath>
#include <limits>

namespace {

using namespace qmtest;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

class ArithmeticTest : public AdaptiveFixture {};

// NaN compares unequal to itself, so an expected NaN needs its own test. Everything else is
// compared exactly, without a tolerance, and equal infinities match.
bool SameFloat(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

TEST_F(ArithmeticTest, FloatValueTable)
{
    // Dividing by zero gives positive infinity whatever the signs, even for -1 / 0 and 0 / 0,
    // where plain float division would give minus infinity and NaN. The remainder takes the sign
    // of the first operand, so -7.5 by 2 is -1.5, and it is 0 for a zero divisor.
    const struct {
        short type;
        float a, b;
        // An operand that is not present drops out of the larger and smaller choice instead of
        // counting as 0. With only b = -5 present, 1046 gives -5; taking a as 0 would give 0.
        bool aPresent, bPresent;
        // For 1194, a is the x and b the y of the angle, so (0, 1) gives a quarter turn and (-1,
        // 0) a half turn. For 1199, 3e30 and 4e30 have squares beyond the float range, yet 5e30 is
        // expected, so the squares must not be formed as floats.
        float expected;
    } cases[] = {
        {1042, 1.5f, 2.25f, true, true, 3.75f},
        {1043, 1.5f, 2.25f, true, true, -0.75f},
        {1044, 1.5f, -2.0f, true, true, -3.0f},
        {1045, 1.0f, 4.0f, true, true, 0.25f},
        {1045, -1.0f, 0.0f, true, true, kInf},
        {1045, 1.0f, -0.0f, true, true, kInf},
        {1045, 0.0f, 0.0f, true, true, kInf},
        {1045, 1.0f, kNaN, true, true, kNaN},
        {1170, -7.5f, 2.0f, true, true, -1.5f},
        {1170, 7.5f, -2.0f, true, true, 1.5f},
        {1170, 3.0f, 0.0f, true, true, 0.0f},
        {1046, 1.0f, 3.0f, true, true, 3.0f},
        {1046, 3.0f, 1.0f, true, true, 3.0f},
        {1046, kNaN, 1.0f, true, true, kNaN}, // NaN never wins over a, and a is kept
        {1046, 1.0f, kNaN, true, true, 1.0f},
        {1046, 5.0f, 0.0f, true, false, 5.0f},
        {1046, 0.0f, -5.0f, false, true, -5.0f},
        {1047, 1.0f, 3.0f, true, true, 1.0f},
        {1047, 3.0f, 1.0f, true, true, 1.0f},
        {1047, 1.0f, kNaN, true, true, 1.0f},
        {1047, 5.0f, 0.0f, true, false, 5.0f},
        {1047, 0.0f, 9.0f, false, true, 9.0f},
        {1194, 0.0f, 1.0f, true, true, static_cast<float>(std::acos(0.0))},
        {1194, -1.0f, 0.0f, true, true, static_cast<float>(std::acos(-1.0))},
        {1199, 3.0f, 4.0f, true, true, 5.0f},
        {1199, 3e38f, 3e38f, true, true, kInf}, // beyond the float range
        {1199, 3e30f, 4e30f, true, true, 5e30f},
    };
    for (const auto& c : cases) {
        auto* maths = Add<CInstAllMaths>(c.type);
        ASSERT_NE(maths, nullptr);
        // Calls the member's own arithmetic directly, so links, type settling and caching have no
        // part in these results.
        EXPECT_TRUE(SameFloat(maths->ComputeFloat(c.a, c.b, c.aPresent, c.bPresent), c.expected))
            << "type " << c.type << " a " << c.a << " b " << c.b;
    }
}

TEST_F(ArithmeticTest, IntValueTableNeverTraps)
{
    // Signed overflow is undefined in C++, and on x86 the processor traps both a zero divisor and
    // the lowest int divided by -1. These rows fix the results instead: sums and products wrap, so
    // 0x10000 squared is 0, a zero divisor gives 0, and the lowest int divided by -1 stays as it
    // is.
    const struct {
        short type;
        int a, b;
        bool aPresent, bPresent;
        // Quotients are cut towards zero and the remainder follows the first operand: -7 / 2 is
        // -3, and -7 by 3 leaves -1.
        int expected;
    } cases[] = {
        {1042, kIntMax, 1, true, true, kIntMin}, // wraps
        {1043, kIntMin, 1, true, true, kIntMax},
        {1044, 0x10000, 0x10000, true, true, 0},
        {1044, -7, 6, true, true, -42},
        {1045, 7, 0, true, true, 0},
        {1045, -7, 2, true, true, -3},
        {1045, kIntMin, -1, true, true, kIntMin},
        {1170, -7, 3, true, true, -1},
        {1170, 5, 0, true, true, 0},
        {1170, kIntMin, -1, true, true, 0},
        {1046, 2, 2, true, true, 2},
        {1046, -3, 2, true, true, 2},
        {1046, 4, 0, true, false, 4},
        {1046, 0, -4, false, true, -4},
        {1047, -3, 2, true, true, -3},
        {1047, 0, 8, false, true, 8},
        // Atan2 and Hypot have no Int rows; the default converts through float.
        {1199, 3, 4, true, true, 5},
    };
    for (const auto& c : cases) {
        auto* maths = Add<CInstAllMaths>(c.type);
        EXPECT_EQ(maths->ComputeInt(c.a, c.b, c.aPresent, c.bPresent), c.expected)
            << "type " << c.type << " a " << c.a << " b " << c.b;
    }
    auto* add = Add<CInstAllMaths>(1042);
    EXPECT_EQ(add->ComputeString("ab", "cd", true, true), CString("abcd"));
    // An int paired with a string has no sum here, so the result is an empty string and not "3x".
    EXPECT_EQ(add->ComputeIntString(3, "x", true, true), CString());
}

TEST_F(ArithmeticTest, MixedLinksSettleOnFloatUntilTheUserSetsInt)
{
    auto* add = Add(1042);
    CSource* f = Source(ctFloat);
    CSource* i = Source(ctInt);
    f->f = 1.5f;
    i->i = 2;
    Link(f, 0, add, 0);
    Link(i, 0, add, 1);
    // The first link makes the component Float (2), and the Int link that follows does not change
    // that; the int is converted, giving 1.5 + 2 = 3.5.
    EXPECT_EQ(TypesOf(*add), (std::vector<int>{2, 2, 2}));
    EXPECT_FLOAT_EQ(add->R2L_GetFloat(Id(), 0), 3.5f);

    // The sink is attached before the type change and starts with an empty list, so the one
    // trigger counted below comes from that change.
    CSink* sink = Sink(add);
    add->SetInputType(1, ctInt);
    // Setting a single input to Int (3) moves the other input and the output with it.
    EXPECT_EQ(TypesOf(*add), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(sink->triggers.size(), 1u);
    // The 1.5 loses its fraction on the way in, so the sum is 1 + 2.
    EXPECT_EQ(add->R2L_GetInt(Id(), 0), 3); // 1.5 read as Int
    // The output is an Int now, and pulling it as a float yields 0 rather than a converted 3.
    EXPECT_EQ(add->R2L_GetFloat(Id(), 0), 0.0f);

    // A FloatArray with a Float: (23,2,23) scores 6.
    auto* sub = Add(1043);
    CSource* list = Source(ctFloatArray);
    list->floats = FloatArray{1, 2};
    Link(list, 0, sub, 0);
    Link(f, 0, sub, 1);
    EXPECT_EQ(TypesOf(*sub), (std::vector<int>{23, 2, 23}));
    // The single float is taken from every element: 1 - 1.5 and 2 - 1.5.
    EXPECT_EQ(*sub->R2L_GetFloatArray(Id(), 0), (FloatArray{-0.5f, 0.5f}));
}

TEST_F(ArithmeticTest, ElementWiseResults)
{
    // (type, first array, second array, expected)
    const struct {
        // The longer array sets the length. Where the shorter one has run out, adding leaves the
        // element alone, so {1, 2, 3} and {10} give {11, 2, 3}, and dividing sees a 0, so 2
        // becomes infinity. For 1046 and 1047 the absent element has no say: the smaller of 5 and
        // nothing is 5, not 0.
        short type;
        FloatArray a, b, expected;
    } cases[] = {
        {1042, {1, 2, 3}, {10}, {11, 2, 3}},
        {1046, {1, 5, 2}, {3}, {3, 5, 2}},
        {1047, {1, 5, 2}, {3}, {1, 5, 2}},
        {1045, {1, 2}, {2}, {0.5f, kInf}},
        {1044, {}, {}, {}},
    };
    for (const auto& c : cases) {
        auto* maths = Add(c.type);
        CSource* a = Source(ctFloatArray);
        CSource* b = Source(ctFloatArray);
        a->floats = c.a;
        b->floats = c.b;
        Link(a, 0, maths, 0);
        Link(b, 0, maths, 1);
        ASSERT_EQ(TypesOf(*maths), (std::vector<int>{23, 23, 23}));
        const FloatArray* result = maths->R2L_GetFloatArray(Id(), 0);
        // Two empty arrays must still produce an empty array and not a null pointer, and a null
        // would crash the comparison below.
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(*result, c.expected) << "type " << c.type;
    }

    // A missing array counts as empty; an Int array joins a Float array.
    auto* add = Add(1042);
    // Its array is never set, so this source answers the pull with a null pointer.
    CSource* missing = Source(ctFloatArray);
    CSource* ints = Source(ctIntArray);
    ints->ints = IntArray{1, 2};
    Link(missing, 0, add, 0);
    Link(ints, 0, add, 1);
    EXPECT_EQ(TypesOf(*add), (std::vector<int>{23, 24, 23}));
    EXPECT_EQ(*add->R2L_GetFloatArray(Id(), 0), (FloatArray{1, 2}));
    EXPECT_EQ(engine.audioLocks, 0);

    // Strings join element by element.
    auto* join = Add(1042);
    CSource* texts = Source(ctStringArray);
    CSource* suffix = Source(ctString);
    texts->strings = StringArray{"a", "b"};
    suffix->s = "!";
    Link(texts, 0, join, 0);
    // A plain String is joined to every element, unlike an array of one element, which would reach
    // only the first.
    Link(suffix, 0, join, 1);
    EXPECT_EQ(TypesOf(*join), (std::vector<int>{33, 1, 33}));
    EXPECT_EQ(*join->R2L_GetStringArray(Id(), 0), (StringArray{"a!", "b!"}));
}

TEST_F(ArithmeticTest, OneInputMembers)
{
    auto* abs = Add(1166);
    CSource* n = Source(ctInt);
    // The lowest int has no positive counterpart, so its absolute value stays the same number.
    n->i = kIntMin;
    Link(n, 0, abs, 0);
    EXPECT_EQ(TypesOf(*abs), (std::vector<int>{3, 3}));
    EXPECT_EQ(abs->R2L_GetInt(Id(), 0), kIntMin);
    n->i = -2;
    EXPECT_EQ(abs->R2L_GetInt(Id(), 0), 2);

    auto* absList = Add(1166);
    CSource* list = Source(ctFloatArray);
    list->floats = FloatArray{-1.5f, 2, -0.0f};
    Link(list, 0, absList, 0);
    EXPECT_EQ(*absList->R2L_GetFloatArray(Id(), 0), (FloatArray{1.5f, 2, 0}));

    auto* sum = Add(1168);
    CSource* ints = Source(ctIntArray);
    ints->ints = IntArray{1, 2, 3};
    Link(ints, 0, sum, 0);
    EXPECT_EQ(TypesOf(*sum), (std::vector<int>{24, 3}));
    // The same run-time id is used for both pulls on purpose: the second must be answered from the
    // stored sum without asking the source again.
    const int id = Id();
    EXPECT_EQ(sum->R2L_GetInt(id, 0), 6);
    EXPECT_EQ(sum->R2L_GetInt(id, 0), 6);
    EXPECT_EQ(ints->pulls, 1); // one sum per wave
    // The source now returns a null pointer. A new id is needed for the change to be noticed, and
    // the sum of nothing is 0.
    ints->ints.reset();
    EXPECT_EQ(sum->R2L_GetInt(Id(), 0), 0);

    auto* length = Add(1172);
    EXPECT_EQ(length->R2L_GetInt(Id(), 0), 0); // Template
    CSource* text = Source(ctString);
    text->s = "abc";
    Link(text, 0, length, 0);
    EXPECT_EQ(TypesOf(*length), (std::vector<int>{1, 3}));
    EXPECT_EQ(length->R2L_GetInt(Id(), 0), 3);

    // Length passes every trigger on; Add once per wave.
    CSink* lengthSink = Sink(length);
    auto* add = Add(1042);
    CSink* addSink = Sink(add);
    // Both rounds share one id. Length sends on the two triggers that reach its input, while Add
    // answers only the first of the two on its inputs, so one wave through both does not fire the
    // output twice.
    const int wave = Id();
    for (short input : {0, 1}) {
        length->L2R_TriggerId(wave, 0);
        add->L2R_TriggerId(wave, input);
    }
    EXPECT_EQ(lengthSink->triggers.size(), 2u);
    EXPECT_EQ(addSink->triggers.size(), 1u);
}

TEST_F(ArithmeticTest, OlderIdsCreateTheGenericClassWithFixedInputs)
{
    const struct {
        short id, created;
        std::vector<int> inputTypes;
        // Where set, every input keeps its type and the list of fixed inputs must be 0 up to the
        // last one. The ids without it are the ones whose inputs start as type 20, which links may
        // still settle.
        bool fixed;
    } cases[] = {
        {59, 1042, {2, 2}, true},     {127, 1042, {20, 20}, false}, {128, 1042, {1, 1}, true},
        {292, 1042, {3, 3}, true},    {359, 1042, {23, 2}, true},   {360, 1042, {23, 23}, true},
        {63, 1043, {2, 2}, true},     {291, 1043, {3, 3}, true},    {548, 1043, {23, 2}, true},
        {549, 1043, {23, 23}, true},  {56, 1044, {2, 2}, true},     {164, 1044, {20, 20}, false},
        {289, 1044, {3, 3}, true},    {358, 1044, {23, 2}, true},   {502, 1044, {23, 23}, true},
        {66, 1045, {2, 2}, true},     {174, 1045, {20, 20}, false}, {290, 1045, {3, 3}, true},
        {173, 1170, {20, 20}, false}, {301, 1170, {3, 3}, true},    {58, 1046, {2, 2}, true},
        {299, 1046, {3, 3}, true},    {57, 1047, {2, 2}, true},     {300, 1047, {3, 3}, true},
        {302, 1166, {3}, true},       {304, 1166, {2}, true},       {547, 1166, {23}, true},
        {434, 1172, {1}, true},       {148, 1168, {23}, true},
    };
    for (const auto& c : cases) {
        auto* component = Add<CInstAllBase>(c.id);
        ASSERT_NE(component, nullptr);
        // The component carries the newer id from the moment it is created, so the older one does
        // not survive into a saved file.
        EXPECT_EQ(component->GetTypeId(), c.created) << c.id;
        std::vector<int> types;
        for (int i = 0; i < component->GetInputCount(); ++i)
            types.push_back(component->GetInput(i)->GetType());
        EXPECT_EQ(types, c.inputTypes) << c.id;
        std::vector<int> fixed;
        if (c.fixed)
            for (int i = 0; i < static_cast<int>(c.inputTypes.size()); ++i)
                fixed.push_back(i);
        EXPECT_EQ(component->GetFixedInputs(), fixed) << c.id;
    }
}

TEST_F(ArithmeticTest, OlderRecordsLoadAndSaveAsTheGenericId)
{
    // Older than 128: nothing read; the constructor's fixed types settle the rows.
    auto* old = LoadInto<CInstAllBase>(59, {}, 120);
    EXPECT_EQ(TypesOf(*old), (std::vector<int>{2, 2, 2}));

    // Id 128 saved no type data: a String Add, saved as 1042 with the full data.
    std::vector<BYTE> sentinel = SavedBytes([](CArchive& ar) { ar << -99; });
    auto* strings = LoadInto<CInstAllBase>(128, sentinel, 150);
    EXPECT_EQ(TypesOf(*strings), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(strings->GetTypeId(), 1042);
    // The same bytes serve twice: as the result expected from saving here, and as the input of the
    // generic record loaded further down.
    const std::vector<BYTE> expected = SavedBytes([](CArchive& ar) {
        for (int v : {2, 1, 1, 1, 1, 2, 0, 1, 0})
            ar << v;
    });
    EXPECT_EQ(SaveDataOf(*strings), expected);
    const std::vector<BYTE> record = SavedBytes([&](CArchive& ar) { strings->Save(ar); });
    ASSERT_GE(record.size(), 2u);
    // The full record opens with the type id, low byte first: 0x12 and 0x04 make 0x0412, which is
    // 1042. The shift binds tighter than the bitwise or, so no brackets are needed.
    EXPECT_EQ(record[0] | record[1] << 8, 1042);

    // Generic records load back into the generic id.
    auto* copy = LoadInto<CInstAllBase>(1042, expected, 160);
    EXPECT_EQ(TypesOf(*copy), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(copy->GetFixedInputs(), (std::vector<int>{0, 1}));

    // Divide 174 reads nothing and settles from its links when initialised.
    auto* divide = LoadInto<CInstAllBase>(174, sentinel, 160);
    CSource* f = Source(ctFloat);
    // Linked through the module and not through the fixture's helper, so neither connector is told
    // of the change. The types therefore remain 20 until Initialise looks at the links and settles
    // on Float.
    root->CreateLink(f, divide, 0, 0);
    EXPECT_EQ(TypesOf(*divide), (std::vector<int>{20, 20, 20}));
    divide->Initialise();
    EXPECT_EQ(TypesOf(*divide), (std::vector<int>{2, 2, 2}));
}

} // namespace
