/*
 * Exercises a conditional that looks a value up in a list of candidates, and two counters, one
 * plain and one with limits and modes. Linked sources supply the inputs, the tests pull a result
 * or send a trigger, and sinks record what comes out. A new id stands for a new wave, so an id is
 * used twice only where the once-per-wave rule is tested. For the counter with limits, a changed
 * source value counts only after a trigger or a link change on that input. Saved records are
 * compared byte for byte and loaded into new components.
 */
#include "../adaptive/AdaptiveFixture.h"
#include "components/data/selection/InstCounters.h"
#include "components/data/selection/InstIfThenElse.h"

#include <string>
#include <vector>

namespace {

using qmtest::AdaptiveFixture;
using qmtest::CSource;

class IfThenElseTest : public AdaptiveFixture {
protected:
    // Links one source to each of the six inputs, in this order: kind, value, operator,
    // candidates, results, default. The Template input is fed from a String source, so the value
    // always arrives as text.
    IfThenElseTest()
    {
        component = Add<CInstIfThenElse>(CInstIfThenElse::kTypeId);
        const int types[] = {ctString, ctTemplate, ctString, ctStringArray, ctStringArray, ctString};
        for (int k = 0; k < 6; ++k) {
            inputs.push_back(Source(types[k] == ctTemplate ? ctString : types[k], "in"));
            Link(inputs.back(), 0, component, k);
        }
        inputs[5]->s = "default";
    }
    // The value arrives as text and is read by the kind.
    std::string Answer(const char* kind, const char* value, const char* op, StringArray candidates, StringArray results)
    {
        inputs[0]->s = kind;
        inputs[1]->s = value;
        inputs[2]->s = op;
        inputs[3]->strings = std::move(candidates);
        inputs[4]->strings = std::move(results);
        // The new id makes this a new wave, so the changed inputs are read again.
        return component->R2L_GetString(Id(), 0).GetString();
    }

