// Voices of poly sound processes: the note table, the parameters a voice
// writes into its lanes, channels and voice groups as voices come and go,
// the pool, envelopes deciding when a released voice is over, attack and
// update, the global voice id, the initialisation of one new voice, the
// dump text, what the voice source is told, the order in which a voice
// routine walks a component's inputs, and the joins of its code.

#include "PolyTestFixture.h"

#include "asm/Disassembler.h"
#include "model/ComponentFactory.h"
#include "model/PolyInitInfo.h"
#include "sound/InstStreamEnvelope.h"
#include "sound/NoteFrequencyTable.h"

#include <algorithm>
#include <cstring>

namespace qmtest {
namespace {

float FromBits(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(NoteFrequencyTable, EveryStepIsRoundedToSinglePrecision)
{
    // float32(float64(previous) * 2^(1/12)) upwards from 440 (and divided
    // downwards), computed with numpy.
    struct Entry {
        int note;
        DWORD bits;
    };
    const Entry entries[] = {{0, 0x4102d00e},  {21, 0x41dbfff8}, {60, 0x4382d011}, {68, 0x43cfa700},
                             {69, 0x43dc0000}, {70, 0x43e914f6}, {81, 0x445c0002}, {127, 0x4643ff6d}};
    for (const Entry& e : entries)
        EXPECT_EQ(GetNoteFrequencyTable()[e.note], FromBits(e.bits)) << e.note;
    EXPECT_NE(GetNoteFrequency(81), 880.0f) << "twelve rounded steps above 440";
    EXPECT_EQ(GetNoteFrequency(200), GetNoteFrequency(127));
    EXPECT_EQ(GetNoteFrequency(-3), GetNoteFrequency(0));
}

// voices.channel and, when asked, an envelope's stage summed into a packed
// mixer; the envelope's wait flag comes from a Boolean source.
class PolyVoicesTest : public PolyTest {
protected:
    void Build(bool withEnvelope, bool wait = true)
    {
        voices = AddVoices();
        mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
        output = AddOutput();
        Connect(voices, 6, mixer, 0);
        Connect(mixer, 0, output, 0);
        if (withEnvelope) {
            envelope = Add<CInstStreamEnvelope>(CInstStreamEnvelope::kTypeId, &synth, 0, 0);
            auto* flag = Add<CDataSource>(ctBoolean, wait ? 1.0f : 0.0f);
            Connect(flag, 0, envelope, 1);
            Connect(envelope, 0, mixer, 0);
            envelope->Initialise();
        }
        Compile(voices, output);
    }
    CPolySoundProcessList& List() { return voices->GetProcessList(); }
    float Stage(int k, int channel) { return LaneOf(voices, k, envelope->GetEnvelopeRecord()->stageOffset, channel); }
    void SetStage(int k, int channel, float stage)
    {
        std::memcpy(BlockOf(voices, k) + envelope->GetEnvelopeRecord()->stageOffset + 4 * channel, &stage,
                    sizeof stage);
    }
    const CPolyChannel& Channel(int k, int channel) { return List().GetActive(k)->GetChannel(channel); }

    // last's output 0 summed lane by lane into the output, compiled, and
    // one voice played for samples blocks of one sample.
    void PlayOneVoice(CInst* last, int samples)
    {
        mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
        output = AddOutput();
        Connect(last, 0, mixer, 0);
        Connect(mixer, 0, output, 0);
        Compile(voices, output);
        NoteOn(voices, 1, 60);
        Render(voices, output, samples, 1);
    }

    CInstVoicesToPoly* voices = nullptr;
    CInstStreamPolyToMono* mixer = nullptr;
    CLaneOutput* output = nullptr;
    CInstStreamEnvelope* envelope = nullptr;
};

TEST_F(PolyVoicesTest, AStartedVoiceWritesItsParametersIntoItsLanes)
{
    Build(false);
    engine.sampleIndex = 1234;
    voices->L2R_VoiceNew(1, 7, 69, 127.0f, 3, &source, 0);
    ASSERT_EQ(List().GetActiveCount(), 1);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceFrequency, 0), 440.0f / 22050.0f) << "440 / (44100 / 2)";
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceNote, 0), 69.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceVelocity, 0), 1.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceTag, 0), 3.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceChannel, 0), 0.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelTrigger, 0), 1.0f);
    EXPECT_EQ(BitsOf(voices, 0, DataBlock::ChannelGate, 0), 0xFFFFFFFFu);
    EXPECT_EQ(BitsOf(voices, 0, DataBlock::ChannelMask, 0), 0xFFFFFFFFu);
    EXPECT_EQ(BitsOf(voices, 0, DataBlock::ChannelMask, 1), 0u);
    EXPECT_EQ(BitsOf(voices, 0, DataBlock::ChannelGlobalId, 1), 0xFFFFFFFFu) << "no voice, no id";
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(BitsOf(voices, 0, DataBlock::SamplePosition, lane), 1234u);

    // A second voice moves the time base of the whole group.
    engine.sampleIndex = 2000;
    const float before = LaneOf(voices, 0, DataBlock::ChannelGlobalId, 0);
    voices->L2R_VoiceNew(2, 8, 81, 64.0f, 0, &source, 0);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceFrequency, 1), FromBits(0x445c0002) / 22050.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceVelocity, 1), 64.0f / 127.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceChannel, 1), 1.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelGlobalId, 1), before + 1.0f);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(BitsOf(voices, 0, DataBlock::SamplePosition, lane), 2000u);
}

