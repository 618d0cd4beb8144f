// The host and engine information components: the shared sample rate and
// its setter's limits over real engines, and the tempo, time signature and
// offline components inside a plug-in whose host reports its time.

#include "../../engine/PluginFixture.h"
#include "../data/adaptive/AdaptiveFixture.h"
#include "components/system/InstClearAudio.h"
#include "components/system/InstPlaybackInfo.h"
#include "components/system/InstSampleRate.h"
#include "engine/Vst2Synth.h"
#include "sound/EngineListeners.h"
#include "sound/PlaybackValues.h"

#include <memory>

namespace {

using namespace qmtest;

// An engine with a root module and a way to add components to it.
struct Engine {
    // The synth is declared first because the initializer of root calls into it; root points into
    // the synth and is valid only as long as this struct.
    CSynth synth;
    CInstCustom* root = synth.GetRootModule();

    // Creates a component in the root module and returns it as T, or nullptr when the type id
    // yields some other class.
    template <class T>
    T* Add(short typeId)
    {
        return dynamic_cast<T*>(root->GetContents().AddComponent(root->CreateComponent(typeId, &synth, 0, 0)));
    }
    // Links a fresh trigger sink to one output and empties it, so a test can count from zero.
    CSink* SinkOf(CInst* from, int output)
    {
        auto* sink = Add<CSink>(kSinkType);
        sink->GetInput(0)->SetType(ctTrigger);
        root->CreateLink(from, sink, output, 0);
        sink->triggers.clear(); // the new link's own re-read
        return sink;
    }
};

class SampleRateTest : public ::testing::Test {
protected:
    SampleRateTest()
    {
        EnsureFixtureSymbols();
        // The rate is shared by the whole program, so a value left by an earlier test would show
        // up here without this reset.
        CInstSampleRate::ResetSharedRate();
    }
    ~SampleRateTest() override { CInstSampleRate::ResetSharedRate(); }
};

TEST_F(SampleRateTest, EveryInstanceReportsTheRateLastNotifiedToAnyEngine)
{
    Engine a, b;
    // Both engines have their rates before a component exists. b is set last, yet inA first reads
    // 48000, its own engine's rate; only adding inB moves the shared value to 96000.
    a.synth.SetSampleRate(48000.0f, false);
    b.synth.SetSampleRate(96000.0f, false);
    auto* inA = a.Add<CInstSampleRate>(CInstSampleRate::kTypeId);
    ASSERT_NE(inA, nullptr);
    ASSERT_EQ(inA->GetOutputCount(), 1);
    EXPECT_EQ(inA->R2L_GetFloat(0, 0), 48000.0f) << "a new component reads its engine's rate";
    auto* inB = b.Add<CInstSampleRate>(CInstSampleRate::kTypeId);
    EXPECT_EQ(inA->R2L_GetFloat(0, 0), 96000.0f);
    EXPECT_EQ(inB->R2L_GetFloat(0, 0), 96000.0f);

    CSink* heard = a.SinkOf(inA, 0);
    a.synth.SetSampleRate(22050.0f, false);
    EXPECT_EQ(heard->triggers.size(), 1u);
    EXPECT_EQ(inB->R2L_GetFloat(0, 0), 22050.0f);

    // Out of the schematic it hears nothing; put back it reads the rate and fires.
    inA->DetachLinks();
    // The count on the output itself is used from here on, as the sink hears nothing through
    // detached links. It is never cleared, so the checks compare with this start value.
    const std::size_t before = inA->GetOutput(0)->GetTriggerCount();
    a.synth.SetSampleRate(32000.0f, false);
    // inB is still attached, so the 88200 of its engine reaches the shared rate, and the detached
    // inA reads it without firing. The 32000 of inA's own engine went unheard.
    b.synth.SetSampleRate(88200.0f, false);
    EXPECT_EQ(inA->GetOutput(0)->GetTriggerCount(), before);
    EXPECT_EQ(inA->R2L_GetFloat(0, 0), 88200.0f);
    // Attaching reads engine a's rate again, so 32000 replaces the 88200 that came from b.
    inA->AttachLinks();
    EXPECT_EQ(inA->GetOutput(0)->GetTriggerCount(), before + 1);
    EXPECT_EQ(inA->R2L_GetFloat(0, 0), 32000.0f);
}

TEST_F(SampleRateTest, SetSampleRateLimitsTheRateAndSaysWhenItWasNotSetAsAsked)
{
    // The limits are 1000 and 192000. Output 0 fires only when the rate set differs from the one
    // asked: 500 becomes 1000 and fires, while 1000 itself is within the limits and does not.
    const struct {
        int asked;
        float set;
        bool fired;
    } rows[] = {
        {500, 1000.0f, true},       {1000, 1000.0f, false},   {250000, 192000.0f, true},
        {192000, 192000.0f, false}, {48000, 48000.0f, false}, {44100, 44100.0f, false}, // the current rate
        {-5, 1000.0f, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.asked);
        // A new engine for each row starts again from 44100, so no row depends on the one before.
        Engine e;
        e.synth.SetSampleRate(44100.0f, false);
        auto* setter = e.Add<CInstSetSampleRate>(CInstSetSampleRate::kTypeId);
        ASSERT_EQ(setter->GetInputCount(), 2);
        ASSERT_EQ(setter->GetOutputCount(), 1);
        auto* rate = e.Add<CSource>(kSourceType);
        rate->GetOutput(0)->SetType(ctInt);
        rate->i = row.asked;
        e.root->CreateLink(rate, setter, 0, 0);
        CSink* notSet = e.SinkOf(setter, 0);

        setter->L2R_TriggerId(e.synth.NewRunTimeId(), 0);
        EXPECT_EQ(e.synth.GetSampleRate(), 44100.0f) << "a trigger on the rate input does nothing";
        // The id is kept because the output must pass on the very id that came in, not draw a new
        // one.
        const int id = e.synth.NewRunTimeId();
        setter->L2R_TriggerId(id, 1);
        EXPECT_EQ(e.synth.GetSampleRate(), row.set);
        // An assertion rather than an expectation, since triggers[0] below must not be read from
        // an empty list.
        ASSERT_EQ(notSet->triggers.size(), row.fired ? 1u : 0u);
        if (row.fired) {
            EXPECT_EQ(notSet->triggers[0].first, id);
        }
    }
}

TEST_F(SampleRateTest, ClearAudioRebuildsAfterTellingThePreCompileListeners)
{
    class CPreCompileCount : public IPreCompileListener {
    public:
        using IPreCompileListener::IPreCompileListener;
        void OnPreCompile() override { ++count; }
        int count = 0;
    };
    Engine e;
    CPreCompileCount listener(&e.synth);
    // Registered before the component is added, so the final count of 1 also shows that adding it
    // notifies nobody.
    listener.Register();
    auto* clear = e.Add<CInstClearAudio>(CInstClearAudio::kTypeId);
    ASSERT_EQ(clear->GetInputCount(), 1);
    clear->L2R_TriggerId(e.synth.NewRunTimeId(), 0);
    EXPECT_EQ(listener.count, 1);
    // The listener is destroyed before the engine, being declared after it, so it is taken off the
    // engine's list while both still exist.
    listener.Unregister();
}

// The three transport components inside a plug-in; the host's time comes
// through the fake host at the start of each block.
class TransportComponentsTest : public PluginFileTest {
protected:
    TransportComponentsTest()
    {
        ResetPlaybackValues();
        EnsureFixtureSymbols();
        MakePluginFile(StreamOf(ExampleHeader(), [](CSynth& engine, CInstCustom& module) {
            // These instances only go into the plug-in file. The ones under test are those in the
            // plug-in's own engine, which is why they are looked up again below.
            for (short typeId : {CInstTempo::kTypeId, CInstTimeSignature::kTypeId, CInstOfflineMode::kTypeId})
                module.GetContents().AddComponent(module.CreateComponent(typeId, &engine, 0, 0));
        }));
        LoadEmbeddedFiles();
        plugin = std::make_unique<CVst2Synth>(&FakeHost::Callback, 0, 0);
        tempo = Find<CInstTempo>(plugin->GetEngine()->GetRootModule());
        signature = Find<CInstTimeSignature>(plugin->GetEngine()->GetRootModule());
        offline = Find<CInstOfflineMode>(plugin->GetEngine()->GetRootModule());
    }
    ~TransportComponentsTest() override
    {
        // Members are destroyed only after this body, so without the explicit reset the plug-in
        // would still be alive when the shared playback values are put back.
        plugin.reset();
        ResetPlaybackValues();
    }

