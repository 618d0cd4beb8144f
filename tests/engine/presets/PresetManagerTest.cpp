// The preset manager: its chunk byte for byte and read back, the chunk's
// version header against the accepted range, the program count, names and
// lock, the host parameter table and the host's sets, and a control linked
// both ways.

#include "PresetFixture.h"

#include "engine/presets/PresetChunk.h"
#include "tests/support/ArchiveBytes.h"

#include <optional>

namespace {

using namespace qmtest;

class PresetManager : public PresetTest {
protected:
    // A manager with programs programs over one float.
    void MakeOneFloat(int programs)
    {
        gain = Make<CInstPresetFloat>();
        manager = Manager(programs, {gain});
    }
    void Select(int program) { manager->SelectProgram(program, true, true); }

    CInstPresetFloat* gain = nullptr;
    CInstPresetManager* manager = nullptr;
};

// The bank chunk of a plug-in of version 1 with programs "A" and "B" and one
// float, live 0.5 on program 0 and 0.25 stored in program 1.
TEST_F(PresetManager, BankChunkHoldsVersionNamesAndEveryProgramAndReadsBack)
{
    plugin.version = 1;
    MakeOneFloat(2);
    manager->RenameProgram(0, "A");
    manager->RenameProgram(1, "B");
    Select(1);
    Turn(gain, 0.25f);
    Select(0);
    Turn(gain, 0.5f);

    const std::vector<BYTE> chunk = Chunk(manager, false);
    const std::vector<BYTE> expected = {
        0x2F, 0x43, 0x2F, 0x01, 0x00, 0x00, 0x00, 0x51, 0x6D, 0x43, 0x61, 0x02, 0x00, 0x00, 0x00, 0x02,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x41, 0x01, 0x42, 0x01, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E,
    };
    EXPECT_EQ(chunk, expected);

    // Everything changed, then the chunk given back.
    Select(1);
    Turn(gain, 0.75f);
    manager->RenameProgram(0, "X");
    manager->RenameProgram(1, "Y");
    CTriggerRecorder* outputs = Record(manager, {3, 6, 7, 8});
    EXPECT_TRUE(manager->SetChunk(chunk.data(), static_cast<int>(chunk.size()), false));
    EXPECT_EQ(outputs->received, (std::vector<int>{3, 8, 6}));
    EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(manager->GetCurrentProgram(), 0);
    EXPECT_EQ(gain->GetLive(), 0.5f);
    EXPECT_EQ(manager->GetProgramName(0), "A");
    EXPECT_EQ(manager->GetProgramName(1), "B");
    EXPECT_EQ(manager->GetChunkVersion(), 1);
}

// Inputs 7 and 8 give the versions a chunk's header may carry; the
// plug-in's own version passes whatever they say, and a chunk without the
// header passes always, with version 0.
TEST_F(PresetManager, ChunkVersionsOutsideTheAcceptedRangeAreRefusedUnlessTheyAreThePluginsOwn)
{
    const struct {
        const char* what;
        bool header;
        int version;
        int lowest;
        std::optional<int> highest; // unset: input 8 unlinked
        bool accepted;
    } cases[] = {
        {"no header", false, 0, 5, 6, true},
        {"in range", true, 5, 5, 6, true},
        {"below", true, 4, 5, 6, false},
        {"above", true, 7, 5, 6, false},
        {"above, the plug-in's own", true, 9, 5, 6, true},
        {"input 8 unlinked", true, 1000, 5, std::nullopt, true},
        {"input 8 below input 7", true, 5, 5, 2, true},
        {"negative lowest is 0", true, 0, -3, 0, true},
    };
    plugin.version = 9;
    MakeOneFloat(1);
    CValueSource* lowest = Source();
    Link(lowest, CValueSource::Int, manager, 7);
    CValueSource* highest = Source();
    CLink* highestLink = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lowest->intValue = c.lowest;
        if (c.highest && !highestLink)
            highestLink = Root().CreateLink(highest, manager, CValueSource::Int, 8);
        if (!c.highest && highestLink) {
            highestLink->Delete();
            highestLink = nullptr;
        }
        highest->intValue = c.highest.value_or(0);
        std::vector<BYTE> chunk = Chunk(manager, false);
        std::memcpy(chunk.data() + 3, &c.version, 4);
        if (!c.header)
            chunk.erase(chunk.begin(), chunk.begin() + 7);
        CTriggerRecorder* outputs = Record(manager, {6, 7});
        EXPECT_EQ(manager->SetChunk(chunk.data(), static_cast<int>(chunk.size()), false), c.accepted);
        EXPECT_EQ(outputs->received, std::vector<int>{c.accepted ? 6 : 7});
        EXPECT_EQ(manager->R2L_GetInt(0, 8), c.accepted && c.header ? c.version : 0);
    }
}

