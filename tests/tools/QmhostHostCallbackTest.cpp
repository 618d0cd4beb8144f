// qmhost's host callback: the answers a plug-in gets, and the time
// information per block.
#include "platform/vst/VstEventBlock.h"
#include "tools/qmhost/HostCallback.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

// Passes a null effect and no host object, so the answer comes from whichever CHostCallback is
// alive at that moment. A test therefore constructs its host before asking; without one, only the
// fallback answers come back.
VstIntPtr Ask(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
{
    return CHostCallback::Callback()(nullptr, opcode, index, value, ptr, 0.0f);
}

TEST(QmhostHostCallback, AnswersThePluginsQuestions)
{
    CHostCallback host(48000.0, 256, CHostTransport{});
    char text[80];
    // Leaves no terminator in the buffer, so the string comparisons below pass only if the
    // callback writes its own.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(Ask(audioMasterVersion), 2400);
    EXPECT_EQ(Ask(audioMasterGetSampleRate), 48000);
    EXPECT_EQ(Ask(audioMasterGetBlockSize), 256);
    EXPECT_EQ(Ask(audioMasterGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Ostrelworks");
    EXPECT_EQ(Ask(audioMasterGetProductString, 0, 0, text), 1);
    EXPECT_STREQ(text, "qmhost");
    EXPECT_EQ(Ask(audioMasterGetProductString), 0); // no buffer
    EXPECT_EQ(Ask(audioMasterGetVendorVersion), CHostCallback::kVendorVersion);
    EXPECT_EQ(Ask(audioMasterGetLanguage), kVstLangEnglish);
    EXPECT_EQ(Ask(audioMasterGetAutomationState), kVstAutomationOff);
    // The level is read from the host at each question: it starts as the user level and follows
    // SetProcessLevel at once.
    EXPECT_EQ(Ask(audioMasterGetCurrentProcessLevel), kVstProcessLevelUser);
    host.SetProcessLevel(kVstProcessLevelOffline);
    EXPECT_EQ(Ask(audioMasterGetCurrentProcessLevel), kVstProcessLevelOffline);
    // Requests the host does not carry out, and an opcode past the known range, are all answered
    // 0.
    EXPECT_EQ(Ask(audioMasterIOChanged), 0);
    EXPECT_EQ(Ask(audioMasterSizeWindow, 500, 250), 0);
    EXPECT_EQ(Ask(audioMasterNumOpcodes + 40), 0);

    struct CanDo {
        const char* text;
        VstIntPtr answer;
    };
    // 1 means yes, -1 means no and 0 means the question is not known. Matching is case-sensitive,
    // so "SendVstEvents" gets 0 although "sendVstEvents" gets 1.
    const CanDo canDo[] = {{"sendVstEvents", 1},    {"sendVstMidiEvent", 1},    {"sendVstTimeInfo", 1},
                           {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"sizeWindow", -1},
                           {"offline", -1},         {"SendVstEvents", 0},       {"", 0}};
    for (const CanDo& c : canDo) {
        char question[64];
        std::strcpy(question, c.text);
        EXPECT_EQ(Ask(audioMasterCanDo, 0, 0, question), c.answer) << c.text;
    }
    EXPECT_EQ(Ask(audioMasterCanDo), 0);
}

TEST(QmhostHostCallback, CountsTheMidiEventsThePluginSends)
{
    CHostCallback host(44100.0, 512, CHostTransport{});
    VstEventBlock block;
    block.Add(VstEventBlock::MakeMidiEvent(0, 0x90, 60, 100));
    block.Add(VstEventBlock::MakeMidiEvent(5, 0x80, 60, 0));
    VstMidiEvent other = VstEventBlock::MakeMidiEvent(7, 0xF0);
    // Only the type field changes, which shows that events are counted by type: the block holds
    // three, and the count below is 2.
    other.type = kVstSysExType;
    block.Add(other);
    EXPECT_EQ(Ask(audioMasterProcessEvents, 0, 0, block.Events()), 1);
    EXPECT_EQ(host.MidiEventsReceived(), 2u);
    // A null event list is still answered 1 and leaves the count as it was.
    EXPECT_EQ(Ask(audioMasterProcessEvents), 1);
    EXPECT_EQ(host.MidiEventsReceived(), 2u);
}

TEST(QmhostHostCallback, TimeInfoFollowsTheRenderedSamples)
{
    CHostTransport transport;
    transport.tempo = 90.0; // 1.5 quarter notes per second
    transport.timeSigNumerator = 3;
    transport.timeSigDenominator = 4;
    CHostCallback host(48000.0, 512, transport);
    struct Case {
        std::int64_t samples;
        double ppq;
        double barStart;
        bool changed;
    };
    // At 1.5 quarters per second, sample 128000 is 2.667 s, or quarter 4. A 3/4 bar lasts three
    // quarters, so that bar began at 3. Only the first block reports a change; the jumps in the
    // sample count do not.
    const Case cases[] = {
        {0, 0.0, 0.0, true},
        {96000, 3.0, 3.0, false},
        {128000, 4.0, 3.0, false},
        {192000, 6.0, 6.0, false},
    };
    for (const Case& c : cases) {
        host.BeginBlock(c.samples);
        auto* t = reinterpret_cast<const VstTimeInfo*>(Ask(audioMasterGetTime, 0, 0x2E03));
        // The callback hands out the address of the host's own structure, so BeginBlock has to run
        // first to fill it for this block.
        ASSERT_EQ(t, &host.TimeInfo());
        EXPECT_EQ(t->samplePos, static_cast<double>(c.samples));
        EXPECT_EQ(t->sampleRate, 48000.0);
        EXPECT_DOUBLE_EQ(t->ppqPos, c.ppq);
        EXPECT_DOUBLE_EQ(t->barStartPos, c.barStart);
        EXPECT_EQ(t->tempo, 90.0);
        EXPECT_EQ(t->timeSigNumerator, 3);
        EXPECT_EQ(t->timeSigDenominator, 4);
        EXPECT_EQ(t->flags, kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid
                                | (c.changed ? kVstTransportChanged : 0));
    }
}

TEST(QmhostHostCallback, StoppedTransportStaysAtTheStart)
{
    CHostTransport transport;
    transport.playing = false;
    CHostCallback host(44100.0, 512, transport);
    host.BeginBlock(0);
    // The first block reports a change even when the transport is stopped.
    EXPECT_EQ(host.TimeInfo().flags & (kVstTransportPlaying | kVstTransportChanged), kVstTransportChanged);
    host.BeginBlock(44100);
    EXPECT_EQ(host.TimeInfo().samplePos, 0.0);
    EXPECT_EQ(host.TimeInfo().ppqPos, 0.0);
    EXPECT_EQ(host.TimeInfo().flags & (kVstTransportPlaying | kVstTransportChanged), 0);
    // The tempo was not set here, so this is the transport's default.
    EXPECT_EQ(host.TimeInfo().tempo, 120.0);
}

TEST(QmhostHostCallback, LocationsStartsAndStopsApplyBeforeTheBlockThatHoldsTheirSample)
{
    CHostTransport transport;
    transport.startPosition = 48000.0; // one second: two quarter notes at 120
    // A change takes effect at the start of the block containing it. The locate at 1000 falls in
    // block 512 to 1023, so sample 512 already reads 240000 and 1024 reads 240512. The stop's own
    // position of 0.0 is not used: the position holds at 240512. Both changes at 2048 apply to the
    // same block.
    transport.changes = {{1000, CTransportChange::Kind::Locate, 240000.0},
                         {1024, CTransportChange::Kind::Stop, 0.0},
                         {2048, CTransportChange::Kind::Play, 0.0},
                         {2048, CTransportChange::Kind::Locate, 0.0}};
    CHostCallback host(48000.0, 512, transport);
    struct Case {
        std::int64_t samples;
        double samplePos;
        bool playing, changed;
    };
    const Case cases[] = {
        {0, 48000.0, true, true},       {512, 240000.0, true, false}, {1024, 240512.0, false, true},
        {1536, 240512.0, false, false}, {2048, 0.0, true, true},      {2560, 512.0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        host.BeginBlock(c.samples);
        const VstTimeInfo& t = host.TimeInfo();
        EXPECT_EQ(t.samplePos, c.samplePos);
        // At 48000 Hz and the default 120 beats per minute, a quarter lasts 24000 samples.
        EXPECT_DOUBLE_EQ(t.ppqPos, c.samplePos / 24000.0);
        EXPECT_EQ((t.flags & kVstTransportPlaying) != 0, c.playing);
        // Starting and stopping raise the changed flag, as does the first block; the locate alone,
        // at 512, does not.
        EXPECT_EQ((t.flags & kVstTransportChanged) != 0, c.changed);
    }
}

TEST(QmhostHostCallback, OneHostAtATime)
{
    {
        CHostCallback host(44100.0, 512, CHostTransport{});
        // The second constructor throws while the first host lives; leaving the scope destroys
        // that host and frees the place for another.
        EXPECT_THROW(CHostCallback(44100.0, 512, CHostTransport{}), std::logic_error);
    }
    // Without a live host a plug-in still learns the version.
    EXPECT_EQ(Ask(audioMasterVersion), 2400);
    EXPECT_EQ(Ask(audioMasterGetSampleRate), 0);
    CHostCallback again(22050.0, 64, CHostTransport{});
    // The new host answers with its own rate, so nothing of the earlier 44100 remains.
    EXPECT_EQ(Ask(audioMasterGetSampleRate), 22050);
}

} // namespace
