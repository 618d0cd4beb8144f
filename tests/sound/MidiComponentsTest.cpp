// The MIDI components: readers, builders, text forms, filters, note names
// and the host output, each driven from probes in a root module.

#include "MidiTestFixture.h"

#include "sound/ExternalInput.h"
#include "model/TimedEventMIDI.h"
#include "engine/TimedEventScheduler.h"
#include "platform/Time.h"
#include "sound/NoteFrequencyTable.h"
#include "sound/midi/InstMidiBuilders.h"
#include "sound/midi/InstMidiSysEx.h"
#include "sound/midi/InstNoteNameToInt.h"

namespace {

using qmtest::CMidiProbe;
using qmtest::MidiComponentTest;

// Type ids that Add turns into components. The pin table below ties each id to its inputs and
// outputs, and the last test also uses kVstOutput to find its component among the root's contents.
constexpr short kAftertouch = 234, kBuffer = 339, kCC = 166, kChannelFilter = 367, kEvent = 199, kMono = 239,
                kNoteEqual = 212, kNoteEvent = 263, kPitchBend = 228, kStringToSysex = 506, kSysexToString = 505,
                kToInt = 235, kVstOutput = 331, kNoteName = 267;

// The vector comes by value and is moved on, so a test can write the bytes as a braced list and
// have them used unchanged, frame bytes included.
CMidiMessage SysEx(std::vector<BYTE> bytes)
{
    return CMidiMessage(std::move(bytes));
}

TEST_F(MidiComponentTest, EveryComponentHasThePinsOfItsSymbol)
{
    struct Row {
        short type;
        std::vector<int> inputs, outputs;
    };
    const Row rows[] = {
        {kAftertouch, {ctMidi}, {ctInt}},
        {kBuffer, {ctMidi, ctTrigger, ctTrigger}, {ctMidi, ctTrigger}},
        {kCC, {ctMidi, ctInt}, {ctInt, ctTrigger}},
        {kChannelFilter, {ctMidi, ctInt}, {ctMidi}},
        {kEvent, {ctInt, ctInt, ctInt, ctInt, ctTrigger}, {ctMidi}},
        {kMono, {ctMidi}, {ctInt, ctInt, ctFloat}},
        {kNoteEqual, {ctMidi, ctInt}, {ctMidi}},
        {kNoteEvent, {ctInt, ctInt, ctInt, ctInt, ctTrigger}, {ctMidi}},
        {kPitchBend, {ctMidi}, {ctInt}},
        {kStringToSysex, {ctString, ctTrigger}, {ctMidi}},
        {kSysexToString, {ctMidi}, {ctString, ctTrigger}},
        {kToInt, {ctMidi}, {ctInt, ctInt, ctInt, ctInt, ctTrigger}},
        {kVstOutput, {ctMidi}, {}},
        {kNoteName, {ctString}, {ctInt}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        CInst* component = Add(row.type);
        // A null component ends the test here, before the pin loops would dereference it.
        ASSERT_NE(component, nullptr);
        std::vector<int> inputs, outputs;
        // The pin types are collected into lists so that one comparison checks their count, order
        // and type together.
        for (int i = 0; i < component->GetInputCount(); ++i)
            inputs.push_back(component->GetInput(i)->GetType());
        for (int i = 0; i < component->GetOutputCount(); ++i)
            outputs.push_back(component->GetOutput(i)->GetType());
        EXPECT_EQ(inputs, row.inputs);
        EXPECT_EQ(outputs, row.outputs);
    }
}

// ---- Readers ------------------------------------------------------------------------------

TEST_F(MidiComponentTest, AftertouchAndPitchBendTriggerOnlyOnChange)
{
    CInst* pressure = Add(kAftertouch);
    // The probe's input n listens to output n of the watched component, so the input numbers it
    // records can be read as output numbers throughout these tests.
    CMidiProbe* pressureOut = Watch(pressure);
    Send(pressure, CMidiMessage(0xD0, 3, 40, 0));
    Send(pressure, CMidiMessage(0xD0, 9, 40, 0)); // the same value on another channel
    Send(pressure, CMidiMessage(0xB0, 1, 41, 0)); // not channel pressure
    EXPECT_EQ(pressure->R2L_GetInt(0, 0), 40);
    EXPECT_EQ(pressure->R2L_GetFloat(0, 0), 40.0f);
    EXPECT_EQ(pressureOut->triggers.size(), 1u);

    CInst* bend = Add(kPitchBend);
    // The centre is 64 * 128 = 8192, and a new component holds it before it has had a link or a
    // message.
    EXPECT_EQ(bend->R2L_GetInt(0, 0), 8192);
    CMidiProbe* bendOut = Watch(bend);
    Send(bend, CMidiMessage(0xE0, 1, 0, 64));
    EXPECT_EQ(bendOut->triggers.size(), 0u); // 8192 already
    // The first data byte gives the low seven bits and the second the high seven: 127 + 127 * 128
    // = 16383, the top of the range.
    Send(bend, CMidiMessage(0xE0, 1, 127, 127));
    EXPECT_EQ(bend->R2L_GetInt(0, 0), 16383);
    EXPECT_EQ(bendOut->triggers.size(), 1u);
}

TEST_F(MidiComponentTest, PitchBendRestsAtTheCentreWhileLinkedAndAtZeroWithout)
{
    CInst* bend = Add(kPitchBend);
    CMidiProbe* source = Probe({ctMidi});
    // Making a link and deleting it at once leaves the pin unlinked, as it was at first. The 0
    // expected below therefore comes from the OnLinksChanged call, since a new unlinked component
    // reads 8192.
    root->CreateLink(source, bend, 0, 0)->Delete();
    bend->GetInput(0)->OnLinksChanged(); // as the editor tells it
    EXPECT_EQ(bend->R2L_GetInt(0, 0), 0);
    root->CreateLink(source, bend, 0, 0);
    bend->GetInput(0)->OnLinksChanged();
    EXPECT_EQ(bend->R2L_GetInt(0, 0), 8192);
}

TEST_F(MidiComponentTest, ControllerReadsItsNumberAndMarksExternalInput)
{
    CInst* cc = Add(kCC);
    CMidiProbe* number = Probe({ctInt});
    number->ints[0] = 7;
    Link(number, 0, cc, 1);
    // Initialise comes after the link and after the probe holds 7, so the controller number is in
    // place before the first message arrives.
    cc->Initialise();
    CMidiProbe* out = Watch(cc);
    std::vector<BYTE> external;
    // The flag is sampled inside each trigger because it is 0 again once Send has returned;
    // reading it afterwards could not show that it was set.
    out->onTrigger = [&](short) { external.push_back(ExternalInputActive.load()); };

    Send(cc, CMidiMessage(0xB0, 1, 7, 90));
    Send(cc, CMidiMessage(0xB0, 2, 7, 90)); // same value: output 1 only
    Send(cc, CMidiMessage(0xB0, 1, 8, 10)); // another controller
    EXPECT_EQ(cc->R2L_GetInt(0, 0), 90);
    // The first message changes the value and fires outputs 0 and 1, the second repeats 90 and
    // fires output 1 alone, and the third is for controller 8 and fires nothing.
    EXPECT_EQ(out->TriggeredInputs(), (std::vector<short>{0, 1, 1}));
    EXPECT_EQ(external, (std::vector<BYTE>{1, 1, 1}));
    EXPECT_EQ(ExternalInputActive.load(), 0);

    number->ints[0] = 8;
    // The new number is announced by a trigger from the probe's output before the next message.
    // The same controller 8 message that was ignored above is then read.
    number->GetOutput(0)->Trigger(synth.NewRunTimeId());
    Send(cc, CMidiMessage(0xB0, 1, 8, 10));
    EXPECT_EQ(cc->R2L_GetInt(0, 0), 10);
}

TEST_F(MidiComponentTest, MidiToIntGivesSystemMessagesTheirWholeStatus)
{
    CInst* toInt = Add(kToInt);
    CMidiProbe* out = Watch(toInt);
    // The three-argument message takes a raw status byte. For 0x93 the low four bits are the
    // channel counted from 0, so the outputs read 0x90 and channel 4. From 0xF0 up those bits
    // belong to the status, and the channel reads 0.
    struct Case {
        CMidiMessage message;
        int values[4];
    };
    const Case cases[] = {
        {CMidiMessage(0x93, 60, 100), {0x90, 4, 60, 100}},
        {CMidiMessage(0xF8, 0, 0), {0xF8, 0, 0, 0}},
        {CMidiMessage(0xF2, 0x10, 0x20), {0xF2, 0, 0x10, 0x20}},
    };
    for (const Case& c : cases) {
        Send(toInt, c.message);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(toInt->R2L_GetInt(0, static_cast<short>(i)), c.values[i]) << i;
    }
    // Three messages on five outputs make 15 triggers so far. Taking the count before the two
    // ignored messages shows that they add none.
    const std::size_t before = out->triggers.size();
    Send(toInt, SysEx({0xF0, 0x01, 0xF7})); // ignored
    Send(toInt, CMidiMessage());
    EXPECT_EQ(out->triggers.size(), before);
    // Outputs 0 to 4 in order, each with an id of its own.
    ASSERT_EQ(out->triggers.size(), 15u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out->triggers[static_cast<std::size_t>(i)].second, i);
    EXPECT_LT(out->triggers[0].first, out->triggers[1].first);
}

TEST_F(MidiComponentTest, MonoFollowsTheLastNotePressed)
{
    CInst* mono = Add(kMono);
    CMidiProbe* out = Watch(mono);
    struct Step {
        CMidiMessage message;
        int note, held;
    };
    // Releasing 67 falls back to 64, the latest note still held. A note on with velocity 0 counts
    // as a release, so 60 leaves and 64 stays. The last release drops the held count to 0 but
    // keeps 64 as the note.
    const Step steps[] = {
        {CMidiMessage(0x90, 1, 60, 100), 60, 1}, {CMidiMessage(0x90, 1, 64, 100), 64, 2},
        {CMidiMessage(0x90, 1, 67, 100), 67, 3}, {CMidiMessage(0x80, 1, 67, 0), 64, 2},
        {CMidiMessage(0x90, 1, 60, 0), 64, 1},   {CMidiMessage(0x80, 1, 64, 0), 64, 0},
    };
    for (const Step& step : steps) {
        Send(mono, step.message);
        EXPECT_EQ(mono->R2L_GetInt(0, 0), step.note);
        EXPECT_EQ(mono->R2L_GetInt(0, 1), step.held);
    }
    // Each of the six steps fires all three outputs, 6 * 3 = 18, even where the note number stays
    // the same. The one accepted press further down brings the total to 21.
    EXPECT_EQ(out->triggers.size(), 18u);
    Send(mono, CMidiMessage(0x80, 1, 64, 0)); // not held: nothing
    Send(mono, CMidiMessage(0x90, 1, 64, 1));
    Send(mono, CMidiMessage(0x90, 1, 64, 1)); // held already: nothing
    EXPECT_EQ(out->triggers.size(), 21u);
    // 440 Hz over half of 44,100 Hz.
    Send(mono, CMidiMessage(0x90, 1, 69, 1));
    EXPECT_FLOAT_EQ(mono->R2L_GetFloat(0, 2), 440.0f / 22050.0f);
    // The frequency is a fraction of half the sample rate, about 0.02 here, so pulling it as a
    // whole number gives 0.
    EXPECT_EQ(mono->R2L_GetInt(0, 2), 0);
}

// ---- Builders -------------------------------------------------------------------------------

TEST_F(MidiComponentTest, MidiEventClampsTheChannelAndSendsWithTheTriggersId)
{
    CInst* event = Add(kEvent);
    CMidiProbe* in = Probe({ctInt, ctInt, ctInt, ctInt, ctTrigger});
    for (int i = 0; i < 5; ++i)
        Link(in, i, event, i);
    CMidiProbe* out = Watch(event);
    struct Case {
        int status, channel;
        bool sent;
        CMidiMessage message;
    };
    // The channel input decides the channel, not the low bits of the status: 0x91 with channel 0
    // goes out as 0x90 on channel 1, and channel 20 is held to 16.
    const Case cases[] = {
        {0x91, 0, true, CMidiMessage(0x90, 1, 60, 100)},
        {0x91, 20, true, CMidiMessage(0x90, 16, 60, 100)},
        {0xB0, 5, true, CMidiMessage(0xB0, 5, 60, 100)},
        {0x1B0, 5, true, CMidiMessage(0xB0, 5, 60, 100)}, // low 8 bits
        {0xF8, 3, true, CMidiMessage(0xF8, 60, 100)},     // clock: status 0xF0, channel 9
        {0xF0, 1, false, {}},
        {0xF7, 1, false, {}},
        {0x30, 1, false, {}}, // a data byte is no status
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        in->ints = {c.status, c.channel, 60, 100, 0};
        out->midi.clear();
        out->midiIds.clear();
        const int id = synth.NewRunTimeId();
        // The trigger input is called directly with a known id, so the id that arrives with the
        // message can be compared with it.
        event->L2R_TriggerId(id, 4);
        if (!c.sent) {
            EXPECT_TRUE(out->midi.empty());
            continue;
        }
        ASSERT_EQ(out->midi.size(), 1u);
        EXPECT_EQ(out->midi[0], c.message);
        EXPECT_EQ(out->midiIds[0], id);
    }
}

TEST_F(MidiComponentTest, NoteEventPlaysItsNoteAndItsNoteOffLater)
{
    auto* event = static_cast<CInstMidiNoteEvent*>(Add(kNoteEvent));
    CMidiProbe* in = Probe({ctInt, ctInt, ctInt, ctInt});
    // The links start at input 1, which leaves the channel on input 0 unlinked. Input 3 carries
    // the duration, 0 here, so the note offs are due at once.
    for (int i = 1; i < 4; ++i)
        Link(in, i, event, i);
    in->ints = {0, 62, 90, 0}; // channel unlinked: 1
    event->Initialise();
    CMidiProbe* out = Watch(event);
    event->L2R_TriggerId(synth.NewRunTimeId(), 4);
    event->L2R_TriggerId(synth.NewRunTimeId(), 4);
    // The notes end outside this thread, so the test polls until none is playing. The limit of
    // 60,000 sleeps of at least 1 ms turns a stuck note into a failure instead of a hang.
    for (int waited = 0; waited < 60000 && event->GetPlayingCount() > 0; ++waited)
        Sleep(1);
    ASSERT_EQ(event->GetPlayingCount(), 0);
    const std::vector<CMidiMessage> sent = out->Midi();
    ASSERT_EQ(sent.size(), 4u);
    // Messages are counted by kind, not compared in order, because the second note on may come
    // before or after the first note off.
    int on = 0, off = 0;
    for (const CMidiMessage& m : sent) {
        on += m == CMidiMessage(0x90, 1, 62, 90);
        off += m == CMidiMessage(0x80, 1, 62, 0);
    }
    EXPECT_EQ(on, 2);
    EXPECT_EQ(off, 2);
}

// A note still waiting for its note off when its component goes ends
// without it, and the component does not wait the duration out.
TEST_F(MidiComponentTest, NoteEventThatGoesEndsItsWaitingNotes)
{
    auto* event = static_cast<CInstMidiNoteEvent*>(Add(kNoteEvent));
    CMidiProbe* in = Probe({ctInt});
    in->ints = {3600000}; // an hour
    Link(in, 0, event, 3);
    event->Initialise();
    CMidiProbe* out = Watch(event);
    event->L2R_TriggerId(synth.NewRunTimeId(), 4);
    // The note on must have arrived before the component is removed; otherwise the test would not
    // cover a note that is waiting for its note off.
    for (int waited = 0; waited < 60000 && out->Midi().empty(); ++waited)
        Sleep(1);
    ASSERT_EQ(out->Midi().size(), 1u);
    EXPECT_EQ(event->GetPlayingCount(), 1);
    {
        // Going under the engine's lock, which the note would need next.
        CEngineLock engine;
        // If removal waited for the note while the note waited for this lock, the test would hang
        // here. The event pointer is not used after this call.
        root->GetContents().RemoveComponent(event);
    }
    EXPECT_EQ(out->Midi().size(), 1u);
}

TEST(MidiSysExText, TextToBytes)
{
    struct Case {
        const char* text;
        std::vector<BYTE> bytes;
    };
    // Text that already has F0 and F7 in capitals gets no second frame, while other text gets both
    // bytes added. Empty text therefore still gives the two-byte frame.
    const Case cases[] = {
        {"7E7F0901", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {"F04110F7", {0xF0, 0x41, 0x10, 0xF7}},
        {"f04110f7", {0xF0, 0xF0, 0x41, 0x10, 0xF7, 0xF7}}, // framed again: case matters
        {"", {0xF0, 0xF7}},
        {"7E7", {0xF0, 0x7E, 0xF7}},                // an odd last character is ignored
        {"7EZZ01", {0xF0, 0x7E, 0x7E, 0x01, 0xF7}}, // a pair that is no number repeats the byte before
        {"0102", {0xF0, 0x01, 0x02, 0xF7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SysExFromText(c.text), c.bytes) << c.text;
    EXPECT_EQ(TextFromSysEx({0xF0, 0x41, 0x10, 0xF7}), CString("F04110F7"));
    // Bytes without a frame are written as they are, two capital digits each, so 0x05 keeps its
    // leading zero.
    EXPECT_EQ(TextFromSysEx({0x05, 0xA0}), CString("05A0"));
}

TEST_F(MidiComponentTest, SysExTextComponents)
{
    CInst* toSysEx = Add(kStringToSysex);
    CMidiProbe* text = Probe({ctString});
    text->strings[0] = "7E7F0901";
    Link(text, 0, toSysEx, 0);
    CInst* toText = Add(kSysexToString);
    Link(toSysEx, 0, toText, 0);
    CMidiProbe* out = Watch(toText);
    // One trigger drives the whole chain: the text is pulled and framed, sent as a message to the
    // second component and turned back into text, now with the F0 and F7 that the source text
    // lacked.
    toSysEx->L2R_TriggerId(synth.NewRunTimeId(), 1);
    EXPECT_EQ(toText->R2L_GetString(0, 0), CString("F07E7F0901F7"));
    EXPECT_EQ(out->TriggeredInputs(), std::vector<short>{1});
    Send(toText, CMidiMessage(0x90, 1, 60, 100)); // no bytes: nothing
    EXPECT_EQ(out->triggers.size(), 1u);
}

// ---- Filters ---------------------------------------------------------------------------------

TEST_F(MidiComponentTest, ChannelFilterPassesItsChannelWithTheSameId)
{
    CInst* filter = Add(kChannelFilter);
    CMidiProbe* out = Watch(filter);
    // Unlinked, the channel is 0: only system-exclusive messages pass.
    Send(filter, CMidiMessage(0x90, 1, 60, 100));
    Send(filter, SysEx({0xF0, 0xF7}));
    ASSERT_EQ(out->midi.size(), 1u);
    EXPECT_TRUE(out->midi[0].HasSysEx());

    CMidiProbe* channel = Probe({ctInt});
    channel->ints[0] = 3;
    Link(channel, 0, filter, 1);
    const int id = synth.NewRunTimeId();
    // This message is sent with an id chosen here, because Send takes none and the filter must
    // pass on the id it was given.
    filter->L2R_Midi(id, CMidiMessage(0x90, 3, 60, 100), 0);
    Send(filter, CMidiMessage(0x90, 4, 60, 100));
    ASSERT_EQ(out->midi.size(), 2u);
    EXPECT_EQ(out->midi[1], CMidiMessage(0x90, 3, 60, 100));
    EXPECT_EQ(out->midiIds[1], id);
}

TEST_F(MidiComponentTest, NoteEqualSendsItsNoteThroughTheEngineHeap)
{
    CInst* equal = Add(kNoteEqual);
    CMidiProbe* note = Probe({ctInt});
    note->ints[0] = 60;
    Link(note, 0, equal, 1);
    CMidiProbe* out = Watch(equal);
    Send(equal, CMidiMessage(0x90, 1, 61, 100));
    EXPECT_EQ(synth.GetScheduler().EngineEventCount(), 0u);
    Send(equal, CMidiMessage(0xA0, 1, 60, 5)); // any status
    EXPECT_EQ(synth.GetScheduler().EngineEventCount(), 1u);
    EXPECT_TRUE(out->midi.empty());
    {
        CEngineLock engine;
        // A matching message waits in the engine heap until a block runs. The block runs under the
        // engine's lock, and only then does the probe see the message.
        synth.GetScheduler().RunVstBlock(nullptr, 0, 1, true);
    }
    EXPECT_EQ(out->Midi(), std::vector<CMidiMessage>{CMidiMessage(0xA0, 1, 60, 5)});
}

TEST_F(MidiComponentTest, BufferKeepsMessagesUntilFlushedOrCleared)
{
    CInst* buffer = Add(kBuffer);
    CMidiProbe* out = Watch(buffer);
    // This message has both a short form and bytes. The flush below is expected to send it as the
    // short message alone.
    CMidiMessage withBytes(0x90, 2, 61, 1);
    withBytes.m_sysEx = {0xF0, 0xF7};
    Send(buffer, CMidiMessage(0x90, 1, 60, 100));
    Send(buffer, withBytes);
    EXPECT_TRUE(out->midi.empty());
    buffer->L2R_TriggerId(synth.NewRunTimeId(), 1);
    EXPECT_EQ(out->midi, (std::vector<CMidiMessage>{CMidiMessage(0x90, 1, 60, 100), CMidiMessage(0x90, 2, 61, 1)}));
    EXPECT_EQ(out->TriggeredInputs(), std::vector<short>{1});
    Send(buffer, CMidiMessage(0x80, 1, 60, 0));
    buffer->L2R_TriggerId(synth.NewRunTimeId(), 2);
    // Input 2 clears and input 1 flushes. The count staying at 2 shows that the cleared message is
    // gone and that the first flush had emptied the buffer as well.
    buffer->L2R_TriggerId(synth.NewRunTimeId(), 1);
    EXPECT_EQ(out->midi.size(), 2u);
}

// Timed MIDI reaches the readers on the GUI heap, and only the messages
// each reacts to are scheduled there.
TEST_F(MidiComponentTest, ReadersScheduleOnlyTheMessagesTheyReactTo)
{
    CMidiProbe* source = Probe({ctMidi});
    CInst* pressure = Add(kAftertouch);
    CInst* bend = Add(kPitchBend);
    CInst* mono = Add(kMono);
    CInst* text = Add(kSysexToString);
    CInst* toInt = Add(kToInt);
    for (CInst* reader : {pressure, bend, mono, text, toInt})
        Link(source, 0, reader, 0);
    struct Case {
        CMidiMessage message;
        std::size_t scheduled;
    };
    const Case cases[] = {
        {CMidiMessage(0xD0, 1, 9, 0), 2},  // aftertouch, to int
        {CMidiMessage(0xE0, 1, 9, 9), 2},  // pitch bend, to int
        {CMidiMessage(0x90, 1, 60, 9), 2}, // mono, to int
        {CMidiMessage(0xB0, 1, 7, 1), 1},  // to int
        {SysEx({0xF0, 0x01, 0xF7}), 1},    // sysex to string
    };
    std::size_t scheduled = 0;
    for (const Case& c : cases) {
        // The event is freed at the end of each turn, well before the GUI heap runs, so what the
        // readers schedule must not depend on this object staying alive.
        auto event = std::make_unique<CTimedEventMIDI>(nullptr, 0.0);
        event->m_message = c.message;
        source->GetOutput(0)->SendTimedEvent(event.get());
        // The heap is not run inside the loop, so the expected count is a running total: 2, 4, 6,
        // 7, 8.
        scheduled += c.scheduled;
        EXPECT_EQ(synth.GetScheduler().GuiEventCount(), scheduled);
    }
    EXPECT_EQ(pressure->R2L_GetInt(0, 0), 0); // nothing handled before the GUI heap runs
    {
        CEngineLock engine;
        synth.GetScheduler().RunVstBlock(nullptr, 0, 1, true); // the engine's time moves on
    }
    synth.GetScheduler().RunGuiEvents();
    EXPECT_EQ(synth.GetScheduler().GuiEventCount(), 0u);
    EXPECT_EQ(pressure->R2L_GetInt(0, 0), 9);
    // Both data bytes are 9, which gives 9 + 9 * 128 = 1161.
    EXPECT_EQ(bend->R2L_GetInt(0, 0), 9 | 9 << 7);
    EXPECT_EQ(mono->R2L_GetInt(0, 0), 60);
    EXPECT_EQ(text->R2L_GetString(0, 0), CString("F001F7"));
    // The controller message is the last one scheduled for this reader; the system-exclusive
    // message after it was not, so the status stays 0xB0.
    EXPECT_EQ(toInt->R2L_GetInt(0, 0), 0xB0);
}

// ---- Note names ------------------------------------------------------------------------------

TEST(NoteNames, NumbersOfNames)
{
    // An octave digit n is worth (n + 1) * 12 and the letter adds its semitones above C, so A4 is
    // 60 + 9 = 69 and Db4 and C#4 are both 61.
    struct Case {
        const char* name;
        int note;
    };
    // Malformed names give fixed numbers, not errors: C-1 is 24 as if the minus were not there,
    // G#10 is 8 + 24 = 32 from the digit 1, a capital B is no flat, and X4 counts as C4.
    const Case cases[] = {{"C4", 60},   {"A4", 69},   {"c0", 12},   {"B8", 119}, {"Db4", 61}, {"C#4", 61},
                          {" a4 ", 69}, {"C", 0},     {"C44", 120}, {"C9", 0},   {"C-1", 24}, {"CB4", 60},
                          {"", 0},      {"G#10", 32}, {"Eb", 3},    {"X4", 60}};
    for (const Case& c : cases)
        EXPECT_EQ(NoteNumberOfName(c.name), c.note) << '"' << c.name << '"';
}

TEST_F(MidiComponentTest, NoteNameComputesOnFirstPullAndNewTriggers)
{
    CInst* name = Add(kNoteName);
    CMidiProbe* text = Probe({ctString});
    text->strings[0] = "A4";
    CLink* link = root->CreateLink(text, name, 0, 0);
    CMidiProbe* out = Watch(name);
    ASSERT_EQ(SynthOf(name->GetEngine()), &synth);
    EXPECT_EQ(name->R2L_GetInt(5, 0), 69);
    text->strings[0] = "C4";
    EXPECT_EQ(name->R2L_GetInt(6, 0), 69); // computed once
    name->L2R_TriggerId(5, 0);             // the id it computed with: nothing new
    EXPECT_EQ(name->R2L_GetInt(7, 0), 69);
    // Id 8 differs from the id of the last computation, so the next pull reads the text again and
    // gets 60. It is also the only trigger passed on to the probe.
    name->L2R_TriggerId(8, 0);
    EXPECT_EQ(name->R2L_GetInt(9, 0), 60);
    ASSERT_EQ(out->triggers.size(), 1u);
    EXPECT_EQ(out->triggers[0].first, 8);
    link->Delete();
    name->GetInput(0)->OnLinksChanged();
    EXPECT_EQ(name->R2L_GetInt(10, 0), 0);
}

// ---- The host ----------------------------------------------------------------------------

struct HostMidi : IVstPlugin {
    void MuteOutput() override {}
    void UnmuteOutput() override {}
    void UpdateDisplay() override {}
    void ResizeEditor(int, int) override {}
    void BeginEndParameterEdit(int, bool) override {}
    void SetParameterAutomated(int, float) override {}
    // Only this call records anything; the other host calls are empty because the test does not
    // look at them.
    void SendMidi(const CMidiMessage& message) override { sent.push_back(message); }
    void SetInitialDelay(int) override {}
    std::vector<CMidiMessage> sent;
};

TEST_F(MidiComponentTest, VstOutputPassesEveryMessageToTheHost)
{
    HostMidi host;
    synth.SetPluginInterface(&host);
    CMidiProbe* source = Probe({ctMidi});
    ASSERT_TRUE(synth.ConnectVstMidiOutput(source->GetOutput(0), "Midi Out"));
    EXPECT_TRUE(synth.HasVstMidiOutput());
    source->GetOutput(0)->Midi(synth.NewRunTimeId(), CMidiMessage(0x90, 1, 60, 100));
    source->GetOutput(0)->Midi(synth.NewRunTimeId(), SysEx({0xF0, 0xF7}));
    EXPECT_EQ(host.sent.size(), 2u);
    // The host is a local that ends with this test, so the engine must let go of the pointer
    // first.
    synth.SetPluginInterface(nullptr);

    // The engine forgets the component when it goes.
    for (int i = 0; i < root->GetContents().GetComponentCount(); ++i) {
        CInst* component = root->GetContents().GetComponent(i);
        if (component->GetTypeId() == kVstOutput) {
            root->GetContents().RemoveComponent(component);
            // The loop must stop here, because removal changes the list that it walks by index.
            break;
        }
    }
    EXPECT_FALSE(synth.HasVstMidiOutput());
}

} // namespace
