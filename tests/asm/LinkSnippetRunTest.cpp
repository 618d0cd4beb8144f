// The link snippets and the probe run: each routine is the prologue, the
// snippets' stage buffer 1 and the epilogue, called on a data block.

#include "CodeBytes.h"
#include "asm/BuiltinSnippets.h"
#include "asm/DataBlockLayout.h"
#include "asm/SoundProcessData.h"
#include "platform/ExecutableMemory.h"
#include "sound/GeneratedCode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace {

using Lanes = std::array<double, 4>;

// The test's slots follow each other from ComponentData: source at +0, second source at +32,
// destination at +64, scratch at +96, end at +128. A slot holds four doubles; floats and masks
// fill only its first 16 bytes.
constexpr int kSource = DataBlock::ComponentData; // 32 bytes each
constexpr int kSecondSource = kSource + 32;
constexpr int kDestination = kSource + 64;
constexpr int kScratch = kDestination + 32; // an input's slot + 32
constexpr int kBlockSize = kScratch + 32;

// Indexed by value kind, so the order must match the StreamValue constants; the conversion tests
// also loop over 0 to 2.
constexpr const char* kKindName[] = {"float", "double", "boolean"};
constexpr DWORD kTrue = 0xFFFFFFFF;

Bytes Concatenate(std::initializer_list<Bytes> pieces)
{
    Bytes code;
    for (const Bytes& piece : pieces)
        code.insert(code.end(), piece.begin(), piece.end());
    return code;
}

// The id must name an existing snippet, since the result is dereferenced at once. Here 0 is the
// prologue, 1 the epilogue and 3 the probe.
Bytes Snippet(int id)
{
    return StageBytes(*GetBuiltinSnippet(id), 1);
}

// Runs prologue + body + epilogue once on the block.
void RunRoutine(const Bytes& body, CSoundProcessData& data)
{
    const Bytes code = Concatenate({Snippet(0), body, Snippet(1)});
    BYTE* routine = nullptr;
    DWORD capacity = 0;
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(AllocateExecutableBuffer(routine, capacity, static_cast<DWORD>(code.size())));
    std::memcpy(routine, code.data(), code.size());
    // EXPECT instead of ASSERT, so that a failed run still reaches the release of the buffer
    // below.
    EXPECT_TRUE(RunGeneratedCodeGuarded(routine, static_cast<DWORD>(code.size()), 0, data.GetBuffer()));
    FreeExecutableBuffer(routine, capacity);
}

// Writes a value of the kind: floats, doubles, or lane masks (non-zero
// lanes true). The bytes of a 32-byte slot that a float or boolean leaves
// unused hold a pattern that no conversion may read.
void WriteValue(CSoundProcessData& data, int offset, int kind, const Lanes& lanes)
{
    BYTE* at = data.GetBuffer() + offset;
    // Read as a float, the pattern is about 3.4e38, so a conversion that takes its input from the
    // wrong bytes gives a result far from the expected one.
    std::memset(at, 0x7F, 32);
    for (size_t i = 0; i < 4; ++i) {
        if (kind == StreamValueDouble) {
            std::memcpy(at + 8 * i, &lanes[i], 8);
        } else if (kind == StreamValueFloat) {
            const float value = static_cast<float>(lanes[i]);
            std::memcpy(at + 4 * i, &value, 4);
        } else {
            const DWORD mask = lanes[i] != 0 ? kTrue : 0;
            std::memcpy(at + 4 * i, &mask, 4);
        }
    }
}

