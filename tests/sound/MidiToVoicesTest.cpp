// MIDI to voices: the voice calls each scenario makes, as a recording
// probe on the Voices output sees them ("kind voice note velocity tag",
// voices numbered from 1 in order of appearance).

#include "MidiTestFixture.h"

#include "platform/Archive.h"
#include "platform/File.h"
#include "sound/midi/InstMidiToMultiVoice.h"
#include "sound/midi/InstMidiToVoices.h"

namespace {

using qmtest::CMidiProbe;
using Calls = std::vector<std::string>;

CMidiMessage On(int note, int velocity = 100)
{
    return CMidiMessage(0x90, 1, note, velocity);
}
CMidiMessage Off(int note, int velocity = 0)
{
    return CMidiMessage(0x80, 1, note, velocity);
}
CMidiMessage Pedal(int value)
{
    return CMidiMessage(0xB0, 1, 64, value);
}

class MidiToVoices : public qmtest::MidiComponentTest {
protected:
    // A MIDI-to-voices component with its inputs 1 and up on a settings
    // probe (all unlinked inputs but those named) and its output watched.
    void Make(short typeId, const std::vector<int>& linkedInputs)
    {
        voices = static_cast<CInstMidiVoicesBase*>(Add(typeId));
        std::vector<int> types;
        for (int i = 1; i < voices->GetInputCount(); ++i)
            types.push_back(voices->GetInput(i)->GetType());
        settings = Probe(types);
        for (int input : linkedInputs)
            Link(settings, input - 1, voices, input);
        out = Watch(voices);
    }
    void Set(int input, int value) { settings->ints[static_cast<std::size_t>(input - 1)] = value; }
    void SetZones(int input, IntArray zones) { settings->arrays[static_cast<std::size_t>(input - 1)] = zones; }
    void Play(const std::vector<CMidiMessage>& messages)
    {
        for (const CMidiMessage& message : messages)
            Send(voices, message);
    }
    Calls Take() { return out->TakeVoices(); }

