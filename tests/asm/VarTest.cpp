/*
 * Exercises the variable classes that lay their values out in a sound data block. A test builds a
 * variable, gives it an offset and perhaps a mode or a connector, and calls InitData or InitLane;
 * it then reads the bytes back through Block. FakeConnector stands in for an upstream value and
 * records the runtime id it was asked with. Further tests cover reference lists, declaration
 * texts, cloning and the warning for large arrays. That warning depends on process-wide engine
 * services, so a test that installs services puts the defaults back before it ends.
 */
#include "asm/EngineServices.h"
#include "asm/SoundProcessData.h"
#include "asm/VarArray.h"
#include "asm/VarConnector.h"
#include "asm/VarMemRef.h"
#include "asm/VarScalar.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Where the component area starts. SetDataOffset takes offsets from the start of the whole block,
// while Block::At takes them from here, so a variable placed at kBase + 32 is read back with
// At(32).
constexpr DWORD kBase = 12608;

DWORD Bits(float v)
{
    return std::bit_cast<DWORD>(v);
}

ULONGLONG Bits(double v)
{
    return std::bit_cast<ULONGLONG>(v);
}

// A data block with every byte of the component area set to a marker, so
// that writes and untouched bytes can be told apart.
struct Block {
    // The size sets how much room variables have after kBase. The small blocks used below let a
    // test place a variable partly or wholly past the end.
    explicit Block(int bytes = 4096)
    {
        EXPECT_TRUE(data.Allocate(static_cast<int>(kBase) + bytes));
        std::memset(data.GetBuffer() + kBase, 0xAB, static_cast<size_t>(bytes));
    }
    // Copying the bytes out lets any offset be read as any type, without regard to alignment or
    // aliasing. The offset is not checked, so callers must stay inside the size given to the
    // constructor.
    template <class T>
    T At(DWORD offset) const
    {
        T v;
        std::memcpy(&v, data.GetBuffer() + kBase + offset, sizeof v);
        return v;
    }
    CSoundProcessData data;
};

// An input connector with a fixed value.
struct FakeConnector : IVarConnector {
    // The codes used below pair up with the fields: 23 goes with floats, 24 with ints and 35 with
    // mem. Type 2 serves as one that supplies no array.
    int type = 0;
    std::vector<float> floats;
    std::vector<int> ints;
    std::optional<VarMemBlock> mem;
    std::optional<std::vector<std::optional<VarMemBlock>>> memArray;
    // False makes both array getters return nullopt, which is a missing value and not the same as
    // an empty array.
    bool hasArray = true;
    int lastRuntimeId = 0;

    int GetType() const override { return type; }
    // The span points into this connector's own vector, so the vector must stay alive and
    // unresized while a reader uses the span.
    std::optional<std::span<const float>> GetFloatArray(int id) override
    {
        lastRuntimeId = id;
        return hasArray ? std::optional<std::span<const float>>(floats) : std::nullopt;
    }
    std::optional<std::span<const int>> GetIntArray(int id) override
    {
        lastRuntimeId = id;
        return hasArray ? std::optional<std::span<const int>>(ints) : std::nullopt;
    }
    std::optional<VarMemBlock> GetMem(int id) override
    {
        lastRuntimeId = id;
        return mem;
    }
    std::optional<std::vector<std::optional<VarMemBlock>>> GetMemArray(int id) override
    {
        lastRuntimeId = id;
        return memArray;
    }
};

