// The process-wide playback values: fixed addresses read by generated code,
// change flags raised only by real changes, the mask form of the flags, the
// per-sample song position and the notification pass with its shared id.

#include "engine/Synth.h"
#include "sound/EngineListeners.h"
#include "sound/PlaybackValues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One call of a listener. The defaulted equality lets a test compare a whole log at once, so the
// order of the calls, the kinds and the ids are all checked together.
struct Heard {
    std::string who;
    int kind;
    int id;
    bool operator==(const Heard&) const = default;
};

// Several listeners append to one log, held by reference, so the log keeps the order of calls
// across them. It must outlive them: the tests declare it before the listeners.
class RecordingListener : public IPlaybackInfoListener {
public:
    RecordingListener(CSynth* synth, std::string name, std::vector<Heard>& log)
        : IPlaybackInfoListener(synth), m_name(std::move(name)), m_log(log)
    {}
    void OnPlaybackInfoChanged(int kind, int id) override
    {
        // Logged before onCall runs, so a listener that removes itself in the callback still
        // leaves its entry.
        m_log.push_back({m_name, kind, id});
        if (onCall)
            onCall();
    }
    // Empty unless a test sets it, hence the check before the call: calling an empty std::function
    // throws.
    std::function<void()> onCall;

private:
    std::string m_name;
    std::vector<Heard>& m_log;
};

// Copies out the raw bits because a flag's mask of all ones is a NaN when read as a double, and a
// NaN compares unequal even to itself.
std::uint64_t DoubleBits(int kind)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, GetPlaybackDoubleAddress(kind), sizeof bits);
    return bits;
}

std::uint32_t FloatBits(int kind)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, GetPlaybackFloatAddress(kind), sizeof bits);
    return bits;
}

// The values belong to the process, not to a test. Resetting on both sides of each test keeps a
// changed tempo or a raised flag from reaching the next one, or tests outside this fixture.
class PlaybackValuesTest : public ::testing::Test {
protected:
    PlaybackValuesTest() { ResetPlaybackValues(); }
    ~PlaybackValuesTest() override { ResetPlaybackValues(); }
};

TEST_F(PlaybackValuesTest, StartAtTheHostDefaultsInBothCopiesAtFixedAddresses)
{
    const struct {
        int kind;
        double value;
    } initial[] = {{kPlaybackTempo, 120.0},  {kPlaybackUnused, 0.0},    {kPlaybackPpqPosition, 0.0},
                   {kPlaybackBarStart, 0.0}, {kPlaybackNumerator, 4.0}, {kPlaybackDenominator, 4.0},
                   {kPlaybackOffline, 0.0},  {kPlaybackPlaying, 0.0}};
    // The two flags fit the same comparison as the numbers because the mask for false has no bit
    // set, which reads as 0.0.
    for (const auto& row : initial) {
        EXPECT_EQ(*GetPlaybackDoubleAddress(row.kind), row.value) << row.kind;
        EXPECT_EQ(*GetPlaybackFloatAddress(row.kind), static_cast<float>(row.value)) << row.kind;
        EXPECT_FALSE(IsPlaybackValueChanged(row.kind)) << row.kind;
    }
    // The addresses are the record's, and stay so across changes.
    EXPECT_EQ(GetPlaybackDoubleAddress(kPlaybackTempo), &PlaybackValues.doubles[kPlaybackTempo]);
    EXPECT_EQ(GetPlaybackFloatAddress(kPlaybackPlaying), &PlaybackValues.floats[kPlaybackPlaying]);
    // Taken before the change and read after it: finding 90 through the old pointer shows that the
    // setter writes in place, as code holding the address needs.
    const float* tempo = GetPlaybackFloatAddress(kPlaybackTempo);
    SetTransportTempo(90.0);
    EXPECT_EQ(GetPlaybackFloatAddress(kPlaybackTempo), tempo);
    EXPECT_EQ(*tempo, 90.0f);
    // Kinds just outside the slots 0 to 7 answer null instead of an address beyond the record.
    EXPECT_EQ(GetPlaybackDoubleAddress(8), nullptr);
    EXPECT_EQ(GetPlaybackFloatAddress(-1), nullptr);
}

