// The engine's host audio: the VST audio components made for the host's
// pins, one host block through the compiled routine (product of two host
// inputs), silence in exactly the block's range while busy or not compiled,
// buffers left alone without an output component, and a link that the
// sound code cannot make caught by the compile with the engine unlocked.

#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/InstCustom.h"
#include "model/Link.h"
#include "model/MidiMessage.h"
#include "model/ModuleContents.h"
#include "platform/MessageBox.h"
#include "sound/EngineMutex.h"
#include "sound/PlaybackValues.h"
#include "sound/devices/InstStreamVstInput.h"
#include "sound/devices/InstStreamVstOutput.h"

#include "../sound/StreamTestFixture.h"
#include "tests/support/Valgrind.h"
#include "asm/CrashRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

constexpr short kStreamMultiply = 20;
constexpr short kStreamToDouble = 520;
constexpr int kSamples = 16;

class SynthAudio : public ::testing::Test {
protected:
    // Host input channels L and R multiplied into the one output channel.
    void BuildProduct()
    {
        CInstCustom& root = *synth.GetRootModule();
        multiply = root.GetContents().AddComponent(root.CreateComponent(kStreamMultiply, &synth, 100, 10));
        ASSERT_NE(multiply, nullptr);
        ASSERT_TRUE(synth.ConnectVstAudioInput(multiply->GetInput(0), "L"));
        ASSERT_TRUE(synth.ConnectVstAudioInput(multiply->GetInput(1), "R"));
        ASSERT_TRUE(synth.ConnectVstAudioOutput(multiply->GetOutput(0), "Out"));
    }
    CInstStreamVstInput* VstInput() { return Find<CInstStreamVstInput>(); }
    CInstStreamVstOutput* VstOutput() { return Find<CInstStreamVstOutput>(); }
    template <class T>
    T* Find()
    {
        const CModuleContents& contents = synth.GetRootModule()->GetContents();
        for (int i = 0; i < contents.GetComponentCount(); ++i)
            if (auto* found = dynamic_cast<T*>(contents.GetComponent(i)))
                return found;
        return nullptr;
    }
    void Render(int offset, int count)
    {
        float* in[] = {left.data(), right.data()};
        float* out[] = {output.data()};
        synth.Render(in, out, offset, count, true);
    }

    CSynth synth;
    CInst* multiply = nullptr;
    std::vector<float> left = Ramp(1.0f), right = Ramp(-0.25f);
    std::vector<float> output = std::vector<float>(kSamples, 7.0f);

    static std::vector<float> Ramp(float step)
    {
        std::vector<float> samples(kSamples);
        for (int i = 0; i < kSamples; ++i)
            samples[i] = step * static_cast<float>(i + 1);
        return samples;
    }
};

TEST_F(SynthAudio, HostPinsGetOneComponentEachWithLabelledChannels)
{
    BuildProduct();
    CInstStreamVstInput* input = VstInput();
    CInstStreamVstOutput* out = VstOutput();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(synth.GetRootModule()->GetContents().GetComponentCount(), 3);
    ASSERT_EQ(input->GetOutputCount(), 2);
    EXPECT_EQ(input->GetOutput(0)->GetLabel(), "L");
    EXPECT_EQ(input->GetOutput(1)->GetLabel(), "R");
    EXPECT_EQ(input->GetOutput(1)->GetLink(0)->GetTarget(), multiply->GetInput(1));
    ASSERT_EQ(out->GetInputCount(), 1);
    EXPECT_EQ(out->GetInput(0)->GetLabel(), "Out");
    EXPECT_EQ(synth.GetVstOutputChannelCount(), 1);
    EXPECT_EQ(synth.GetActiveOutput(), static_cast<IAudioOutputProcessing*>(out));
    EXPECT_FALSE(synth.ConnectVstAudioInput(nullptr, "none"));
}

TEST_F(SynthAudio, HostBlockRendersTheCompiledProductInItsRangeOnly)
{
    BuildProduct();
    synth.Rebuild();
    ASSERT_TRUE(VstOutput()->IsCompiled());
    Render(4, 8);
    for (int i = 0; i < kSamples; ++i) {
        const bool inBlock = i >= 4 && i < 12;
        EXPECT_EQ(output[i], inBlock ? left[i] * right[i] : 7.0f) << i;
    }
}

// While the host plays, every rendered sample moves the song position by
// the tempo factor and the engine's frame position by one.
TEST_F(SynthAudio, APlayingHostBlockAdvancesSongAndFramePositions)
{
    BuildProduct();
    synth.Rebuild();
    SetTransportPpqPosition(0.0);
    synth.SetTempoFactor(0.25);
    synth.m_hostSamplePosition = 100;
    Render(0, 8);
    EXPECT_EQ(GetPlaybackValue(kPlaybackPpqPosition), 0.0);
    EXPECT_EQ(synth.m_hostSamplePosition.load(), 100);

    synth.GetRunState().SetPlaying(true);
    Render(0, 8);
    EXPECT_EQ(GetPlaybackValue(kPlaybackPpqPosition), 2.0);
    EXPECT_EQ(synth.m_hostSamplePosition.load(), 108);
}

