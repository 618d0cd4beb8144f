// The plug-in's audio side: host MIDI applied at its sample offsets, events
// held across blocks, host time, all-sound-off after a stop, MIDI back to
// the host once per block, silence in exactly the block's range.

#include "PluginFixture.h"

#include "engine/Synth.h"
#include "engine/Vst2Synth.h"
#include "model/InstCustom.h"
#include "model/TimedEventBase.h"
#include "model/TimedEventTarget.h"
#include "platform/Clock.h"

#include <memory>
#include <thread>

namespace {

// Records the pieces rendered and the messages handed to the engine, in
// one list so that their order shows.
class RecordingSynth : public CVst2Synth {
public:
    using CVst2Synth::CVst2Synth;

    void RenderRange(float** inputs, float** outputs, int start, int count, bool replacing) override
    {
        log.push_back("render " + std::to_string(start) + "-" + std::to_string(start + count - 1));
        CVst2Synth::RenderRange(inputs, outputs, start, count, replacing);
    }
    void ReceiveMidi(const CMidiMessage& message) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "midi %02X %d %d %d", message.m_status, message.m_channel, message.m_data1,
                      message.m_data2);
        log.push_back(text);
    }
    std::vector<std::string> log;
};

VstMidiEvent Midi(VstInt32 delta, unsigned char status, unsigned char data1, unsigned char data2)
{
    return VstEventBlock::MakeMidiEvent(delta, status, data1, data2);
}

class Vst2SynthAudio : public PluginFileTest {
protected:
    Vst2SynthAudio()
    {
        MakePluginFile(ExampleHeader());
        LoadEmbeddedFiles();
        synth = std::make_unique<RecordingSynth>(&FakeHost::Callback, 0, 0);
        // The first block after construction finds the host stopped and
        // sends all-sound-off once; later blocks do not.
        synth->processReplacing(nullptr, nullptr, 0);
        EXPECT_EQ(synth->log, std::vector<std::string>{"midi B0 1 120 0"});
        synth->log.clear();
    }

    void Events(std::vector<VstMidiEvent> events)
    {
        VstEventBlock block;
        for (const VstMidiEvent& event : events)
            block.Add(event);
        synth->processEvents(block.Events());
    }

    std::unique_ptr<RecordingSynth> synth;
};

TEST_F(Vst2SynthAudio, EventsSplitTheBlockAtTheirOffsets)
{
    Events({Midi(10, 0x90, 60, 100), Midi(100, 0x80, 60, 0)});
    synth->processReplacing(nullptr, nullptr, 256);
    EXPECT_EQ(synth->log, (std::vector<std::string>{"render 0-9", "midi 90 1 60 100", "render 10-99", "midi 80 1 60 0",
                                                    "render 100-255"}));
}

TEST_F(Vst2SynthAudio, EventsAtOrBeyondTheBlockWaitForTheBlockTheyFallIn)
{
    // 256 is the next block's 0; 600 lies in the third block at 88; 300 in
    // the second at 44. Offsets 0 and below go to the engine at once.
    Events({Midi(0, 0x91, 1, 2), Midi(-5, 0x92, 3, 4), Midi(256, 0x93, 5, 6), Midi(300, 0x94, 7, 8),
            Midi(600, 0x95, 9, 10)});
    EXPECT_EQ(synth->log, (std::vector<std::string>{"midi 90 2 1 2", "midi 90 3 3 4"}));
    synth->log.clear();
    for (int block = 0; block < 3; ++block)
        synth->processReplacing(nullptr, nullptr, 256);
    EXPECT_EQ(synth->log,
              (std::vector<std::string>{"render 0-255", "midi 90 4 5 6", "render 0-43", "midi 90 5 7 8",
                                        "render 44-255", "render 0-87", "midi 90 6 9 10", "render 88-255"}));
}

TEST_F(Vst2SynthAudio, MessagesOfTheHostKeepTheirChannelAndSevenBitData)
{
    // A byte the status does not take is only masked.
    Events({Midi(0, 0xEF, 0x7F, 0), Midi(0, 0xB3, 121, 0), Midi(0, 0xC5, 9, 0xFF), Midi(0, 0xF8, 0xFF, 0xFF)});
    VstEvent sysEx{};
    sysEx.type = kVstSysExType;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = &sysEx;
    EXPECT_EQ(synth->processEvents(&list), 1); // skipped: not MIDI
    EXPECT_EQ(synth->log, (std::vector<std::string>{"midi E0 16 127 0", "midi B0 4 121 0", "midi C0 6 9 127",
                                                    "midi F0 9 127 127"}));
}