// A scalar holds four lanes of its type, one after another: floats at bytes 0, 4, 8 and 12,
// doubles at 0, 8, 16 and 24 from the variable's offset.
TEST(Var, ScalarLanesLieSideBySide)
{
    Block block;
    CVarFloat f(nullptr, "f", {Bits(1.0f), Bits(2.0f), Bits(3.0f), Bits(4.0f)});
    f.SetDataOffset(kBase);
    f.InitData(1, block.data);
    for (DWORD j = 0; j < 4; ++j)
        EXPECT_EQ(block.At<float>(4 * j), 1.0f + j);
    EXPECT_EQ(block.At<DWORD>(16), 0xABABABABu) << "16 bytes only";

    CVarDouble d(nullptr, "d", {Bits(0.5), Bits(-1.0), Bits(2.0), Bits(1e300)});
    d.SetDataOffset(kBase + 32);
    // The last argument is the lane. Lane 1 of a double is the 8 bytes from 32 + 8 = 40, so the
    // marker at 32 must survive. The check has to come before InitData, which fills all four
    // lanes.
    d.InitLane(1, block.data, 1);
    EXPECT_EQ(block.At<double>(32 + 8), -1.0);
    EXPECT_EQ(block.At<DWORD>(32), 0xABABABABu) << "other lanes untouched";
    d.InitData(1, block.data);
    EXPECT_EQ(block.At<double>(32 + 24), 1e300);
    EXPECT_EQ(d.GetByteSize(), 32u);

    CVarInt i(nullptr, "i", {-1, 2, -3, 4});
    i.SetDataOffset(kBase + 64);
    for (int lane = 0; lane < 4; ++lane)
        i.InitLane(1, block.data, lane);
    EXPECT_EQ(block.At<int>(64 + 8), -3);
}

// Three ways to overrun a 64-byte area: an array of 100 * 16 = 1600 bytes, a double variable whose
// 32 bytes from 48 would end at 80, and an offset near the top of the 32-bit range. A variable
// that does not fit whole is not written at all: even bytes 48 to 63 keep their marker.
TEST(Var, StorageOutsideTheBlockIsNeverWritten)
{
    Block block(64);
    CVarFloatArray big(nullptr, "a", 100);
    big.SetDataOffset(kBase);
    big.InitData(1, block.data);
    CVarDouble late(nullptr, "d", {1, 2, 3, 4});
    late.SetDataOffset(kBase + 48);
    late.InitData(1, block.data);
    CVarFloat wrapped(nullptr, "f", {1, 2, 3, 4});
    // Adding 16 bytes to this offset wraps to 8 in 32-bit arithmetic, so a bounds check made on
    // the wrapped sum would wrongly accept it.
    wrapped.SetDataOffset(0xFFFFFFF8u);
    wrapped.InitData(1, block.data);
    for (DWORD offset = 0; offset < 64; offset += 4)
        EXPECT_EQ(block.At<DWORD>(offset), 0xABABABABu) << offset;
}

// Element i, lane j of an array is value number 4 * i + j, so the four lanes of one element are
// neighbours. In float array a, element 1 of lane 2 is value 6, at byte 24. The initial values are
// given per lane, and each element repeats them.
TEST(Var, ArraysAreLaneInterleaved)
{
    Block block;
    CVarFloatArray a(nullptr, "a", 3);
    a.SetMode(InitValues);
    a.SetInitialValues({Bits(1.0f), Bits(2.0f), Bits(3.0f), Bits(4.0f)});
    a.SetDataOffset(kBase);
    a.InitData(1, block.data);
    for (DWORD i = 0; i < 12; ++i)
        EXPECT_EQ(block.At<float>(4 * i), 1.0f + i % 4) << i;
    EXPECT_EQ(a.GetByteSize(), 48u);

    CVarDoubleArray d(nullptr, "d", 2);
    d.SetMode(InitValues);
    d.SetInitialValues({Bits(1.0), Bits(2.0), Bits(3.0), Bits(4.0)});
    d.SetDataOffset(kBase + 48);
    // A single lane of an array is spread out with a stride of four values: lane 2 fills values 2
    // and 6, and value 5, which belongs to lane 1, keeps its marker.
    d.InitLane(1, block.data, 2);
    EXPECT_EQ(block.At<double>(48 + 2 * 8), 3.0) << "element 0, lane 2";
    EXPECT_EQ(block.At<double>(48 + 6 * 8), 3.0) << "element 1, lane 2";
    EXPECT_EQ(block.At<DWORD>(48 + 5 * 8), 0xABABABABu) << "element 1, lane 1";

    // No mode is set here: an array starts out in zero mode, and that mode writes zeros over the
    // marker instead of leaving the memory alone.
    CVarIntArray z(nullptr, "z", 2);
    z.SetDataOffset(kBase + 128);
    z.InitData(1, block.data);
    for (DWORD i = 0; i < 8; ++i)
        EXPECT_EQ(block.At<int>(128 + 4 * i), 0);
}

