// The de-zipper: a built-in module around a glide whose time in samples
// it sets from a time in milliseconds; rendered sample by sample.

#include "../../sound/StatefulStreamFixture.h"

#include "components/data/ports/InstAllEdit.h"
#include "components/streams/InstStreamDezip.h"
#include "model/InstAllIn.h"
#include "model/InstAllOut.h"
#include "model/ConnectorType.h"
#include "model/symbols/PrimitiveSymbol.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "sound/streams/InstStreamGlide.h"
#include "sound/streams/InstStreamPolyToMono.h"

namespace qmtest {
namespace {

// Builds a de-zipper in a root module, feeds it signals and times, and checks the module's inside,
// its saved bytes and its rendered output. Step wires a step signal and a time source to the
// module, compiles, renders and hands both components back, so that a test can change the time
// afterwards. EditSamples reads the glide time from the edit box inside the module, which is where
// a time in milliseconds ends up as samples. A new time or rate shows there after a trigger at the
// time input, a rate notification or an insertion, not when the source's value is written.
class DezipTest : public StatefulStreamTest {
protected:
    // The position 12, 20 given here is what the save tests look for, both in the bytes and after
    // loading.
    CInstStreamDezip* MakeDezip(short typeId = CInstStreamDezip::kTypeId)
    {
        return static_cast<CInstStreamDezip*>(
            root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root.get(), 12, 20)));
    }
    // A step of the signal from 0 to 1 at sample 200, through a de-zipper
    // whose time input holds milliseconds; answers the output.
    std::vector<double> Step(CDataSource*& time, float milliseconds, int samples, CInstStreamDezip*& dezip)
    {
        // Sample 200 lies between two planning points of the glide, 128 and 256, so the delay
        // until the next planning shows in the output.
        std::vector<Quad> signal(8192, All(0.0));
        for (std::size_t n = 200; n < signal.size(); ++n)
            signal[n] = All(1.0);
        dezip = MakeDezip();
        time = Value(ctFloat, milliseconds);
        Connect(Sequence(ctMono, signal), 0, dezip, 0);
        Connect(time, 0, dezip, 1);
        CRecordingOutput* out = Recorder({ctMono});
        Connect(dezip, 0, out, 0);
        CompileMono(out);
        RenderMono(out, samples);
        return out->Lane(0, 2);
    }
    static int EditSamples(CInstStreamDezip* dezip)
    {
        auto* edit = dynamic_cast<CInstAllEdit*>(dezip->FindComponentByType(CInstAllEdit::kIntEdit));
        // -1 marks a missing edit box and stays distinct from 0, which is a real result for times
        // shorter than one period.
        return edit ? edit->GetIntValue() : -1;
    }
};

// Ids 534 and 535 both create a component that reports 535, so a schematic written with the other
// id is saved under 535 from then on.
TEST_F(DezipTest, BothIdsBuildTheGlideModuleWithTheSymbolsConnectorsAndSaveAsAPlainComponent)
{
    for (short id : {534, 535}) {
        SCOPED_TRACE(id);
        CInstStreamDezip* dezip = MakeDezip(id);
        ASSERT_NE(dezip, nullptr);
        EXPECT_EQ(dezip->GetTypeId(), 535);
        EXPECT_EQ(dezip->GetLabel(), "");
        EXPECT_EQ(dezip->GetX(), 12);
        EXPECT_EQ(dezip->GetY(), 20);
        CModuleContents& inside = dezip->GetContents();
        ASSERT_EQ(inside.GetComponentCount(), 5);
        // The order matters to other code here: component 0 is taken as the glide, below and in
        // the voice test.
        const short types[] = {533, 29, 138, 139, 138};
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(inside.GetComponent(c)->GetTypeId(), types[c]) << c;
        EXPECT_EQ(inside.GetLinks().size(), 3u);
        // The signal runs through the glide; the edit box gives its time.
        CInst* glide = inside.GetComponent(0);
        ASSERT_EQ(glide->GetInput(0)->GetLinkCount(), 1);
        ASSERT_EQ(glide->GetInput(1)->GetLinkCount(), 1);
        ASSERT_EQ(glide->GetOutput(0)->GetLinkCount(), 1);
        // The last component's output has no link, so the time does not reach the glide over a
        // link from there.
        EXPECT_EQ(inside.GetComponent(4)->GetOutput(0)->GetLinkCount(), 0);
        ASSERT_EQ(dezip->GetInputCount(), 2);
        ASSERT_EQ(dezip->GetOutputCount(), 1);
        EXPECT_EQ(dezip->GetInput(0)->GetType(), ctStream);
        EXPECT_EQ(dezip->GetInput(1)->GetType(), ctFloat);
        EXPECT_EQ(dezip->GetOutput(0)->GetType(), ctStream);
        const CPrimitiveSymbol* symbol = dezip->GetSymbol();
        ASSERT_NE(symbol, nullptr);
        ASSERT_EQ(symbol->GetInputPins().size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(symbol->GetInputPins()[static_cast<std::size_t>(i)].type->GetId(), dezip->GetInput(i)->GetType());
            // The connectors sit at offsets 3 and 5.
            EXPECT_EQ(dezip->GetInput(i)->GetYOffset(), 2 * i + 3);
        }

        CMemFile file;
        {
            // The archive is closed before the length is compared, so that its buffered bytes are
            // in the file.
            CArchive store(&file, CArchive::store);
            dezip->Save(store);
            store.Close();
        }
        // Type id, x, y (16 bits each) and the empty label: nothing of the inside.
        const BYTE expected[] = {0x17, 0x02, 12, 0, 20, 0, 0};
        // Seven bytes in all: 535 is 0x0217, stored low byte first as 0x17, 0x02, then two bytes
        // each for 12 and 20, and one zero byte for the label's length.
        ASSERT_EQ(file.GetLength(), sizeof expected);
        file.SeekToBegin();
        BYTE saved[sizeof expected];
        file.Read(saved, sizeof saved);
        EXPECT_EQ(std::memcmp(saved, expected, sizeof expected), 0);
    }
}

