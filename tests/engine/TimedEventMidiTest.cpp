/*
 * Checks the MIDI timed event: its empty message, saving and restoring that message, and the ways
 * it is delivered. With a connector it goes to the components linked to that output; without one
 * it goes to its target. A component's default handling then passes the message on as MIDI, at
 * once or by way of the scheduler's GUI heap. The fixture runs a real synth on a manual clock, so
 * delayed delivery happens only when a test moves the time.
 */
#include "engine/Synth.h"
#include "engine/TimedEventScheduler.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/TimedEventMIDI.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr short kTestTypeId = 9999; // no symbol: connectors are added by hand

// Records the MIDI message of every timed event it receives, then changes
// it, as a careless receiver would.
struct MidiProbe : CInst {
    explicit MidiProbe(CInstCustom* parent) : CInst(kTestTypeId, nullptr, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0));
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0));
    }
    std::vector<CMidiMessage> seen;
    void T_Event(CTimedEventBase* event, short) override
    {
        auto* midi = dynamic_cast<CTimedEventMIDI*>(event);
        ASSERT_NE(midi, nullptr);
        // Copied before the change below, so the log shows what arrived and not what this probe
        // made of it.
        seen.push_back(midi->m_message);
        midi->m_message = CMidiMessage(0x80, 2, 1, 1);
        // Changes the system exclusive bytes as well, since restoring only the short fields would
        // let these through to the next receiver.
        midi->m_message.m_sysEx = {0xF0, 0xF7};
    }
};

class TimedEventMidiTest : public ::testing::Test {
protected:
    MidiProbe* Add()
    {
        return static_cast<MidiProbe*>(root->GetContents().AddComponent(std::make_unique<MidiProbe>(root)));
    }

    // Declared before the synth that is given it, so that it is destroyed after it.
    CManualClock clock{0};
    CSynth synth{nullptr, clock};
    CInstCustom* root = synth.GetRootModule();
};

} // namespace

TEST_F(TimedEventMidiTest, KindNameAndTheEmptyMessage)
{
    CTimedEventMIDI event(nullptr, 2.5);
    EXPECT_EQ(event.GetKind(), TimedEventKind::Midi);
    EXPECT_EQ(event.GetKind(), 6);
    EXPECT_STREQ(event.GetName(), "MIDI");
    EXPECT_EQ(event.m_time, 2.5);
    // A default message is not all zeros: its second field is 16.
    EXPECT_EQ(event.m_message, CMidiMessage(0, 16, 0, 0));
    EXPECT_FALSE(event.m_message.HasSysEx());
}

TEST_F(TimedEventMidiTest, UnstashRestoresTheMessageIncludingItsSystemExclusiveBytes)
{
    CTimedEventMIDI event(nullptr);
    CMidiMessage sent(0xF0, 0, 0, 0);
    sent.m_sysEx = {0xF0, 0x7E, 0x01, 0xF7};
    event.m_message = sent;
    // Stashed once and restored twice. Restoring must not use up the saved copy, because an output
    // with several links needs it again for each receiver.
    event.StashValue();
    for (const CMidiMessage& change : {CMidiMessage(0x90, 1, 60, 100), CMidiMessage()}) {
        event.m_message = change;
        event.UnstashValue();
        EXPECT_EQ(event.m_message, sent);
    }
}

// Every receiver of an output with several links sees the message as sent,
// even when an earlier receiver changed it; without links nobody sees it.
TEST_F(TimedEventMidiTest, EveryLinkedReceiverSeesTheOriginalMessage)
{
    const CMidiMessage note(0x90, 3, 64, 127);
    for (int receivers : {0, 1, 3}) {
        SCOPED_TRACE("receivers " + std::to_string(receivers));
        // A fresh sender each round, as links from earlier rounds would otherwise add receivers.
        // The older components stay in the root module.
        MidiProbe* sender = Add();
        std::vector<MidiProbe*> probes;
        for (int k = 0; k < receivers; ++k) {
            probes.push_back(Add());
            ASSERT_NE(root->CreateLink(sender, probes.back(), 0, 0), nullptr);
        }
        CTimedEventMIDI event(sender);
        // With the connector set, delivery goes to the linked components. The sender is the
        // event's target as well, yet its own log has to stay empty.
        event.m_connector = sender->GetOutput(0);
        event.m_message = note;
        event.Fire();
        for (MidiProbe* probe : probes)
            EXPECT_EQ(probe->seen, std::vector<CMidiMessage>{note});
        EXPECT_TRUE(sender->seen.empty());
    }
}