TEST_F(PlaybackValuesTest, SettersRaiseTheFlagOnlyWhenTheValueChanges)
{
    const struct {
        void (*set)(double);
        int kind;
        double same;
        double other;
    } setters[] = {
        {SetTransportTempo, kPlaybackTempo, 120.0, 90.0},
        {SetTransportPpqPosition, kPlaybackPpqPosition, 0.0, 12.5},
        {SetTransportBarStart, kPlaybackBarStart, 0.0, 12.0},
        {SetTransportTimeSigNumerator, kPlaybackNumerator, 4.0, 3.0},
        {SetTransportTimeSigDenominator, kPlaybackDenominator, 4.0, 8.0},
    };
    for (const auto& row : setters) {
        // The unchanged value has to come first: nothing in the loop lowers a flag, so after the
        // real change this check could no longer fail for the right reason.
        row.set(row.same);
        EXPECT_FALSE(IsPlaybackValueChanged(row.kind)) << row.kind;
        row.set(row.other);
        EXPECT_TRUE(IsPlaybackValueChanged(row.kind)) << row.kind;
        EXPECT_EQ(GetPlaybackValue(row.kind), row.other);
        EXPECT_EQ(*GetPlaybackFloatAddress(row.kind), static_cast<float>(row.other));
    }
    // These slots belong to none of the setters above, so a raised flag here would mean that a
    // setter marked a slot other than its own.
    for (int kind : {kPlaybackUnused, kPlaybackOffline, kPlaybackPlaying})
        EXPECT_FALSE(IsPlaybackValueChanged(kind)) << kind;
}

TEST_F(PlaybackValuesTest, FlagsAreMasksWithEveryBitSetAndRaiseOnlyOnAChange)
{
    const struct {
        void (*set)(bool);
        int kind;
    } masks[] = {{SetTransportPlaying, kPlaybackPlaying}, {SetTransportOffline, kPlaybackOffline}};
    for (const auto& row : masks) {
        // The reset already left the flag false, so this is no change.
        row.set(false);
        EXPECT_FALSE(IsPlaybackValueChanged(row.kind));
        row.set(true);
        EXPECT_TRUE(IsPlaybackValueChanged(row.kind));
        EXPECT_EQ(DoubleBits(row.kind), ~std::uint64_t{0});
        EXPECT_EQ(FloatBits(row.kind), 0xFFFFFFFFu);
        EXPECT_TRUE(IsPlaybackFlagSet(row.kind));

        NotifyPlaybackListeners(); // lowers the flag
        // The stored mask is a NaN, so comparing old and new as numbers would report a change on
        // every repeated true. The flag staying down rules that out.
        row.set(true);             // twice true: raised only the first time
        EXPECT_FALSE(IsPlaybackValueChanged(row.kind));
        row.set(false);
        EXPECT_TRUE(IsPlaybackValueChanged(row.kind));
        EXPECT_EQ(DoubleBits(row.kind), 0u);
        EXPECT_EQ(FloatBits(row.kind), 0u);
    }
    // Here too the true mask needs a bitwise check, while the false one can be compared as a
    // number.
    std::uint64_t bits = 0;
    const double mask = BoolToBitMask(true);
    std::memcpy(&bits, &mask, sizeof bits);
    EXPECT_EQ(bits, ~std::uint64_t{0});
    EXPECT_EQ(BoolToBitMask(false), 0.0);
}

TEST_F(PlaybackValuesTest, SongPositionAdvancesByTheQuarterNotesOfEachSample)
{
    // 120 beats per minute at 48000 Hz: 1/24000 quarter note per sample.
    const double perSample = 120.0 / (60.0 * 48000.0);
    // 24000 steps of 1/24000 add up to one quarter note, half a second at this tempo.
    for (int sample = 0; sample < 24000; ++sample)
        AdvancePpqPosition(perSample);
    // 1/24000 has no exact binary form and each addition rounds, so the sum is compared with a
    // tolerance.
    EXPECT_NEAR(GetPlaybackValue(kPlaybackPpqPosition), 1.0, 1e-9);
    EXPECT_FLOAT_EQ(*GetPlaybackFloatAddress(kPlaybackPpqPosition), 1.0f);
    EXPECT_TRUE(IsPlaybackValueChanged(kPlaybackPpqPosition));

    NotifyPlaybackListeners();
    // With the flag lowered by the pass, a step of 0 leaves the position as it was and must not
    // raise it again.
    AdvancePpqPosition(0.0);
    EXPECT_FALSE(IsPlaybackValueChanged(kPlaybackPpqPosition));
}