    // Searches depth first through nested modules, because the components need not sit directly in
    // the plug-in's root. Returns the first match, or nullptr when there is none.
    template <class T>
    static T* Find(CInstCustom* module)
    {
        for (int i = 0; i < module->GetContents().GetComponentCount(); ++i) {
            CInst* component = module->GetContents().GetComponent(i);
            if (auto* found = dynamic_cast<T*>(component))
                return found;
            if (component->IsCustom())
                if (T* inner = Find<T>(static_cast<CInstCustom*>(component)))
                    return inner;
        }
        return nullptr;
    }
    // Counts since the component was made and never goes back, so the expected numbers grow
    // through a test.
    static std::size_t Fired(CInst* component, int output) { return component->GetOutput(output)->GetTriggerCount(); }

    // What is written here stays in the fake host until changed, so a later block reports the same
    // time again.
    VstTimeInfo& Time() { return FakeHost::Get().time; }
    // A block of no samples needs no buffers but still makes the plug-in ask for the host's time.
    void Block() { plugin->processReplacing(nullptr, nullptr, 0); }

    std::unique_ptr<CVst2Synth> plugin;
    // These three point into the plug-in's engine and are invalid once the plug-in is reset.
    CInstTempo* tempo = nullptr;
    CInstTimeSignature* signature = nullptr;
    CInstOfflineMode* offline = nullptr;
};

TEST_F(TransportComponentsTest, OutputsFollowTheHostsTimeInformation)
{
    ASSERT_TRUE(tempo && signature && offline);
    ASSERT_EQ(tempo->GetOutputCount(), 1);
    ASSERT_EQ(signature->GetOutputCount(), 2);
    ASSERT_EQ(offline->GetOutputCount(), 1);
    // Before the host says anything.
    EXPECT_EQ(tempo->R2L_GetFloat(0, 0), 120.0f);
    EXPECT_EQ(signature->R2L_GetFloat(0, 0), 4.0f);
    EXPECT_EQ(signature->R2L_GetFloat(0, 1), 4.0f);
    // The signature answers as a float only: read as an integer, the same output gives 0 instead
    // of 4.
    EXPECT_EQ(signature->R2L_GetInt(0, 0), 0);
    EXPECT_FALSE(offline->R2L_GetBoolean(0, 0));

    // The flags say which fields of the time are valid, so both are needed for the tempo and the
    // signature to be taken.
    Time().flags = kVstTempoValid | kVstTimeSigValid;
    Time().tempo = 93.0;
    Time().timeSigNumerator = 7;
    Time().timeSigDenominator = 8;
    Block();
    EXPECT_EQ(tempo->R2L_GetFloat(0, 0), 93.0f);
    EXPECT_EQ(signature->R2L_GetFloat(0, 0), 7.0f);
    EXPECT_EQ(signature->R2L_GetFloat(0, 1), 8.0f);
    // There are only outputs 0 and 1; an index past them reads as 0.
    EXPECT_EQ(signature->R2L_GetFloat(0, 2), 0.0f);
    // One trigger for each change from the defaults: 120 to 93, 4 to 7 and 4 to 8. It also shows
    // that loading the plug-in fired nothing.
    EXPECT_EQ(Fired(tempo, 0), 1u);
    EXPECT_EQ(Fired(signature, 0), 1u);
    EXPECT_EQ(Fired(signature, 1), 1u);

    // The same time again fires nothing; only the denominator: output 1 alone.
    Block();
    Time().timeSigDenominator = 16;
    Block();
    EXPECT_EQ(Fired(tempo, 0), 1u);
    EXPECT_EQ(Fired(signature, 0), 1u);
    EXPECT_EQ(Fired(signature, 1), 2u);
    EXPECT_EQ(signature->R2L_GetFloat(0, 1), 16.0f);

    // Offline rendering comes from the host's process level.
    FakeHost::Get().processLevel = kVstProcessLevelOffline;
    Block();
    EXPECT_TRUE(offline->R2L_GetBoolean(0, 0));
    EXPECT_EQ(Fired(offline, 0), 1u);

    // Out of the schematic the tempo hears no change; back in, it waits for the next.
    tempo->DetachLinks();
    Time().tempo = 140.0;
    Block();
    EXPECT_EQ(Fired(tempo, 0), 1u);
    // Unlike the sample rate component, attaching fires nothing, though the tempo went from 93 to
    // 140 meanwhile. The next block needs a different value, 141, because an unchanged tempo would
    // not fire.
    tempo->AttachLinks();
    EXPECT_EQ(Fired(tempo, 0), 1u);
    Time().tempo = 141.0;
    Block();
    EXPECT_EQ(Fired(tempo, 0), 2u);
    EXPECT_EQ(tempo->R2L_GetFloat(0, 0), 141.0f);
}

} // namespace
