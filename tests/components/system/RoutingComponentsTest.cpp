// The trigger and voice routing components: the divider's count, the
// trigger-to-index row that grows with its links and its saved count, the
// voice layer tags, and the trigger thread that fires from a thread of its
// own and is cancelled when its component goes.

#include "../data/adaptive/AdaptiveFixture.h"
#include "components/system/InstTriggerDiv.h"
#include "components/system/InstTriggerThread.h"
#include "components/system/InstTriggerToIndex.h"
#include "components/system/InstVoiceFilterLayer.h"
#include "engine/Synth.h"

#include <tuple>

namespace {

using namespace qmtest;

// A component type the type table leaves empty: one input that records the
// voice notifications it hears.
constexpr short kVoiceSinkType = 962;

// Each voice override keeps only its kind letter, the voice, the note and the tag, so a test can
// compare a whole run of notifications, in order, with one vector.
class CVoiceSink : public CInst {
public:
    using CInst::CInst;
    void L2R_VoiceNew(int, int voice, int note, float, int tag, IVoices*, short) override
    {
        Note('N', voice, note, tag);
    }
    void L2R_VoiceAttack(int, int voice, int note, float, int tag, short) override { Note('A', voice, note, tag); }
    void L2R_VoiceUpdate(int, int voice, int note, float, int tag, short) override { Note('U', voice, note, tag); }
    void L2R_VoiceRelease(int, int voice, int note, float, int tag, short) override { Note('R', voice, note, tag); }
    // Keeps the id along with the index, so a test can tell whether a component passed on the id
    // it was given or drew another. The call runs on whatever thread fires, and so does the step
    // of tally.
    void L2R_TriggerId(int id, short index) override
    {
        triggers.emplace_back(id, index);
        if (tally)
            ++*tally;
    }
    void Note(char kind, int voice, int note, int tag) { heard.emplace_back(kind, voice, note, tag); }
    std::vector<std::tuple<char, int, int, int>> heard;
    std::vector<std::pair<int, short>> triggers;
    int* tally = nullptr; // counts triggers where the test can read it after the sink is gone
};

// The static local runs the lambda once per process, however many fixtures are built, so the
// symbol and its creator are registered a single time. Both fixtures call this in their
// constructors, before a test body asks for kVoiceSinkType.
void EnsureVoiceSinkSymbol()
{
    static const bool built = [] {
        CPrimitiveSymbol& sink = CreatePrimitiveSymbol(kVoiceSinkType);
        sink.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
        sink.AddInputPin(1, ctVoices, "in");
        RegisterComponentCreator(kVoiceSinkType, CreateComponentOf<CVoiceSink>);
        return true;
    }();
    (void)built;
}

class RoutingTest : public AdaptiveFixture {
protected:
    RoutingTest() { EnsureVoiceSinkSymbol(); }