TEST_F(PolyVoicesTest, WithoutAnEngineTheFrequencyIsOverHalfOf44100)
{
    CPolySoundProcessList list(nullptr);
    CPolyInitInfo info;
    list.Rebuild(0, info, DataBlock::ComponentData);
    CPolySoundProcess* process = list.AcquireProcess();
    ASSERT_NE(process, nullptr);
    process->StartVoice(0, 1, 69, 100, 0, nullptr);
    float frequency;
    std::memcpy(&frequency, process->GetData().GetBuffer() + DataBlock::VoiceFrequency, sizeof frequency);
    EXPECT_EQ(frequency, 440.0f / 22050.0f);
}

TEST_F(PolyVoicesTest, AFifthVoiceOpensGroupOneAndAFreedGroupNumberIsTakenAgain)
{
    Build(false);
    for (int v = 1; v <= 5; ++v)
        NoteOn(voices, v, 60);
    ASSERT_EQ(List().GetActiveCount(), 2);
    EXPECT_EQ(List().GetActive(1)->GetIndex(), 1);
    EXPECT_EQ(LaneOf(voices, 1, DataBlock::VoiceChannel, 0), 4.0f) << "lane + 4 x group";
    Render(voices, output, 1);
    EXPECT_EQ(output->samples[0].back(), (Lanes4{0 + 4, 1, 2, 3}));

    // Group 0 falls idle and is pooled while group 1 plays on.
    for (int v = 1; v <= 4; ++v)
        voices->L2R_VoiceRelease(NextGeneration(), v, 0, 0.0f, 0, 0);
    voices->RemoveIdleProcesses();
    ASSERT_EQ(List().GetActiveCount(), 1);
    EXPECT_EQ(List().GetActive(0)->GetIndex(), 1);
    for (int v = 6; v <= 9; ++v)
        NoteOn(voices, v, 60);
    ASSERT_EQ(List().GetActiveCount(), 2) << "voices 6 to 8 fill group 1, voice 9 opens another";
    EXPECT_EQ(List().GetActive(1)->GetIndex(), 0);
    EXPECT_EQ(LaneOf(voices, 1, DataBlock::VoiceChannel, 0), 0.0f);
    EXPECT_EQ(List().GetBlockTable().count, 2u);
    EXPECT_EQ(List().GetBlockTable().blocks[1], BlockOf(voices, 1));
}