TEST_F(PresetManager, ProgramCountsOutsideOneTo9999ChangeNothing)
{
    MakeOneFloat(2);
    CTriggerRecorder* outputs = Record(manager, {1, 2, 3});
    for (int count : {0, -1, 10000, 12000, 2}) {
        SCOPED_TRACE(count);
        SetProgramCount(manager, count);
        EXPECT_EQ(manager->GetProgramCount(), 2);
        EXPECT_EQ(gain->GetProgramCount(), 2);
    }
    EXPECT_TRUE(outputs->received.empty());
    SetProgramCount(manager, 3);
    EXPECT_EQ(gain->GetProgramCount(), 3);
    EXPECT_EQ(outputs->received, (std::vector<int>{1, 2, 3}));
}

// A program change: outputs 4, 1, 2 and 5 in that order inside a muting
// change bracket; the index limited to the last program; bit 0 of input 6
// keeps the output playing; without notification nothing fires, neither
// the manager's outputs nor the components'.
TEST_F(PresetManager, AProgramChangeFiresItsOutputsInOrderInsideTheChangeBracket)
{
    MakeOneFloat(3);
    Select(2);
    Turn(gain, 0.5f);
    Select(0);
    CTriggerRecorder* outputs = Record(manager, {1, 2, 4, 5});
    CTriggerRecorder* values = Record(gain, {0});
    const int mutes = plugin.mutes;

    Select(7);
    EXPECT_EQ(manager->GetCurrentProgram(), 2);
    EXPECT_EQ(gain->GetLive(), 0.5f);
    EXPECT_EQ(outputs->received, (std::vector<int>{4, 1, 2, 5}));
    EXPECT_EQ(values->received, std::vector<int>{0});
    EXPECT_EQ(plugin.mutes, mutes + 1);
    EXPECT_EQ(engine.GetBusyCount(), 0);

    CValueSource* options = Source();
    Link(options, CValueSource::Int, manager, 6);
    options->intValue = CChangeOptions::kNoMute;
    Select(1);
    EXPECT_EQ(plugin.mutes, mutes + 1);
    EXPECT_EQ(engine.GetBusyCount(), 0);

    outputs->received.clear();
    values->received.clear();
    manager->SelectProgram(2, false, false);
    EXPECT_EQ(gain->GetLive(), 0.5f);
    EXPECT_TRUE(outputs->received.empty());
    EXPECT_TRUE(values->received.empty());
}

// Input 4 stores the live values (and input 2's name), input 9 resets the
// current program to the defaults, input 10 gives every program the
// defaults again, and a smaller count on input 0 moves the current program
// into range.
TEST_F(PresetManager, TheStoreResetAndReapplyInputs)
{
    MakeOneFloat(2);
    CValueSource* fallback = Source();
    Link(fallback, CValueSource::Float, gain, 7);
    fallback->floatValue = 0.125f;
    CValueSource* name = Source();
    Link(name, CValueSource::String, manager, 2);
    name->stringValue = "Kept";
    CValueSource* lock = Source();
    Link(lock, CValueSource::Boolean, manager, 3);
    lock->booleanValue = true;
    lock->Fire(CValueSource::Boolean);
    Turn(gain, 0.6f);
    EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.0f, 0.0f}));
    manager->L2R_TriggerId(engine.NewRunTimeId(), 4);
    EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.6f, 0.0f}));
    EXPECT_EQ(manager->GetProgramName(0), "Kept");
    lock->booleanValue = false;
    lock->Fire(CValueSource::Boolean);

    Select(1);
    Turn(gain, 0.3f);
    CTriggerRecorder* outputs = Record(manager, {4, 5});
    const int mutes = plugin.mutes;
    manager->L2R_TriggerId(engine.NewRunTimeId(), 9);
    EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.6f, 0.125f}));
    EXPECT_EQ(gain->GetLive(), 0.125f);
    EXPECT_EQ(outputs->received, (std::vector<int>{4, 5}));
    EXPECT_EQ(plugin.mutes, mutes + 1);
    EXPECT_EQ(engine.GetBusyCount(), 0);

    Select(0);
    EXPECT_EQ(gain->GetLive(), 0.6f);
    manager->L2R_TriggerId(engine.NewRunTimeId(), 10);
    EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.125f, 0.125f}));
    EXPECT_EQ(gain->GetLive(), 0.125f);
    EXPECT_EQ(manager->GetCurrentProgram(), 0);

    SetProgramCount(manager, 3);
    Select(2);
    SetProgramCount(manager, 1);
    EXPECT_EQ(manager->GetCurrentProgram(), 0);
    EXPECT_EQ(gain->GetProgramCount(), 1);
    EXPECT_EQ(gain->GetCurrentProgram(), 0);
}