TEST_F(PlaybackValuesTest, ANotificationPassTellsEachChangedSlotOnceWithOneId)
{
    CSynth engine;
    std::vector<Heard> log;
    RecordingListener tempoA(&engine, "tempoA", log), tempoB(&engine, "tempoB", log);
    RecordingListener position(&engine, "position", log);
    AddPlaybackListener(kPlaybackTempo, &tempoA);
    AddPlaybackListener(kPlaybackTempo, &tempoB);
    AddPlaybackListener(kPlaybackTempo, &tempoA); // already there: once
    AddPlaybackListener(kPlaybackPpqPosition, &position);
    AddPlaybackListener(kPlaybackValueCount, &position); // no such slot

    SetTransportTempo(90.0);
    SetTransportPpqPosition(4.0);
    // Read before the pass, which draws one new id from the engine and gives it to all the
    // listeners it tells, whatever their slot.
    const int before = engine.GetRunTimeIdCounter();
    NotifyPlaybackListeners();
    const int id = before + 1;
    // The tempo listeners come in the order they were added, then the position, kind 2. The second
    // adding of tempoA leaves no second entry.
    EXPECT_EQ(log, (std::vector<Heard>{{"tempoA", 0, id}, {"tempoB", 0, id}, {"position", 2, id}}));
    EXPECT_EQ(engine.GetRunTimeIdCounter(), id);

    // Nothing changed: nobody is told.
    log.clear();
    NotifyPlaybackListeners();
    EXPECT_TRUE(log.empty());

    RemovePlaybackListener(kPlaybackTempo, &tempoA);
    SetTransportTempo(100.0);
    NotifyPlaybackListeners();
    // The id is only one higher although two passes ran since: the pass with nothing to tell drew
    // none.
    EXPECT_EQ(log, (std::vector<Heard>{{"tempoB", 0, id + 1}}));
    RemovePlaybackListener(kPlaybackTempo, &tempoB);
    RemovePlaybackListener(kPlaybackPpqPosition, &position);
}

TEST_F(PlaybackValuesTest, ListenersWithoutAnEngineWaitForTheFirstThatHasOne)
{
    CSynth engine;
    std::vector<Heard> log;
    RecordingListener early(nullptr, "early", log), owner(&engine, "owner", log), late(nullptr, "late", log);
    for (RecordingListener* listener : {&early, &owner, &late})
        AddPlaybackListener(kPlaybackNumerator, listener);
    SetTransportTimeSigNumerator(3.0);
    NotifyPlaybackListeners();
    const int id = engine.GetRunTimeIdCounter();
    // The walk follows the order of adding. At early's turn there is no id yet and no engine to
    // draw one from, so it is passed over; owner's engine supplies the id, and late, though
    // without an engine, shares it.
    EXPECT_EQ(log, (std::vector<Heard>{{"owner", 4, id}, {"late", 4, id}}));

    // With no engine among them, none is told, and the flag is still lowered.
    RemovePlaybackListener(kPlaybackNumerator, &owner);
    log.clear();
    SetTransportTimeSigNumerator(7.0);
    NotifyPlaybackListeners();
    EXPECT_TRUE(log.empty());
    // The change is not kept for a later pass: a listener with an engine added now would not hear
    // of the 7.
    EXPECT_FALSE(IsPlaybackValueChanged(kPlaybackNumerator));
}

TEST_F(PlaybackValuesTest, AListenerThatLeavesWhileToldEndsTheWalkSafely)
{
    CSynth engine;
    std::vector<Heard> log;
    RecordingListener first(&engine, "first", log), second(&engine, "second", log);
    AddPlaybackListener(kPlaybackBarStart, &first);
    AddPlaybackListener(kPlaybackBarStart, &second);
    // Changes the slot's list from inside the walk over it.
    first.onCall = [&] { RemovePlaybackListener(kPlaybackBarStart, &first); };
    SetTransportBarStart(8.0);
    NotifyPlaybackListeners();
    const int id = engine.GetRunTimeIdCounter();
    // The removal must not make the walk skip the next listener: second is still told, in the same
    // pass and with the same id.
    EXPECT_EQ(log, (std::vector<Heard>{{"first", 3, id}, {"second", 3, id}}));
    log.clear();
    SetTransportBarStart(12.0);
    NotifyPlaybackListeners();
    // The counter is read after the pass, so it holds the id that pass drew. Only second is left
    // to hear it.
    EXPECT_EQ(log, (std::vector<Heard>{{"second", 3, engine.GetRunTimeIdCounter()}}));
}

} // namespace
