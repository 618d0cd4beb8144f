// Poly sections through the engine: the rebuild compiles the voice groups
// before the main routine, host blocks play them and collect finished
// voices, relinks and all-sound-off keep or clear them, and value outputs
// reach every voice, also while another thread starts and frees voices.

#include "asm/DataBlockLayout.h"
#include "engine/Synth.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/RunMode.h"
#include "sound/InstVoicesToPoly.h"
#include "sound/StreamEngine.h"
#include "sound/streams/InstStreamPolyToMono.h"

#include <gtest/gtest.h>
#include "../support/ScopedRunMode.h"
#include "../support/StreamCodeFakes.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using qmtest::ScopedRunMode;

constexpr short kStreamAdd = 15;
constexpr int kBlock = 16;

class CFloatSource : public CInst {
public:
    explicit CFloatSource(CInstCustom* parent) : CInst(965, nullptr, parent, 0, 0)
    {
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloat);
    }
    float R2L_GetFloat(int, short) override { return value.load(); }
    std::atomic<float> value{0.5f};
};

class SynthVoices : public ::testing::Test {
protected:
    // voices.channel (+ a Float value when asked) into a sum mixer, out to the host.
    void Build(bool withValue)
    {
        CInstCustom& root = *synth.GetRootModule();
        voices = static_cast<CInstVoicesToPoly*>(
            root.GetContents().AddComponent(root.CreateComponent(CInstVoicesToPoly::kTypeId, &synth, 10, 10)));
        mixer = static_cast<CInstStreamPolyToMono*>(
            root.GetContents().AddComponent(root.CreateComponent(CInstStreamPolyToMono::kTypeId, &synth, 50, 10)));
        if (withValue) {
            value = static_cast<CFloatSource*>(root.GetContents().AddComponent(std::make_unique<CFloatSource>(&root)));
            add = root.GetContents().AddComponent(root.CreateComponent(kStreamAdd, &synth, 30, 10));
            root.CreateLink(voices, add, 6, 0);
            root.CreateLink(value, add, 0, 1);
            root.CreateLink(add, mixer, 0, 0);
        } else {
            root.CreateLink(voices, mixer, 6, 0);
        }
        ASSERT_TRUE(synth.ConnectVstAudioOutput(mixer->GetOutput(0), "Out"));
        mixer->Initialise();
        synth.Rebuild();
    }
    void NoteOn(int voice, int note = 60)
    {
        voices->L2R_VoiceNew(synth.NewRunTimeId(), voice, note, 100.0f, 0, &source, 0);
    }
    void Release(int voice) { voices->L2R_VoiceRelease(synth.NewRunTimeId(), voice, 0, 0.0f, 0, 0); }
    // One host block; answers its first sample, checking the block is even.
    float Render()
    {
        std::vector<float> out(kBlock, 7.0f);
        float* outputs[] = {out.data()};
        synth.Render(nullptr, outputs, 0, kBlock, true);
        for (float sample : out)
            EXPECT_EQ(sample, out[0]);
        return out[0];
    }

    ScopedRunMode mode{2};
    qmtest::CRecordingVoices source; // outlives the engine, whose voice groups tell it of their voices
    CSynth synth;
    CInstVoicesToPoly* voices = nullptr;
    CInstStreamPolyToMono* mixer = nullptr;
    CFloatSource* value = nullptr;
    CInst* add = nullptr;
};