    // Feeds an int input from a new source. The source is returned still linked, so a test can
    // later write to its value and trigger the input, with no new link.
    CSource* IntInto(CInst* c, int input, int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    CSource* IntsInto(CInst* c, int input, IntArray values)
    {
        CSource* source = Source(ctIntArray);
        source->ints = std::move(values);
        Link(source, 0, c, input);
        return source;
    }
    // The 1-based numbers of the triggers that passed, of count sent.
    std::vector<int> Passed(CInstTriggerDiv* divider, CSink* sink, int count)
    {
        std::vector<int> passed;
        // A pass is seen as growth of the sink's list, so the sink must already be linked to the
        // divider. Counting starts from wherever the divider stands, not from zero.
        for (int n = 1; n <= count; ++n) {
            const std::size_t before = sink->triggers.size();
            divider->L2R_TriggerId(Id(), 0);
            if (sink->triggers.size() > before)
                passed.push_back(n);
        }
        return passed;
    }
};

TEST_F(RoutingTest, DividerPassesEveryNthTriggerAndRestartsOnANewDivisor)
{
    // Divisor 3 over ten triggers passes the third, sixth and ninth and leaves the tenth as a
    // count of one. Zero and negative divisors must act like 1 and let everything through.
    const struct {
        int divisor;
        std::vector<int> passed; // of ten triggers
    } rows[] = {
        {3, {3, 6, 9}},
        {4, {4, 8}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {-2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& row : rows) {
        auto* divider = Add<CInstTriggerDiv>(CInstTriggerDiv::kTypeId);
        ASSERT_EQ(divider->GetInputCount(), 2);
        ASSERT_EQ(divider->GetOutputCount(), 1);
        IntInto(divider, 1, row.divisor);
        divider->Initialise();
        CSink* sink = Sink(divider);
        EXPECT_EQ(Passed(divider, sink, 10), row.passed) << row.divisor;
    }

    auto* divider = Add<CInstTriggerDiv>(CInstTriggerDiv::kTypeId);
    CSource* divisor = IntInto(divider, 1, 3);
    divider->Initialise();
    CSink* sink = Sink(divider);
    EXPECT_EQ(Passed(divider, sink, 2), std::vector<int>{});
    // The count stands at two of three here. If the trigger on input 1 did not restart it, the
    // next trigger would already satisfy the new divisor 2 and Passed would return 1 instead of 2.
    divisor->i = 2;
    divider->L2R_TriggerId(Id(), 1); // the count starts again: two more, not one
    EXPECT_EQ(Passed(divider, sink, 2), std::vector<int>{2});
    // Passed triggers keep their id; the divisor input is active only while linked.
    const int id = Id();
    // The pass just before left the count at zero, so the first of these two is held back and the
    // second goes through with its id.
    divider->L2R_TriggerId(id, 0);
    divider->L2R_TriggerId(id, 0);
    EXPECT_EQ(sink->triggers.back().first, id);
    EXPECT_FALSE(divider->IsInputActive(0));
    EXPECT_TRUE(divider->IsInputActive(1));
    EXPECT_FALSE(Add<CInstTriggerDiv>(CInstTriggerDiv::kTypeId)->IsInputActive(1));
}

TEST_F(RoutingTest, TriggerToIndexKeepsOneFreeInputAndReportsTheInputThatFired)
{
    auto* index = Add<CInstTriggerToIndex>(CInstTriggerToIndex::kTypeId);
    ASSERT_EQ(index->GetInputCount(), 1);
    ASSERT_EQ(index->GetOutputCount(), 1);
    EXPECT_EQ(index->GetOutput(0)->GetType(), ctInt);
    CSink* sink = Sink(index);

    CSource* first = Source(ctTrigger);
    CSource* second = Source(ctTrigger);
    // Order matters: input 1 exists only because the link to input 0 made the row grow. Two links
    // take the count from 1 to 2 to 3, so one unlinked input is always left at the end.
    Link(first, 0, index, 0);
    CLink* secondLink = Link(second, 0, index, 1);
    EXPECT_EQ(index->GetInputCount(), 3);
    for (int i = 0; i < index->GetInputCount(); ++i)
        EXPECT_EQ(index->GetInput(i)->GetType(), ctTrigger) << i;
    EXPECT_FALSE(sink->triggers.empty()) << "a link change fires the output";

    const int id = Id();
    index->L2R_TriggerId(id, 1);
    // The index is kept after the trigger: this reading brings an Id() of its own and must still
    // answer 1, the input that fired.
    EXPECT_EQ(index->R2L_GetInt(Id(), 0), 1);
    EXPECT_EQ(sink->triggers.back().first, id);

    // The test reports the change itself by calling OnInputLinksChanged after Unlink. The row then
    // shrinks from 3 to 2, and the input taken off is held as a spare.
    Unlink(secondLink);
    index->OnInputLinksChanged(1);
    EXPECT_EQ(index->GetInputCount(), 2);
    EXPECT_EQ(index->GetSpareCount(), 1u);
    // The spare comes back as the next input.
    Link(second, 0, index, 1);
    EXPECT_EQ(index->GetInputCount(), 3);
    EXPECT_EQ(index->GetSpareCount(), 0u);
}

TEST_F(RoutingTest, TriggerToIndexSavesItsInputCountAndReadsEveryLayout)
{
    auto* index = Add<CInstTriggerToIndex>(CInstTriggerToIndex::kTypeId);
    for (int input = 0; input < 3; ++input)
        Link(Source(ctTrigger), 0, index, input);
    ASSERT_EQ(index->GetInputCount(), 4);
    const std::vector<BYTE> saved = SaveDataOf(*index);
    // The record holds 3, one less than the four inputs the row shows, since the free input at the
    // end is not counted. It is a four-byte integer with the low byte first.
    EXPECT_EQ(saved, (std::vector<BYTE>{3, 0, 0, 0}));

    // The 9 bytes are filler: a loader that took them for the count, or started at the wrong
    // offset, would give another number of inputs. The stored 3 becomes 3 + 1 = 4 inputs in the
    // three newer layouts and 5 in version 127.
    const struct {
        WORD version;
        std::vector<BYTE> bytes;
        int inputs;
    } rows[] = {
        {160, saved, 4},
        {148, {3, 0, 0, 0}, 4},
        {130, {1, 9, 9, 9, 9, 3, 0, 0, 0, 9, 9, 9, 9}, 4}, // flag, padding, count, padding
        {127, {3, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9}, 5},    // count, padding; one more than stored
    };
    for (const auto& row : rows) {
        auto* loaded = LoadInto<CInstTriggerToIndex>(CInstTriggerToIndex::kTypeId, row.bytes, row.version);
        EXPECT_EQ(loaded->GetInputCount(), row.inputs) << row.version;
        // Looks at the last input the row should have, so one added during loading without its
        // trigger type would show.
        EXPECT_EQ(loaded->GetInput(row.inputs - 1)->GetType(), ctTrigger) << row.version;
    }
}

TEST_F(RoutingTest, VoiceLayerTagsEachVoiceByItsNoteAndVelocityRanges)
{
    // Layer i covers lowNotes[i] to highNotes[i] and, when velocity arrays are given, the same
    // span of velocities; its tag is values[i]. Note 64 lies in 60 to 127, so layer 1 gives 20.
    // Empty velocity arrays set no limit, but empty note arrays match nothing and give -1. With
    // one value for two layers, a match on layer 1 gives 1. Note 0x140 is matched by its low byte,
    // 64, yet reaches the sink as 0x140.
    const struct {
        const char* name;
        IntArray lowNotes, highNotes, lowVelocities, highVelocities, values;
        int note;
        float velocity;
        int tag;
    } rows[] = {
        {"upper layer", {0, 60}, {59, 127}, {}, {}, {10, 20}, 64, 100.0f, 20},
        {"lower layer", {0, 60}, {59, 127}, {}, {}, {10, 20}, 30, 100.0f, 10},
        {"no ranges", {}, {}, {}, {}, {10, 20}, 64, 100.0f, -1},
        {"in no layer", {0, 60}, {10, 70}, {}, {}, {10, 20}, 30, 100.0f, -1},
        {"values too short", {0, 60}, {59, 127}, {}, {}, {10}, 64, 100.0f, 1},
        {"velocity decides", {0, 0}, {127, 127}, {0, 64}, {63, 127}, {5, 6}, 64, 80.0f, 6},
        {"first match wins", {0, 0}, {127, 127}, {}, {}, {7, 8}, 64, 80.0f, 7},
        {"note's low byte", {0, 60}, {59, 127}, {}, {}, {10, 20}, 0x100 + 64, 100.0f, 20},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* layer = Add<CInstVoiceFilterLayer>(CInstVoiceFilterLayer::kTypeId);
        ASSERT_EQ(layer->GetInputCount(), 6);
        ASSERT_EQ(layer->GetOutputCount(), 1);
        // All five arrays are linked before Initialise, which reads them. A change made to a
        // source after that has no effect until its input is triggered.
        IntsInto(layer, 1, row.lowNotes);
        IntsInto(layer, 2, row.highNotes);
        IntsInto(layer, 3, row.lowVelocities);
        IntsInto(layer, 4, row.highVelocities);
        IntsInto(layer, 5, row.values);
        layer->Initialise();
        auto* sink = Add<CVoiceSink>(kVoiceSinkType);
        Link(layer, 0, sink, 0);

        // The incoming tag is 99, which no row expects, so a notification passed on with its tag
        // unchanged would fail the comparison below.
        layer->L2R_VoiceNew(Id(), 7, row.note, row.velocity, 99, nullptr, 0);
        layer->L2R_VoiceAttack(Id(), 7, row.note, row.velocity, 99, 0);
        layer->L2R_VoiceUpdate(Id(), 7, row.note, row.velocity, 99, 0);
        layer->L2R_VoiceRelease(Id(), 7, row.note, row.velocity, 99, 0);
        using Heard = std::tuple<char, int, int, int>;
        // All four kinds must arrive once, in the order sent, with voice and note untouched and
        // only the tag replaced.
        EXPECT_EQ(sink->heard, (std::vector<Heard>{{'N', 7, row.note, row.tag},
                                                   {'A', 7, row.note, row.tag},
                                                   {'U', 7, row.note, row.tag},
                                                   {'R', 7, row.note, row.tag}}));
    }
}

TEST_F(RoutingTest, VoiceLayerReadsOnlyTheArrayThatWasTriggered)
{
    auto* layer = Add<CInstVoiceFilterLayer>(CInstVoiceFilterLayer::kTypeId);
    CSource* lowNotes = IntsInto(layer, 1, {0, 60});
    IntsInto(layer, 2, {59, 127});
    CSource* values = IntsInto(layer, 5, {10, 20});
    layer->Initialise();
    EXPECT_EQ(layer->ChooseLayer(64, 1.0f), 20);
    // Both sources are changed before either input is triggered, so the steps below can show that
    // each trigger rereads its own array and leaves the other one stale.
    values->ints = IntArray{30, 40};
    lowNotes->ints = IntArray{0, 70};
    EXPECT_EQ(layer->ChooseLayer(64, 1.0f), 20) << "nothing read before a trigger";
    layer->L2R_TriggerId(Id(), 5);
    // The old low note 60 still puts 64 in layer 1, but the values are new, so the tag is 40 and
    // not 20.
    EXPECT_EQ(layer->ChooseLayer(64, 1.0f), 40);
    layer->L2R_TriggerId(Id(), 1);
    // The layers are now 0 to 59 and 70 to 127, so 64 falls in the gap between them.
    EXPECT_EQ(layer->ChooseLayer(64, 1.0f), -1);
    layer->L2R_TriggerId(Id(), 0); // the voice input reads nothing
    // Note 30 lies in layer 0, whose value is now 30; note and tag are the same number only by the
    // choice of data.
    EXPECT_EQ(layer->ChooseLayer(30, 1.0f), 30);
}

// Over a real engine, whose view mutex the worker takes before it fires.
class TriggerThreadTest : public ::testing::Test {
protected:
    TriggerThreadTest() { EnsureVoiceSinkSymbol(); }

    // Declared before root, so the engine is built first and destroyed last; root is constructed
    // with a pointer to it.
    CSynth synth;
    std::unique_ptr<CInstCustom> root = std::make_unique<CInstCustom>(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
};

TEST_F(TriggerThreadTest, FiresFromItsOwnThreadWithANewIdAndIsCancelledWhenItGoes)
{
    auto* thread = dynamic_cast<CInstTriggerThread*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstTriggerThread::kTypeId, &synth, 0, 0)));
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->GetInputCount(), 1);
    ASSERT_EQ(thread->GetOutputCount(), 1);
    auto* sink = dynamic_cast<CVoiceSink*>(
        root->GetContents().AddComponent(root->CreateComponent(kVoiceSinkType, &synth, 0, 0)));
    ASSERT_NE(sink, nullptr);
    // The symbol gives this pin the voices type. It is changed before the link is made, so that it
    // matches the trigger output it is joined to.
    sink->GetInput(0)->SetType(ctTrigger);
    root->CreateLink(thread, sink, 0, 0);

