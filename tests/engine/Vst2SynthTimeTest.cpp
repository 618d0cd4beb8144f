// The plug-in's reading of host time into the playback values: each value
// only when the host marks it valid, playing only on a transport change,
// offline from the process level, listeners told at the end of the update.

#include "PluginFixture.h"

#include "engine/Vst2Synth.h"
#include "sound/EngineListeners.h"
#include "sound/PlaybackValues.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

class Vst2SynthTime : public PluginFileTest {
protected:
    Vst2SynthTime()
    {
        ResetPlaybackValues();
        MakePluginFile(ExampleHeader());
        LoadEmbeddedFiles();
        synth = std::make_unique<CVst2Synth>(&FakeHost::Callback, 0, 0);
    }
    ~Vst2SynthTime() override
    {
        synth.reset();
        ResetPlaybackValues();
    }

    VstTimeInfo& Time() { return FakeHost::Get().time; }
    void Block() { synth->processReplacing(nullptr, nullptr, 0); }

    std::unique_ptr<CVst2Synth> synth;
};

TEST_F(Vst2SynthTime, EachValueIsTakenOnlyWhenTheHostMarksItValid)
{
    Time().tempo = 93.0;
    Time().ppqPos = 17.25;
    Time().barStartPos = 16.0;
    Time().timeSigNumerator = 7;
    Time().timeSigDenominator = 8;
    const struct {
        VstInt32 flag;
        std::vector<std::pair<int, double>> values;
    } rows[] = {
        {kVstTempoValid, {{kPlaybackTempo, 93.0}}},
        {kVstPpqPosValid, {{kPlaybackPpqPosition, 17.25}}},
        {kVstBarsValid, {{kPlaybackBarStart, 16.0}}},
        {kVstTimeSigValid, {{kPlaybackNumerator, 7.0}, {kPlaybackDenominator, 8.0}}},
    };
    // Without a valid bit every value keeps its initial one.
    Time().flags = 0;
    Block();
    EXPECT_EQ(GetPlaybackValue(kPlaybackTempo), 120.0);
    EXPECT_EQ(GetPlaybackValue(kPlaybackPpqPosition), 0.0);
    EXPECT_EQ(GetPlaybackValue(kPlaybackBarStart), 0.0);
    EXPECT_EQ(GetPlaybackValue(kPlaybackNumerator), 4.0);
    EXPECT_EQ(GetPlaybackValue(kPlaybackDenominator), 4.0);
    for (const auto& row : rows) {
        Time().flags = row.flag;
        Block();
        for (const auto& [kind, value] : row.values) {
            EXPECT_EQ(GetPlaybackValue(kind), value) << kind;
            EXPECT_EQ(*GetPlaybackFloatAddress(kind), static_cast<float>(value)) << kind;
        }
    }
}

TEST_F(Vst2SynthTime, PlayingFollowsOnlyAReportedTransportChangeAndOfflineTheProcessLevel)
{
    // Playing without the changed bit is not a change.
    Time().flags = kVstTransportPlaying;
    Block();
    EXPECT_FALSE(IsPlaybackFlagSet(kPlaybackPlaying));
    Time().flags = kVstTransportChanged | kVstTransportPlaying;
    Block();
    EXPECT_TRUE(IsPlaybackFlagSet(kPlaybackPlaying));
    Time().flags = 0; // no change reported: still playing
    Block();
    EXPECT_TRUE(IsPlaybackFlagSet(kPlaybackPlaying));
    Time().flags = kVstTransportChanged;
    Block();
    EXPECT_FALSE(IsPlaybackFlagSet(kPlaybackPlaying));

    FakeHost::Get().processLevel = kVstProcessLevelOffline;
    Block();
    EXPECT_TRUE(IsPlaybackFlagSet(kPlaybackOffline));
    FakeHost::Get().processLevel = kVstProcessLevelRealtime;
    synth->processEvents(nullptr); // event calls read the time as well
    EXPECT_FALSE(IsPlaybackFlagSet(kPlaybackOffline));
}

class CountingListener : public IPlaybackInfoListener {
public:
    using IPlaybackInfoListener::IPlaybackInfoListener;
    void OnPlaybackInfoChanged(int kind, int) override { kinds.push_back(kind); }
    std::vector<int> kinds;
};

TEST_F(Vst2SynthTime, TheUpdateEndsByTellingTheListenersOfWhatChanged)
{
    CountingListener tempo(synth->GetEngine()), playing(synth->GetEngine());
    AddPlaybackListener(kPlaybackTempo, &tempo);
    AddPlaybackListener(kPlaybackPlaying, &playing);
    Time().flags = kVstTempoValid | kVstTransportChanged | kVstTransportPlaying;
    Time().tempo = 90.0;
    Block();
    EXPECT_EQ(tempo.kinds, std::vector<int>{kPlaybackTempo});
    EXPECT_EQ(playing.kinds, std::vector<int>{kPlaybackPlaying});
    for (int kind = 0; kind < kPlaybackValueCount; ++kind)
        EXPECT_FALSE(IsPlaybackValueChanged(kind)) << kind;

    // The same time again changes nothing and tells no one.
    Time().flags = kVstTempoValid;
    Block();
    EXPECT_EQ(tempo.kinds.size(), 1u);
    RemovePlaybackListener(kPlaybackTempo, &tempo);
    RemovePlaybackListener(kPlaybackPlaying, &playing);
}

TEST_F(Vst2SynthTime, TheSamplePositionIsCutToThirtyTwoBits)
{
    const struct {
        double position;
        int frame;
    } rows[] = {
        {12345.9, 12345},
        {4294967296.0 + 10.0, 10},       // past 2^32: wraps
        {2147483648.0, -2147483647 - 1}, // 2^31: the 32-bit pattern
        {-3.5, -3},
    };
    for (const auto& row : rows) {
        Time().samplePos = row.position;
        Block();
        EXPECT_EQ(synth->GetHostSamplePosition(), row.frame) << row.position;
    }
}

} // namespace