TEST_F(SynthVoices, HostBlocksPlayTheVoicesAndCollectTheFinishedOnes)
{
    Build(false);
    // The mixer reads the channel numbers that the voices write: no voice code.
    ASSERT_TRUE(voices->GetVoiceRoutine().IsLinked());
    EXPECT_TRUE(voices->GetVoiceRoutine().IsEmpty());
    EXPECT_EQ(Render(), 0.0f);
    for (int v = 1; v <= 5; ++v)
        NoteOn(v);
    EXPECT_EQ(Render(), 0.0f + 1 + 2 + 3 + 4);
    Release(5);
    EXPECT_EQ(Render(), 0.0f + 1 + 2 + 3 + 4) << "collected after the block";
    EXPECT_EQ(source.finished, std::vector<DWORD>{5});
    EXPECT_EQ(Render(), 0.0f + 1 + 2 + 3);
    EXPECT_EQ(voices->GetProcessList().GetActiveCount(), 1);

    // A bracket that ends with a relink keeps the voices playing.
    synth.BeginChange(true, true, false);
    synth.EndChange(true, true, false, false);
    EXPECT_EQ(Render(), 0.0f + 1 + 2 + 3);

    // All sound off clears them.
    EXPECT_TRUE(synth.AllSoundOff());
    EXPECT_EQ(source.finished, (std::vector<DWORD>{5, 1, 2, 3, 4}));
    EXPECT_EQ(Render(), 0.0f);
}

TEST_F(SynthVoices, InTheEditorWithoutADriverNoVoiceCodeIsCompiled)
{
    SetRunMode(0); // the fixture puts the mode back
    Build(false);
    EXPECT_FALSE(voices->GetVoiceRoutine().IsLinked());
    NoteOn(1);
    EXPECT_EQ(source.finished, std::vector<DWORD>{1});
}

TEST_F(SynthVoices, AValueOutputReachesEveryVoice)
{
    Build(true);
    for (int v = 1; v <= 5; ++v)
        NoteOn(v);
    EXPECT_EQ(Render(), 0.5f + 1.5f + 2.5f + 3.5f + 4.5f);
    value->value = 2.0f;
    value->GetOutput(0)->Trigger(synth.NewRunTimeId());
    EXPECT_EQ(Render(), 2.0f + 3.0f + 4.0f + 5.0f + 6.0f);
    // A new voice group starts from the template, which holds the new value.
    for (int v = 6; v <= 9; ++v)
        NoteOn(v);
    EXPECT_EQ(voices->GetProcessList().GetActiveCount(), 3);
    EXPECT_EQ(Render(), 2.0f + 3.0f + 4.0f + 5.0f + 6.0f + 7.0f + 8.0f + 9.0f + 10.0f);
}

TEST_F(SynthVoices, ValueCopiesOnlyReachAComponentThatIsStillThere)
{
    Build(false);
    NoteOn(1);
    const int offset = DataBlock::VoiceTag;
    synth.GetStreamSide().CopyValueIntoVoices(voices, offset, 3.0f);
    float tag;
    std::memcpy(&tag, voices->GetProcessList().GetActive(0)->GetData().GetBuffer() + offset, sizeof tag);
    EXPECT_EQ(tag, 3.0f);
    CInst* gone = voices;
    synth.GetRootModule()->GetContents().RemoveComponent(voices).reset();
    voices = nullptr;
    synth.GetStreamSide().CopyValueIntoVoices(gone, offset, 4.0f); // compared, never used
    EXPECT_EQ(source.finished, std::vector<DWORD>{1});
}

// One thread sends new values into the voices while another, as the audio
// thread does, renders, starts, frees and clears voice groups; under the
// engine lock no value lands in a block that is gone.
TEST_F(SynthVoices, ValuesSentFromAnotherThreadWhileVoiceGroupsComeAndGo)
{
    Build(true);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (int i = 1; !done.load(); ++i) {
            value->value = static_cast<float>(i % 100);
            value->GetOutput(0)->Trigger(synth.NewRunTimeId());
        }
    });
    int voice = 0;
    for (int round = 0; round < 60; ++round) {
        for (int v = 0; v < 24; ++v)
            NoteOn(++voice);
        Render();
        for (int v = voice - 23; v <= voice; ++v)
            Release(v);
        Render();
        if (round % 10 == 9)
            synth.ClearPolyCode();
    }
    done = true;
    sender.join();
    value->value = 42.0f;
    value->GetOutput(0)->Trigger(synth.NewRunTimeId());
    NoteOn(++voice);
    EXPECT_EQ(Render(), 42.0f) << "channel 0 + the last value";
    EXPECT_EQ(source.finished.size(), static_cast<std::size_t>(voice - 1));
}

} // namespace