// The number of values, high - low + 1, is where the arithmetic can go wrong. For the full range
// it is 2^32, which is 0 in 32 bits and would make a remainder divide by zero. For 7..3 it is -3,
// and the low bound must come out.
TEST(Var, IntRandomRangesNeverDivideByZero)
{
    // min and max bound the results, not the request. A wide range is only reached up to 32767
    // above its low bound, so -1..INT_MAX gives at most -1 + 32767 = 32766.
    struct Case {
        LONG low, high;
        LONGLONG min, max;
    };
    const Case cases[] = {
        {0, 9, 0, 9},
        {5, 5, 5, 5},
        {7, 3, 7, 7},                                 // high below low: the low bound
        {INT_MIN, INT_MAX, INT_MIN, INT_MIN + 32767}, // the full range: 2^32 values
        {-1, INT_MAX, -1, 32766},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
    };
    // With a fixed seed, draws from std::rand repeat from run to run.
    std::srand(1);
    for (const Case& c : cases) {
        // 200 elements of four 4-byte lanes, which gives the 800 ints checked below.
        Block block(16 * 200);
        CVarIntArray a(nullptr, "r", 200);
        a.SetMode(InitRandom);
        a.SetRandomRange(c.low, c.high);
        a.SetDataOffset(kBase);
        a.InitData(1, block.data);
        for (DWORD i = 0; i < 800; ++i) {
            const int v = block.At<int>(4 * i);
            ASSERT_GE(v, c.min) << c.low << ".." << c.high;
            ASSERT_LE(v, c.max) << c.low << ".." << c.high;
        }
    }
}

TEST(Var, FloatRandomStaysInItsRange)
{
    Block block(16 * 100);
    CVarFloatArray a(nullptr, "r", 100);
    a.SetMode(InitRandom);
    a.SetRandomRange(-2.0f, 3.0f);
    a.SetDataOffset(kBase);
    a.InitData(1, block.data);
    // Both starting values lie outside the range, each on the far side, so the first value read
    // replaces them both. The final strict comparison fails if the draws were all the same number.
    float lowest = 10, highest = -10;
    for (DWORD i = 0; i < 400; ++i) {
        lowest = std::min(lowest, block.At<float>(4 * i));
        highest = std::max(highest, block.At<float>(4 * i));
    }
    EXPECT_GE(lowest, -2.0f);
    EXPECT_LE(highest, 3.0f);
    EXPECT_LT(lowest, highest);
}