TEST_F(PolyVoicesTest, ThePoolKeepsSixteenIdleGroups)
{
    Build(false);
    EXPECT_EQ(List().GetPoolCount(), CPolySoundProcessList::kMadeAhead) << "made in advance by the compile";
    for (int v = 1; v <= 17 * 4; ++v)
        NoteOn(voices, v, 60);
    EXPECT_EQ(List().GetActiveCount(), 17);
    EXPECT_EQ(List().GetPoolCount(), 0);
    for (int v = 1; v <= 17 * 4; ++v)
        voices->L2R_VoiceRelease(NextGeneration(), v, 0, 0.0f, 0, 0);
    voices->RemoveIdleProcesses();
    EXPECT_EQ(List().GetActiveCount(), 0);
    // The collection (the audio thread's) deletes nothing; making room,
    // off the audio thread, trims the pool to its limit.
    EXPECT_EQ(List().GetPoolCount(), 17);
    voices->MakeVoiceRoom();
    EXPECT_EQ(List().GetPoolCount(), 16);
    EXPECT_EQ(List().GetBlockTable().count, 0u);
    EXPECT_EQ(source.finished.size(), 68u);
}

TEST_F(PolyVoicesTest, MakingRoomKeepsSpareGroupsAheadOfTheVoices)
{
    Build(false);
    for (int v = 1; v <= CPolySoundProcessList::kMadeAhead * 4; ++v)
        NoteOn(voices, v, 60);
    EXPECT_EQ(List().GetActiveCount(), CPolySoundProcessList::kMadeAhead);
    EXPECT_EQ(List().GetPoolCount(), 0);
    voices->MakeVoiceRoom();
    EXPECT_EQ(List().GetPoolCount(), static_cast<int>(CPolySoundProcessList::kSpareProcesses));
    // The next voices take the spares, and a second call makes them again.
    for (int v = 1; v <= 4; ++v)
        NoteOn(voices, 100 + v, 60);
    EXPECT_EQ(List().GetPoolCount(), static_cast<int>(CPolySoundProcessList::kSpareProcesses) - 1);
    voices->MakeVoiceRoom();
    voices->MakeVoiceRoom();
    EXPECT_EQ(List().GetPoolCount(), static_cast<int>(CPolySoundProcessList::kSpareProcesses));
}

TEST_F(PolyVoicesTest, AReleasedVoiceWaitsForItsEnvelope)
{
    Build(true, true);
    NoteOn(voices, 11, 60);
    ASSERT_EQ(Stage(0, 0), 1.0f) << "a new voice starts its envelope at attack";
    voices->L2R_VoiceRelease(NextGeneration(), 11, 0, 0.0f, 0, 0);
    EXPECT_EQ(Stage(0, 0), 1.0f) << "left at attack for the collection";
    EXPECT_TRUE(Channel(0, 0).IsReleased());
    EXPECT_EQ(BitsOf(voices, 0, DataBlock::ChannelGate, 0), 0u);
    voices->RemoveIdleProcesses();
    EXPECT_EQ(Stage(0, 0), 4.0f);
    EXPECT_TRUE(source.finished.empty()) << "the envelope has not reached 4.5";
    SetStage(0, 0, 4.5f);
    voices->RemoveIdleProcesses();
    EXPECT_EQ(source.finished, std::vector<DWORD>{11});
    EXPECT_EQ(List().GetActiveCount(), 0) << "idle, back to the pool";

    // Once running (stage 3), a release moves the stage to 4 at once.
    NoteOn(voices, 12, 60);
    Render(voices, output, 1);
    ASSERT_EQ(Stage(0, 0), 3.0f);
    voices->L2R_VoiceRelease(NextGeneration(), 12, 0, 0.0f, 0, 0);
    EXPECT_EQ(Stage(0, 0), 4.0f);
    EXPECT_EQ(BitsOf(voices, 0, DataBlock::ChannelMask, 0), 0xFFFFFFFFu) << "still sounding";
    SetStage(0, 0, 5.0f);
    NoteOn(voices, 13, 60);
    voices->RemoveIdleProcesses();
    EXPECT_EQ(BitsOf(voices, 0, DataBlock::ChannelMask, 0), 0u);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelTrigger, 0), 0.0f);
    EXPECT_EQ(BitsOf(voices, 0, DataBlock::ChannelGlobalId, 0), 0xFFFFFFFFu);
    EXPECT_TRUE(Channel(0, 0).free);
    EXPECT_EQ(Channel(0, 0).voiceId, 12u) << "the id stays";
}