// Reads a value of the kind; a boolean lane that is no mask reads as NaN.
Lanes ReadValue(const CSoundProcessData& data, int offset, int kind)
{
    const BYTE* at = data.GetBuffer() + offset;
    Lanes lanes{};
    for (size_t i = 0; i < 4; ++i) {
        if (kind == StreamValueDouble) {
            std::memcpy(&lanes[i], at + 8 * i, 8);
        } else if (kind == StreamValueFloat) {
            float value;
            std::memcpy(&value, at + 4 * i, 4);
            lanes[i] = value;
        } else {
            DWORD mask;
            std::memcpy(&mask, at + 4 * i, 4);
            // NaN equals nothing, itself included, so a lane with only some bits set fails the
            // comparison. A float 1 left where a mask belongs (0x3F800000) is caught this way.
            lanes[i] = mask == kTrue ? 1 : mask == 0 ? 0 : NAN;
        }
    }
    return lanes;
}

// What a value becomes in the destination kind: booleans are 1 or 0.
Lanes Converted(const Lanes& lanes, int from, int to)
{
    Lanes result = lanes;
    // A boolean at either end reduces the lanes to truth values: {0, 1.5, -2.25, 0} becomes {0, 1,
    // 1, 0}. Between float and double nothing changes, because the test values are exact in both.
    for (double& lane : result)
        if (from == StreamValueBoolean || to == StreamValueBoolean)
            lane = lane != 0 ? 1 : 0;
    return result;
}

// Lane by lane the two values cover each case of an OR: false with true, true with false, both
// true, both false. Their sums are 3, 1.5, -1.75 and 0.
const Lanes kFirst = {0, 1.5, -2.25, 0};
const Lanes kSecond = {3, 0, 0.5, 0};

TEST(LinkSnippetRun, LoadAndStoreConvertBetweenEveryPairOfKinds)
{
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            SCOPED_TRACE(std::string(kKindName[from]) + " to " + kKindName[to]);
            // A new block for each pair, so a result left by the pair before cannot satisfy the
            // check.
            CSoundProcessData data;
            ASSERT_TRUE(data.Allocate(kBlockSize));
            WriteValue(data, kSource, from, kFirst);
            // The load code is given both kinds and the store code only the destination's, so the
            // conversion has to be done by the load.
            RunRoutine(Concatenate({StageBytes(*GetLinkLoadCode(from, to, kSource, kScratch), 1),
                                    StageBytes(*GetLinkStoreCode(to, kDestination), 1)}),
                       data);
            EXPECT_EQ(ReadValue(data, kDestination, to), Converted(kFirst, from, to));
        }
    }
}

TEST(LinkSnippetRun, MergeAddsOrOrsTheConvertedValue)
{
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            SCOPED_TRACE(std::string(kKindName[from]) + " into " + kKindName[to]);
            CSoundProcessData data;
            ASSERT_TRUE(data.Allocate(kBlockSize));
            WriteValue(data, kSource, from, kFirst);
            WriteValue(data, kSecondSource, from, kSecond);
            RunRoutine(Concatenate({StageBytes(*GetLinkLoadCode(from, to, kSource, kScratch), 1),
                                    StageBytes(*GetLinkMergeCode(from, to, kSecondSource, kScratch), 1),
                                    StageBytes(*GetLinkStoreCode(to, kDestination), 1)}),
                       data);
            const Lanes a = Converted(kFirst, from, to);
            const Lanes b = Converted(kSecond, from, to);
            Lanes expected{};
            // Both inputs are converted before they are combined. Two booleans merged into a float
            // give {0, 1, 1, 0} + {1, 0, 1, 0} = {1, 1, 2, 0}, so a lane true in both reads 2;
            // merged into a boolean it stays 1.
            for (size_t i = 0; i < 4; ++i)
                expected[i] = to == StreamValueBoolean ? (a[i] != 0 || b[i] != 0 ? 1 : 0) : a[i] + b[i];
            EXPECT_EQ(ReadValue(data, kDestination, to), expected);
        }
    }
}

