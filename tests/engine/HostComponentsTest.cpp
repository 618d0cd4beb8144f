// The host components: MIDI from the host at its sample, the latency to
// the host, the host's name and version, the transport's playing state and
// the editor's state, each in a root module with probes around it.

#include "GuiLoopFixture.h"
#include "SynthFakes.h"
#include "../support/MidiProbe.h"

#include "sound/EngineMutex.h"
#include "engine/HostInformation.h"
#include "engine/InstIsPlayingBool.h"
#include "engine/InstMidiVstInput.h"
#include "engine/InstVstDelayCompensation.h"
#include "engine/InstVstEditorOpen.h"
#include "engine/InstVstHostInfo.h"
#include "engine/Synth.h"
#include "engine/SynthRunState.h"
#include "model/TimedEventMIDI.h"
#include "engine/TimedEventValue.h"
#include "model/ComponentFactory.h"
#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/ConnectorTypeId.h"
#include "model/InstCustom.h"
#include "model/ModuleContents.h"
#include "model/MidiMessage.h"
#include "tests/support/ScopedRunMode.h"

#include <vector>

namespace {

using Probe = qmtest::CMidiProbe;

class HostComponents : public GuiLoopFixture {
protected:
    ~HostComponents() override { synth.SetClosing(true); }

    template <class T = CInst>
    T* Add(short typeId)
    {
        return static_cast<T*>(root->GetContents().AddComponent(CreateComponentById(typeId, &synth, root, 10, 10)));
    }
    Probe* AddProbe(const std::vector<int>& outputs, const std::vector<int>& inputs = {})
    {
        return static_cast<Probe*>(root->GetContents().AddComponent(std::make_unique<Probe>(root, outputs, inputs)));
    }
    Probe* Watch(CInst* component)
    {
        std::vector<int> inputs;
        for (int i = 0; i < component->GetOutputCount(); ++i)
            inputs.push_back(component->GetOutput(i)->GetType());
        Probe* probe = AddProbe({}, inputs);
        for (int i = 0; i < component->GetOutputCount(); ++i)
            root->CreateLink(component, probe, i, i);
        return probe;
    }
    // Runs one host block of count samples on the engine's heap.
    void RenderBlock(int count)
    {
        CEngineLock lock;
        synth.GetScheduler().RunVstBlock(nullptr, 0, count, true);
    }