TEST_F(PresetManager, ProgramNamesAndTheStatusText)
{
    MakeOneFloat(2);
    EXPECT_EQ(manager->R2L_GetString(0, 3), "Program 1\r\nProgram 2");
    EXPECT_EQ(manager->R2L_GetString(0, 0), "PRESET prog=0/1 total=2");
    manager->RenameProgram(1, "Lead");
    Select(1);
    EXPECT_EQ(manager->R2L_GetString(0, 2), "Lead");
    EXPECT_EQ(manager->R2L_GetInt(0, 1), 1);
    EXPECT_EQ(manager->R2L_GetString(0, 3), "Program 1\r\nLead");

    // Input 2 cuts a name to 24 characters; input 5 names every program.
    CValueSource* text = Source();
    Link(text, CValueSource::String, manager, 2);
    Link(text, CValueSource::String, manager, 5);
    text->stringValue = "a name of more than twenty-four characters";
    manager->L2R_TriggerId(engine.NewRunTimeId(), 2);
    EXPECT_EQ(manager->GetCurrentProgramName(), "a name of more than twen");
    text->stringValue = " one ,two\r\nthree";
    manager->L2R_TriggerId(engine.NewRunTimeId(), 5);
    EXPECT_EQ(manager->R2L_GetString(0, 3), "one\r\ntwo");
    text->stringValue = "solo";
    manager->L2R_TriggerId(engine.NewRunTimeId(), 5);
    EXPECT_EQ(manager->R2L_GetString(0, 3), "solo\r\nProgram 2");
}

// A program chunk carries the current program's name and live values, and
// goes into whichever program is current when it comes back.
TEST_F(PresetManager, ProgramChunkGoesIntoTheCurrentProgramWithItsName)
{
    MakeOneFloat(6);
    manager->RenameProgram(3, "Three");
    Select(3);
    Turn(gain, 0.3f);
    const std::vector<BYTE> chunk = Chunk(manager, true);
    Select(5);
    EXPECT_TRUE(manager->SetChunk(chunk.data(), static_cast<int>(chunk.size()), true));
    EXPECT_EQ(manager->GetCurrentProgram(), 5);
    EXPECT_EQ(manager->GetProgramName(5), "Three");
    EXPECT_EQ(gain->GetStored()[5], 0.3f);
    EXPECT_EQ(gain->GetLive(), 0.3f);
    // A program chunk is no bank, and a bank no program.
    EXPECT_FALSE(manager->SetChunk(chunk.data(), static_cast<int>(chunk.size()), false));
    const std::vector<BYTE> bank = Chunk(manager, false);
    EXPECT_FALSE(manager->SetChunk(bank.data(), static_cast<int>(bank.size()), true));
}