TEST_F(SynthAudio, BusyOrUncompiledBlocksAreSilentInExactlyTheirRange)
{
    BuildProduct();
    synth.BeginChange(true, true, false);
    Render(2, 5);
    for (int i = 0; i < kSamples; ++i)
        EXPECT_EQ(output[i], i >= 2 && i < 7 ? 0.0f : 7.0f) << i;
    synth.EndChange(true, true, false, true);
    Render(0, kSamples);
    EXPECT_EQ(output[3], left[3] * right[3]);

    CSynth uncompiled;
    CInstCustom& root = *uncompiled.GetRootModule();
    CInst* op = root.GetContents().AddComponent(root.CreateComponent(kStreamMultiply, &uncompiled, 100, 10));
    ASSERT_TRUE(uncompiled.ConnectVstAudioOutput(op->GetOutput(0), "Out"));
    std::fill(output.begin(), output.end(), 7.0f);
    float* out[] = {output.data()};
    uncompiled.Render(nullptr, out, 1, 3, true);
    EXPECT_EQ(output, (std::vector<float>{7, 0, 0, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
}

// The compiled routine reads the VST input's channel table by address: once
// the component is taken out (and freed), the routine is not run again
// before the next compile.
TEST_F(SynthAudio, TakingOutTheVstInputStopsTheRoutineUntilTheNextCompile)
{
    BuildProduct();
    synth.Rebuild();
    ASSERT_TRUE(VstOutput()->IsCompiled());
    std::unique_ptr<CInst> removed = synth.GetRootModule()->GetContents().RemoveComponent(VstInput());
    ASSERT_NE(removed, nullptr);
    EXPECT_FALSE(VstOutput()->IsCompiled());
    removed.reset();
    Render(0, kSamples);
    EXPECT_EQ(output, std::vector<float>(kSamples, 0.0f));
    synth.Rebuild();
    EXPECT_TRUE(VstOutput()->IsCompiled());
}

// After a speaker arrangement with fewer host inputs, the channels beyond
// them are not read: R stays at its initial 0, so the product is 0.
TEST_F(SynthAudio, TheInputChannelLimitLeavesLaterChannelsUnread)
{
    BuildProduct();
    synth.Rebuild();
    synth.SetVstInputChannelLimit(1);
    Render(0, kSamples);
    EXPECT_EQ(output, std::vector<float>(kSamples, 0.0f));
    synth.SetVstInputChannelLimit(-1);
    Render(0, kSamples);
    EXPECT_EQ(output[5], left[5] * right[5]);
}

TEST_F(SynthAudio, ControlChange120FromTheHostSilencesOnceUntilRearmed)
{
    synth.ReceiveMidi(CMidiMessage(0xB0, 3, 121, 0));
    EXPECT_FALSE(synth.GetRunState().IsAllSoundOffLatched());
    synth.ReceiveMidi(CMidiMessage(0xB0, 3, 120, 0));
    EXPECT_TRUE(synth.GetRunState().IsAllSoundOffLatched());
    EXPECT_EQ(DeferRedrawsFlag.load(), 0);
    EXPECT_FALSE(synth.AllSoundOff()); // latched: a second one does nothing
    synth.ClearRunStateFlag();
    EXPECT_TRUE(synth.AllSoundOff());
}

// A routine that faults: the guard records the crash, the routine is not
// called again, and the report lists the code before the faulting
// instruction and, after ">>>  ", from it on; it is built once.
TEST_F(SynthAudio, ACrashOfTheRoutineIsReportedOnceWithItsListing)
{
    CInstCustom& root = *synth.GetRootModule();
    auto* faulty = static_cast<qmtest::CTextStream*>(root.GetContents().AddComponent(
        std::make_unique<qmtest::CTextStream>(&root, "faulty", "mov eax,0;mov eax,[eax];movaps out0,xmm0;",
                                              std::vector<int>{}, std::vector<int>{ctStream})));
    ASSERT_TRUE(synth.ConnectVstAudioOutput(faulty->GetOutput(0), "Out"));
    synth.Rebuild();
    ASSERT_TRUE(VstOutput()->IsCompiled());
    synth.CheckGeneratedCodeCrash();
    EXPECT_EQ(synth.GetCrashReportText(), "") << "no crash yet";

    {
        ScopedDeliberateFaults faults;
        Render(0, 4);
    }
    ASSERT_TRUE(IsGeneratedCodeCrashRecorded());
    synth.CheckGeneratedCodeCrash();
    const std::string report = synth.GetCrashReportText().GetString();
    ClearGeneratedCodeCrashRecord();
    const std::string header = "Stream assmembler code caused a crash\r\n";
    ASSERT_EQ(report.compare(0, header.size(), header), 0) << report;
    const std::size_t mark = report.find(">>>  ");
    ASSERT_NE(mark, std::string::npos) << report;
    EXPECT_NE(report.find("mov eax,0;", header.size()), std::string::npos) << "before the fault: " << report;
    EXPECT_LT(report.find("mov eax,0;"), mark);
    EXPECT_EQ(report.find("mov eax,[eax];", mark), mark + 5) << report;

    synth.CheckGeneratedCodeCrash();
    EXPECT_EQ(std::string(synth.GetCrashReportText().GetString()), report);
}

// The host's MIDI pins are linked to the VST MIDI input and output
// components, each made once, labelled after the first pin, in the root
// module; the engine forgets them when they go.
TEST_F(SynthAudio, MidiPinsAreLinkedToTheVstMidiComponentsMadeOnce)
{
    CInstCustom& root = *synth.GetRootModule();
    CInst* target = root.GetContents().AddComponent(root.CreateComponent(kStreamMultiply, &synth, 100, 10));
    EXPECT_FALSE(synth.ConnectVstMidiInput(nullptr, "Midi"));
    EXPECT_FALSE(synth.HasVstMidiInput());
    ASSERT_TRUE(synth.ConnectVstMidiInput(target->GetInput(0), "Midi"));
    ASSERT_TRUE(synth.ConnectVstMidiInput(target->GetInput(1), "Other"));
    ASSERT_TRUE(synth.HasVstMidiInput());
    EXPECT_EQ(root.GetContents().GetComponentCount(), 2);
    CInst* midi = root.GetContents().GetComponent(1);
    EXPECT_EQ(midi->GetTypeId(), 6);
    EXPECT_EQ(midi->GetLabel(), "Midi");
    EXPECT_EQ(midi->GetOutput(0)->GetLinkCount(), 2);

    ASSERT_TRUE(synth.ConnectVstMidiOutput(target->GetOutput(0), "Out"));
    EXPECT_TRUE(synth.HasVstMidiOutput());
    EXPECT_EQ(root.GetContents().GetComponentCount(), 3);
    EXPECT_EQ(root.GetContents().GetComponent(2)->GetTypeId(), 331);

    root.GetContents().RemoveComponent(midi); // and destroyed
    EXPECT_FALSE(synth.HasVstMidiInput());
    synth.ReceiveMidi(CMidiMessage(0x90, 1, 60, 100)); // nothing to hand it to
    EXPECT_EQ(synth.GetScheduler().EngineEventCount(), 0u);
}

TEST_F(SynthAudio, WithoutAVstOutputTheBuffersStayAsTheHostFilledThem)
{
    Render(0, kSamples);
    EXPECT_EQ(output, std::vector<float>(kSamples, 7.0f));
    EXPECT_EQ(synth.GetVstOutputChannelCount(), 0);
}

// A double stream into a float input needs a conversion that this template
// source lacks: the compile reports the text once, after the engine lock is
// released (another thread can take it while the message is up), and the
// output stays silent.
TEST_F(SynthAudio, ALinkWithoutItsConversionIsReportedUnlockedAndLeavesSilence)
{
    qmtest::FakeCodeTemplates floatLinksOnly;
    std::vector<std::string> messages;
    bool engineFree = false;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        messages.push_back(request.text);
        auto other = std::async(std::launch::async, [] {
            CEngineLock lock;
            return true;
        });
        engineFree = other.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        return IDOK;
    });
    CInstCustom& root = *synth.GetRootModule();
    CInst* toDouble = root.GetContents().AddComponent(root.CreateComponent(kStreamToDouble, &synth, 50, 10));
    ASSERT_NE(toDouble, nullptr);
    ASSERT_TRUE(synth.ConnectVstAudioInput(toDouble->GetInput(0), "In"));
    ASSERT_TRUE(synth.ConnectVstAudioOutput(toDouble->GetOutput(0), "Out"));

    synth.Rebuild();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Missing type conversion load code 13");
    EXPECT_TRUE(engineFree);
    EXPECT_FALSE(VstOutput()->IsCompiled());
    float* in[] = {left.data()};
    float* out[] = {output.data()};
    synth.Render(in, out, 0, kSamples, true);
    EXPECT_EQ(output, std::vector<float>(kSamples, 0.0f));

    // A relink that meets the same link reports it the same way.
    engineFree = false;
    synth.BeginChange(true, true, false);
    synth.EndChange(true, true, false, false);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_TRUE(engineFree);
    EXPECT_FALSE(VstOutput()->IsCompiled());
}

} // namespace
