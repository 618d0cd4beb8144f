// Chunks as hosts may hand them back, damaged: every one is refused with
// output 7, and every component keeps the programs it had, whatever part
// of the chunk was read before the fault.

#include "PresetFixture.h"

#include <random>

namespace {

using namespace qmtest;

// Everything a refused chunk must leave as it was.
struct PresetState {
    std::vector<float> gain;
    std::vector<FloatArray> shape;
    std::vector<CString> title;
    float gainLive;
    CStringVector names;
    int current;
    bool operator==(const PresetState&) const = default;
};

class PresetChunkRefusal : public PresetTest {
protected:
    PresetChunkRefusal()
    {
        gain = Make<CInstPresetFloat>();
        shape = Make<CInstPresetFloatArray>();
        title = Make<CInstPresetString>();
        manager = Manager(2, {gain, shape, title});
        CValueSource* count = Source();
        Link(count, CValueSource::Int, shape, 1);
        count->intValue = 3;
        count->Fire(CValueSource::Int);
        text = Source();
        Link(text, CValueSource::String, title, 1);
        values = Source();
        Link(values, CValueSource::Floats, shape, 10);
        SetValues(0.25f, "zero");
        manager->RenameProgram(0, "first");
        manager->RenameProgram(1, "second");
        outputs = Record(manager, {6, 7});
    }

    // Every program of every component gets values of its own.
    void SetValues(float base, const char* word)
    {
        for (int program : {1, 0}) {
            manager->SelectProgram(program, true, true);
            const float value = base + static_cast<float>(program);
            Turn(gain, value);
            values->floats = {value, value * 2, value * 3};
            values->Fire(CValueSource::Floats);
            text->stringValue = CString(word) + static_cast<char>('0' + program);
            text->Fire(CValueSource::String);
        }
    }
    // A chunk of the values set so far; the components then hold others,
    // which a partly read chunk would overwrite.
    std::vector<BYTE> ChunkOfOtherValues(bool single)
    {
        std::vector<BYTE> chunk = Chunk(manager, single);
        SetValues(0.5f, "other");
        return chunk;
    }

    PresetState State()
    {
        return {gain->GetStored(),
                shape->GetStored(),
                title->GetStored(),
                gain->GetLive(),
                {manager->GetProgramName(0), manager->GetProgramName(1)},
                manager->GetCurrentProgram()};
    }

    // The chunk is refused, output 7 alone fires and nothing changes.
    void ExpectRefused(const std::vector<BYTE>& chunk, bool single)
    {
        const PresetState before = State();
        outputs->received.clear();
        EXPECT_FALSE(manager->SetChunk(chunk.data(), static_cast<int>(chunk.size()), single));
        EXPECT_EQ(outputs->received, std::vector<int>{7});
        EXPECT_TRUE(State() == before);
    }

    CInstPresetFloat* gain = nullptr;
    CInstPresetFloatArray* shape = nullptr;
    CInstPresetString* title = nullptr;
    CInstPresetManager* manager = nullptr;
    CTriggerRecorder* outputs = nullptr;
    CValueSource* text = nullptr;
    CValueSource* values = nullptr;
};

template <class T>
void Put(std::vector<BYTE>& bytes, std::size_t at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Offsets in the bank chunk of the fixture: "/C/" and version (7), tag (4),
// format (4), name count (4), current program (4), "first" and "second"
// (6 + 7), record count (4), then the float's record.
constexpr std::size_t kTagAt = 7;
constexpr std::size_t kFormatAt = 11;
constexpr std::size_t kNameCountAt = 15;
constexpr std::size_t kCurrentAt = 19;
constexpr std::size_t kRecordCountAt = 36;
constexpr std::size_t kFirstTypeAt = 40;
constexpr std::size_t kFloatCountAt = 44;

TEST_F(PresetChunkRefusal, EveryTruncationOfABankAndOfAProgramIsRefused)
{
    for (const bool single : {false, true}) {
        const std::vector<BYTE> chunk = ChunkOfOtherValues(single);
        for (std::size_t length = 0; length < chunk.size(); ++length) {
            SCOPED_TRACE((single ? "program cut to " : "bank cut to ") + std::to_string(length));
            ExpectRefused(std::vector<BYTE>(chunk.begin(), chunk.begin() + static_cast<long>(length)), single);
        }
    }
}

TEST_F(PresetChunkRefusal, DamagedFieldsAreRefused)
{
    const std::vector<BYTE> good = ChunkOfOtherValues(false);
    ASSERT_EQ(std::memcmp(good.data() + kTagAt, "QmCa", 4), 0);
    ASSERT_EQ(good[kFirstTypeAt], 0);
    const struct {
        const char* what;
        std::size_t at;
        int value;
    } cases[] = {
        {"another tag", kTagAt, 0x62436D51}, // "QmCb"
        {"format 0", kFormatAt, 0},
        {"format 3", kFormatAt, 3},
        {"no names", kNameCountAt, 0},
        {"more names than programs", kNameCountAt, 3},
        {"negative name count", kNameCountAt, -1},
        {"a negative current program", kCurrentAt, -1},
        {"a current program past the two programs", kCurrentAt, 2},
        {"the largest current program", kCurrentAt, 0x7FFFFFFF},
        {"negative record count", kRecordCountAt, -1},
        {"a float array record where the float is", kFirstTypeAt, 1},
        {"an unknown record type", kFirstTypeAt, 7},
        {"more values than the chunk holds", kFloatCountAt, 0x7FFFFFFF},
        {"a negative value count", kFloatCountAt, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> chunk = good;
        Put(chunk, c.at, c.value);
        ExpectRefused(chunk, false);
    }
    // A name whose length prefix claims four gigabytes.
    std::vector<BYTE> chunk(good.begin(), good.begin() + kNameCountAt + 8);
    for (BYTE b : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})
        chunk.push_back(b);
    SCOPED_TRACE("a huge name");
    ExpectRefused(chunk, false);
}

// Random bytes, alone and after a valid start up to the first record, never
// load and never crash.
TEST_F(PresetChunkRefusal, RandomBytesAreRefused)
{
    std::mt19937 random(20240522);
    const std::vector<BYTE> good = ChunkOfOtherValues(false);
    for (int round = 0; round < 2000; ++round) {
        std::vector<BYTE> chunk;
        if (round % 2)
            chunk.assign(good.begin(), good.begin() + static_cast<long>(random() % kFirstTypeAt));
        const std::size_t length = random() % 96;
        for (std::size_t i = 0; i < length; ++i)
            chunk.push_back(static_cast<BYTE>(random()));
        SCOPED_TRACE(round);
        ExpectRefused(chunk, round % 3 == 0);
        if (HasFailure())
            break;
    }
}

} // namespace
