// Comparisons on every type, the comparison that passes triggers on, and
// the change detector with its remembered value.

#include "AdaptiveFixture.h"
#include "components/data/adaptive/InstAllChanged.h"
#include "components/data/adaptive/InstAllCompare.h"

#include <limits>

namespace {

using namespace qmtest;

// A comparison with NaN by =, <, <=, > or >= is false, so this value tells a real >= from a
// negated <: 2 >= NaN must be false, while !(2 < NaN) would be true.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The type id chooses the operator. The order here is also the order of the expected[5] columns in
// the tables below.
constexpr short kEqual = 1048, kLess = 1049, kLessOrEqual = 1050, kGreater = 1051, kGreaterOrEqual = 1052;

// Comparison() builds one component with two named sources, the test then sets the values the
// sources hold, and Pull() asks for the answer. The source names go into the shared log when they
// are pulled, which lets a test check the order of evaluation as well as the result.
class CompareTest : public AdaptiveFixture {
protected:
    // A comparison whose inputs are linked to two sources of the type.
    CInst* Comparison(short typeId, int type)
    {
        CInst* compare = Add(typeId);
        first = Source(type, "0");
        second = Source(type, "1");
        // Linking also gives the inputs the type of the sources, so the component needs no
        // separate typing step.
        Link(first, 0, compare, 0);
        Link(second, 0, compare, 1);
        // Cleared last, so that the log holds nothing but the pulls of the test itself.
        log.clear();
        return compare;
    }
    // Takes a new id for each pull, so a test can change a source and ask the same component
    // again.
    bool Pull(CInst* compare) { return compare->R2L_GetBoolean(Id(), 0); }