TEST_F(PresetManager, ComponentsBeyondTheChunksRecordsTakeTheirDefaults)
{
    gain = Make<CInstPresetFloat>();
    CInstPresetFloat* second = Make<CInstPresetFloat>();
    manager = Manager(2, {gain, second});
    CValueSource* fallback = Source();
    Link(fallback, CValueSource::Float, second, 7);
    fallback->floatValue = 0.125f;
    Turn(second, 0.9f);
    Turn(gain, 0.6f);
    const std::vector<BYTE> oneRecord = [&] {
        std::vector<BYTE> chunk = Chunk(manager, false);
        // Name count 2 and the two one-byte names lie between the tag and
        // the record count, which becomes 1: the second record is left out.
        const std::size_t records = 7 + 4 + 4 + 4 + 4 + 2 * 10;
        const int one = 1;
        std::memcpy(chunk.data() + records, &one, 4);
        return chunk;
    }();
    EXPECT_TRUE(manager->SetChunk(oneRecord.data(), static_cast<int>(oneRecord.size()), false));
    EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.6f, 0.0f}));
    EXPECT_EQ(second->GetStored(), (std::vector<float>{0.125f, 0.125f}));
}

TEST_F(PresetManager, WhileLockedKnobsChangeOnlyTheLiveValueUntilTheLockOpens)
{
    MakeOneFloat(1);
    CValueSource* lock = Source();
    Link(lock, CValueSource::Boolean, manager, 3);
    lock->booleanValue = true;
    lock->Fire(CValueSource::Boolean);
    Turn(gain, 0.7f);
    EXPECT_EQ(gain->GetLive(), 0.7f);
    EXPECT_EQ(gain->GetStored()[0], 0.0f);
    lock->booleanValue = false;
    lock->Fire(CValueSource::Boolean);
    EXPECT_EQ(gain->GetStored()[0], 0.7f);
}

// Host parameters first (a float, then an array of 8), each slot served by
// its component; the array's elements are named "Name-1" to "Name-8".
TEST_F(PresetManager, HostParameterTableMapsEverySlotToItsComponent)
{
    CInstPresetString* text = Make<CInstPresetString>();
    CInstPresetFloatArray* cutoff = Make<CInstPresetFloatArray>();
    CInstPresetFloat* volume = Make<CInstPresetFloat>();
    manager = Manager(1, {text, cutoff, volume});
    CValueSource* names = Source();
    Link(names, CValueSource::String, cutoff, 4);
    CValueSource* count = Source();
    Link(count, CValueSource::Int, cutoff, 1);
    names->stringValue = "Cutoff";
    count->intValue = 8;
    count->Fire(CValueSource::Int);
    CValueSource* order = Source();
    Link(order, CValueSource::Float, volume, 9);
    order->floatValue = -1.0f; // before the array
    order->Fire(CValueSource::Float);

    EXPECT_EQ(manager->GetParameterCount(), 9); // counted before the table exists
    manager->BuildParameterTable();
    ASSERT_EQ(manager->GetParameterCount(), 9);
    EXPECT_EQ(manager->GetParameterName(0), "");
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(manager->GetParameterName(i), "Cutoff-" + std::to_string(i));
    EXPECT_EQ(manager->GetParameterName(9), "");

    manager->SetParameter(0, 0.4f);
    manager->SetParameter(3, 0.8f);
    manager->SetParameter(9, 1.0f); // beyond the table: nothing
    EXPECT_EQ(volume->GetLive(), 0.4f);
    EXPECT_EQ(manager->GetParameterValue(0), 0.4f);
    EXPECT_EQ(cutoff->GetLive()[2], 0.8f);
    EXPECT_EQ(manager->GetParameterValue(3), 0.8f);
    EXPECT_EQ(manager->GetParameterValue(9), 0.0f);
    // What the host set does not go back to it.
    EXPECT_EQ(plugin.log, PresetLog{});
    // What the schematic sets does.
    Turn(volume, 0.25f);
    EXPECT_EQ(plugin.log, PresetLog{"automate 0 0.250000"});
}

TEST_F(PresetManager, HostSetsAreIgnoredWhileEditingAndWhenTheValueIsUnchanged)
{
    MakeOneFloat(1);
    manager->BuildParameterTable();
    CTriggerRecorder* outputs = Record(gain, {0, 1, 2});
    manager->SetParameter(0, 0.0f); // the live value already
    EXPECT_TRUE(outputs->received.empty());
    manager->SetParameter(0, 0.5f);
    EXPECT_EQ(outputs->received, (std::vector<int>{1, 0, 2}));

    CValueSource* editing = Source();
    Link(editing, CValueSource::Boolean, gain, 8);
    editing->booleanValue = true;
    editing->Fire(CValueSource::Boolean);
    EXPECT_EQ(plugin.log, PresetLog{"edit 0 begin"});
    manager->SetParameter(0, 0.9f);
    EXPECT_EQ(gain->GetLive(), 0.5f);
}