// Input values are converted to the array's own type and copied to the four lanes of the matching
// element. Copying ends at the shorter of the two lengths, and elements beyond the input keep the
// bytes they had.
TEST(Var, ArraysCopyFromTheirInput)
{
    struct Case {
        const char* what;
        int kind;
        int type;
        std::vector<float> floats;
        std::vector<int> ints;
        std::vector<double> expected; // elements 0.. of every lane; the rest untouched
    };
    const float nan = std::nanf("");
    // Floats become ints by truncation towards zero, so -2.7 gives -2. A value too large for an
    // int, or a NaN, gives INT_MIN, as the x86 truncating conversion does. The double case expects
    // 0.1f widened, which differs from the double 0.1.
    const Case cases[] = {
        {"float array into floats", CVar::KindFloatArray, 23, {1.5f, -2.0f}, {}, {1.5, -2.0}},
        {"float array into ints", CVar::KindIntArray, 23, {-2.7f, 3e10f, nan}, {}, {-2, INT_MIN, INT_MIN}},
        {"float array into doubles", CVar::KindDoubleArray, 23, {0.1f}, {}, {static_cast<double>(0.1f)}},
        {"int array into floats", CVar::KindFloatArray, 24, {}, {7, -8}, {7, -8}},
        {"int array into ints", CVar::KindIntArray, 24, {}, {INT_MAX}, {INT_MAX}},
        {"int array into doubles", CVar::KindDoubleArray, 24, {}, {-3}, {-3}},
        {"longer input stops at the array's end", CVar::KindFloatArray, 23, {1, 2, 3, 4, 5, 6}, {}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Block block;
        FakeConnector input;
        input.type = c.type;
        input.floats = c.floats;
        input.ints = c.ints;
        std::unique_ptr<CVar> var;
        if (c.kind == CVar::KindFloatArray)
            var = std::make_unique<CVarFloatArray>(nullptr, "a", 4);
        else if (c.kind == CVar::KindIntArray)
            var = std::make_unique<CVarIntArray>(nullptr, "a", 4);
        else
            var = std::make_unique<CVarDoubleArray>(nullptr, "a", 4);
        // The variable is held as a plain CVar, so the mode is set through its concrete type; a
        // cast to a type it does not have gives null and is skipped.
        if (auto* a = dynamic_cast<CVarFloatArray*>(var.get()))
            a->SetMode(InitFromInput);
        if (auto* a = dynamic_cast<CVarIntArray*>(var.get()))
            a->SetMode(InitFromInput);
        if (auto* a = dynamic_cast<CVarDoubleArray*>(var.get()))
            a->SetMode(InitFromInput);
        var->SetConnector(&input);
        var->SetDataOffset(kBase);
        // The first argument is the runtime id, which must reach the connector unchanged; 42 is
        // told apart from the fake's initial 0.
        var->InitData(42, block.data);
        EXPECT_EQ(input.lastRuntimeId, 42);
        // The size of one lane's value, not of all four: with doubles, element 1 of lane 2 lies at
        // (4 + 2) * 8 = 48.
        const DWORD size = static_cast<DWORD>(var->GetElementSize());
        for (DWORD i = 0; i < 4; ++i) {
            for (DWORD lane = 0; lane < 4; ++lane) {
                const DWORD at = (4 * i + lane) * size;
                if (i >= c.expected.size()) {
                    EXPECT_EQ(block.At<DWORD>(at), 0xABABABABu) << c.what << " element " << i;
                    continue;
                }
                // A double holds each float and each int exactly, so one exact comparison serves
                // all three kinds.
                double got = c.kind == CVar::KindFloatArray ? block.At<float>(at)
                             : c.kind == CVar::KindIntArray ? block.At<int>(at)
                                                            : block.At<double>(at);
                EXPECT_EQ(got, c.expected[i]) << c.what << " element " << i << " lane " << lane;
            }
        }
    }
}

TEST(Var, ArraysFromAMemoryBlockOrNothing)
{
    const float samples[3] = {0.25f, -0.5f, 8.0f};
    FakeConnector input;
    input.type = 35;
    // The fields are the address, the size in bytes and the channel count. Twelve bytes hold three
    // floats, and the two-element array takes the first two.
    input.mem = VarMemBlock{samples, sizeof samples, 1};

    Block block;
    CVarFloatArray a(nullptr, "a", 2);
    a.SetMode(InitFromInput);
    a.SetConnector(&input);
    a.SetDataOffset(kBase);
    a.InitData(1, block.data);
    // Byte 12 is the last lane of element 0, and byte 16 is the first lane of element 1.
    EXPECT_EQ(block.At<float>(12), 0.25f);
    EXPECT_EQ(block.At<float>(16), -0.5f);

    // No connector, no value, or a type that is not an array: zeros.
    FakeConnector empty;
    empty.type = 23;
    empty.hasArray = false;
    FakeConnector other;
    other.type = 2;
    for (IVarConnector* source : {static_cast<IVarConnector*>(nullptr), static_cast<IVarConnector*>(&empty),
                                  static_cast<IVarConnector*>(&other)}) {
        // A fresh block brings the markers back, so finding zeros proves they were written. This
        // differs from an input that is merely too short, which leaves the remaining elements
        // untouched.
        Block zeroed;
        a.SetConnector(source);
        a.InitData(1, zeroed.data);
        for (DWORD i = 0; i < 8; ++i)
            EXPECT_EQ(zeroed.At<DWORD>(4 * i), 0u);
    }
}

// The 48 bytes hold four 8-byte numbers (address, size in bytes, number of floats, channels) and
// then the index of the last frame as a float in four lanes. For 800 bytes in two channels that is
// 800 / 4 / 2 - 1 = 99. A channel count of 0 is stored as 0 but divides as 1, giving 199.
TEST(Var, MemoryReferenceDescribesItsBlock)
{
    static float samples[200];
    struct Case {
        DWORD channels;
        float lastIndex;
    };
    for (const Case& c : {Case{2, 99.0f}, Case{1, 199.0f}, Case{0, 199.0f}}) {
        FakeConnector input;
        input.mem = VarMemBlock{samples, 800, c.channels};
        Block block;
        CVarMemRef ref(nullptr, "m");
        ref.SetConnector(&input);
        ref.SetDataOffset(kBase);
        ref.InitData(1, block.data);
        EXPECT_EQ(block.At<ULONGLONG>(0), reinterpret_cast<std::uintptr_t>(samples));
        EXPECT_EQ(block.At<ULONGLONG>(8), 800u);
        EXPECT_EQ(block.At<ULONGLONG>(16), 200u);
        EXPECT_EQ(block.At<ULONGLONG>(24), c.channels);
        for (DWORD j = 0; j < 4; ++j)
            EXPECT_EQ(block.At<float>(32 + 4 * j), c.lastIndex);
        EXPECT_EQ(block.At<DWORD>(48), 0xABABABABu) << "48 bytes only";

        // Once the source has no value, the whole description is cleared, so no old address or
        // size stays behind in the block.
        input.mem.reset();
        ref.InitData(1, block.data);
        for (DWORD i = 0; i < 48; i += 4)
            EXPECT_EQ(block.At<DWORD>(i), 0u);
    }
}

// The block holds the number of entries in four int lanes, the last index in four float lanes, and
// then four pointers to parallel tables: channels, addresses, sizes and last frame indexes. Of the
// 300 blocks offered, only the first 256 are described.
TEST(Var, MemoryArrayDescribesAtMost256Blocks)
{
    static float samples[4];
    FakeConnector input;
    input.memArray.emplace();
    // Block i claims 16 * (i + 1) bytes, with one channel for even i and two for odd i, so an
    // entry that landed in the wrong slot would show. The test compares addresses and sizes and
    // does not read the samples.
    for (int i = 0; i < 300; ++i) {
        if (i == 1)
            input.memArray->push_back(std::nullopt);
        else
            input.memArray->push_back(VarMemBlock{samples, static_cast<DWORD>(16 * (i + 1)), i % 2 ? 2u : 1u});
    }
    Block block;
    CVarMemArrayRef ref(nullptr, "ma");
    ref.SetConnector(&input);
    ref.SetDataOffset(kBase);
    ref.InitData(1, block.data);
    for (DWORD j = 0; j < 4; ++j) {
        EXPECT_EQ(block.At<int>(4 * j), 256);
        EXPECT_EQ(block.At<float>(16 + 4 * j), 255.0f);
    }
    const auto table = [&](DWORD at) { return reinterpret_cast<const BYTE*>(block.At<ULONGLONG>(at)); };
    const auto* channels = reinterpret_cast<const DWORD*>(table(32));
    const auto* addresses = reinterpret_cast<const ULONGLONG*>(table(40));
    const auto* sizes = reinterpret_cast<const DWORD*>(table(48));
    const auto* lastIndexes = reinterpret_cast<const float*>(table(56));
    // Aligned SSE loads such as movaps need addresses that are multiples of 16.
    for (DWORD at : {32u, 40u, 48u, 56u})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table(at)) % 16, 0u);
    EXPECT_EQ(addresses[0], reinterpret_cast<std::uintptr_t>(samples));
    EXPECT_EQ(sizes[0], 16u);
    EXPECT_EQ(lastIndexes[0], 3.0f);
    // A missing block keeps its slot with address and size 0, so the entries after it do not shift
    // to other indexes.
    EXPECT_EQ(addresses[1], 0u) << "a missing block";
    EXPECT_EQ(sizes[1], 0u);
    EXPECT_EQ(channels[255], 2u);
    EXPECT_EQ(sizes[255], 16u * 256);
    EXPECT_EQ(lastIndexes[255], 16.0f * 256 / 8 - 1);
}