    // Both pointers follow the latest call of Comparison(). After a second call they no longer
    // reach the sources of the first component.
    CSource* first = nullptr;
    CSource* second = nullptr;
};

TEST_F(CompareTest, ScalarOperatorsOnEveryType)
{
    // k indexes this array and expected[] together, so the two orders must stay the same.
    const short operators[] = {kEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual};
    // Expected answers for =, <, <=, >, >= of (input 0, input 1).
    const struct {
        // The type decides which member of the sources counts. The same two numbers serve as
        // float, int and Boolean inputs.
        int type;
        float f0, f1;
        bool expected[5];
    } floats[] = {
        {ctFloat, 1, 2, {false, true, true, false, false}},
        {ctFloat, 2, 1, {false, false, false, true, true}},
        {ctFloat, 2, 2, {true, false, true, false, true}},
        {ctFloat, kNaN, 2, {false, false, false, false, false}},
        {ctFloat, 2, kNaN, {false, false, false, false, false}},
        {ctInt, -5, 3, {false, true, true, false, false}},
        {ctBoolean, 0, 1, {false, true, true, false, false}},
        {ctBoolean, 1, 1, {true, false, true, false, true}},
    };
    for (const auto& c : floats)
        for (int k = 0; k < 5; ++k) {
            // A new component and new sources for each operator, so no value or type carries over
            // from the case before.
            CInst* compare = Comparison(operators[k], c.type);
            first->f = c.f0;
            second->f = c.f1;
            first->i = static_cast<int>(c.f0);
            second->i = static_cast<int>(c.f1);
            // 0 becomes false and other numbers true, so the row 0, 1 compares false with true and
            // expects false to be the smaller.
            first->b = c.f0 != 0;
            second->b = c.f1 != 0;
            EXPECT_EQ(Pull(compare), c.expected[k]) << "type " << c.type << " op " << k << " " << c.f0 << " " << c.f1;
            // Input 1 is pulled before input 0.
            EXPECT_EQ(log, (std::vector<std::string>{"1", "0"}));
        }

    // Text is ordered by character code: 'a' is 97 and 'A' is 65, so "abc" is greater than "ABC"
    // and not equal to it.
    const struct {
        const char *a, *b;
        bool expected[5];
    } texts[] = {
        {"abc", "ABC", {false, false, false, true, true}}, // case-sensitive
        {"abc", "abd", {false, true, true, false, false}},
        {"abc", "abc", {true, false, true, false, true}},
    };
    for (const auto& c : texts)
        for (int k = 0; k < 5; ++k) {
            CInst* compare = Comparison(operators[k], ctString);
            first->s = c.a;
            second->s = c.b;
            EXPECT_EQ(Pull(compare), c.expected[k]) << c.a << " " << c.b << " op " << k;
        }

    // Other types of input 0 answer false; older ids map onto the generic ones.
    EXPECT_FALSE(Pull(Add(kEqual)));
    // The component is made with id 95 but reports the generic id, and its input is already typed
    // without a link.
    auto* legacy = Add<CInstAllCompare>(95);
    EXPECT_EQ(legacy->GetTypeId(), kEqual);
    EXPECT_EQ(legacy->GetOperator(), CompareOperator::Equal);
    EXPECT_EQ(legacy->GetInput(0)->GetType(), ctInt);
    // Here input 0 alone is listed as fixed. The one-type form loaded further below lists both
    // inputs.
    EXPECT_EQ(legacy->GetFixedInputs(), (std::vector<int>{0}));
    auto* less = Add<CInstAllCompare>(208);
    EXPECT_EQ(less->GetTypeId(), kLess);
    EXPECT_EQ(less->GetInput(0)->GetType(), ctFloat);
}

// The operator has to hold for every pair of elements, and the lengths have to match. This is not
// dictionary order: {1, 2} < {2, 2} is false because the second pair, 2 < 2, fails, although the
// first pair holds.
TEST_F(CompareTest, ArraysCompareElementPairs)
{
    const struct {
        short op;
        // In the first row both existing pairs satisfy >=, and the extra 3 alone makes the answer
        // false. Two empty arrays have no pair that could fail, so even < answers true.
        IntArray a, b;
        bool expected;
    } ints[] = {
        {kGreaterOrEqual, {1, 2}, {1, 2, 3}, false},
        {kGreaterOrEqual, {2, 3}, {1, 3}, true},
        {kGreaterOrEqual, {}, {}, true},
        {kLess, {}, {}, true},
        {kEqual, {1, 2}, {1, 2}, true},
        {kEqual, {1, 2}, {1, 3}, false},
        {kLess, {1, 2}, {2, 2}, false},
        {kLessOrEqual, {1, 2}, {2, 2}, true},
    };
    for (const auto& c : ints) {
        CInst* compare = Comparison(c.op, ctIntArray);
        first->ints = c.a;
        second->ints = c.b;
        // The inputs come first, then the output: both inputs took the array type and the output
        // kept its own.
        EXPECT_EQ(TypesOf(*compare), (std::vector<int>{24, 24, 15}));
        EXPECT_EQ(Pull(compare), c.expected) << c.op;
    }

    // A NaN pair passes the ordering operators but not equal.
    for (short op : {kLess, kLessOrEqual, kGreater, kGreaterOrEqual, kEqual}) {
        // Single floats behave differently: the table in the test above expects false for NaN < 2.
        // Sharing one element comparison between the two forms would break one of these tests.
        CInst* compare = Comparison(op, ctFloatArray);
        first->floats = FloatArray{kNaN};
        second->floats = FloatArray{1};
        EXPECT_EQ(Pull(compare), op != kEqual) << op;
    }

    // No array on one side: false.
    CInst* missing = Comparison(kEqual, ctStringArray);
    // An empty array is a value and differs from having none. With only this side set the answer
    // is false; once the other side is empty too, it is true.
    first->strings = StringArray{};
    EXPECT_FALSE(Pull(missing));
    second->strings = StringArray{};
    EXPECT_TRUE(Pull(missing));
    // Elements of string arrays are compared with case, as single strings are: "B" and "b" differ.
    first->strings = StringArray{"a", "B"};
    second->strings = StringArray{"a", "b"};
    EXPECT_FALSE(Pull(missing));
}

TEST_F(CompareTest, TriggersPassOnceAndOnlyWhenTheComparisonHolds)
{
    CInst* compare = Comparison(kEqual, ctInt);
    CSink* sink = Sink(compare);
    // One id stands for one wave. It arrives at both inputs, and the second arrival must not be
    // passed on again.
    const int wave = Id();
    compare->L2R_TriggerId(wave, 0);
    compare->L2R_TriggerId(wave, 1);
    EXPECT_EQ(sink->triggers.size(), 1u); // without looking at the values

    // This call points first and second at the sources of the gate, so the values set below no
    // longer concern compare.
    CInst* gate = Comparison(622, ctInt);
    EXPECT_EQ(TypesOf(*gate), (std::vector<int>{3, 3, 9}));
    CSink* passed = Sink(gate);
    first->i = second->i = 4;
    const int id = Id();
    gate->L2R_TriggerId(id, 0);
    gate->L2R_TriggerId(id, 1);
    ASSERT_EQ(passed->triggers.size(), 1u);
    // The gate hands on the id it received and does not make a new one.
    EXPECT_EQ(passed->triggers[0].first, id);
    // 4 and 5 are not equal, so a trigger with a fresh id is held back and the count stays at 1.
    second->i = 5;
    gate->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(passed->triggers.size(), 1u);
    auto* greater = Add<CInstAllCompareTrigger>(625);
    EXPECT_EQ(greater->GetOperator(), CompareOperator::Greater);
}

TEST_F(CompareTest, CompareReadsVersions148To151InTheOneTypeForm)
{
    // The form holds a single type, 2, and loading puts it on both inputs.
    const std::vector<BYTE> oneType = SavedBytes([](CArchive& ar) { ar << BYTE{1} << 2 << -99; });
    // The same bytes must give the same result in all three versions, 147 included.
    for (WORD version : {147, 148, 151}) {
        auto* compare = LoadInto<CInstAllCompare>(kLess, oneType, version);
        EXPECT_EQ(TypesOf(*compare), (std::vector<int>{2, 2, 15})) << version;
        EXPECT_EQ(compare->GetFixedInputs(), (std::vector<int>{0, 1})) << version;
    }
}

// The detector is fed by one source and watched by one sink. A trigger makes it read the source
// and compare the value with the one it remembers; the sink counts how often that counted as a
// change.
class ChangedTest : public AdaptiveFixture {
protected:
    ChangedTest()
    {
        changed = Add<CInstAllChanged>(1058);
        sink = Sink(changed);
    }
    // Types the detector through the link. Linking already takes the value of the source, so a
    // test that needs another starting value sets it afterwards and sends one trigger.
    void Feed(int type)
    {
        input = Source(type);
        Link(input, 0, changed, 0);
        // Counts start from zero after the link is made.
        sink->triggers.clear();
    }