// The file holds no inside for the de-zipper, so the five components found after loading must have
// been built anew by the load.
TEST_F(DezipTest, ASavedSchematicReadsItBackWithItsInsideFromTheResource)
{
    CInstStreamDezip* dezip = MakeDezip(534);
    dezip->SetLabel("smooth");
    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        root->Save(store);
        store.Close();
    }
    file.SeekToBegin();
    CInstCustom loaded(CInstCustom::kTypeId, &synth, nullptr, 0, 0);
    {
        CArchive load(&file, CArchive::load);
        short typeId = 0;
        // The type id stands at the front of what Save writes and Load begins behind it, so it has
        // to be read off first.
        load >> typeId;
        loaded.Load(load, CInstCustom::kCurrentFileVersion);
    }
    ASSERT_EQ(loaded.GetContents().GetComponentCount(), 1);
    auto* back = dynamic_cast<CInstStreamDezip*>(loaded.GetContents().GetComponent(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTypeId(), 535);
    EXPECT_EQ(back->GetLabel(), "smooth");
    EXPECT_EQ(back->GetX(), 12);
    EXPECT_EQ(back->GetY(), 20);
    EXPECT_EQ(back->GetContents().GetComponentCount(), 5);
    EXPECT_EQ(back->GetInputCount(), 2);
}

TEST_F(DezipTest, MillisecondsBecomeWholeGlidePlanningPeriods)
{
    const struct {
        float milliseconds, rate;
        int samples;
    } cases[] = {
        {40.0f, 44100.0f, 1664}, {0.0f, 44100.0f, 1664},     {10.0f, 48000.0f, 384},   {2.0f, 44100.0f, 0},
        {3.0f, 44100.0f, 128},   {1000.0f, 96000.0f, 96000}, {-10.0f, 48000.0f, -384},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInstStreamDezip::GlideSamples(c.milliseconds, c.rate), c.samples)
            << c.milliseconds << " ms at " << c.rate;
    // Beyond the edit box's integer: the longest time it holds, whole periods.
    EXPECT_EQ(CInstStreamDezip::GlideSamples(1e12f, 48000.0f) % CInstStreamGlide::kHop, 0);
    // With the check above this leaves one possible value: the largest multiple of 128 that fits a
    // 32-bit int, 2147483520.
    EXPECT_GT(CInstStreamDezip::GlideSamples(1e12f, 48000.0f), 2147483647 - CInstStreamGlide::kHop);
}

TEST_F(DezipTest, AStepRampsOverTheTimeInMillisecondsAndFollowsTimeAndRateChanges)
{
    CDataSource* time = nullptr;
    CInstStreamDezip* dezip = nullptr;
    // 0 ms is 40 ms: 1664 samples at 44.1 kHz. The step of sample 200 is
    // planned at sample 256 and reached at sample 1920.
    const std::vector<double> y = Step(time, 0.0f, 2100, dezip);
    EXPECT_EQ(EditSamples(dezip), 1664);
    for (int n = 0; n < 256; ++n)
        ASSERT_EQ(y[static_cast<std::size_t>(n)], 0.0) << n;
    // The ramp already moves at its first sample: 1/1664 at 256 and 1664/1664 at 1919. The
    // tolerance covers rounding on the way, while before and after the ramp the values must be
    // exact.
    for (int n = 256; n < 1920; ++n)
        ASSERT_NEAR(y[static_cast<std::size_t>(n)], (n - 255) / 1664.0, 1e-5) << n;
    for (int n = 1920; n < 2100; ++n)
        ASSERT_EQ(y[static_cast<std::size_t>(n)], 1.0) << n;

    // A trigger at the time input reads the new time: 20 ms at 44.1 kHz
    // are 882 samples, 6 whole periods.
    time->value = 20.0f;
    // Writing the source's value does not tell the module; the trigger at input 1 makes it pull
    // the time again.
    dezip->L2R_TriggerId(synth.NewRunTimeId(), 1);
    EXPECT_EQ(EditSamples(dezip), 768);
    // The engine's rate changes: 960 samples at 48 kHz, 7 whole periods.
    engine.sampleRate = 48000.0f;
    // The time is still 20 ms here, so the change from 768 to 896 comes from the rate alone.
    dezip->OnSampleRateChanged();
    EXPECT_EQ(EditSamples(dezip), 896);
    // A trigger at the signal input leaves the time alone.
    time->value = 40.0f;
    dezip->L2R_TriggerId(synth.NewRunTimeId(), 0);
    // Had the 40 ms been read, the box would hold 1920, which is 15 whole periods at 48 kHz.
    EXPECT_EQ(EditSamples(dezip), 896);
}