// A reference is added as position, addend and then line, but the text shows line first: (12, 4,
// 1) appears as "1.12,". The addend is left out, and the order is that of adding, not sorted. An
// index outside the list gives null.
TEST(Var, ReferencesAndTheirText)
{
    CVarFloat f(nullptr, "x", {});
    EXPECT_EQ(f.GetReferencesText(), "");
    f.AddReference(12, 4, 1);
    f.AddReference(4, 0, 0);
    EXPECT_EQ(f.GetReferencesText(), "  1.12,0.4,\r\n");
    EXPECT_EQ(f.GetReference(-1), nullptr);
    EXPECT_EQ(f.GetReference(2), nullptr);
    EXPECT_EQ(f.GetReference(0)->addend, 4);
}

// Scalars show their four lanes, and arrays show their count followed by how they are filled.
// References follow on a line of their own after the declaration.
TEST(Var, DeclarationTexts)
{
    CVarFloat f(nullptr, "f", {Bits(1.0f), Bits(-0.5f), 0, Bits(2.25f)});
    f.AddReference(3, 0, 2);
    CVarInt i(nullptr, "i", {1, -2, 3, 0});
    CVarDouble d(nullptr, "d", {Bits(0.125), 0, 0, 0});
    CVarFloatArray zero(nullptr, "za", 8);
    CVarFloatArray values(nullptr, "va", 2);
    values.SetMode(InitValues);
    values.SetInitialValues({Bits(1.0f), 0, 0, 0});
    CVarDoubleArray random(nullptr, "ra", 3);
    random.SetMode(InitRandom);
    random.SetRandomRange(-1.0, 1.0);
    CVarIntArray ints(nullptr, "ia", 4);
    ints.SetMode(InitRandom);
    ints.SetRandomRange(0, 9);
    CVarIntArray intValues(nullptr, "iv", 1);
    intValues.SetMode(InitValues);
    intValues.SetInitialValues({5, 6, 7, 8});
    // An array filled from its input gives only its name and count, without the line end that the
    // other texts carry.
    CVarFloatArray fromInput(nullptr, "fi", 16);
    fromInput.SetMode(InitFromInput);
    CVarMemArrayRef mem(nullptr, "mem");

    const std::pair<const CVar*, const char*> cases[] = {
        {&f, "f={1.000000,-0.500000,0.000000,2.250000}\r\n  2.3,\r\n"},
        {&i, "i={1,-2,3,0}\r\n"},
        {&d, "d={0.125000,0.000000,0.000000,0.000000}\r\n"},
        {&zero, "za[8]=Zero\r\n"},
        {&values, "va[2]={1.000000,0.000000,0.000000,0.000000}\r\n"},
        {&random, "ra[3]=rand(-1.000000,1.000000)\r\n"},
        {&ints, "ia[4]=rand(0,9)\r\n"},
        {&intValues, "iv[1]={5,6,7,8}\r\n"},
        {&fromInput, "fi[16]"},
        {&mem, "mem\r\n"},
    };
    for (auto [var, text] : cases)
        EXPECT_EQ(var->GetDeclarationText(), text);
}

