// The preset components on their own: program lists as the manager resizes
// them, the array's element count, chunk records that hold more or fewer
// values than a component, and their records in the schematic file.

#include "PresetFixture.h"

#include "engine/presets/PresetChunk.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/ScopedRunMode.h"

namespace {

using namespace qmtest;

class PresetComponents : public PresetTest {
protected:
    // An array of elements elements over programs programs, with default
    // value fallback on input 9.
    CInstPresetFloatArray* Array(int elements, int programs, float fallback)
    {
        CInstPresetFloatArray* array = Make<CInstPresetFloatArray>();
        CValueSource* values = Source();
        Link(values, CValueSource::Int, array, 1);
        Link(values, CValueSource::Float, array, 9);
        values->intValue = elements;
        values->floatValue = fallback;
        values->Fire(CValueSource::Int);
        array->L2R_SetNProgs(programs, 0, false);
        arrayInputs = values;
        return array;
    }

    template <class Read>
    void ReadRecord(const std::vector<BYTE>& bytes, Read read)
    {
        CMemFile file(const_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
        CArchive ar(&file, CArchive::load);
        read(ar);
    }

    CValueSource* arrayInputs = nullptr; // the last Array's count and default
};

std::vector<BYTE> Bytes(std::initializer_list<int> ints)
{
    return SavedBytes([&](CArchive& ar) {
        for (int value : ints)
            ar << value;
    });
}

int FloatBits(float value)
{
    int bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

TEST_F(PresetComponents, TheArrayShrinksToTheProgramCountOrGrowsWithDefaultLists)
{
    CInstPresetFloatArray* array = Array(2, 5, 0.5f);
    array->L2R_SetNProgs(3, 0, false);
    EXPECT_EQ(array->GetProgramCount(), 3);
    array->L2R_SetNProgs(4, 0, false);
    EXPECT_EQ(array->GetStored().back(), (FloatArray{0.5f, 0.5f}));
    // With clear every program starts again from the default.
    array->L2R_SetNProgs(2, 0, true);
    EXPECT_EQ(array->GetStored(), (std::vector<FloatArray>(2, FloatArray{0.5f, 0.5f})));
    // A count below 1 keeps one program.
    array->L2R_SetNProgs(0, 0, false);
    EXPECT_EQ(array->GetProgramCount(), 1);
}

TEST_F(PresetComponents, TheElementCountChangesOnlyInTheEditorAndNeverBelowZero)
{
    CInstPresetFloatArray* array = Array(4, 2, 1.0f);
    EXPECT_EQ(array->GetParameterSlotCount(), 4);
    CValueSource* count = arrayInputs;
    {
        ScopedRunMode plugin(2);
        count->intValue = 7;
        count->Fire(CValueSource::Int);
        EXPECT_EQ(array->GetParameterSlotCount(), 4);
    }
    count->intValue = -5;
    count->Fire(CValueSource::Int);
    EXPECT_EQ(array->GetParameterSlotCount(), 0);
    EXPECT_TRUE(array->GetLive().empty());
}

// A bank record fills the component's programs in order: programs it does
// not reach take the default, values for programs it lacks are read and
// dropped, so that the next record starts where it should.
TEST_F(PresetComponents, BankRecordsOfOtherSizesKeepTheReaderInStep)
{
    CInstPresetFloat* gain = Make<CInstPresetFloat>();
    CValueSource* fallback = Source();
    Link(fallback, CValueSource::Float, gain, 7);
    fallback->floatValue = 0.125f;
    gain->L2R_SetNProgs(3, 0, false);
    CInstPresetFloatArray* array = Array(2, 2, 9.0f);

    const std::vector<BYTE> bytes = Bytes({
        1, FloatBits(0.5f),                                                 // gain: one program of three
        3, 3, FloatBits(1), FloatBits(2), FloatBits(3), 1, FloatBits(4), 0, // array: three programs of two
        2, FloatBits(0.75f), FloatBits(0.25f),                              // gain again, two of three
    });
    ReadRecord(bytes, [&](CArchive& ar) {
        gain->ReadChunkData(ar, false, kChunkFormatVersion);
        EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.5f, 0.125f, 0.125f}));
        array->ReadChunkData(ar, false, kChunkFormatVersion);
        EXPECT_EQ(array->GetStored(), (std::vector<FloatArray>{{1, 2}, {4, 9}}));
        gain->ReadChunkData(ar, false, kChunkFormatVersion);
        EXPECT_EQ(gain->GetStored(), (std::vector<float>{0.75f, 0.25f, 0.125f}));
    });
}