TEST_F(PresetManager, AFloatIsAHostParameterUnlessItsInputFiveSaysNo)
{
    MakeOneFloat(1);
    EXPECT_TRUE(gain->IsHostParameter());
    CValueSource* host = Source();
    Link(host, CValueSource::Boolean, gain, 5);
    EXPECT_FALSE(gain->IsHostParameter());
    host->booleanValue = true;
    EXPECT_TRUE(gain->IsHostParameter());
}

// The manager's schematic record: as many names as it has programs (of a
// longer list), the lock and the program count, which older files lack.
TEST_F(PresetManager, TheManagersSchematicRecord)
{
    MakeOneFloat(3);
    manager->RenameProgram(0, "A");
    manager->RenameProgram(4, "E");
    CValueSource* lock = Source();
    Link(lock, CValueSource::Boolean, manager, 3);
    lock->booleanValue = true;
    lock->Fire(CValueSource::Boolean);
    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { manager->SaveData(ar); });
    EXPECT_EQ(saved, SavedBytes([](CArchive& ar) { ar << 3 << CString("A") << CString() << CString() << true << 3; }));

    const struct {
        WORD version;
        std::vector<BYTE> bytes;
        bool lock;
        int programs;
    } cases[] = {
        {160, saved, true, 3},
        {63, SavedBytes([](CArchive& ar) { ar << 1 << CString("A") << true; }), true, 1},
        {23, SavedBytes([](CArchive& ar) { ar << 1 << CString("A"); }), false, 1},
        {160, SavedBytes([](CArchive& ar) { ar << 0 << false << 12000; }), false, 9999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CInstPresetManager* loaded = Make<CInstPresetManager>();
        CMemFile file(const_cast<BYTE*>(c.bytes.data()), static_cast<UINT>(c.bytes.size()));
        CArchive ar(&file, CArchive::load);
        loaded->LoadData(ar, c.version);
        BYTE after = 0;
        EXPECT_EQ(ar.Read(&after, 1), 0u); // the whole record read
        EXPECT_EQ(loaded->IsLocked(), c.lock);
        EXPECT_EQ(loaded->GetProgramCount(), c.programs);
        EXPECT_EQ(loaded->GetProgramName(0), c.bytes == saved || c.version < 160 ? "A" : "Program 1");
    }
}

// A control linked both ways, as a panel's knob is: it shows the float's
// value and sends what it shows back into the float's input 1, in the run
// that brought it; Set turns it.
class CEchoControl : public CInst {
public:
    CEchoControl(CSynth* synth, CInstCustom* parent) : CInst(0, synth, parent, 0, 0)
    {
        AddInput(std::make_unique<CConnectorIn>(this, 0, 0, 0))->SetType(ctFloat);
        AddOutput(std::make_unique<CConnectorOut>(this, 0, 0, 0))->SetType(ctFloat);
    }
    void L2R_TriggerId(int id, short) override
    {
        shown = GetInput(0)->GetFloat(id);
        GetOutput(0)->Trigger(id);
    }
    float R2L_GetFloat(int, short) override { return shown; }
    void Set(float value)
    {
        shown = value;
        GetOutput(0)->Trigger(NewTriggerId());
    }

    float shown = -1.0f;
};

TEST_F(PresetManager, ProgramsLoadedIntoAControlLinkedBothWaysAreNoEditsForTheHost)
{
    MakeOneFloat(2);
    manager->BuildParameterTable();
    auto* knob =
        static_cast<CEchoControl*>(Root().GetContents().AddComponent(std::make_unique<CEchoControl>(&engine, &Root())));
    Link(gain, 0, knob, 0);
    Link(knob, 0, gain, 1);
    Select(1);
    knob->Set(0.25f);
    EXPECT_EQ(plugin.log, PresetLog{"automate 0 0.250000"});

    plugin.log.clear();
    Select(0);
    EXPECT_EQ(knob->shown, 0.0f);
    Select(1);
    EXPECT_EQ(knob->shown, 0.25f);
    EXPECT_EQ(plugin.log, PresetLog{});
    EXPECT_EQ(gain->GetLive(), 0.25f);
}

} // namespace