// A clone belongs to the owner passed in, not to the original's owner. Comparing declaration texts
// also covers the reference of i and the random range of a, since both are part of the text.
TEST(Var, ClonesKeepNameLanesOffsetAndReferences)
{
    CVarInt i(nullptr, "i", {1, 2, 3, 4});
    i.SetDataOffset(12624);
    i.AddReference(8, 4, 2);
    CVarIntArray a(nullptr, "a", 5);
    a.SetMode(InitRandom);
    a.SetRandomRange(1, 6);
    a.SetDataOffset(12640);
    CVarMemArrayRef m(nullptr, "m");
    m.SetInputIndex(2);

    CAsmCode* const owner = reinterpret_cast<CAsmCode*>(0x10); // only stored
    for (const CVar* original :
         {static_cast<const CVar*>(&i), static_cast<const CVar*>(&a), static_cast<const CVar*>(&m)}) {
        std::unique_ptr<CVar> copy = original->Clone(owner);
        EXPECT_EQ(copy->GetOwner(), owner);
        EXPECT_EQ(copy->GetKind(), original->GetKind());
        EXPECT_EQ(copy->GetDeclarationText(), original->GetDeclarationText());
        EXPECT_EQ(copy->GetDataOffset(), original->GetDataOffset());
        EXPECT_EQ(copy->GetByteSize(), original->GetByteSize());
        EXPECT_EQ(copy->GetConnector(), nullptr);
    }
    // The temporary clone lives until the end of the full expression, so the raw pointer is valid
    // for the call. The input index is checked by itself because it does not appear in the
    // declaration text.
    EXPECT_EQ(static_cast<CVarInt*>(i.Clone(owner).get())->GetLanes()[3], 4);
    EXPECT_EQ(static_cast<CVarMemArrayRef*>(m.Clone(owner).get())->GetInputIndex(), 2);
}