TEST_F(PolyVoicesTest, ARelinkKeepsTheVoicesAndMovesReleasedOnesToTheirRelease)
{
    Build(true, true);
    NoteOn(voices, 11, 60);
    NoteOn(voices, 12, 60);
    voices->L2R_VoiceRelease(NextGeneration(), 11, 0, 0.0f, 0, 0);
    ASSERT_EQ(Stage(0, 0), 1.0f);
    voices->RelinkSoundProcess(NextGeneration());
    EXPECT_EQ(Stage(0, 0), 4.0f) << "released";
    EXPECT_EQ(Stage(0, 1), 1.0f) << "held";
    EXPECT_EQ(List().GetActiveCount(), 1);
    EXPECT_EQ(Channel(0, 1).voiceId, 12u);

    // Not inside a change, and once per generation.
    engine.changing = true;
    const int generation = NextGeneration();
    SetStage(0, 0, 2.0f);
    voices->RelinkSoundProcess(generation);
    EXPECT_EQ(Stage(0, 0), 2.0f) << "inside a change";
    engine.changing = false;
    voices->RelinkSoundProcess(generation);
    EXPECT_EQ(Stage(0, 0), 4.0f);
    SetStage(0, 0, 2.0f);
    voices->RelinkSoundProcess(generation);
    EXPECT_EQ(Stage(0, 0), 2.0f) << "the same generation relinks once";
}

TEST_F(PolyVoicesTest, WithoutAWaitingEnvelopeAReleasedVoiceEndsAtTheNextCollection)
{
    for (bool withEnvelope : {false, true}) {
        SCOPED_TRACE(withEnvelope ? "envelope that does not wait" : "no envelope");
        Build(withEnvelope, false);
        source.finished.clear();
        NoteOn(voices, 21, 60);
        voices->L2R_VoiceRelease(NextGeneration(), 21, 0, 0.0f, 0, 0);
        voices->RemoveIdleProcesses();
        EXPECT_EQ(source.finished, std::vector<DWORD>{21});
    }
}

TEST_F(PolyVoicesTest, AttackAndUpdateOfAVoice)
{
    Build(true, true);
    const int fastRelease = envelope->GetEnvelopeRecord()->fastReleaseOffset;
    ASSERT_GE(fastRelease, DataBlock::ComponentData);
    NoteOn(voices, 31, 60);
    Render(voices, output, 1);
    const float id = LaneOf(voices, 0, DataBlock::ChannelGlobalId, 0);

    // Velocity 0: the fast-release mask alone.
    voices->L2R_VoiceUpdate(NextGeneration(), 31, 70, 0.0f, 5, 0);
    EXPECT_EQ(BitsOf(voices, 0, fastRelease, 0), 0xFFFFFFFFu);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceNote, 0), 60.0f);
    EXPECT_EQ(Channel(0, 0).tag, 0);

    // A held voice takes the new values without a new trigger or id.
    voices->L2R_VoiceUpdate(NextGeneration(), 31, 72, 50.0f, 6, 0);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceNote, 0), 72.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceVelocity, 0), 50.0f / 127.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceTag, 0), 6.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelTrigger, 0), 1.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelGlobalId, 0), id);
    EXPECT_EQ(Stage(0, 0), 3.0f);

    // A released voice is started again.
    voices->L2R_VoiceRelease(NextGeneration(), 31, 0, 0.0f, 0, 0);
    voices->L2R_VoiceUpdate(NextGeneration(), 31, 74, 90.0f, 0, 0);
    EXPECT_FALSE(Channel(0, 0).IsReleased());
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelTrigger, 0), 2.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelGlobalId, 0), id + 1.0f);
    EXPECT_EQ(Stage(0, 0), 1.0f);

    // An attack always starts the voice again.
    voices->L2R_VoiceAttack(NextGeneration(), 31, 76, 10.0f, 9, 0);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelTrigger, 0), 3.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelGlobalId, 0), id + 2.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceNote, 0), 76.0f);
    EXPECT_EQ(Channel(0, 0).voiceId, 31u);

    // Events for an id that no channel holds change nothing.
    voices->L2R_VoiceAttack(NextGeneration(), 99, 40, 10.0f, 0, 0);
    voices->L2R_VoiceRelease(NextGeneration(), 99, 0, 0.0f, 0, 0);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceNote, 0), 76.0f);
    EXPECT_FALSE(Channel(0, 0).IsReleased());
}