// Gives typed access to the block by byte offset. The address is taken from the buffer anew on
// each access, so data must be allocated first.
struct ProbeBlock {
    CSoundProcessData data;
    BYTE* at(int offset) { return data.GetBuffer() + offset; }
    int Int(int offset)
    {
        int v;
        std::memcpy(&v, at(offset), 4);
        return v;
    }
    void SetInt(int offset, int v) { std::memcpy(at(offset), &v, 4); }
    Lanes Value(int offset, int kind) { return ReadValue(data, offset, kind); }
};

// Every call probes a new value whose lane 0 is the call's number.
Lanes ProbedValue(int call)
{
    // Lane 0 rises and moves the maximum, lane 1 falls and moves the minimum, lane 2 stays put and
    // lane 3 cycles from 0 to -6. Call 256 gives {256, -246, 0.5, -4}.
    return {static_cast<double>(call), 10.0 - call, 0.5, -static_cast<double>(call % 7)};
}

TEST(LinkSnippetRun, ProbeKeepsMinimumMaximumAndARingOf256)
{
    for (int kind : {StreamValueFloat, StreamValueDouble}) {
        SCOPED_TRACE(kKindName[kind]);
        // A ring entry is four packed lanes: 4 * 8 bytes for doubles, 4 * 4 for floats.
        const int entry = kind == StreamValueDouble ? 32 : 16;
        ProbeBlock block;
        ASSERT_TRUE(block.data.Allocate(kBlockSize));
        block.SetInt(DataBlock::ProbeOffset, kSource);
        block.SetInt(DataBlock::ProbePrecision, kind == StreamValueDouble ? 1 : 0);
        // The negative index makes the first call start the minimum and maximum from its own
        // value.
        block.SetInt(DataBlock::ProbeIndex, -1);
        const Bytes probe = Snippet(3);
        Lanes minimum{}, maximum{};
        // One call more than the ring has entries, so that the last one overwrites entry 0.
        for (int call = 0; call < 257; ++call) {
            const Lanes value = ProbedValue(call);
            WriteValue(block.data, kSource, kind, value);
            RunRoutine(probe, block.data);
            for (size_t i = 0; i < 4; ++i) {
                // Call 0 seeds the expectation instead of comparing with the zeros above;
                // otherwise lane 2 would expect a minimum of 0 where only 0.5 is ever probed.
                minimum[i] = call == 0 ? value[i] : std::min(minimum[i], value[i]);
                maximum[i] = call == 0 ? value[i] : std::max(maximum[i], value[i]);
            }
            // Checked after the first call, after the one that fills the last entry and after the
            // wrap, where the index reads 0, 255 and 0 again.
            if (call == 0 || call == 255 || call == 256) {
                EXPECT_EQ(block.Int(DataBlock::ProbeIndex), call % 256) << call;
                EXPECT_EQ(block.Value(DataBlock::ProbeMinimum, kind), minimum) << call;
                EXPECT_EQ(block.Value(DataBlock::ProbeMaximum, kind), maximum) << call;
            }
        }
        EXPECT_EQ(block.Value(DataBlock::ProbeHistory, kind), ProbedValue(256)) << "the ring wrapped";
        // Entry 1 still holding call 1 shows that the wrapped call replaced one entry and no more.
        EXPECT_EQ(block.Value(DataBlock::ProbeHistory + entry, kind), ProbedValue(1));
        EXPECT_EQ(block.Value(DataBlock::ProbeHistory + 255 * entry, kind), ProbedValue(255));

        // A negative position restarts minimum and maximum from the next value.
        block.SetInt(DataBlock::ProbeIndex, -1);
        // Each lane's minimum was below 7 by now (0, -246, 0.5 and -6), so reading back 7
        // everywhere proves that the old minimum was discarded.
        WriteValue(block.data, kSource, kind, {7, 7, 7, 7});
        RunRoutine(probe, block.data);
        EXPECT_EQ(block.Value(DataBlock::ProbeMinimum, kind), (Lanes{7, 7, 7, 7}));
        EXPECT_EQ(block.Int(DataBlock::ProbeIndex), 0);
    }
}

} // namespace