TEST(Var, LargeArraysWarnOnlyWhenTheyClaimTheWarningAndKeepTheirCount)
{
    // The warning is shown once per process: an earlier test may have
    // claimed it already, so this one answers the claim itself.
    static bool claimed;
    // A static outlives a run of the test, so it must be reset for the case where the tests are
    // repeated in one process.
    claimed = false;
    EngineServices services;
    // The exchange returns the old value: the first call finds false and grants the claim, and
    // later calls find true and refuse it.
    services.claimLargeArrayWarning = [] { return !std::exchange(claimed, true); };
    SetEngineServices(services);
    int boxes = 0;
    qm::ScopedMessageBoxHandler handler([&](const qm::MessageBoxRequest& request) {
        ++boxes;
        EXPECT_EQ(request.type & MB_TYPEMASK, MB_OK);
        return IDOK;
    });
    // An array of exactly the limit does not even ask for the claim. One element more asks, gets
    // it and shows the box; the third array is larger still but is refused the claim, so the count
    // stays at 1.
    CVarFloatArray small(nullptr, "s", kLargeArrayElementCount);
    EXPECT_FALSE(claimed);
    CVarFloatArray big(nullptr, "b", kLargeArrayElementCount + 1);
    CVarDoubleArray bigger(nullptr, "d", 2 * kLargeArrayElementCount);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(big.GetCount(), kLargeArrayElementCount + 1);
    // Each element takes four lanes of 8 bytes, 32 in all. The warning does not cut the array
    // down.
    EXPECT_EQ(bigger.GetByteSize(), 2 * kLargeArrayElementCount * 32);
    // Later tests must not run against the claim function installed above.
    SetEngineServices({});
}

TEST(Var, WithoutAnEngineTheLargeArrayWarningIsClaimedOnce)
{
    SetEngineServices({});
    EngineClaimLargeArrayWarning(); // the first claim of the process, unless an earlier test made it
    EXPECT_FALSE(EngineClaimLargeArrayWarning());
    EXPECT_FALSE(EngineClaimLargeArrayWarning());
}

} // namespace