    CInstMidiVoicesBase* voices = nullptr;
    CMidiProbe* settings = nullptr;
    CMidiProbe* out = nullptr;
};

TEST_F(MidiToVoices, BothClassesAndTheirAliasesHaveTheirPins)
{
    for (short type : {CInstMidiToVoices::kTypeId, CInstMidiToVoices::kAliasTypeId}) {
        CInst* component = Add(type);
        ASSERT_EQ(component->GetInputCount(), 7) << type;
        EXPECT_EQ(component->GetInput(0)->GetType(), ctMidi);
        EXPECT_EQ(component->GetInput(1)->GetType(), ctInt);
        EXPECT_EQ(component->GetInput(6)->GetType(), ctBoolean);
        ASSERT_EQ(component->GetOutputCount(), 1);
        EXPECT_EQ(component->GetOutput(0)->GetType(), ctVoices);
    }
    for (short type : {CInstMidiToMultiVoice::kTypeId, CInstMidiToMultiVoice::kAliasTypeId}) {
        CInst* component = Add(type);
        ASSERT_EQ(component->GetInputCount(), 11) << type;
        EXPECT_EQ(component->GetInput(2)->GetType(), ctIntArray);
        EXPECT_EQ(component->GetInput(10)->GetType(), ctBoolean);
        EXPECT_EQ(component->GetOutput(0)->GetType(), ctVoices);
    }
}

TEST_F(MidiToVoices, NotesGetVoicesOfTheirOwnAndTheirOffsReleaseThem)
{
    Make(CInstMidiToVoices::kTypeId, {});
    Play({Off(50)}); // never started: nothing
    EXPECT_TRUE(Take().empty());
    Play({On(60, 100), On(60, 90), On(64, 80), Off(60, 5), Off(64)});
    EXPECT_EQ(Take(), (Calls{"new 1 60 100 0", "new 2 60 90 0", "new 3 64 80 0", "release 1 60 5 0", "release 2 60 5 0",
                             "release 3 64 0 0"}));
    EXPECT_EQ(out->owner, static_cast<IVoices*>(voices));
    // Released voices keep their records until they have finished.
    EXPECT_EQ(voices->GetActiveVoices().size(), 3u);
    voices->VoiceFinished(static_cast<DWORD>(out->VoiceId(2)));
    voices->VoiceFinished(0x7FFFFFFF); // unknown: nothing
    EXPECT_EQ(voices->GetActiveVoices().size(), 2u);
}

// Limit 2, three notes held: the third steals the oldest voice; remembered,
// the first note gets it back when the third ends, with the velocity it was
// first started with.
TEST_F(MidiToVoices, StealingAtTheLimitAndResuming)
{
    struct Case {
        const char* what;
        bool remember, stealAttack, resumeAttack;
        Calls calls;
    };
    const Case cases[] = {
        {"forgotten", false, false, false, {"new 1 60 100 0", "new 2 64 90 0", "update 1 67 80 0", "release 1 67 0 0"}},
        {"remembered",
         true,
         false,
         false,
         {"new 1 60 100 0", "new 2 64 90 0", "update 1 67 80 0", "update 1 60 100 0"}},
        {"attacks", true, true, true, {"new 1 60 100 0", "new 2 64 90 0", "attack 1 67 80 0", "attack 1 60 100 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(CInstMidiToVoices::kTypeId, {1, 2, 3, 4});
        Set(1, 2);
        Set(2, c.remember);
        Set(3, c.stealAttack);
        Set(4, c.resumeAttack);
        Play({On(60, 100), On(64, 90), On(67, 80), Off(67)});
        EXPECT_EQ(Take(), c.calls);
    }
}

TEST_F(MidiToVoices, AStealPrefersAVoiceWhoseKeyIsUp)
{
    Make(CInstMidiToVoices::kTypeId, {1});
    Set(1, 2);
    Play({On(60), On(64), Off(64), On(67)});
    EXPECT_EQ(Take(), (Calls{"new 1 60 100 0", "new 2 64 100 0", "release 2 64 0 0", "update 2 67 100 0"}));
    // With every key up the oldest goes first.
    Play({Off(60), Off(67), On(70)});
    EXPECT_EQ(Take(), (Calls{"release 1 60 0 0", "release 2 67 0 0", "update 1 70 100 0"}));
}

TEST_F(MidiToVoices, TheSustainPedalHoldsNoteOffsUntilItIsUp)
{
    Make(CInstMidiToVoices::kTypeId, {});
    Play({On(60), Pedal(127), Off(60, 30), CMidiMessage(0x90, 1, 62, 0)});
    EXPECT_EQ(Take(), Calls{"new 1 60 100 0"});
    Play({Pedal(100)}); // down again: nothing
    Play({Pedal(63)});
    EXPECT_EQ(Take(), (Calls{"release 1 60 30 0"}));
    Play({Pedal(0)}); // up already: nothing
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(voices->IsSustained());
}

TEST_F(MidiToVoices, ARepeatedNoteCutsItsVoicesWhenAsked)
{
    Make(CInstMidiToVoices::kTypeId, {5});
    Set(5, 1);
    Play({On(60, 100), On(60, 90)});
    EXPECT_EQ(Take(), (Calls{"new 1 60 100 0", "update 1 60 0 0", "new 2 60 90 0"}));

    // Only while the pedal is down, and the note's held note offs go first.
    Make(CInstMidiToVoices::kTypeId, {6});
    Set(6, 1);
    Play({On(60, 100), On(60, 90)});
    EXPECT_EQ(Take(), (Calls{"new 1 60 100 0", "new 2 60 90 0"}));
    Play({Pedal(127), Off(60, 7), On(64), On(60, 80)});
    EXPECT_EQ(Take(), (Calls{"new 3 64 100 0", "release 1 60 7 0", "release 2 60 7 0", "update 1 60 0 0",
                             "update 2 60 0 0", "new 4 60 80 0"}));
}

// Controller 123 releases the voices of held keys, quietens the others and
// forgets the stolen notes; the pedal and its held note offs stay.
TEST_F(MidiToVoices, AllNotesOff)
{
    Make(CInstMidiToVoices::kTypeId, {1, 2});
    Set(1, 2);
    Set(2, 1);
    Play({On(60), On(64), Off(64), On(67), On(70)});
    Take();
    Play({CMidiMessage(0xB0, 1, 123, 0)});
    EXPECT_EQ(Take(), (Calls{"release 2 67 0 0", "release 1 70 0 0"}));
    Play({Off(70)}); // its stolen note was forgotten: a plain release
    EXPECT_EQ(Take(), Calls{"release 1 70 0 0"});

    Make(CInstMidiToVoices::kTypeId, {});
    Play({On(60), On(64), Off(64)});
    Take();
    voices->L2R_MidiAllNotesOff(synth.NewRunTimeId(), 0);
    EXPECT_EQ(Take(), (Calls{"release 1 60 0 0", "update 2 64 0 0"}));
}

TEST_F(MidiToVoices, APreCompileForgetsEveryVoiceWithoutACall)
{
    Make(CInstMidiToVoices::kTypeId, {});
    Play({On(60), On(64)});
    Take();
    synth.NotifyPreCompileListeners();
    EXPECT_TRUE(voices->GetActiveVoices().empty());
    Play({Off(60)});
    EXPECT_TRUE(Take().empty());
}

TEST_F(MidiToVoices, MultiVoicePlaysEachNoteInEveryZoneThatAdmitsIt)
{
    Make(CInstMidiToMultiVoice::kTypeId, {1, 2, 3, 4, 5});
    Set(1, 8);
    voices->Initialise();
    Play({On(55), Off(55)}); // no zones: zone 0
    EXPECT_EQ(Take(), (Calls{"new 1 55 100 0", "release 1 55 0 0"}));

    SetZones(2, {0, 50});
    SetZones(3, {60, 127});
    SetZones(4, {0, 0, 100}); // a third zone, its notes unbounded
    SetZones(5, {127, 127, 127});
    for (short input = 2; input <= 5; ++input)
        voices->L2R_TriggerId(synth.NewRunTimeId(), input);
    auto* multi = static_cast<CInstMidiToMultiVoice*>(voices);
    EXPECT_EQ(multi->GetZoneCount(), 3);
    EXPECT_EQ(multi->ZonesOf(55, 90), (std::vector<int>{0, 1}));
    EXPECT_EQ(multi->ZonesOf(40, 100), (std::vector<int>{0, 2}));
    voices->VoiceFinished(static_cast<DWORD>(out->VoiceId(1))); // as its poly process reports
    Play({On(55, 90), Off(55)});
    EXPECT_EQ(Take(), (Calls{"new 2 55 90 0", "new 3 55 90 1", "release 3 55 0 1", "release 2 55 0 0"}));

    SetZones(2, {0});
    SetZones(3, {10});
    SetZones(4, {});
    SetZones(5, {});
    for (short input = 2; input <= 5; ++input)
        voices->L2R_TriggerId(synth.NewRunTimeId(), input);
    Play({On(80)}); // in no zone: nothing
    EXPECT_TRUE(Take().empty());
}

TEST_F(MidiToVoices, MultiVoiceStealsZoneByZoneAndResumesTheZone)
{
    Make(CInstMidiToMultiVoice::kTypeId, {1, 6});
    Set(1, 2);
    Set(6, 1);
    Play({On(60, 100), On(64, 90), On(67, 80), Off(67)});
    EXPECT_EQ(Take(), (Calls{"new 1 60 100 0", "new 2 64 90 0", "update 1 67 80 0", "update 1 60 100 0"}));
    Play({CMidiMessage(0xB0, 1, 123, 0)});
    EXPECT_EQ(Take(), (Calls{"release 1 60 0 0", "release 2 64 0 0"}));
}

// Unlinked, the multi-zone limit is 0: no note plays.
TEST_F(MidiToVoices, MultiVoiceWithoutALimitPlaysNothing)
{
    Make(CInstMidiToMultiVoice::kTypeId, {});
    Play({On(60)});
    EXPECT_TRUE(Take().empty());
}

TEST_F(MidiToVoices, MultiVoiceRecordHoldsOneValue)
{
    CInst* multi = Add(CInstMidiToMultiVoice::kTypeId);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        multi->SaveData(ar);
    }
    file.SeekToBegin();
    std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x0F, 0x08, 0x00, 0x00}));
    // Files before version 111 have no value: what follows is read next.
    {
        CArchive ar(&file, CArchive::store);
        ar << 77;
    }
    for (WORD version : {WORD{110}, WORD{111}}) {
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        multi->LoadData(ar, version);
        int next = 0;
        ar >> next;
        EXPECT_EQ(next, version >= 111 ? 77 : 2063) << version;
    }
}

} // namespace