// 1 ms at 44.1 kHz is 44.1 samples and becomes a glide of 0. The output still waits for the
// planning at sample 256, then jumps to 1 in one sample.
TEST_F(DezipTest, ShortTimesFollowTheSignalAtTheNextPlanningWithoutARamp)
{
    CDataSource* time = nullptr;
    CInstStreamDezip* dezip = nullptr;
    const std::vector<double> y = Step(time, 1.0f, 300, dezip);
    EXPECT_EQ(EditSamples(dezip), 0);
    for (int n = 0; n < 300; ++n)
        ASSERT_EQ(y[static_cast<std::size_t>(n)], n < 256 ? 0.0 : 1.0) << n;
}

TEST_F(DezipTest, InAVoiceGroupEachVoiceTakesItsFirstValueAtItsStart)
{
    // The voices' velocity through a de-zipper, collected by a mixer.
    CInstVoicesToPoly* voices = AddVoices();
    CInstStreamDezip* dezip = MakeDezip();
    Connect(voices, 2, dezip, 0);
    Connect(Value(ctFloat, 40.0f), 0, dezip, 1);
    CInstStreamBase* tied = Make(15);
    Connect(dezip, 0, tied, 0);
    Connect(voices, 5, tied, 1);
    auto* mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kTypeId);
    Connect(tied, 0, mixer, 0);
    CLaneOutput* output = AddOutput({ctMono});
    Connect(mixer, 0, output, 0);
    // The components are initialised by hand before compiling, once the links are in place.
    for (int c = 0; c < root->GetContents().GetComponentCount(); ++c)
        root->GetContents().GetComponent(c)->Initialise();
    Compile(voices, output);
    // Behind the voices the module's output has become polyphonic; unlinked, it reports ctStream.
    EXPECT_EQ(dezip->GetOutput(0)->GetType(), ctPoly);
    // The glide's output offset is read after Compile and then used to look into the voice memory
    // directly, lane by lane.
    const int offset = static_cast<CInstStreamBase*>(dezip->GetContents().GetComponent(0))->GetOutOffsets()[0];

    NoteOn(voices, 1, 60);
    Render(voices, output, 1, 1);
    // Exact equality rules out a ramp up from 0, which the 40 ms time would otherwise give a new
    // voice.
    EXPECT_EQ(LaneOf(voices, 0, offset, 0), 100.0f / 127) << "the first value at once";
    Render(voices, output, 30, 1);
    // A voice on the next lane of the group starts its own glide at once.
    NoteOn(voices, 2, 60, 50.0f);
    Render(voices, output, 1, 1);
    EXPECT_EQ(LaneOf(voices, 0, offset, 1), 50.0f / 127);
    // The second voice's start must leave lane 0 alone, although both voices share one glide
    // component and one offset.
    EXPECT_EQ(LaneOf(voices, 0, offset, 0), 100.0f / 127);
}

// The hooks are called directly, so the component stays in the root module and only its
// registration changes.
TEST_F(DezipTest, RegistersForSampleRateChangesOnlyWhileInserted)
{
    CInstStreamDezip* dezip = MakeDezip();
    Connect(Value(ctFloat, 10.0f), 0, dezip, 1);
    // The engine's field is set along with the synth's rate because the module works out its
    // samples from the engine's rate.
    engine.sampleRate = 48000.0f;
    EXPECT_TRUE(synth.SetSampleRate(48000.0f, true));
    EXPECT_EQ(EditSamples(dezip), 384);
    dezip->OnRemoved();
    engine.sampleRate = 96000.0f;
    EXPECT_TRUE(synth.SetSampleRate(96000.0f, true));
    // 10 ms at 96 kHz would be 960 samples and give 896, so a value still at 384 shows that no
    // notification arrived.
    EXPECT_EQ(EditSamples(dezip), 384) << "no longer listening";
    dezip->OnInserted();
    EXPECT_EQ(EditSamples(dezip), 896) << "insertion reads the time again";
}

} // namespace
} // namespace qmtest