TEST_F(TimedEventMidiTest, WithoutAConnectorTheTargetReceivesIt)
{
    MidiProbe* target = Add();
    CTimedEventMIDI event(target);
    event.m_message = CMidiMessage(0xB0, 1, 7, 90);
    event.Fire();
    EXPECT_EQ(target->seen, std::vector<CMidiMessage>{CMidiMessage(0xB0, 1, 7, 90)});
}

// ---- Components that receive MIDI events ----------------------------------------------

namespace {

// Leaves T_Event to the base class, which turns a MIDI event into a call of L2R_Midi. The flag
// chooses between immediate and timed delivery.
struct MidiUser : CInst {
    MidiUser(IModelEngine* engine, CInstCustom* parent, bool timed)
        : CInst(kTestTypeId, engine, parent, 0, 0), timedMidi(timed)
    {}
    bool timedMidi;
    std::vector<std::string> log;
    bool UsesTimedMidi() override { return timedMidi; }
    void L2R_Midi(int, const CMidiMessage& message, short index) override
    {
        log.push_back("midi " + std::to_string(message.m_data1) + " #" + std::to_string(index));
    }
};

} // namespace

TEST_F(TimedEventMidiTest, AMidiEventReachesTheComponentsMidiAtOnceOrThroughTheGuiHeap)
{
    MidiUser direct(&synth, root, false);
    MidiUser timed(&synth, root, true);
    // Asks for timed delivery but has no engine to queue on, so it must get the message at once,
    // like the direct one.
    MidiUser timedWithoutEngine(nullptr, nullptr, true);
    for (MidiUser* user : {&direct, &timed, &timedWithoutEngine}) {
        // This event is gone at the end of each round, so what waits in the GUI heap afterwards is
        // a separate event that carries the message.
        CTimedEventMIDI event(user);
        event.m_index = 2;
        event.m_message = CMidiMessage(0x90, 1, 60, 100);
        event.Fire();
    }
    EXPECT_EQ(direct.log, std::vector<std::string>{"midi 60 #2"});
    EXPECT_EQ(timedWithoutEngine.log, std::vector<std::string>{"midi 60 #2"});
    EXPECT_TRUE(timed.log.empty());
    ASSERT_EQ(synth.GetScheduler().GuiEventCount(), 1u);

    // The engine timer moves the clock on once audio has been silent for a
    // second; the GUI run then delivers the message on index 99.
    clock.Advance(CTimedEventScheduler::kAudioTimeoutMs + 20);
    synth.GetScheduler().Tick();
    synth.GetScheduler().RunGuiEvents();
    EXPECT_EQ(timed.log, std::vector<std::string>{"midi 60 #99"});
    EXPECT_EQ(synth.GetScheduler().GuiEventCount(), 0u);
}

TEST_F(TimedEventMidiTest, OnIndex99OnlyMidiEventsAreDelivered)
{
    MidiUser user(&synth, root, false);
    // A plain event has no message to hand over. On this index it is dropped, and the log shows
    // only the MIDI event fired after it.
    CTimedEventBase other(&user, 0.0);
    other.m_index = CInst::kTimedMidiIndex;
    other.Fire();
    CTimedEventMIDI midi(&user);
    midi.m_index = CInst::kTimedMidiIndex;
    midi.m_message.m_data1 = 5;
    midi.Fire();
    EXPECT_EQ(user.log, std::vector<std::string>{"midi 5 #99"});
}