// Host events whose bytes are no short message are dropped, at once or
// when they would have come later; the events around them arrive.
TEST_F(Vst2SynthAudio, BrokenHostMessagesAreDroppedWithNothingElseLost)
{
    struct Case {
        const char* what;
        unsigned char bytes[3];
    };
    const Case cases[] = {
        {"a data byte for a status", {0x3C, 0x64, 0x00}},
        {"a status for the first data byte", {0x90, 0x80, 0x40}},
        {"a status for the second data byte", {0x90, 0x3C, 0xC0}},
        {"a system-exclusive start", {0xF0, 0x7E, 0x01}},
        {"a system-exclusive end", {0xF7, 0x00, 0x00}},
        {"undefined system codes", {0xF4, 0x00, 0x00}},
    };
    VstEventBlock block;
    for (int delta : {0, 50}) {
        for (const Case& c : cases) {
            block.Add(Midi(delta, 0x90, 60, 100));
            block.Add(Midi(delta, c.bytes[0], c.bytes[1], c.bytes[2]));
        }
        block.Add(Midi(delta, 0x90, 60, 100));
    }
    synth->processEvents(block.Events());
    synth->processReplacing(nullptr, nullptr, 64);
    std::vector<std::string> midi;
    for (const std::string& line : synth->log)
        if (line.rfind("midi", 0) == 0)
            midi.push_back(line);
    EXPECT_EQ(midi.size(), (std::size(cases) + 1) * 2);
    for (const std::string& line : midi)
        EXPECT_EQ(line, "midi 90 1 60 100");
}

TEST_F(Vst2SynthAudio, AllSoundOffOnceAfterSuspendWhileTheHostIsStopped)
{
    synth->suspend();
    synth->processReplacing(nullptr, nullptr, 0);
    synth->processReplacing(nullptr, nullptr, 0);
    EXPECT_EQ(synth->log, std::vector<std::string>{"midi B0 1 120 0"});

    // A host that starts playing sends none.
    synth->log.clear();
    synth->suspend();
    FakeHost::Get().time.flags = kVstTransportChanged | kVstTransportPlaying;
    synth->processReplacing(nullptr, nullptr, 0);
    EXPECT_TRUE(synth->log.empty());
    EXPECT_TRUE(synth->IsPlaying());
}

TEST_F(Vst2SynthAudio, HostTimeGivesTempoInBeatsPerSampleAndThePosition)
{
    VstTimeInfo& time = FakeHost::Get().time;
    time.flags = kVstTempoValid;
    time.tempo = 120.0;
    time.sampleRate = 48000.0;
    time.samplePos = 12345.9;
    synth->processReplacing(nullptr, nullptr, 0);
    EXPECT_DOUBLE_EQ(synth->GetTempoFactor(), 120.0 / (48000.0 * 60.0));
    EXPECT_EQ(synth->GetHostSamplePosition(), 12345);

    // Without the tempo bit the last tempo stays.
    time.flags = 0;
    time.sampleRate = 44100.0;
    synth->processReplacing(nullptr, nullptr, 0);
    EXPECT_DOUBLE_EQ(synth->GetTempoFactor(), 120.0 / (44100.0 * 60.0));
}

TEST_F(Vst2SynthAudio, MidiToTheHostGoesAsOneListAtTheEndOfTheBlock)
{
    synth->SendMidi(CMidiMessage(0x90, 2, 64, 100));
    synth->SendMidi(CMidiMessage(0xF8, 0, 0)); // a system message: its whole status byte
    EXPECT_TRUE(FakeHost::Get().eventCalls.empty());
    synth->processReplacing(nullptr, nullptr, 64);
    ASSERT_EQ(FakeHost::Get().eventCalls.size(), 1u);
    const std::vector<VstMidiEvent>& sent = FakeHost::Get().eventCalls[0];
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].type, kVstMidiType);
    EXPECT_EQ(sent[0].byteSize, 24);
    EXPECT_EQ(sent[0].deltaFrames, 0);
    EXPECT_EQ(static_cast<unsigned char>(sent[0].midiData[0]), 0x91);
    EXPECT_EQ(sent[0].midiData[1], 64);
    EXPECT_EQ(sent[0].midiData[2], 100);
    EXPECT_EQ(static_cast<unsigned char>(sent[1].midiData[0]), 0xF8);

    // Nothing queued, nothing sent.
    synth->processReplacing(nullptr, nullptr, 64);
    EXPECT_EQ(FakeHost::Get().eventCalls.size(), 1u);
}

