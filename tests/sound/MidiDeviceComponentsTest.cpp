// The MIDI device components over the loopback devices: the option lists
// that mark devices, the select components driven by an index, and the
// device lists with their free flags.

#include "MidiTestFixture.h"

#include "../support/ScopedRunMode.h"
#include "engine/SynthMidiDevices.h"
#include "engine/TimedEventScheduler.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/MidiLoopback.h"
#include "sound/midi/InstMidiDeviceLists.h"
#include "sound/midi/InstMidiDeviceSelect.h"
#include "sound/midi/InstMidiDeviceSelectors.h"
#include "sound/midi/MidiDevices.h"

#include <memory>

namespace qmtest {
namespace {

// Three loopback ports; outside the plug-in the input table starts with
// the computer keyboard, so it has four entries and the output table three.
class Loopback {
public:
    Loopback()
    {
        UseMidiLoopback(3);
        ForgetMidiDeviceCounts();
        ForgetMidiDeviceNames();
    }
    ~Loopback()
    {
        CloseAllMidiInDevices();
        CloseAllMidiOutDevices();
        UseSystemMidi();
        ForgetMidiDeviceCounts();
        ForgetMidiDeviceNames();
    }

private:
    ScopedRunMode m_mode{0};
};

// The loopback comes first and goes last: the engine builds its tables
// from it and gives its devices back before it closes.
class MidiDeviceComponents : public Loopback, public MidiComponentTest {
protected:
    template <class T>
    T* Make()
    {
        return static_cast<T*>(Add(T::kTypeId));
    }
    CSynthMidiDevices& Devices() { return synth.GetMidiDevices(); }
    // The inputs of the probe that saw triggers since the last call.
    static std::vector<short> TriggeredInputsOf(CMidiProbe* probe)
    {
        std::vector<short> inputs;
        for (const auto& trigger : probe->triggers)
            inputs.push_back(static_cast<short>(trigger.second));
        probe->triggers.clear();
        return inputs;
    }
};

TEST_F(MidiDeviceComponents, TwoInputSelectorsCannotOwnOneDeviceAndInputArrivesAsATimedEvent)
{
    auto* first = Make<CInstMidiInputSelector>();
    auto* second = Make<CInstMidiInputSelector>();
    EXPECT_EQ(first->GetOptions(), (std::vector<CString>{"PC Keyboard", "Loopback 1", "Loopback 2", "Loopback 3"}));
    EXPECT_FALSE(first->IsSingleSelect());

    first->ToggleOption(2);
    first->ToggleOption(1);
    EXPECT_TRUE(first->IsSelected(1) && first->IsSelected(2));
    second->ToggleOption(2);
    EXPECT_FALSE(second->IsSelected(2)) << "the first holds it";
    EXPECT_FALSE(Devices().IsMidiInputFree(2));
    first->ToggleOption(2);
    EXPECT_TRUE(Devices().IsMidiInputFree(2)) << "unmarking gives it back";
    second->ToggleOption(2);
    EXPECT_TRUE(second->IsSelected(2));
    // A damaged record's index beyond the list is never chosen.
    second->SelectOption(2000000000, 0);
    EXPECT_EQ(second->CountSelected(), 1);

    // A note into loopback port 0 (entry 1) reaches the first selector's
    // output as a timed event stamped with the engine's time.
    CMidiProbe* probe = Watch(first);
    ASSERT_TRUE(InjectMidiLoopbackBytes(0, {0x91, 64, 90}));
    FlushMidiLoopback();
    ASSERT_EQ(synth.GetScheduler().EngineEventCount(), 1u);
    EXPECT_TRUE(probe->midi.empty());
    clock.Advance(CTimedEventScheduler::kAudioTimeoutMs + 20);
    synth.GetScheduler().Tick();
    ASSERT_EQ(probe->midi.size(), 1u);
    EXPECT_EQ(probe->midi[0].m_data1, 64);
    EXPECT_EQ(probe->midi[0].m_data2, 90);

    // Removal gives every device back.
    first->OnRemoved();
    EXPECT_TRUE(Devices().IsMidiInputFree(1));
}

TEST_F(MidiDeviceComponents, OutputSelectorSendsToEveryMarkedDeviceAndSavesTableIndexes)
{
    auto* selector = Make<CInstMidiOutputSelector>();
    EXPECT_FALSE(selector->AreOptionsLeftAligned());
    selector->ToggleOption(2);
    selector->ToggleOption(0);
    EXPECT_FALSE(Devices().IsMidiOutputFree(0));

    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        selector->SaveData(store);
        store.Close();
    }
    // Width, height value, two indexes ascending.
    const BYTE expected[] = {0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x00, 0x41, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    ASSERT_EQ(file.GetLength(), sizeof expected);
    file.SeekToBegin();
    BYTE saved[sizeof expected];
    file.Read(saved, sizeof saved);
    EXPECT_EQ(std::memcmp(saved, expected, sizeof expected), 0);

    // A new selector that loads the record takes the devices again once
    // the first has given them up.
    selector->OnRemoved();
    auto* loaded = Make<CInstMidiOutputSelector>();
    file.SeekToBegin();
    {
        CArchive load(&file, CArchive::load);
        loaded->LoadData(load, CInstCustom::kCurrentFileVersion);
    }
    EXPECT_TRUE(loaded->IsSelected(0) && loaded->IsSelected(2));
    EXPECT_FALSE(Devices().IsMidiOutputFree(2));
    // Marked off and chosen again on insertion: still held.
    loaded->OnInserted();
    EXPECT_EQ(loaded->CountSelected(), 2);
    EXPECT_FALSE(Devices().IsMidiOutputFree(0));
}

TEST_F(MidiDeviceComponents, SelectComponentsTakeTheDeviceOfTheirIndex)
{
    auto* in = Make<CInstMidiInSelect>();
    auto* holder = Make<CInstMidiInputSelector>();
    CMidiProbe* index = Probe({ctInt});
    Link(index, 0, in, 0);
    CMidiProbe* watch = Watch(in);
    EXPECT_EQ(in->GetDeviceIndex(), -1);
    const struct {
        int index;
        int held;
        std::vector<short> fired;
    } cases[] = {
        {2, 2, {1}},   {3, 3, {1}},     {4, -1, {1}}, // beyond the table: the index output alone
        {-1, -1, {1}}, {1, -1, {1, 2}},               // the other selector holds it: refused
        {0, 0, {1}},                                  // the computer keyboard
    };
    holder->ToggleOption(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        index->ints[0] = c.index;
        in->L2R_TriggerId(synth.NewRunTimeId(), 0);
        EXPECT_EQ(in->GetDeviceIndex(), c.held);
        EXPECT_EQ(in->R2L_GetInt(0, 1), c.held);
        EXPECT_EQ(TriggeredInputsOf(watch), c.fired);
    }
    EXPECT_TRUE(Devices().IsMidiInputFree(3)) << "a new choice gives the old device back";

    // The engine takes the device back: -1, index and failure fire.
    index->ints[0] = 2;
    in->L2R_TriggerId(synth.NewRunTimeId(), 0);
    TriggeredInputsOf(watch);
    in->OnDeviceLost(2);
    EXPECT_EQ(in->GetDeviceIndex(), -1);
    EXPECT_EQ(TriggeredInputsOf(watch), (std::vector<short>{1, 2}));
    EXPECT_TRUE(Devices().IsMidiInputFree(2));

    // The output component: index on input 1, outputs 0 and 1.
    auto* out = Make<CInstMidiOutSelect>();
    CMidiProbe* outIndex = Probe({ctInt});
    Link(outIndex, 0, out, 1);
    CMidiProbe* outWatch = Watch(out);
    outIndex->ints[0] = 3;
    out->L2R_TriggerId(synth.NewRunTimeId(), 1);
    EXPECT_EQ(out->GetDeviceIndex(), -1);
    EXPECT_EQ(TriggeredInputsOf(outWatch), (std::vector<short>{0})) << "3 is beyond the output table";
    outIndex->ints[0] = 2;
    out->L2R_TriggerId(synth.NewRunTimeId(), 1);
    EXPECT_EQ(out->R2L_GetInt(0, 0), 2);
    EXPECT_FALSE(Devices().IsMidiOutputFree(2));
}

TEST_F(MidiDeviceComponents, ADeviceThatDoesNotOpenWhenTheEngineStartsIsGivenUp)
{
    auto* selector = Make<CInstMidiInputSelector>();
    selector->ToggleOption(3);
    selector->ToggleOption(1);
    auto* in = Make<CInstMidiInSelect>();
    in->SelectEntry(2);
    ASSERT_EQ(in->GetDeviceIndex(), 2);
    CMidiProbe* watch = Watch(in);

    // Only the first loopback port is left.
    CloseAllMidiInDevices();
    UseMidiLoopback(1);
    ForgetMidiDeviceCounts();
    Devices().StartMidiDevices();
    EXPECT_TRUE(selector->IsSelected(1)) << "its device opened";
    EXPECT_FALSE(selector->IsSelected(3));
    EXPECT_TRUE(Devices().IsMidiInputFree(3));
    EXPECT_EQ(in->GetDeviceIndex(), -1);
    EXPECT_EQ(TriggeredInputsOf(watch), (std::vector<short>{1, 2}));
    EXPECT_TRUE(Devices().IsMidiInputFree(2));
}

TEST_F(MidiDeviceComponents, SelectRecordsOfOlderVersionsSkipThreeValues)
{
    auto* in = Make<CInstMidiInSelect>();
    for (WORD version : {12, 13, 146, 147}) {
        SCOPED_TRACE(version);
        CMemFile file;
        {
            CArchive store(&file, CArchive::store);
            store << int32_t{7} << int32_t{8} << int32_t{9} << int32_t{10};
            store.Close();
        }
        file.SeekToBegin();
        CArchive load(&file, CArchive::load);
        in->LoadData(load, version);
        int32_t next = 0;
        load >> next;
        EXPECT_EQ(next, version >= 13 && version <= 146 ? 10 : 7);
    }
}

TEST_F(MidiDeviceComponents, DeviceListsCountTheirTableAndFollowOwnership)
{
    auto* inputs = Make<CInstMidiInDevices>();
    auto* outputs = Make<CInstMidiOutDevices>();
    EXPECT_EQ(inputs->R2L_GetInt(0, 0), 4);
    EXPECT_EQ(outputs->R2L_GetInt(0, 0), 3) << "the output table's size, though the input table is longer";
    EXPECT_EQ(*inputs->R2L_GetStringArray(0, 1),
              (StringArray{"PC Keyboard", "Loopback 1", "Loopback 2", "Loopback 3"}));
    EXPECT_EQ(*outputs->R2L_GetStringArray(0, 1), (StringArray{"Loopback 1", "Loopback 2", "Loopback 3"}));
    EXPECT_EQ(*inputs->R2L_GetIntArray(0, 2), (IntArray{1, 1, 1, 1}));

    CMidiProbe* watch = Watch(inputs);
    auto* selector = Make<CInstMidiInputSelector>();
    selector->ToggleOption(3);
    EXPECT_EQ(*inputs->R2L_GetIntArray(0, 2), (IntArray{1, 1, 1, 0}));
    EXPECT_EQ(TriggeredInputsOf(watch), (std::vector<short>{2}));
    // A change of another table leaves the flags and output 2 alone.
    auto* out = Make<CInstMidiOutputSelector>();
    out->ToggleOption(0);
    EXPECT_TRUE(TriggeredInputsOf(watch).empty());
    EXPECT_EQ(*outputs->R2L_GetIntArray(0, 2), (IntArray{0, 1, 1}));
    selector->ToggleOption(3);
    EXPECT_EQ(*inputs->R2L_GetIntArray(0, 2), (IntArray{1, 1, 1, 1}));
    EXPECT_EQ(TriggeredInputsOf(watch), (std::vector<short>{2}));

    // Initialisation fires all three outputs.
    inputs->Initialise();
    EXPECT_EQ(TriggeredInputsOf(watch), (std::vector<short>{0, 1, 2}));
}

TEST_F(MidiDeviceComponents, NameListsKeepTheNamesOfTheEngineThatFilledThem)
{
    Make<CInstMidiInDevices>();
    // Another engine over other devices, in the plug-in (no keyboard entry).
    ScopedRunMode plugin(2);
    UseMidiLoopback(1);
    ForgetMidiDeviceCounts();
    {
        CManualClock clock{0};
        CSynth other(nullptr, clock);
        auto* list = static_cast<CInstMidiInDevices*>(other.GetRootModule()->GetContents().AddComponent(
            CreateComponentById(CInstMidiInDevices::kTypeId, &other, other.GetRootModule(), 0, 0)));
        EXPECT_EQ(list->R2L_GetInt(0, 0), 1);
        EXPECT_EQ(list->R2L_GetStringArray(0, 1)->size(), 4u) << "the first engine's names";
        other.SetClosing(true);
    }
    // Without an engine: no devices.
    CInstMidiInDevices alone(CInstMidiInDevices::kTypeId, nullptr, nullptr, 0, 0);
    EXPECT_EQ(alone.R2L_GetInt(0, 0), 0);
    EXPECT_TRUE(alone.GetFreeFlags().empty());
    CInstMidiInputSelector none(CInstMidiInputSelector::kTypeId, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(none.GetOptions().empty());
    EXPECT_EQ(none.GetEmptyText(), "<no devices>");
}

} // namespace
} // namespace qmtest