TEST_F(PolyVoicesTest, TheGlobalIdAfter16500001Is1)
{
    Build(false);
    GlobalVoiceCounter() = 16500000.0f;
    NoteOn(voices, 1, 60);
    NoteOn(voices, 2, 60);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelGlobalId, 0), 16500001.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::ChannelGlobalId, 1), 1.0f);
}

TEST_F(PolyVoicesTest, NotesAndVelocitiesKeepTheirLowByte)
{
    Build(false);
    NoteOn(voices, 1, 300, 383.0f);
    NoteOn(voices, 2, 200, -1.0f);
    NoteOn(voices, 3, 60, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceNote, 0), 44.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceVelocity, 0), 1.0f) << "383 & 255 = 127";
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceNote, 1), 200.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceFrequency, 1), GetNoteFrequency(127) / 22050.0f)
        << "notes above the table take its last entry";
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceVelocity, 1), 255.0f / 127.0f);
    EXPECT_EQ(LaneOf(voices, 0, DataBlock::VoiceVelocity, 2), 0.0f);
}

TEST_F(PolyVoicesTest, DumpTextsOfTheRoutinesAndOfTheVoiceGroups)
{
    EXPECT_EQ(AddVoices()->GetDumpText(), "No compiled yet");
    Build(false);
    // No poly code between the voices and the mixer: both routines are
    // prologue and epilogue (the voice routine with its own around them).
    EXPECT_EQ(voices->GetDumpText(),
              CString("Data Size=12608\r\nInit Code Size=5\r\nCode Size=15\r\n***** Init ***** \r\n")
                  + FormatMachineCodeListing(voices->GetInitRoutine().GetCode(), 5, 0, 400)
                  + "\r\n***** Sample Rate ***** \r\n"
                  + FormatMachineCodeListing(voices->GetVoiceRoutine().GetCode(), 15, 0, 400));
    EXPECT_EQ(voices->R2L_GetString(1, 0), "No Sound Processes");
    NoteOn(voices, 1, 60);
    EXPECT_EQ(voices->R2L_GetString(2, 5),
              CString("Sound Processes = 1\r\n\r\n***** Process 1 : Notes = 1 ****\r\n\r\n"
                      "Channel 1 pitch=60 velocity=100 note=On tag=0 chanId=0 channel=Used "
                      "Channel 2 pitch=1 velocity=100 note=Off tag=0 chanId=1 channel=Free "
                      "Channel 3 pitch=1 velocity=100 note=Off tag=0 chanId=2 channel=Free "
                      "Channel 4 pitch=1 velocity=100 note=Off tag=0 chanId=3 channel=Free "));
}

// ---- What the voice source is told ---------------------------------------------------------

TEST_F(PolyVoicesTest, AVoiceThatGetsNoChannelIsReportedFinishedAtOnce)
{
    voices = AddVoices();
    NoteOn(voices, 41, 60);
    EXPECT_EQ(source.finished, std::vector<DWORD>{41}) << "nothing compiled";
    output = AddOutput();
    Compile(voices, output);
    NoteOn(voices, 42, 60);
    EXPECT_EQ(source.finished, (std::vector<DWORD>{41, 42})) << "compiled, but without end points";
}

TEST_F(PolyVoicesTest, ClearingTellsOfTheVoicesStillSoundingOnly)
{
    Build(false);
    NoteOn(voices, 1, 60);
    NoteOn(voices, 2, 60);
    voices->L2R_VoiceRelease(NextGeneration(), 1, 0, 0.0f, 0, 0);
    voices->RemoveIdleProcesses();
    ASSERT_EQ(source.finished, std::vector<DWORD>{1});
    voices->ClearProcesses();
    EXPECT_EQ(source.finished, (std::vector<DWORD>{1, 2})) << "voice 1 is not reported twice";
    EXPECT_EQ(List().GetActiveCount() + List().GetPoolCount(), 0);
}