// Each host note comes back to the host from the audio thread, at its
// offset in the block, and a controller from another thread, which carries
// offset 0 and so lands in the queue after later events. data1 counts the
// messages in the order sent.
class EchoingSynth : public CVst2Synth {
public:
    using CVst2Synth::CVst2Synth;

    void ReceiveMidi(const CMidiMessage& message) override
    {
        SendMidi(CMidiMessage(0x90, 1, sent++, message.m_data1));
        std::thread other([this] { SendMidi(CMidiMessage(0xB0, 1, sent++, 0)); });
        other.join();
    }
    unsigned char sent = 0;
};

TEST_F(Vst2SynthAudio, MidiToTheHostIsInTimeOrderAndInSentOrderAtEqualOffsets)
{
    TakeEmbeddedSchematicStream();
    LoadEmbeddedFiles();
    EchoingSynth echo(&FakeHost::Callback, 0, 0);
    echo.processReplacing(nullptr, nullptr, 0);
    FakeHost::Get().eventCalls.clear();
    echo.sent = 0;
    // 24 host notes in three groups of eight at offsets 1, 6 and 11: 48
    // messages, more than an unstable sort keeps in order.
    VstEventBlock block;
    for (int n = 0; n < 24; ++n)
        block.Add(Midi(1 + 5 * (n / 8), 0x90, static_cast<unsigned char>(n), 100));
    echo.processEvents(block.Events());
    echo.processReplacing(nullptr, nullptr, 64);
    ASSERT_EQ(FakeHost::Get().eventCalls.size(), 1u);
    const std::vector<VstMidiEvent>& sent = FakeHost::Get().eventCalls[0];
    ASSERT_EQ(sent.size(), 48u);
    int controllers = 0;
    for (std::size_t k = 0; k < sent.size(); ++k) {
        const auto status = static_cast<unsigned char>(sent[k].midiData[0]);
        if (status == 0xB0) {
            EXPECT_EQ(sent[k].deltaFrames, 0) << k;
            ++controllers;
        }
        if (k == 0)
            continue;
        EXPECT_LE(sent[k - 1].deltaFrames, sent[k].deltaFrames) << k;
        if (sent[k - 1].deltaFrames == sent[k].deltaFrames) {
            EXPECT_LT(sent[k - 1].midiData[1], sent[k].midiData[1]) << "sent order at " << k;
        }
    }
    EXPECT_EQ(controllers, 24);
    // The notes of later host events went out at a later offset than the
    // controllers sent after them: the sort had to move them.
    EXPECT_GT(sent.back().deltaFrames, 0);
    EXPECT_EQ(static_cast<unsigned char>(sent.back().midiData[0]), 0x90);
}

// Each host note comes back at its offset though the engine's clock jumps
// by seconds while the note is handled: the 10 ms timer, which drives the
// clock once audio has not for a second, runs between the block's pieces.
class ClockJumpingSynth : public CVst2Synth {
public:
    ClockJumpingSynth(CManualClock& clock) : CVst2Synth(&FakeHost::Callback, 0, 0, clock), clock(clock) {}

    void ReceiveMidi(const CMidiMessage& message) override
    {
        SendMidi(CMidiMessage(0x90, 1, message.m_data1, 0));
        clock.Advance(1500);
    }
    CManualClock& clock;
};

TEST_F(Vst2SynthAudio, AnOffsetIsTheSampleTheMessageWasSentAtWhateverTheClockDoes)
{
    TakeEmbeddedSchematicStream();
    LoadEmbeddedFiles();
    CManualClock clock(5000);
    ClockJumpingSynth jumping(clock);
    jumping.processReplacing(nullptr, nullptr, 0);
    FakeHost::Get().eventCalls.clear();
    const VstInt32 offsets[] = {0, 1, 6, 6, 11, 63};
    VstEventBlock block;
    for (VstInt32 offset : offsets)
        block.Add(Midi(offset, 0x90, static_cast<unsigned char>(offset), 100));
    jumping.processEvents(block.Events());
    jumping.processReplacing(nullptr, nullptr, 64);
    ASSERT_EQ(FakeHost::Get().eventCalls.size(), 1u);
    const std::vector<VstMidiEvent>& sent = FakeHost::Get().eventCalls[0];
    ASSERT_EQ(sent.size(), std::size(offsets));
    for (std::size_t k = 0; k < sent.size(); ++k) {
        EXPECT_EQ(sent[k].deltaFrames, offsets[k]) << k;
        EXPECT_EQ(sent[k].midiData[1], offsets[k]) << k;
    }
}