TEST_F(PresetComponents, TheFloatsSchematicRecord)
{
    CInstPresetFloat* gain = Make<CInstPresetFloat>();
    gain->L2R_SetNProgs(2, 0, false);
    Turn(gain, 0.5f);
    const std::vector<BYTE> expected = {
        0x02, 0x00, 0x00, 0x00,                         // two stored values
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, // 0.5 and 0.0
        0x00,                                           // not locked
        0x00, 0x00, 0x00, 0x3F,                         // live 0.5
        0xFF, 0xFF, 0x7F, 0x7F,                         // order: the largest float
        0x00,                                           // not editing
    };
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { gain->SaveData(ar); }), expected);

    const struct {
        WORD version;
        std::vector<BYTE> bytes;
        float live;
        float order;
    } cases[] = {
        {160, expected, 0.5f, CInstPresetBase::kDefaultOrder},
        // Before 147 the order is an int; before 101 there is no editing flag.
        {100, {1, 0, 0, 0, 0, 0, 0x80, 0x3E, 1, 0, 0, 0, 0x3F, 7, 0, 0, 0}, 0.5f, 7.0f},
        // Before 83 no order; before 72 the live value is program 0's.
        {71, {1, 0, 0, 0, 0, 0, 0x80, 0x3E, 1}, 0.25f, CInstPresetBase::kDefaultOrder},
        // Before 23 no lock.
        {20, {1, 0, 0, 0, 0, 0, 0x80, 0x3E}, 0.25f, CInstPresetBase::kDefaultOrder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CInstPresetFloat* loaded = Make<CInstPresetFloat>();
        ReadRecord(c.bytes, [&](CArchive& ar) {
            loaded->LoadData(ar, c.version);
            BYTE after = 0;
            EXPECT_EQ(ar.Read(&after, 1), 0u); // the whole record read
        });
        EXPECT_EQ(loaded->GetLive(), c.live);
        EXPECT_EQ(loaded->GetOrder(), c.order);
    }
}

TEST_F(PresetComponents, TheArraysRecordPadsShortListsAndOlderFilesTakeTheLiveListFromTheFirstProgram)
{
    CInstPresetFloatArray* array = Array(2, 1, 0.5f);
    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { array->SaveData(ar); });
    EXPECT_EQ(saved, (SavedBytes([](CArchive& ar) {
                  ar << 1 << 2 << 0.5f << 0.5f << false << 0.5f << 0.5f << CInstPresetBase::kDefaultOrder;
              })));

    CInstPresetFloatArray* old = Make<CInstPresetFloatArray>();
    const std::vector<BYTE> version70 =
        SavedBytes([](CArchive& ar) { ar << 2 << 3 << 1.f << 2.f << 3.f << 4.f << 5.f << 6.f << true; });
    ReadRecord(version70, [&](CArchive& ar) { old->LoadData(ar, 70); });
    EXPECT_EQ(old->GetStored(), (std::vector<FloatArray>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(old->GetLive(), (FloatArray{1, 2, 3}));
    EXPECT_TRUE(old->IsLocked());

    // Counts that cannot be, and no programs over more elements than the
    // record holds: refused before anything is made of them.
    const struct {
        int programs;
        int elements;
        WORD version;
    } bad[] = {{-1, 0, 160}, {10000, 0, 160}, {1, -1, 160}, {0, 0x7FFFFFFF, 160}, {0, 0x7FFFFFFF, 70}};
    for (const auto& c : bad) {
        SCOPED_TRACE(std::to_string(c.programs) + " programs of " + std::to_string(c.elements));
        const std::vector<BYTE> bytes = SavedBytes([&](CArchive& ar) { ar << c.programs << c.elements << false; });
        ReadRecord(bytes, [&](CArchive& ar) { EXPECT_THROW(old->LoadData(ar, c.version), CArchiveException); });
    }
}

TEST_F(PresetComponents, TheStringsRecordRoundTrips)
{
    CInstPresetString* title = Make<CInstPresetString>();
    title->L2R_SetNProgs(2, 0, false);
    CValueSource* text = Source();
    Link(text, CValueSource::String, title, 1);
    text->stringValue = "tab\there";
    text->Fire(CValueSource::String);
    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { title->SaveData(ar); });
    CInstPresetString* loaded = Make<CInstPresetString>();
    ReadRecord(saved, [&](CArchive& ar) { loaded->LoadData(ar, 160); });
    EXPECT_EQ(loaded->GetStored(), title->GetStored());
    EXPECT_EQ(loaded->GetLive(), "tab\there");
    EXPECT_EQ(loaded->R2L_GetString(0, 0), "tab\there");
}

// Each element of an array is a host parameter of its own; below the
// array's first index it serves none.
TEST_F(PresetComponents, TheArraysHostParametersAreItsElements)
{
    CInstPresetFloatArray* array = Array(3, 1, 0.5f);
    CTriggerRecorder* outputs = Record(array, {0, 1, 3, 4});
    EXPECT_EQ(array->GetHostValue(0), 0.5f); // no first index yet: the default
    array->SetFirstHostIndex(4);
    array->SetFromHost(3, 0.9f); // below the array
    array->SetFromHost(9, 0.9f); // beyond its last element: the last one
    EXPECT_EQ(array->GetLive(), (FloatArray{0.5f, 0.5f, 0.9f}));
    EXPECT_EQ(array->GetStored().front(), (FloatArray{0.5f, 0.5f, 0.9f}));
    EXPECT_EQ(outputs->received, (std::vector<int>{3, 0, 1, 4}));
    EXPECT_EQ(array->GetHostValue(6), 0.9f);
    EXPECT_EQ(array->GetHostName(5), "-2");
}

} // namespace