TEST_F(PolyVoicesTest, EachSourceHearsOfItsOwnVoices)
{
    Build(false);
    CRecordingVoices other;
    voices->L2R_VoiceNew(NextGeneration(), 1, 60, 100.0f, 0, &source, 0);
    voices->L2R_VoiceNew(NextGeneration(), 2, 60, 100.0f, 0, &other, 0);
    for (int v : {1, 2})
        voices->L2R_VoiceRelease(NextGeneration(), v, 0, 0.0f, 0, 0);
    voices->RemoveIdleProcesses();
    EXPECT_EQ(source.finished, std::vector<DWORD>{1});
    EXPECT_EQ(other.finished, std::vector<DWORD>{2});
}

// ---- A new voice in a group that plays ---------------------------------------------------------

bool Contains(const CLinkedRoutine& routine, std::array<BYTE, 2> bytes)
{
    const BYTE* code = routine.GetCode();
    return code && std::search(code, code + routine.GetCapacity(), bytes.begin(), bytes.end()) != code + routine.GetCapacity();
}

TEST_F(PolyVoicesTest, ValuesOfConstantsAreComputedOutsideTheVoiceRoutine)
{
    // note x (v + v), v a Float data value: the sum cannot change between
    // samples and goes to the routine of constant values; the product, whose
    // note comes through code that is not an operator, stays.
    voices = AddVoices();
    auto* note = AddPolyText("poly pass", "movaps xmm0,in0;movaps out0,xmm0;", 1);
    auto* v = Add<CDataSource>(ctFloat, 1.0f);
    auto add = [&](short typeId) {
        return root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root.get(), 0, 0));
    };
    CInst* twice = add(15);
    CInst* times = add(20);
    mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
    output = AddOutput();
    Connect(v, 0, twice, 0);
    Connect(v, 0, twice, 1);
    Connect(voices, 1, note, 0);
    Connect(note, 0, times, 0);
    Connect(twice, 0, times, 1);
    Connect(times, 0, mixer, 0);
    Connect(mixer, 0, output, 0);
    engine.copyIntoVoices = [](CInst* target, int offset, float value) {
        static_cast<CInstVoicesToPoly*>(target)->SetDataValue(offset, value);
    };
    Compile(voices, output);
    constexpr std::array<BYTE, 2> kAddps = {0x0F, 0x58}, kMulps = {0x0F, 0x59};
    ASSERT_TRUE(voices->GetConstantRoutine().IsRunnable());
    EXPECT_TRUE(Contains(voices->GetConstantRoutine(), kAddps));
    EXPECT_FALSE(Contains(voices->GetConstantRoutine(), kMulps));
    EXPECT_TRUE(Contains(voices->GetVoiceRoutine(), kMulps));
    EXPECT_FALSE(Contains(voices->GetVoiceRoutine(), kAddps));

    // A new group, a voice joining a running group, a changed value and a
    // relink each take effect from the next block.
    NoteOn(voices, 1, 60);
    Render(voices, output, 1);
    NoteOn(voices, 2, 61);
    Render(voices, output, 1);
    v->value = 10.0f;
    v->GetOutput(0)->UpdateStreamValue(NextGeneration());
    Render(voices, output, 1);
    for (int voice = 3; voice <= 5; ++voice)
        NoteOn(voices, voice, 59 + voice);
    Render(voices, output, 1);
    voices->RelinkSoundProcess(NextGeneration());
    Render(voices, output, 1);
    const std::vector<Lanes4> expected = {{120, 0, 0, 0},
                                          {120, 122, 0, 0},
                                          {1200, 1220, 0, 0},
                                          {1200 + 1280, 1220, 1240, 1260},
                                          {1200 + 1280, 1220, 1240, 1260}};
    EXPECT_EQ(output->samples[0], expected);
}

