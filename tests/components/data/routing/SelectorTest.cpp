// The selector: its growing inputs, type adoption, index clamping, which
// pulls and pushes pass, saved data, and in stream types the compiled
// choice: the selected source's slot read with no code of its own, only
// the selected branch compiled, and a re-link when the index changes.

#include "../adaptive/AdaptiveFixture.h"
#include "RoutingStreamFixture.h"
#include "components/data/routing/GrowingPins.h"
#include "components/data/routing/InstSelector.h"
#include "MidiSink.h"
#include "model/MidiMessage.h"
#include "platform/Gdiplus.h"
#include "model/PolyInitInfo.h"

namespace {

using namespace qmtest;

class SelectorTest : public AdaptiveFixture {
protected:
    CSource* Float(float value)
    {
        CSource* source = Source(ctFloat);
        source->f = value;
        return source;
    }
    CSource* Index(int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        return source;
    }
};

TEST_F(SelectorTest, DataInputsGrowBehindOneSpareAndTrimFromTheBottom)
{
    auto* selector = Add<CInstSelector>(137);
    EXPECT_EQ(TypesOf(*selector), (std::vector<int>{ctInt, ctTemplate, ctTemplate}));

    Link(Float(1.0f), 0, selector, 1);
    // Listed are the index input, the linked input, the new spare and then the output, which takes
    // the type together with the data input.
    EXPECT_EQ(TypesOf(*selector), (std::vector<int>{ctInt, ctFloat, ctTemplate, ctFloat}));
    EXPECT_EQ(selector->GetInput(2)->GetYOffset(), 7);
    CLink* middle = Link(Float(2.0f), 0, selector, 2);
    CLink* bottom = Link(Float(3.0f), 0, selector, 3);
    // The index input, three data inputs and the spare make five.
    EXPECT_EQ(selector->GetInputCount(), 5) << "one spare below three data inputs";

    Unlink(middle);
    // Removing the middle input would shift the one below it to another index, so a gap is kept as
    // long as a lower input is linked.
    EXPECT_EQ(selector->GetInputCount(), 5) << "a middle input keeps its place";
    EXPECT_EQ(selector->GetInput(2)->GetType(), ctFloat);

    Unlink(bottom);
    // With the bottom link gone, the earlier gap is trimmed too: input 2 becomes the spare, and
    // inputs 3 and 4 go to the reserve.
    EXPECT_EQ(TypesOf(*selector), (std::vector<int>{ctInt, ctFloat, ctTemplate, ctFloat}));
    EXPECT_EQ(selector->GetReserveCount(), 2u);

    // A reserved input comes back before a new one is made, at its old index.
    Link(Float(4.0f), 0, selector, 3);
    EXPECT_EQ(selector->GetInputCount(), 5);
    EXPECT_EQ(selector->GetReserveCount(), 0u);
    EXPECT_EQ(selector->GetInput(3)->GetIndex(), 3);
    EXPECT_EQ(selector->GetInput(3)->GetYOffset(), 9);
}

TEST_F(SelectorTest, TypeComesFromTheFirstLinkAndReturnsToTemplateWhenBare)
{
    auto* selector = Add<CInstSelector>(137);
    CLink* first = Link(Float(1.0f), 0, selector, 1);
    // An Int source on a selector that is already Float: the input takes the selector's type, not
    // the type of its source.
    CLink* other = Link(Index(5), 0, selector, 2);
    EXPECT_EQ(selector->GetCurrentType(), ctFloat) << "a typed selector keeps its type";
    EXPECT_EQ(selector->GetInput(2)->GetType(), ctFloat);
    Unlink(other);
    Unlink(first);
    EXPECT_EQ(TypesOf(*selector), (std::vector<int>{ctInt, ctTemplate, ctTemplate}));

    // A link on the output side types it as well; unlinking it frees it again.
    auto* sink = Add<CSink>(kSinkType);
    sink->GetInput(0)->SetType(ctString);
    CLink* out = Link(selector, 0, sink, 0);
    // A link on the output side types the output alone; the data input is still the unlinked spare
    // and stays Template.
    EXPECT_EQ(TypesOf(*selector), (std::vector<int>{ctInt, ctTemplate, ctString}));
    Unlink(out);
    EXPECT_EQ(selector->GetCurrentType(), ctTemplate);
}

TEST_F(SelectorTest, IndexIsClampedToTheDataInputs)
{
    auto* selector = Add<CInstSelector>(137);
    CSource* index = Index(0);
    Link(index, 0, selector, 0);
    EXPECT_EQ(selector->R2L_GetFloat(Id(), 0), 0.0f) << "no data input: the spare's empty value";
    EXPECT_EQ(selector->GetSelectedIndex(), 0);
    // Each round links the last input, which is the spare at that time, and the selector then
    // grows the next one.
    for (float value : {10.0f, 20.0f, 30.0f})
        Link(Float(value), 0, selector, selector->GetInputCount() - 1);

    // Below the range the first data input is taken and above it the last linked one: 99 gives 2,
    // as three inputs are linked and the spare is left out.
    const struct {
        int index;
        int selected;
        float value;
    } cases[] = {{-1, 0, 10.0f}, {0, 0, 10.0f}, {1, 1, 20.0f}, {2, 2, 30.0f}, {99, 2, 30.0f}};
    for (const auto& c : cases) {
        index->i = c.index;
        // The pull comes first because it is what reads the index; the selected index checked next
        // is the one this pull stored.
        EXPECT_EQ(selector->R2L_GetFloat(Id(), 0), c.value) << c.index;
        EXPECT_EQ(selector->GetSelectedIndex(), c.selected) << c.index;
    }
}

TEST_F(SelectorTest, OnlyTheSelectedInputsPushesPassAndAnIndexChangeFiresOnceWithAFreshId)
{
    auto* selector = Add<CInstSelector>(137);
    CSource* index = Index(1);
    Link(index, 0, selector, 0);
    CSource* a = Float(1.0f);
    CSource* b = Float(2.0f);
    Link(a, 0, selector, 1);
    Link(b, 0, selector, 2);
    CSink* sink = Sink(selector);

    a->GetOutput(0)->Trigger(Id());
    EXPECT_TRUE(sink->triggers.empty()) << "input 0 is not selected";
    const int id = Id();
    b->GetOutput(0)->Trigger(id);
    ASSERT_EQ(sink->triggers.size(), 1u);
    // A push from the selected input keeps its id, unlike the trigger for a changed index further
    // down.
    EXPECT_EQ(sink->triggers[0].first, id);

    sink->triggers.clear();
    // The index source fires but still says 1, so there is no change to pass on.
    index->GetOutput(0)->Trigger(Id());
    EXPECT_TRUE(sink->triggers.empty()) << "the selection did not change";
    index->i = 0;
    const int change = Id();
    index->GetOutput(0)->Trigger(change);
    ASSERT_EQ(sink->triggers.size(), 1u);
    // The change goes out under an id made for it, so a consumer that has already handled the
    // index source's id would still take this trigger.
    EXPECT_NE(sink->triggers[0].first, change);
    EXPECT_EQ(selector->GetSelectedIndex(), 0);
}

TEST_F(SelectorTest, MidiPassesFromTheSelectedInputOnly)
{
    auto* selector = Add<CInstSelector>(137);
    // Index 1 means the second data input, which is connector 2, since connector 0 is the index
    // itself.
    Link(Index(1), 0, selector, 0);
    CSource* a = Source(ctMidi);
    CSource* b = Source(ctMidi);
    Link(a, 0, selector, 1);
    Link(b, 0, selector, 2);
    auto* sink = AddMidiSink(*root, engine);
    Link(selector, 0, sink, 0);
    const CMidiMessage note(0x90, 60, 100);
    a->GetOutput(0)->Midi(Id(), note);
    EXPECT_EQ(sink->messages, 0);
    b->GetOutput(0)->Midi(Id(), note);
    EXPECT_EQ(sink->messages, 1);
}

TEST_F(SelectorTest, SavedCountAndTypeRestoreTheInputs)
{
    auto* selector = Add<CInstSelector>(137);
    Link(Float(1.0f), 0, selector, 1);
    Link(Float(2.0f), 0, selector, 2);
    // Two data inputs of type 2, which is Float. The index input and the spare are not counted.
    EXPECT_EQ(SaveDataOf(*selector), (std::vector<BYTE>{2, 0, 0, 0, 2, 0, 0, 0}));

    auto* loaded = LoadInto<CInstSelector>(137, {3, 0, 0, 0, 2, 0, 0, 0}, 160);
    // The three data inputs come back with their type before any link exists, then the spare, then
    // the output.
    EXPECT_EQ(TypesOf(*loaded), (std::vector<int>{ctInt, ctFloat, ctFloat, ctFloat, ctTemplate, ctFloat}));
    auto* fresh = LoadInto<CInstSelector>(137, {0, 0, 0, 0, 20, 0, 0, 0}, 160);
    // A record without data inputs gives the same connectors as a newly made selector.
    EXPECT_EQ(TypesOf(*fresh), (std::vector<int>{ctInt, ctTemplate, ctTemplate}));
    // A corrupt count does not grow the list without bound.
    auto* corrupt = LoadInto<CInstSelector>(137, {0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0}, 160);
    EXPECT_LE(corrupt->GetInputCount(), kMostGrowingPins);

    auto* older = Add<CInstSelector>(444);
    EXPECT_EQ(older->GetTypeId(), 137) << "444 is written back as 137";
}

TEST_F(SelectorTest, DrawsALineFromTheSelectedInputAndSizesItsRectangleToItsPins)
{
    constexpr float kZoom = 10.0f;
    auto* selector = Add<CInstSelector>(137);
    CSource* index = Index(1);
    Link(index, 0, selector, 0);
    Link(Float(1.0f), 0, selector, 1);
    Link(Float(2.0f), 0, selector, 2);
    // Input 1's pin (0, 7) to the output's (6, 3) runs through (30, 50) in
    // pixels, in the Float type's green.
    std::vector<Gdiplus::ARGB> seen;
    // Selection 1 is drawn first and then 0, so seen[0] is the picture with the line through the
    // tested pixel.
    for (int selected : {1, 0}) {
        index->i = selected;
        // The changed index has to be pulled before drawing, so that the drawing shows the new
        // selection.
        selector->UpdateSelection(Id());
        Gdiplus::Bitmap bitmap(100, 120, Gdiplus::PixelFormat32bppPARGB);
        Gdiplus::Graphics graphics(&bitmap);
        // An opaque black ground makes the tested pixel either part of the line or plain black.
        graphics.Clear(Gdiplus::Color(0xFF000000));
        selector->DrawAt(graphics, PointF(0.0f, 0.0f), kZoom, 0);
        Gdiplus::Color colour;
        bitmap.GetPixel(30, 50, &colour);
        seen.push_back(colour.GetValue());
        if (selected == 1) {
            // Halfway between (0, 7) and (6, 3) is (3, 5), which at zoom 10 is pixel (30, 50). For
            // selection 0 the line starts at (0, 5) and passes (3, 4), ten pixels higher, so the
            // same pixel is then off the line.
            EXPECT_GT(colour.GetG(), colour.GetR() + 0x40);
        }
    }
    EXPECT_NE(seen[0], seen[1]) << "the line moves with the selection";

    selector->SetPosition(10, 20);
    const RectF rect = selector->GetRect(2.0f);
    // At zoom 2 the position (10, 20) gives the top 40 and, one unit further left, the left edge
    // 18. The height is 5 * 2 + 1 = 11 rows, or 22 pixels, and the width 8 units, or 16 pixels.
    EXPECT_EQ(std::vector<float>({rect.X, rect.Y, rect.Width, rect.Height}),
              std::vector<float>({18.0f, 40.0f, 16.0f, 22.0f}))
        << "four inputs: max(3, 4 + 1) x 2 + 1 rows";
}

// ---- Stream code ---------------------------------------------------------------------

class SelectorStreamTest : public RoutingStreamTest {
protected:
    // Builds the graph the stream tests share: two constant sources, 2.5 and 4, go into the
    // selector, which feeds a component that copies its input. The index starts at 0, so the 2.5
    // source is selected until a test changes it.
    SelectorStreamTest()
    {
        selector = Make<CInstSelector>(137);
        index = Add<CIndexSource>();
        Wire(index, 0, selector, 0);
        // Sources and consumer are recording components, so a test can see which calls the
        // selector passes upstream and which it sends downstream.
        low = AddRecording("k25", "float k=2.5;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream});
        high = AddRecording("k4", "float k=4.0;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream});
        Wire(low, 0, selector, 1);
        Wire(high, 0, selector, 2);
        consumer = Add<CRecordingStream>(CString("copy"), CString(kCopy), std::vector<int>{ctStream},
                                         std::vector<int>{ctStream});
        Wire(selector, 0, consumer, 0);
    }

    // Plain pointers to components that belong to the graph; the fixture does not delete them.
    CInstSelector* selector;
    CIndexSource* index;
    CRecordingStream* low;
    CRecordingStream* high;
    CRecordingStream* consumer;
};

TEST_F(SelectorStreamTest, TheSelectedSourcesSlotIsReadAndAnIndexChangeRelinks)
{
    EXPECT_EQ(selector->GetCurrentType(), ctStream);
    RunOnce(consumer, 600);
    EXPECT_EQ(Lanes(consumer->GetOutOffsets()[0])[0], 2.5f);

    index->value = 1;
    // Setting the value alone changes nothing; the trigger makes the selector compare the new
    // index with the stored one and tell its consumer.
    index->GetOutput(0)->Trigger(synth.NewRunTimeId());
    EXPECT_EQ(consumer->offsetChanges, 1);
    EXPECT_EQ(consumer->relinks, 1);
    // Only the code is built again. Both sources already have their slots, so the offsets and the
    // process data from the first run stay in use.
    Link(consumer, 601, 1);
    ASSERT_TRUE(RunGeneratedCodeGuarded(code, capacity, 0, process->GetData().GetBuffer()));
    EXPECT_EQ(Lanes(consumer->GetOutOffsets()[0])[3], 4.0f);

    // Inside a change bracket the offsets move but nothing is re-linked.
    engine.changing = true;
    index->value = 0;
    index->GetOutput(0)->Trigger(synth.NewRunTimeId());
    EXPECT_EQ(consumer->offsetChanges, 2);
    EXPECT_EQ(consumer->relinks, 1);
}

TEST_F(SelectorStreamTest, OnlyTheSelectedBranchIsCompiledAndTheSelectorAddsNoCode)
{
    int offset = DataBlock::ComponentData;
    consumer->R2L_AllocateOffsets(700, offset, 0);
    EXPECT_NE(low->GetOutOffsets()[0], 0);
    EXPECT_NE(high->GetOutOffsets()[0], 0) << "every branch has its slots";
    // The selector has no slot of its own and hands out the selected source's, which saves a copy
    // in the generated code.
    EXPECT_EQ(selector->R2L_GetOffset(701, 0), low->GetOutOffsets()[0]);

    const std::vector<BYTE> alone = StageCode(low, 702, 1);
    ASSERT_FALSE(alone.empty());
    // Equal bytes prove two things at once: code for the other branch would make the routine
    // longer, and so would any copy made by the selector.
    EXPECT_EQ(StageCode(selector, 703, 1), alone);
}

TEST_F(SelectorStreamTest, UnselectedBranchesInitialiseWithoutCollectingEnvelopes)
{
    // These sources have empty texts, as only the initialisation calls that reach them matter here
    // and nothing is compiled.
    auto* a = Add<CRecordingStream>(CString("k25"), CString(), std::vector<int>{}, std::vector<int>{ctStream});
    auto* b = Add<CRecordingStream>(CString("k4"), CString(), std::vector<int>{}, std::vector<int>{ctStream});
    auto* other = Make<CInstSelector>(137);
    Wire(a, 0, other, 1);
    Wire(b, 0, other, 2);

    CPolyInitInfo info;
    info.poly = true;
    info.firstPass = true;
    // In the first pass the call reaches the selected source with the poly flag as the caller set
    // it.
    other->R2L_InitSound(800, &info, 0);
    EXPECT_EQ(a->initSoundPoly, (std::vector<bool>{true}));
    EXPECT_TRUE(b->initSoundPoly.empty()) << "the first pass initialises the selected branch only";
    info.firstPass = false;
    // The later pass visits both branches. The unselected one must see poly as false, so the
    // selector changes the shared info for that call and has to put it back, since the caller goes
    // on using the same object.
    other->R2L_InitSound(801, &info, 0);
    EXPECT_EQ(a->initSoundPoly, (std::vector<bool>{true, true}));
    EXPECT_EQ(b->initSoundPoly, (std::vector<bool>{false}));
    EXPECT_TRUE(info.poly) << "the flag is restored";
}

TEST_F(SelectorStreamTest, StreamTypeRequestsPassWithinTheirFamilyOnly)
{
    // The request is refused because Boolean masks and Float samples are different families.
    selector->R2L_SetInOutType(900, ctMonoBoolean, 0);
    EXPECT_EQ(selector->GetCurrentType(), ctStream) << "a boolean request on a float stream";
    selector->R2L_SetInOutType(901, ctMono, 0);
    // Mono is in the same family as Stream, so all data connectors and the output change together,
    // while the index stays Int and the spare Template.
    EXPECT_EQ(TypesOf(*selector), (std::vector<int>{ctInt, ctMono, ctMono, ctTemplate, ctMono}));
    // A single entry also shows that the refused Boolean request never went upstream.
    EXPECT_EQ(low->typeRequests, (std::vector<int>{ctMono})) << "passed upstream";
    EXPECT_EQ(high->typeRequests, (std::vector<int>{ctMono}));
}

} // namespace