    CManualClock engineClock{0};
    CSynth synth{nullptr, engineClock};
    CInstCustom* root = synth.GetRootModule();
};

TEST_F(HostComponents, HostMidiGoesOutAsATimedEventAtTheEnginesTime)
{
    auto* input = Add<CInstMidiVstInput>(CInstMidiVstInput::kTypeId);
    ASSERT_EQ(input->GetOutputCount(), 1);
    EXPECT_EQ(input->GetOutput(0)->GetType(), ctMidi);
    EXPECT_EQ(input->GetInputCount(), 0);
    Probe* out = Watch(input);
    RenderBlock(10); // the engine's time moves on
    CMidiMessage sysEx(std::vector<BYTE>{0xF0, 0x7E, 0xF7});
    input->ReceiveMidi(CMidiMessage(0x90, 1, 60, 100));
    input->ReceiveMidi(sysEx);
    EXPECT_EQ(synth.GetScheduler().EngineEventCount(), 2u);
    EXPECT_TRUE(out->midi.empty());
    RenderBlock(1);
    EXPECT_EQ(out->midi, (std::vector<CMidiMessage>{CMidiMessage(0x90, 1, 60, 100), sysEx}));
}

TEST_F(HostComponents, DelayCompensationReportsItsLatencyInThePlugin)
{
    CallLog log;
    RecordingPlugin plugin(log);
    synth.SetPluginInterface(&plugin);
    auto* delay = Add<CInstVSTDelayCompensation>(CInstVSTDelayCompensation::kTypeId);
    Probe* latency = AddProbe({ctInt});
    latency->ints[0] = 64;
    root->CreateLink(latency, delay, 0, 0);
    EXPECT_EQ(delay->GetLatency(), 64); // read while none is stored
    latency->ints[0] = 128;
    {
        qmtest::ScopedRunMode editor(0);
        delay->L2R_TriggerId(synth.NewRunTimeId(), 0);
        EXPECT_TRUE(log.empty());
    }
    latency->ints[0] = 256;
    {
        qmtest::ScopedRunMode pluginMode(2);
        delay->L2R_TriggerId(synth.NewRunTimeId(), 0);
    }
    latency->ints[0] = 512;
    EXPECT_EQ(delay->GetLatency(), 256); // stored
    EXPECT_EQ(log, CallLog{"delay:256"});
    synth.SetPluginInterface(nullptr);
}

// Before a plug-in knows its host, the host-info component passes its
// inputs through; once known, it gives the host's and ignores triggers.
TEST_F(HostComponents, HostInformationOnceKnown)
{
    ForgetHostInformation();
    auto* info = Add<CInstVstHostInfo>(CInstVstHostInfo::kTypeId);
    Probe* in = AddProbe({ctString, ctString, ctInt});
    in->strings = {"Test vendor", "Test product", ""};
    in->ints[2] = 7;
    for (int i = 0; i < 3; ++i)
        root->CreateLink(in, info, i, i);
    Probe* out = Watch(info);
    EXPECT_EQ(info->R2L_GetString(0, 0), CString("Test vendor"));
    EXPECT_EQ(info->R2L_GetString(0, 1), CString("Test product"));
    EXPECT_EQ(info->R2L_GetInt(0, 2), 7);
    info->L2R_TriggerId(41, 1);
    ASSERT_EQ(out->triggers.size(), 1u);
    EXPECT_EQ(out->triggers[0], (std::pair<int, short>{41, 1}));

    SetHostInformation("Product", "Vendor", 1234);
    ASSERT_EQ(out->triggers.size(), 4u);
    EXPECT_EQ(out->TriggeredInputs(), (std::vector<short>{1, 0, 1, 2}));
    EXPECT_EQ(out->triggers[1].first, out->triggers[3].first); // one id for the three
    EXPECT_EQ(info->R2L_GetString(0, 0), CString("Vendor"));
    EXPECT_EQ(info->R2L_GetString(0, 1), CString("Product"));
    EXPECT_EQ(info->R2L_GetString(0, 2), CString());
    EXPECT_EQ(info->R2L_GetInt(0, 2), 1234);
    info->L2R_TriggerId(42, 0);
    EXPECT_EQ(out->triggers.size(), 4u);

    // A removed component hears nothing; inserted again, it does once.
    info->DetachRemoveAndUnregister();
    SetHostInformation("Product", "Vendor", 1234);
    EXPECT_EQ(out->triggers.size(), 4u);
    info->AttachInsertAndRegister();
    out->triggers.clear(); // the probe re-reads its inputs as its links come back
    SetHostInformation("Product", "Vendor", 1234);
    EXPECT_EQ(out->triggers.size(), 3u);
    ForgetHostInformation();
}

// A start and a stop within one 10 ms tick: output 1 gets both value
// events at once, output 0 triggers once at the next tick.
TEST_F(HostComponents, TransportPlayingTicksOncePerChangeOfState)
{
    auto* playing = Add<CInstIsPlayingBool>(CInstIsPlayingBool::kTypeId);
    ASSERT_EQ(playing->GetOutputCount(), 3);
    EXPECT_EQ(playing->GetOutput(1)->GetType(), ctValue);
    Probe* out = Watch(playing);
    EXPECT_FALSE(playing->R2L_GetBoolean(0, 0));
    synth.GetRunState().SetPlaying(true);
    EXPECT_TRUE(playing->R2L_GetBoolean(0, 0));
    synth.GetRunState().SetPlaying(false);
    RenderBlock(1);
    EXPECT_EQ(out->values, (std::vector<DWORD>{CTimedEventValue::kRubyTrue, CTimedEventValue::kRubyFalse}));
    EXPECT_EQ(out->eventInputs, (std::vector<short>{1, 1}));
    EXPECT_TRUE(out->triggers.empty());
    playing->OnTick();
    playing->OnTick();
    EXPECT_EQ(out->TriggeredInputs(), std::vector<short>{0});

    // Removed and inserted again, it is listed once.
    playing->DetachLinks();
    playing->AttachLinks();
    synth.GetRunState().SetPlaying(true);
    RenderBlock(1);
    EXPECT_EQ(out->values.size(), 3u);
}

// All sound off more than 100 ms after the transport stopped triggers
// output 2; sooner it does not.
TEST_F(HostComponents, ResetAfterStopOnlyWellAfterTheStop)
{
    auto* playing = Add<CInstIsPlayingBool>(CInstIsPlayingBool::kTypeId);
    Probe* out = Watch(playing);
    synth.GetRunState().SetPlaying(true);
    synth.GetRunState().SetPlaying(false);
    playing->OnTick(); // the stop time
    out->triggers.clear();
    engineClock.Advance(50);
    synth.GetRunState().ResetPlayingComponents();
    EXPECT_TRUE(out->triggers.empty());
    engineClock.Advance(150);
    synth.GetRunState().ResetPlayingComponents();
    EXPECT_EQ(out->TriggeredInputs(), std::vector<short>{2});
}

TEST_F(HostComponents, EditorOpenTellsItsComponentsOfAChange)
{
    auto* first = Add<CInstVSTEditorOpen>(CInstVSTEditorOpen::kTypeId);
    auto* second = Add<CInstVSTEditorOpen>(CInstVSTEditorOpen::kTypeId);
    Probe* firstOut = Watch(first);
    Probe* secondOut = Watch(second);
    EXPECT_TRUE(first->R2L_GetBoolean(0, 0)); // the engine starts with the editor open
    synth.SetEditorOpen(true);
    EXPECT_TRUE(firstOut->triggers.empty());
    synth.SetEditorOpen(false);
    EXPECT_FALSE(second->R2L_GetBoolean(0, 0));
    ASSERT_EQ(firstOut->triggers.size(), 1u);
    ASSERT_EQ(secondOut->triggers.size(), 1u);
    EXPECT_EQ(firstOut->triggers[0].first, secondOut->triggers[0].first);

    // Without components the state is only stored.
    root->GetContents().RemoveComponent(first);
    root->GetContents().RemoveComponent(second);
    synth.SetEditorOpen(true);
    EXPECT_TRUE(synth.IsEditorOpen());
    EXPECT_EQ(firstOut->triggers.size(), 1u);
}

} // namespace