TEST_F(PolyVoicesTest, VoiceParametersAreConstantsOfABlockThatEveryVoiceEventRenews)
{
    // select(trigger, velocity, gate): the velocity while the gate is on,
    // else the trigger count. The parameters change at voice events only,
    // between blocks, so the selection goes to the routine of constant
    // values, and each event is seen from the next block on.
    voices = AddVoices();
    CInst* select = root->GetContents().AddComponent(CreateComponentById(1139, &synth, root.get(), 0, 0));
    mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
    output = AddOutput();
    Connect(voices, 4, select, 0);
    Connect(voices, 2, select, 1);
    Connect(voices, 3, select, 2);
    Connect(select, 0, mixer, 0);
    Connect(mixer, 0, output, 0);
    Compile(voices, output);
    constexpr std::array<BYTE, 2> kCmpps = {0x0F, 0xC2};
    ASSERT_TRUE(voices->GetConstantRoutine().IsRunnable());
    EXPECT_TRUE(Contains(voices->GetConstantRoutine(), kCmpps));
    EXPECT_FALSE(Contains(voices->GetVoiceRoutine(), kCmpps));

    NoteOn(voices, 1, 60, 100.0f);
    NoteOn(voices, 2, 61, 50.0f);
    Render(voices, output, 1);
    voices->L2R_VoiceAttack(NextGeneration(), 1, 60, 127.0f, 0, 0);
    Render(voices, output, 1);
    voices->L2R_VoiceUpdate(NextGeneration(), 2, 61, 64.0f, 0, 0);
    Render(voices, output, 1);
    voices->L2R_VoiceRelease(NextGeneration(), 1, 0, 0.0f, 0, 0);
    Render(voices, output, 1); // then collected: its lane is masked out
    Render(voices, output, 1);
    const float v50 = 50.0f / 127.0f, v64 = 64.0f / 127.0f;
    const std::vector<Lanes4> expected = {
        {100.0f / 127.0f, v50, 0, 0}, {1, v50, 0, 0}, {1, v64, 0, 0}, {2, v64, 0, 0}, {0, v64, 0, 0}};
    EXPECT_EQ(output->samples[0], expected);
}

TEST_F(PolyVoicesTest, ANewVoiceResetsOnlyItsOwnLanes)
{
    // Per lane: a float count and a double count that start where the
    // initialisation routine puts them (100.25 and 100.3) and grow by 1 and
    // 0.1 each sample. The double's 8-byte lanes carry low bits, so a lane
    // taken in halves would show.
    voices = AddVoices();
    auto* counter = AddPolyText("poly counter",
                                "float n=0.0;float start=100.25;float one=1.0;"
                                "double d=0.0;double startd=100.3;double step=0.1;"
                                "stage0;movaps xmm0,start;movaps n,xmm0;"
                                "movapd xmm0,startd;movapd d,xmm0;movapd xmm0,startd[2];movapd d[2],xmm0;"
                                "stage2;movaps xmm0,n;addps xmm0,one;movaps n,xmm0;movaps out0,xmm0;"
                                "movapd xmm0,d;addpd xmm0,step;movapd d,xmm0;"
                                "movapd xmm0,d[2];addpd xmm0,step[2];movapd d[2],xmm0;",
                                1);
    mixer = AddMixer<CInstStreamPolyToMono>(CInstStreamPolyToMono::kPackedTypeId);
    output = AddOutput();
    Connect(voices, 6, counter, 0);
    Connect(counter, 0, mixer, 0);
    Connect(mixer, 0, output, 0);
    Compile(voices, output);
    const int n = static_cast<int>(counter->GetCode()->FindVariable("n")->GetDataOffset());
    const int d = static_cast<int>(counter->GetCode()->FindVariable("d")->GetDataOffset());
    auto doubles = [&] {
        std::array<double, 4> lanes;
        std::memcpy(lanes.data(), BlockOf(voices, 0) + d, sizeof lanes);
        return lanes;
    };

    NoteOn(voices, 1, 60);
    Render(voices, output, 3);
    const double three = 100.3 + 0.1 + 0.1 + 0.1;
    EXPECT_EQ(output->samples[0].back(), (Lanes4{103.25f, 0, 0, 0})) << "only voice 0 is heard";
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(LaneOf(voices, 0, n, lane), 103.25f);
        EXPECT_EQ(doubles()[lane], three);
    }

    NoteOn(voices, 2, 60);
    EXPECT_EQ(LaneOf(voices, 0, n, 1), 100.25f);
    EXPECT_EQ(doubles()[1], 100.3);
    for (int lane : {0, 2, 3}) {
        EXPECT_EQ(LaneOf(voices, 0, n, lane), 103.25f) << lane;
        EXPECT_EQ(doubles()[lane], three) << lane;
    }
    Render(voices, output, 1);
    EXPECT_EQ(output->samples[0].back(), (Lanes4{104.25f, 101.25f, 0, 0}));
}