    CInstAllChanged* changed = nullptr;
    CSink* sink = nullptr;
    CSource* input = nullptr;
};

TEST_F(ChangedTest, FiresOnlyOnAChangeWithANewId)
{
    Feed(ctInt);
    input->i = 5;
    // The value goes from 0 to 5 here, which fires; that trigger is dropped by the next line.
    changed->L2R_TriggerId(Id(), 0); // the link took 0 when it was made
    sink->triggers.clear();
    // Against the remembered 5 the first two values change nothing and 6 does, which gives one
    // trigger.
    for (int value : {5, 5, 6}) {
        input->i = value;
        changed->L2R_TriggerId(Id(), 0);
    }
    ASSERT_EQ(sink->triggers.size(), 1u);
    EXPECT_EQ(changed->R2L_GetInt(Id(), 0), 6);
    EXPECT_EQ(changed->R2L_GetFloat(Id(), 0), 0.0f); // not the output's type

    // A new id in the normal trigger mode, the incoming one in the high mode.
    const int id = Id();
    input->i = 7;
    changed->L2R_TriggerId(id, 0);
    ASSERT_EQ(sink->triggers.size(), 2u);
    EXPECT_NE(sink->triggers[1].first, id);
    engine.triggerLimitMode = TriggerLimitMode::High;
    const int kept = Id();
    // The value has to change again, or nothing would fire and the id could not be checked.
    input->i = 8;
    changed->L2R_TriggerId(kept, 0);
    ASSERT_EQ(sink->triggers.size(), 3u);
    EXPECT_EQ(sink->triggers[2].first, kept);
}

TEST_F(ChangedTest, TheFirstCheckFiresWhateverTheValue)
{
    // Typed without a type change: no check has run.
    changed->GetInput(0)->SetType(ctFloat);
    // Setting the pin types directly goes around SetInputType(), which would have taken a value.
    changed->GetOutput(0)->SetType(ctFloat);
    changed->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(sink->triggers.size(), 1u);

    // A NaN never equals the remembered value.
    CSource* f = Source(ctFloat);
    // The arguments run source, target, then the two pin numbers, unlike Link() of the fixture.
    root->CreateLink(f, changed, 0, 0);
    f->f = kNaN;
    changed->L2R_TriggerId(Id(), 0);
    changed->L2R_TriggerId(Id(), 0);
    // One trigger from the unlinked check and one from each of the two NaN checks.
    EXPECT_EQ(sink->triggers.size(), 3u);
}

TEST_F(ChangedTest, ArraysChangeByElementOrLength)
{
    Feed(ctFloatArray);
    input->floats = FloatArray{1, 2};
    // Moves the remembered array to {1, 2}, so that the first step below is no change.
    changed->L2R_TriggerId(Id(), 0);
    sink->triggers.clear();
    // Each step is compared with the one before it, so the order matters. {1, 3, 0} fires after
    // {1, 3} although the common elements agree, because the length differs.
    const std::pair<FloatArray, bool> steps[] = {
        {{1, 2}, false}, {{1, 3}, true}, {{1, 3, 0}, true}, {{1, 3, 0}, false}, {{}, true},
    };
    for (const auto& [value, fires] : steps) {
        input->floats = value;
        const std::size_t before = sink->triggers.size();
        changed->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(sink->triggers.size(), before + (fires ? 1 : 0)) << value.size();
    }
    input->floats.reset(); // no array: the empty one, unchanged
    changed->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(sink->triggers.size(), 3u);
}

TEST_F(ChangedTest, ATypeChangeTakesTheValueWithoutFiring)
{
    Feed(ctInt);
    input->i = 3;
    changed->L2R_TriggerId(Id(), 0);
    // The source gets its new type and value first, since SetInputType() reads the source at once
    // and remembers 2.5.
    input->GetOutput(0)->SetType(ctFloat);
    input->f = 2.5f;
    changed->SetInputType(0, ctFloat);
    EXPECT_EQ(changed->GetBufferKind(), CInstAllChanged::kFloat);
    EXPECT_EQ(changed->R2L_GetFloat(Id(), 0), 2.5f);
    sink->triggers.clear();
    // The source still gives 2.5, the value taken with the type, so this trigger finds no change.
    changed->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(sink->triggers.empty());
}

TEST_F(ChangedTest, TheRememberedValueSurvivesSaveAndLoad)
{
    Feed(ctString);
    input->s = "same";
    changed->L2R_TriggerId(Id(), 0);
    const std::vector<BYTE> saved = SaveDataOf(*changed);
    const std::vector<BYTE> expected = SavedBytes([](CArchive& ar) {
        // The type stands in second and fourth place, 1 for a string, as the table of kinds below
        // shows with k.type. The remembered value follows at the end.
        for (int v : {1, 1, 1, 1, 0, 0})
            ar << v;
        ar << CString("same");
    });
    EXPECT_EQ(saved, expected);

    auto* copy = LoadInto<CInstAllChanged>(1058, saved, 160);
    // Answered from the loaded value: nothing is linked to the copy yet.
    EXPECT_EQ(copy->R2L_GetString(Id(), 0), CString("same"));
    CSource* again = Source(ctString);
    // Set before linking, because a link takes the value; an empty string would replace the one
    // that was loaded.
    again->s = "same";
    Link(again, 0, copy, 0);
    CSink* copySink = Sink(copy);
    copy->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(copySink->triggers.empty());
    again->s = "other";
    copy->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(copySink->triggers.size(), 1u);

    // Every kind writes and reads its own form; a buffer of another kind
    // writes the zero value.
    const struct {
        // The zero value depends on the kind: a colour writes 0xFF000000 and not 0, an area four
        // floats, and an array the int 0.
        int type;
        std::function<void(CArchive&)> value;
    } kinds[] = {
        {ctFloat, [](CArchive& ar) { ar << 0.0f; }},
        {ctColour, [](CArchive& ar) { ar << DWORD{0xFF000000}; }},
        {ctArea, [](CArchive& ar) { ar << 0.0f << 0.0f << 0.0f << 0.0f; }},
        {ctBoolean, [](CArchive& ar) { ar << BYTE{0}; }},
        {ctStringArray, [](CArchive& ar) { ar << 0; }},
    };
    for (const auto& k : kinds) {
        auto* fresh = Add<CInstAllChanged>(1058);
        // Typed pin by pin so that no value is taken and the buffer does not match the type.
        fresh->GetInput(0)->SetType(k.type);
        fresh->GetOutput(0)->SetType(k.type);
        const std::vector<BYTE> zero = SavedBytes([&](CArchive& ar) {
            for (int v : {1, k.type, 1, k.type, 0, 0})
                ar << v;
            k.value(ar);
        });
        EXPECT_EQ(SaveDataOf(*fresh), zero) << k.type;
    }

    // Areas and colours round-trip; files before 132 hold no value.
    auto* area = Add<CInstAllChanged>(1058);
    CSource* areaSource = Source(ctArea);
    // Set before the link, which takes the area. No trigger is needed before saving.
    areaSource->area = RectF(1, 2, 3, 4);
    Link(areaSource, 0, area, 0);
    EXPECT_EQ(TypesOf(*area), (std::vector<int>{8, 8}));
    auto* areaCopy = LoadInto<CInstAllChanged>(1058, SaveDataOf(*area), 160);
    const RectF* loaded = areaCopy->R2L_GetArea(Id(), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width, 3.0f);
    // This form ends after the types, so loading leaves the detector without a buffer of any kind.
    const std::vector<BYTE> oldForm = SavedBytes([](CArchive& ar) { ar << BYTE{0} << 3 << -99; });
    auto* old = LoadInto<CInstAllChanged>(1058, oldForm, 131);
    EXPECT_EQ(old->GetBufferKind(), CInstAllChanged::kNone);
}

} // namespace