    // Drawn before any worker runs, so ids drawn later by the workers must be greater; a worker
    // that merely passed this one on would fail the check below.
    const int id = synth.NewRunTimeId();
    for (int n = 0; n < 3; ++n)
        thread->L2R_TriggerId(id, 0);
    // The workers append to the sink's list from their own threads, so the list may be read only
    // after they have finished.
    thread->WaitForWorkers();
    ASSERT_EQ(sink->triggers.size(), 3u);
    for (const auto& [firedId, index] : sink->triggers)
        EXPECT_GT(firedId, id) << "each worker draws an id of its own";
    EXPECT_FALSE(thread->IsInputActive(0));

    // While this thread holds the view mutex no worker can fire; deleting
    // the schematic cancels the pending one, and the delete does not wait
    // for the mutex. The worker is gone once the delete returns.
    int fired = 0;
    sink->tally = &fired;
    // The lock has to come before the trigger. Taken after it, the worker could fire first and the
    // count would be 1.
    synth.GetViewMutex().Lock();
    thread->L2R_TriggerId(synth.NewRunTimeId(), 0);
    // This destroys the sink together with the thread component, so a worker that outlived the
    // call would fire into a component that is gone.
    root->GetContents().Clear();
    synth.GetViewMutex().Unlock();
    EXPECT_EQ(fired, 0);
}

} // namespace