// Sends a note numbered by its event's index to the host when it fires.
class NoteSender : public ITimedEventTarget {
public:
    explicit NoteSender(CVst2Synth& synth) : synth(synth) {}
    void T_Event(CTimedEventBase* /*event*/, short index) override
    {
        synth.SendMidi(CMidiMessage(0x90, 1, static_cast<BYTE>(index), 100));
    }
    CVst2Synth& synth;
};

// Events the engine fires while it renders a piece send their MIDI at the
// sample they fire before, counted from the block's start across pieces;
// the clock, scripted, moves only with the samples rendered.
TEST_F(Vst2SynthAudio, MidiThatAnEventSendsInsideAPieceLiesAtTheEventsSample)
{
    MakePluginFile(ExampleStreamOf(ExampleHeader()));
    LoadEmbeddedFiles();
    CManualClock clock(5000);
    RecordingSynth plugin(&FakeHost::Callback, 0, 0, clock);
    std::vector<float> in(256, 0.25f), out(256, 0.0f);
    float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    plugin.processReplacing(inputs, outputs, 256);
    EXPECT_FLOAT_EQ(out[100], 0.125f) << "the example renders";
    FakeHost::Get().eventCalls.clear();

    // Samples 0, 5, 40 (in the second piece, after the host event at 20)
    // and 127.
    NoteSender sender(plugin);
    CSynth& engine = *plugin.GetEngine();
    ASSERT_GT(engine.GetSampleRate(), 0.0f);
    const double start = engine.GetEngineTime(), dt = 1.0 / engine.GetSampleRate();
    for (short k : {0, 5, 40, 127}) {
        auto event = std::make_unique<CTimedEventBase>(&sender, start + k * dt);
        event->m_index = k;
        engine.ScheduleEvent(std::move(event));
    }
    VstEventBlock host;
    host.Add(Midi(20, 0x90, 60, 100));
    plugin.processEvents(host.Events());
    plugin.processReplacing(inputs, outputs, 256);
    ASSERT_EQ(FakeHost::Get().eventCalls.size(), 1u);
    const std::vector<VstMidiEvent>& sent = FakeHost::Get().eventCalls[0];
    ASSERT_EQ(sent.size(), 4u);
    for (std::size_t k = 0; k < sent.size(); ++k)
        EXPECT_EQ(sent[k].deltaFrames, sent[k].midiData[1]) << k;
    EXPECT_EQ(plugin.log, (std::vector<std::string>{"midi B0 1 120 0", "render 0-255", "render 0-19",
                                                    "midi 90 1 60 100", "render 20-255"}));
}

TEST_F(Vst2SynthAudio, HostThatReceivesNoMidiGetsNone)
{
    FakeHost::Get().receivesMidi = -1;
    TakeEmbeddedSchematicStream();
    LoadEmbeddedFiles();
    RecordingSynth deaf(&FakeHost::Callback, 0, 0);
    deaf.SendMidi(CMidiMessage(0x90, 1, 60, 1));
    deaf.processReplacing(nullptr, nullptr, 32);
    EXPECT_TRUE(FakeHost::Get().eventCalls.empty());
}

TEST_F(Vst2SynthAudio, OutputPinsCarrySilenceInExactlyTheBlocksRange)
{
    synth->setNumOutputs(2);
    std::vector<float> left(16, 1.0f), right(16, 1.0f);
    float* outputs[] = {left.data(), right.data()};
    const std::vector<float> expected = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};

    synth->CVst2Synth::RenderRange(nullptr, outputs, 4, 8, true);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(right, expected);

    // The accumulating form adds silence: the buffers keep what they hold,
    // unless the output is muted.
    std::fill(left.begin(), left.end(), 1.0f);
    synth->CVst2Synth::RenderRange(nullptr, outputs, 4, 8, false);
    EXPECT_EQ(left, std::vector<float>(16, 1.0f));
    synth->MuteOutput();
    synth->CVst2Synth::RenderRange(nullptr, outputs, 4, 8, false);
    EXPECT_EQ(left, expected);
}

} // namespace