    CInstIfThenElse* component = nullptr;
    std::vector<CSource*> inputs;
};

TEST_F(IfThenElseTest, FirstMatchingCandidateGivesItsResult)
{
    const StringArray candidates = {"1", "5", "10"};
    const StringArray results = {"one", "five", "ten"};
    // The value stands on the left of the operator and the candidates are tried in order. For 5
    // with "<", 5 < 1 and 5 < 5 fail and 5 < 10 holds, so the answer is "ten". An empty operator
    // compares for equality, and "!=" gives the same answer as "=" here. As text "05" differs from
    // "5".
    const struct {
        const char* kind;
        const char* op;
        const char* value;
        const char* answer;
    } cases[] = {
        {"int", "=", "5", "five"},      {"INT", "", "10", "ten"},      {"int", "!=", "5", "five"},
        {"int", "<", "5", "ten"},       {"int", "<=", "1", "one"},     {"int", ">", "5", "one"},
        {"int", ">=", "11", "one"},     {"int", "<", "11", "default"}, {"int", "=", "7", "default"},
        {"text", "=", "05", "default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Answer(c.kind, c.value, c.op, candidates, results), c.answer) << c.kind << c.op << c.value;

    // Floats compare exactly: 0.1 as a 32-bit float is not the double 0.1.
    EXPECT_EQ(Answer("float", "0.1", "=", {"0.1", " 0.5"}, {"a", "b"}), "default");
    // 0.5 has an exact binary form, so it matches in both precisions, and the blank before the
    // candidate is skipped.
    EXPECT_EQ(Answer("Float", "0.5", "=", {"0.1", " 0.5"}, {"a", "b"}), "b");
    // The candidate "x" is not a number and does not match; "+2" is read with its sign, and 0.5 <
    // 2 holds.
    EXPECT_EQ(Answer("float", "0.5", "<", {"x", "+2"}, {"a", "b"}), "b");

    // Text compares bytes, case-sensitive; any other kind is text.
    EXPECT_EQ(Answer("text", "Abc", "=", {"abc", "Abc"}, {"lower", "upper"}), "upper");
    EXPECT_EQ(Answer("", "b", "<", {"a", "c"}, {"a", "c"}), "c");
    // Bytes compare as unsigned: 0xE9 is 233 and lies above 'z' at 122. As a signed char it would
    // be negative and sort below.
    EXPECT_EQ(Answer("", "\xe9", ">", {"z"}, {"above"}), "above");

    // Pairs only as far as both lists go; a missing list gives the default.
    EXPECT_EQ(Answer("int", "3", "=", {"1", "2", "3"}, {"a", "b"}), "default");
    // The third result has no candidate and is never reached.
    EXPECT_EQ(Answer("int", "2", "=", {"1", "2"}, {"a", "b", "c"}), "b");
    inputs[4]->strings.reset();
    // Pulled directly, because the helper would fill the results list again.
    EXPECT_EQ(component->R2L_GetString(Id(), 0), "default");
}

TEST_F(IfThenElseTest, PassesOnOncePerWave)
{
    qmtest::CSink* sink = Sink(component);
    const int id = Id();
    component->L2R_TriggerId(id, 1);
    // A different input but the same id, so this belongs to the wave already passed on and the
    // sink hears nothing more.
    component->L2R_TriggerId(id, 3);
    EXPECT_EQ(sink->triggers.size(), 1u);
}

class CounterTest : public AdaptiveFixture {};

TEST_F(CounterTest, CountsResetsAndWraps)
{
    auto* counter = Add<CInstCounter>(CInstCounter::kTypeId);
    qmtest::CSink* sink = Sink(counter);
    // Input 1 resets the counter and input 0 steps it.
    counter->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(sink->triggers.size(), 1u); // a reset at 0 still fires
    for (int k = 0; k < 3; ++k)
        counter->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(counter->R2L_GetInt(Id(), 0), 3);
    // The reset and the three steps fire once each.
    EXPECT_EQ(sink->triggers.size(), 4u);

    std::vector<BYTE> bytes = SaveDataOf(*counter);
    // The largest 32-bit int, low byte first, puts the counter one step before its wrap.
    bytes = {0xFF, 0xFF, 0xFF, 0x7F};
    auto* loaded = LoadInto<CInstCounter>(CInstCounter::kTypeId, bytes, 0);
    EXPECT_EQ(loaded->GetCount(), 2147483647);
    loaded->L2R_TriggerId(Id(), 0);
    // The step after 2147483647 goes to 0 and not to a negative number.
    EXPECT_EQ(loaded->GetCount(), 0);
    EXPECT_EQ(SaveDataOf(*counter), (std::vector<BYTE>{3, 0, 0, 0}));
}

class CounterUpDownTest : public AdaptiveFixture {
protected:
    CounterUpDownTest()
    {
        counter = Add<CInstCounterUpDown>(CInstCounterUpDown::kTypeId);
        for (int k = 0; k < 3; ++k) {
            sinks.push_back(Add<qmtest::CSink>(qmtest::kSinkType));
            // Output 0 carries the count, output 1 fires at the maximum and output 2 at the
            // minimum.
            sinks.back()->GetInput(0)->SetType(k == 0 ? ctInt : ctTrigger);
            Link(counter, k, sinks.back(), 0);
            // Linking may already have triggered the sinks, so the counts start from here.
            sinks.back()->triggers.clear();
        }
    }
    // An Int source on input index with the value.
    CSource* Limit(int index, int value)
    {
        CSource* source = Source(ctInt, "limit");
        source->i = value;
        Link(source, 0, counter, index);
        return source;
    }
    // Steps and the count after each.
    std::vector<int> Steps(int count)
    {
        std::vector<int> counts;
        for (int k = 0; k < count; ++k) {
            counter->L2R_TriggerId(Id(), 0);
            counts.push_back(counter->GetCount());
        }
        return counts;
    }
    size_t Fired(int output) { return sinks[static_cast<size_t>(output)]->triggers.size(); }

    CInstCounterUpDown* counter = nullptr;
    std::vector<qmtest::CSink*> sinks;
};

TEST_F(CounterUpDownTest, CountsUpToTheMaximum)
{
    EXPECT_EQ(Steps(2), (std::vector<int>{0, 0})); // a new counter's maximum is 0
    Limit(2, 3);
    // The maximum is reached on the third step and the fourth changes nothing. So output 1 fires
    // once, and output 0 fires three times, once for each real change.
    EXPECT_EQ(Steps(4), (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(Fired(1), 1u);
    EXPECT_EQ(Fired(0), 3u);
}

TEST_F(CounterUpDownTest, BackAndForthAndDown)
{
    Limit(2, 2);
    CSource* mode = Limit(4, CInstCounterUpDown::modeBackAndForth);
    // The count turns at both ends without resting there: up to 2, down to 0, then up again. Each
    // end is reached once.
    EXPECT_EQ(Steps(5), (std::vector<int>{1, 2, 1, 0, 1}));
    EXPECT_EQ(Fired(1), 1u);
    EXPECT_EQ(Fired(2), 1u);

    mode->i = CInstCounterUpDown::modeDown;
    // The counter keeps the mode it last read, so a new value needs a trigger on input 4.
    counter->L2R_TriggerId(Id(), 4);
    EXPECT_EQ(Steps(3), (std::vector<int>{0, 0, 0}));
    // Coming down from 1 reaches the minimum once more; the two steps spent at 0 add no further
    // trigger.
    EXPECT_EQ(Fired(2), 2u);
    for (int unknown : {5, -1}) {
        mode->i = unknown;
        counter->L2R_TriggerId(Id(), 4);
        counter->L2R_TriggerId(Id(), 1); // reset to the minimum: unchanged, nothing fires
        // With a mode outside the known ones the count does not rise from 0, although the maximum
        // of 2 would allow it.
        EXPECT_EQ(Steps(2), (std::vector<int>{0, 0}));
    }
}

TEST_F(CounterUpDownTest, LimitsAndResetValue)
{
    CSource* maximum = Limit(2, 10);
    CSource* reset = Limit(5, 20);
    EXPECT_EQ(counter->GetResetValue(), 10); // clamped into the limits
    CSource* minimum = Limit(3, 4);
    EXPECT_EQ(counter->GetMinimum(), 4);
    // The count was 0 and is lifted to the new minimum at once, without a step.
    EXPECT_EQ(counter->GetCount(), 4);
    counter->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(counter->GetCount(), 10);
    // The maximum output fires when a reset lands on the limit, just as it does for a step.
    EXPECT_EQ(Fired(1), 1u);

    // Unlinking a limit takes the unlinked value at once.
    Unlink(maximum->GetOutput(0)->GetLink(0));
    // The test tells the counter of the removed link itself, and the counter then falls back to
    // its value for an unlinked input.
    counter->OnInputLinksChanged(2);
    EXPECT_EQ(counter->GetMaximum(), CInstCounterUpDown::kUnlinkedMaximum);
    // The wanted reset value of 20 was kept beside the clamped one, so it returns as soon as the
    // limit allows it.
    EXPECT_EQ(counter->GetResetValue(), 20);
    Unlink(minimum->GetOutput(0)->GetLink(0));
    counter->OnInputLinksChanged(3);
    EXPECT_EQ(counter->GetMinimum(), 0);
    (void)reset;

    // The full record round-trips; an older one reads its limits at initialisation.
    const std::vector<BYTE> bytes = SaveDataOf(*counter);
    ASSERT_EQ(bytes.size(), 21u);
    auto* copy = LoadInto<CInstCounterUpDown>(CInstCounterUpDown::kTypeId, bytes, 102);
    EXPECT_EQ(SaveDataOf(*copy), bytes);
    // The older record has only the count, 7, and one byte for the direction, where 0 means down.
    const std::vector<BYTE> old = {7, 0, 0, 0, 0};
    auto* older = LoadInto<CInstCounterUpDown>(CInstCounterUpDown::kTypeId, old, 101);
    CSource* olderMaximum = Source(ctInt, "max");
    olderMaximum->i = 10;
    // The maximum must be linked before Initialise, which reads the limits this record lacks. With
    // 10 as the maximum the loaded 7 stays as it is.
    Link(olderMaximum, 0, older, 2);
    older->Initialise();
    EXPECT_EQ(older->GetCount(), 7);
    EXPECT_FALSE(older->IsDirectionUp());
}

} // namespace

namespace {

// A reset to the maximum in back-and-forth mode: the next step finds the
// count at the limit and turns, instead of staying there for good.
TEST_F(CounterUpDownTest, BackAndForthTurnsAfterAResetToALimit)
{
    Limit(2, 2);
    Limit(5, 2);
    Limit(4, CInstCounterUpDown::modeBackAndForth);
    counter->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(counter->GetCount(), 2);
    // After the reset the count is 2 while the direction is still up. The first step only turns it
    // and stays at 2, and the following ones give 1, 0 and 1.
    EXPECT_EQ(Steps(4), (std::vector<int>{2, 1, 0, 1}));
}

} // namespace
