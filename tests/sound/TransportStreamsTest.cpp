// The host's transport and MIDI values as streams, rendered in a mono
// process: the playback values before and after the host reports them, the
// song position moving on by the quarter notes of each sample and jumping
// at a block start, the frame position of the main process, and the
// channel pressure, pitch bend and controller values.

#include "StatefulStreamFixture.h"

#include "model/MidiMessage.h"
#include "sound/PlaybackValues.h"
#include "sound/streams/InstStreamMidiValues.h"
#include "sound/streams/InstStreamTransport.h"

#include <cmath>
#include <cstdint>

namespace qmtest {
namespace {

class TransportStreamsTest : public StatefulStreamTest {
protected:
    TransportStreamsTest() { ResetPlaybackValues(); }
    ~TransportStreamsTest() override { ResetPlaybackValues(); }

    // The component's outputs recorded in a mono process.
    CRecordingOutput* Record(CInstStreamBase* component)
    {
        std::vector<int> types;
        for (int i = 0; i < component->GetOutputCount(); ++i) {
            const int type = component->GetOutput(i)->GetType();
            types.push_back(type == ctStreamDouble ? ctMonoDouble : type == ctStreamBoolean ? ctMonoBoolean : ctMono);
        }
        CRecordingOutput* out = Recorder(types);
        for (int i = 0; i < component->GetOutputCount(); ++i)
            Connect(component, i, out, i);
        return out;
    }
};

std::uint32_t Bits(double lane)
{
    const float value = static_cast<float>(lane);
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST_F(TransportStreamsTest, EveryTypeIdMakesItsComponentWithCodeThatAssembles)
{
    for (short typeId : {470, 1156, 469, 1155, 467, 1153, 468, 1154, 1142, 180, 1152, 1186, 1187, 1188}) {
        SCOPED_TRACE(typeId);
        CInstStreamBase* component = Make(typeId);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeId(), typeId);
        ASSERT_NE(component->GetCode(), nullptr);
        EXPECT_FALSE(component->GetCode()->IsCompileFailed());
        EXPECT_GT(component->GetCode()->GetStageSize(1), 0u);
        EXPECT_FALSE(component->GetName().IsEmpty());
    }
}

TEST_F(TransportStreamsTest, BeforeTheHostReportsTheStreamsCarryTheInitialValues)
{
    struct Case {
        short typeId;
        std::vector<double> outputs; // lane value of each output
    };
    const Case cases[] = {
        {470, {120.0}}, {1156, {120.0}}, {469, {4.0, 4.0}}, {1155, {4.0, 4.0}}, {467, {0.0}},  {1153, {0.0}},
        {468, {0.0}},   {1154, {0.0}},   {1142, {0.0}},     {180, {0.0}},       {1152, {0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        CRecordingOutput* out = Record(Make(c.typeId));
        CompileMono(out);
        RenderMono(out, 2);
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            for (const Quad& sample : out->values[i])
                EXPECT_EQ(sample, All(c.outputs[i])) << "output " << i;
    }
}

TEST_F(TransportStreamsTest, ReportedValuesReachEveryLaneInBothPrecisions)
{
    SetTransportTempo(97.3);
    SetTransportTimeSigNumerator(7.0);
    SetTransportTimeSigDenominator(8.0);
    SetTransportBarStart(10.5);
    SetTransportPlaying(true);
    struct Case {
        short typeId;
        std::vector<double> outputs;
    };
    const Case cases[] = {
        {470, {static_cast<float>(97.3)}},
        {1156, {97.3}},
        {469, {7.0, 8.0}},
        {1155, {7.0, 8.0}},
        {468, {10.5}},
        {1154, {10.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        CRecordingOutput* out = Record(Make(c.typeId));
        CompileMono(out);
        RenderMono(out, 1);
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(out->values[i].at(0), All(c.outputs[i])) << "output " << i;
    }
    // The playing state passes the x87 unit as a whole mask.
    CRecordingOutput* out = Record(Make(CInstStreamIsPlaying::kTypeId));
    CompileMono(out);
    RenderMono(out, 1);
    for (double lane : out->values[0].at(0))
        EXPECT_EQ(Bits(lane), 0xFFFFFFFFu);
    SetTransportPlaying(false);
    RenderMono(out, 1);
    for (double lane : out->values[0].at(1))
        EXPECT_EQ(Bits(lane), 0u);
}

TEST_F(TransportStreamsTest, SongPositionRisesByTheQuarterNotesOfASampleAndJumpsAtABlockStart)
{
    // 120 quarter notes a minute at 48 kHz: 1/24000 of a quarter note per sample.
    const double step = 120.0 / (60.0 * 48000.0);
    engine.playing = true;
    engine.quarterNotesPerSample = step;
    for (short typeId : {CInstStreamPPQPos::kTypeId, CInstStreamPPQPosDouble::kTypeId}) {
        SCOPED_TRACE(typeId);
        const bool wide = typeId == CInstStreamPPQPosDouble::kTypeId;
        SetTransportPpqPosition(3.0);
        CRecordingOutput* out = Record(Make(typeId));
        CompileMono(out);
        RenderMono(out, 300);
        SetTransportPpqPosition(64.0); // the host relocates
        RenderMono(out, 200);
        const std::vector<double> lane = out->Lane(0, 3);
        ASSERT_EQ(lane.size(), 500u);
        for (int n = 0; n < 500; ++n) {
            const double expected = n < 300 ? 3.0 + n * step : 64.0 + (n - 300) * step;
            if (wide)
                EXPECT_NEAR(lane[static_cast<std::size_t>(n)], expected, 1e-10) << n; // 300 rounded additions
            else
                EXPECT_NEAR(lane[static_cast<std::size_t>(n)], expected, std::ldexp(expected, -23)) << n;
        }
        EXPECT_EQ(out->values[0][1], All(lane[1]));
    }
}

TEST_F(TransportStreamsTest, SamplePositionFollowsTheMainProcessOfItsOwnEngine)
{
    for (short typeId : {CInstStreamSamplePos::kTypeId, CInstStreamSamplePosDouble::kTypeId}) {
        SCOPED_TRACE(typeId);
        engine.activeProcess = nullptr;
        auto* position = static_cast<CInstStreamSamplePosBase*>(Make(typeId));
        auto* other = static_cast<CInstStreamSamplePosBase*>(Make(typeId));
        CRecordingOutput* out = Record(position);
        engine.playing = true;
        engine.framePosition = 1000;
        CompileMono(out);
        // The engine tells its listeners of the new main process.
        synth.NotifyMainSoundProcessListeners();
        RenderMono(out, 3);
        // Another component of the class leaving changes nothing here.
        other->DetachRemoveAndUnregister();
        EXPECT_EQ(other->GetFramePosAddress()[0], 0.0f);
        RenderMono(out, 2);
        EXPECT_EQ(out->Lane(0, 0), (std::vector<double>{1000, 1001, 1002, 1003, 1004}));
        EXPECT_EQ(out->Lane(0, 3), out->Lane(0, 0));
        // Without a main process: 0.
        engine.activeProcess = nullptr;
        synth.NotifyMainSoundProcessListeners();
        EXPECT_EQ(position->GetFramePosAddress()[0], 0.0f);
        engine.activeProcess = out->GetSoundProcess();
    }
}

TEST_F(TransportStreamsTest, PitchBendAndChannelPressureFromAnyChannel)
{
    auto* bend = static_cast<CInstStreamMidiPitchBend*>(Make(CInstStreamMidiPitchBend::kTypeId));
    struct Case {
        int data1, data2;
        float value;
    };
    for (const Case& c : {Case{0, 64, 0.0f}, Case{0, 0, -1.0f}, Case{127, 127, 0.9998779296875f}}) {
        bend->L2R_Midi(1, CMidiMessage(0xE0, 3, c.data1, c.data2), 0);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(bend->GetValue(lane), c.value) << c.data1 << " " << c.data2;
    }
    bend->L2R_Midi(1, CMidiMessage(0xB0, 1, 0, 64), 0);
    EXPECT_EQ(bend->GetValue(0), 0.9998779296875f);

    auto* pressure = static_cast<CInstStreamMidiAftertouch*>(Make(CInstStreamMidiAftertouch::kTypeId));
    pressure->L2R_Midi(1, CMidiMessage(0xD0, 16, 127, 0), 0);
    EXPECT_EQ(pressure->GetValue(3), 1.0f);
    pressure->L2R_Midi(1, CMidiMessage(0xA0, 1, 60, 0), 0); // key pressure: not for it
    EXPECT_EQ(pressure->GetValue(0), 1.0f);
    pressure->L2R_Midi(1, CMidiMessage(0xD0, 1, 0, 0), 0);
    EXPECT_EQ(pressure->GetValue(0), 0.0f);
}

TEST_F(TransportStreamsTest, ControllerScalesItsLastValueBetweenLowAndHigh)
{
    auto* cc = static_cast<CInstStreamMidiCC*>(Make(CInstStreamMidiCC::kTypeId));
    CDataSource* controller = Value(ctInt, 7.0f);
    CDataSource* low = Value(ctFloat, 0.0f);
    CDataSource* initial = Value(ctFloat, 0.25f);
    Connect(controller, 0, cc, 1);
    Connect(low, 0, cc, 2);
    Connect(initial, 0, cc, 4);
    CRecordingOutput* out = Record(cc);
    CompileMono(out); // initialises the components
    RenderMono(out, 1);
    EXPECT_EQ(cc->GetController(), 7);
    cc->L2R_Midi(1, CMidiMessage(0xB0, 2, 7, 127), 0);
    RenderMono(out, 1);
    cc->L2R_Midi(1, CMidiMessage(0xB0, 2, 7, 0), 0);
    RenderMono(out, 1);
    cc->L2R_Midi(1, CMidiMessage(0xB0, 2, 8, 127), 0); // another controller
    RenderMono(out, 1);
    low->value = -1.0f; // re-scales the last value at once
    cc->L2R_TriggerId(NextGeneration(), 2);
    RenderMono(out, 1);
    low->value = 0.5f;
    cc->L2R_TriggerId(NextGeneration(), 2);
    RenderMono(out, 1);
    // A new controller number keeps the value until the next message.
    controller->value = 8.0f;
    cc->L2R_TriggerId(NextGeneration(), 1);
    RenderMono(out, 1);
    EXPECT_EQ(cc->GetController(), 8);
    EXPECT_EQ(out->Lane(0, 2), (std::vector<double>{0.25, 1.0, 0.0, 0.0, -1.0, 0.5, 0.5}));
    // The unlinked high input is 1: (1 - 0.5) x 64 / 127 + 0.5.
    cc->L2R_Midi(1, CMidiMessage(0xB0, 1, 8, 64), 0);
    EXPECT_EQ(cc->GetValue(1), (1.0f - 0.5f) * (64.0f / 127.0f) + 0.5f);
}

TEST_F(TransportStreamsTest, ComponentsReadingOwnMemoryStopTheLinkedRoutineWhenDestroyed)
{
    // The MIDI lanes, the frame position pointer, and a wave reader's code,
    // which reads blocks it no longer follows once it is gone.
    for (short typeId : {CInstStreamMidiCC::kTypeId, CInstStreamSamplePos::kTypeId, short{451}, short{1184}}) {
        SCOPED_TRACE(typeId);
        CInstStreamBase* component = Make(typeId);
        CRecordingOutput* out = Record(component);
        CompileMono(out);
        const int before = engine.invalidations;
        component->DetachRemoveAndUnregister();
        root->GetContents().RemoveComponent(component).reset();
        EXPECT_EQ(engine.invalidations, before + 1);
    }
}

} // namespace
} // namespace qmtest