// A component whose code first loads what the code right before it has
// just stored from xmm0 is joined to it: the load gives way to a no-op. The
// bytes are the instruction set's: "movaps [ebp+disp32],xmm0" 0F 29 85,
// "addps xmm0,[ebp+disp32]" 0F 58 85, the 7-byte no-op 0F 1F 80 00 00 00 00.
TEST_F(PolyVoicesTest, AComponentThatReadsWhatTheCodeBeforeItStoredIsJoinedToIt)
{
    // The constant takes the voices' channel (unread), which puts it in the
    // voices' code.
    voices = AddVoices();
    CTextStream* three = AddPolyText("poly three", "float k=3.0;movaps xmm0,k;movaps out0,xmm0;", 1);
    Connect(voices, 6, three, 0);
    CTextStream* twice = AddPolyText("poly twice", "movaps xmm0,in0;addps xmm0,in0;movaps out0,xmm0;", 1);
    Connect(three, 0, twice, 0);
    PlayOneVoice(twice, 2);
    EXPECT_EQ(output->samples[0], (std::vector<Lanes4>{{6, 0, 0, 0}, {6, 0, 0, 0}}));

    std::vector<BYTE> joined = {0x0F, 0x29, 0x85};
    BYTE threeOut[4];
    const DWORD offset = static_cast<DWORD>(three->GetOutOffsets()[0]);
    std::memcpy(threeOut, &offset, 4);
    joined.insert(joined.end(), threeOut, threeOut + 4);
    joined.insert(joined.end(), {0x0F, 0x1F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x58, 0x85});
    joined.insert(joined.end(), threeOut, threeOut + 4);
    const CLinkedRoutine& routine = voices->GetVoiceRoutine();
    ASSERT_TRUE(routine.IsRunnable());
    EXPECT_NE(std::search(routine.GetCode(), routine.GetCode() + routine.GetCapacity(), joined.begin(), joined.end()),
              routine.GetCode() + routine.GetCapacity())
        << "three's store, the no-op in place of twice's load, twice's add of three";
}

// In a loop of links the walk's order decides which component reads the
// value of the sample before; the inputs are walked in their order: x =
// y + 1 and y = 2x read each other, and the sum y + x (y its first input)
// reaches y first, whose walk reaches x, which reads y of the sample
// before: x = 1, 3, 7, the sum 3x. Walked the other way, y would read x of
// the sample before (the sum 1, 5, 13).
TEST_F(PolyVoicesTest, InALoopOfLinksTheInputsAreWalkedInTheirOrder)
{
    // x also takes the voices' channel (unread), which puts the loop in the
    // voices' code.
    voices = AddVoices();
    CTextStream* x = AddPolyText("poly plus one", "float one=1.0;movaps xmm0,in0;addps xmm0,one;movaps out0,xmm0;", 2);
    Connect(voices, 6, x, 1);
    CTextStream* y = AddPolyText("poly twice", "movaps xmm0,in0;addps xmm0,in0;movaps out0,xmm0;", 1);
    CTextStream* sum = AddPolyText("poly sum", "movaps xmm0,in0;addps xmm0,in1;movaps out0,xmm0;", 2);
    Connect(y, 0, x, 0);
    Connect(x, 0, y, 0);
    Connect(y, 0, sum, 0);
    Connect(x, 0, sum, 1);
    PlayOneVoice(sum, 3);
    EXPECT_EQ(output->samples[0], (std::vector<Lanes4>{{3, 0, 0, 0}, {9, 0, 0, 0}, {21, 0, 0, 0}}));
}

} // namespace
} // namespace qmtest
