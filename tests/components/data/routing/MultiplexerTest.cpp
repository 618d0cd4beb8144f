// The multiplexer: growing outputs, the selected output's pulls and
// pushes, triggers on an index change with the incoming id, saved data,
// and in stream types zeros on every unselected output.

#include "../adaptive/AdaptiveFixture.h"
#include "RoutingStreamFixture.h"
#include "asm/VarScalar.h"
#include "components/data/routing/InstMultiplexer.h"
#include "MidiSink.h"
#include "model/MidiMessage.h"

namespace {

using namespace qmtest;

class MultiplexerTest : public AdaptiveFixture {
protected:
    CSource* Index(int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        return source;
    }
    CSink* Typed(CInst* from, int output, int type)
    {
        auto* sink = Add<CSink>(kSinkType);
        sink->GetInput(0)->SetType(type);
        Link(from, output, sink, 0);
        // Triggers that arrived while linking are dropped, so a test counts only those it causes
        // itself.
        sink->triggers.clear();
        return sink;
    }
};

TEST_F(MultiplexerTest, OutputsGrowAroundOneSpareAndTheTypeFollowsTheLinks)
{
    auto* mux = Add<CInstMultiplexer>(149);
    EXPECT_EQ(TypesOf(*mux), (std::vector<int>{ctInt, ctTemplate, ctTemplate}));
    CSource* data = Source(ctFloat);
    CLink* in = Link(data, 0, mux, 1);
    // The input link types the data input, while the single output is still the unlinked spare and
    // stays Template.
    EXPECT_EQ(TypesOf(*mux), (std::vector<int>{ctInt, ctFloat, ctTemplate}));
    Typed(mux, 0, ctFloat);
    CSink* second = Typed(mux, 1, ctFloat);
    EXPECT_EQ(TypesOf(*mux), (std::vector<int>{ctInt, ctFloat, ctFloat, ctFloat, ctTemplate}));
    EXPECT_EQ(mux->GetOutput(2)->GetXOffset(), 6);
    // The pins stand two rows apart from row 3 on, so output 2 is at 3 + 2 * 2 = 7.
    EXPECT_EQ(mux->GetOutput(2)->GetYOffset(), 7);

    Unlink(second->GetInput(0)->GetLink(0));
    // The second output becomes the spare again, and the former spare below it goes to the reserve
    // instead of being destroyed.
    EXPECT_EQ(mux->GetOutputCount(), 2);
    EXPECT_EQ(mux->GetReserveCount(), 1u);
    Unlink(mux->GetOutput(0)->GetLink(0));
    EXPECT_EQ(mux->GetOutputCount(), 1);
    EXPECT_EQ(mux->GetCurrentType(), ctFloat) << "input 1 is still linked";
    Unlink(in);
    // With the last link gone on both sides the type falls back to Template.
    EXPECT_EQ(TypesOf(*mux), (std::vector<int>{ctInt, ctTemplate, ctTemplate}));
}

TEST_F(MultiplexerTest, OnlyTheSelectedOutputCarriesTheInput)
{
    auto* mux = Add<CInstMultiplexer>(149);
    CSource* index = Index(1);
    Link(index, 0, mux, 0);
    CSource* data = Source(ctFloat);
    data->f = 2.5f;
    Link(data, 0, mux, 1);
    CSink* a = Typed(mux, 0, ctFloat);
    CSink* b = Typed(mux, 1, ctFloat);
    CSink* c = Typed(mux, 2, ctFloat);
    EXPECT_EQ(mux->R2L_GetFloat(Id(), 1), 2.5f);
    EXPECT_EQ(mux->R2L_GetFloat(Id(), 0), 0.0f);
    // No trigger is sent here: the next pull has to read the index by itself. The value 99 becomes
    // 2, the last of the three linked outputs, as the spare does not count.
    index->i = 99;
    EXPECT_EQ(mux->R2L_GetFloat(Id(), 2), 2.5f) << "clamped to the last data output";
    EXPECT_EQ(mux->GetSelectedIndex(), 2);

    const int id = Id();
    // A push on the data input goes to the selected output alone and keeps its id.
    data->GetOutput(0)->Trigger(id);
    EXPECT_TRUE(a->triggers.empty());
    EXPECT_TRUE(b->triggers.empty());
    ASSERT_EQ(c->triggers.size(), 1u);
    EXPECT_EQ(c->triggers[0].first, id);

    // A new index triggers the newly selected output with the incoming id.
    index->i = 0;
    const int change = Id();
    index->GetOutput(0)->Trigger(change);
    ASSERT_EQ(a->triggers.size(), 1u);
    EXPECT_EQ(a->triggers[0].first, change);
    // The multiplexer remembers its selection, so a trigger that brings the same index again, even
    // with a new id, passes nothing on.
    index->GetOutput(0)->Trigger(Id());
    EXPECT_EQ(a->triggers.size(), 1u) << "an unchanged index does nothing";
}

TEST_F(MultiplexerTest, PushesFromEitherInputReachTheSelectedOutput)
{
    auto* mux = Add<CInstMultiplexer>(149);
    CSource* index = Index(1);
    Link(index, 0, mux, 0);
    CSource* data = Source(ctMidi);
    Link(data, 0, mux, 1);
    std::vector<CMidiSink*> sinks;
    for (int j = 0; j < 2; ++j) {
        sinks.push_back(AddMidiSink(*root, engine));
        sinks.back()->GetInput(0)->SetType(ctMidi);
        Link(mux, j, sinks.back(), 0);
    }
    const CMidiMessage note(0x90, 60, 100);
    data->GetOutput(0)->Midi(Id(), note);
    // The note is sent out of an Int output on purpose: the multiplexer forwards it whichever
    // input it came in by, which makes two messages on output 1.
    index->GetOutput(0)->Midi(Id(), note);
    EXPECT_EQ(sinks[0]->messages, 0);
    EXPECT_EQ(sinks[1]->messages, 2) << "the index input's push goes on too";
}

TEST_F(MultiplexerTest, SavedCountAndTypeRestoreTheOutputs)
{
    auto* mux = Add<CInstMultiplexer>(149);
    Link(Source(ctInt), 0, mux, 1);
    Typed(mux, 0, ctInt);
    // The record holds the number of data outputs without the spare, then the type, each as four
    // bytes: one output of type 3, which is Int.
    EXPECT_EQ(SaveDataOf(*mux), (std::vector<BYTE>{1, 0, 0, 0, 3, 0, 0, 0}));
    // Two saved data outputs come back typed although nothing is linked to them, followed by a
    // fresh spare.
    auto* loaded = LoadInto<CInstMultiplexer>(149, {2, 0, 0, 0, 3, 0, 0, 0}, 160);
    EXPECT_EQ(TypesOf(*loaded), (std::vector<int>{ctInt, ctInt, ctInt, ctInt, ctTemplate}));
}

class MultiplexerStreamTest : public RoutingStreamTest {};

TEST_F(MultiplexerStreamTest, UnselectedOutputsReadZerosAndAnIndexChangeRelinksEveryOutput)
{
    auto* mux = Make<CInstMultiplexer>(149);
    auto* index = Add<CIndexSource>();
    Wire(index, 0, mux, 0);
    Wire(AddText("k25", "float k=2.5;movaps xmm0,k;movaps out0,xmm0;", {}, {ctStream}), 0, mux, 1);
    // The consumer adds both outputs. As the unselected one reads zeros, the sum equals the input
    // whichever output is selected, and a stale value in the other slot would show up.
    CRecordingStream* sum =
        AddRecording("sum", "movaps xmm0,in0;addps xmm0,in1;movaps out0,xmm0;", {ctStream, ctStream}, {ctStream});
    Wire(mux, 0, sum, 0);
    Wire(mux, 1, sum, 1);
    ASSERT_EQ(mux->GetCurrentType(), ctStream);

    Prepare(sum, 600);
    // The index is 0, so output 1 is unselected and its offset must be that of the shared zero
    // block and not a slot of its own.
    EXPECT_EQ(mux->R2L_GetOffset(601, 1), static_cast<int>(mux->GetZeroVariable().GetDataOffset()));
    // The zero block is written with the data even where the block held other values.
    float* zero = reinterpret_cast<float*>(process->GetData().GetBuffer() + mux->GetZeroVariable().GetDataOffset());
    // This is read after the data was initialised and before any generated code has run, so the
    // zeros come from the initialisation.
    EXPECT_EQ(std::vector<float>(zero, zero + 8), std::vector<float>(8, 0.0f));
    Link(sum, 600, 1);
    Run();
    EXPECT_EQ(Lanes(sum->GetOutOffsets()[0])[0], 2.5f);

    index->value = 1;
    index->GetOutput(0)->Trigger(synth.NewRunTimeId());
    // Both outputs change their offset, one to the input's slot and one to the zero block, and
    // both lead to this consumer.
    EXPECT_EQ(sum->offsetChanges, 2) << "each linked output tells its consumer";
    EXPECT_EQ(sum->relinks, 2) << "every output is re-linked";
    // The offsets are built into the compiled code, so it has to be linked again before the new
    // selection can be heard.
    Link(sum, 602, 1);
    Run();
    EXPECT_EQ(Lanes(sum->GetOutOffsets()[0])[2], 2.5f) << "the same sum from the other output";
    // The roles are swapped: output 0 now points at the zero block.
    EXPECT_EQ(mux->R2L_GetOffset(603, 0), static_cast<int>(mux->GetZeroVariable().GetDataOffset()));
}

} // namespace
