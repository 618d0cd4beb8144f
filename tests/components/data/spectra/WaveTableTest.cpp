// Band-limited wave tables: sizes, harmonic limits, the mean, reuse of the
// block and the order in which a replaced block goes.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/spectra/InstCreateWaveTable.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

using namespace qmtest;

class WaveTableTest : public AdaptiveFixture {
protected:
    CInst* Tables(const FloatArray& wave, std::optional<IntArray> limits, bool keepDc)
    {
        CInst* w = Add(1178);
        CSource* source = Source(ctFloatArray);
        source->floats = wave;
        Link(source, 0, w, 0);
        CSource* dc = Source(ctBoolean);
        dc->b = keepDc;
        Link(dc, 0, w, 1);
        if (limits) {
            CSource* list = Source(ctIntArray);
            list->ints = limits;
            Link(list, 0, w, 2);
            list_ = list;
        }
        w->Initialise();
        wave_ = source;
        return w;
    }
    static FloatArray Sine(int n, int cycles = 1)
    {
        FloatArray wave(n);
        for (int k = 0; k < n; ++k)
            wave[k] = static_cast<float>(std::sin(2 * std::numbers::pi * cycles * k / n));
        return wave;
    }
    static FloatArray Square(int n, float low, float high)
    {
        FloatArray wave(n);
        for (int k = 0; k < n; ++k)
            wave[k] = k < n / 2 ? high : low;
        return wave;
    }
    static void ExpectTable(const CMemBlock& block, int table, int n, const FloatArray& expected, float tolerance)
    {
        const float* floats = block.GetFloats() + table * n;
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(floats[k], expected[k], tolerance) << "table " << table << " at " << k;
    }

    CSource* wave_ = nullptr;
    CSource* list_ = nullptr;
};

TEST_F(WaveTableTest, SizesFollowTheWaveAndTheList)
{
    const struct {
        int samples;
        int size; // bytes; 0 for no block
    } cases[] = {{1000, 256 * 512 * 4}, {2, 1 * 2 * 4}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        CInst* w = Add(1178);
        CSource* source = Source(ctFloatArray);
        source->floats = FloatArray(c.samples, 0.5f);
        Link(source, 0, w, 0);
        CSink* made = Sink(w, 0);
        CSink* done = Sink(w, 1);
        w->L2R_TriggerId(Id(), 0);
        EXPECT_TRUE(done->triggers.empty()) << "only the create input builds";
        w->L2R_TriggerId(Id(), 3);
        CMemBlock* block = w->R2L_GetMem(Id(), 0);
        EXPECT_EQ(block ? block->GetSize() : 0, c.size) << c.samples;
        if (block) {
            EXPECT_EQ(block->GetChannels(), 1);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->GetData()) % 16, 0u);
        }
        EXPECT_EQ(made->triggers.size(), 1u) << "both outputs fire, also without a block";
        EXPECT_EQ(done->triggers.size(), 1u);
    }

    // 40,000 samples give tables of 16,384, one per listed limit.
    CInst* w = Tables(FloatArray(40000, 0.0f), IntArray{1, 2}, false);
    EXPECT_EQ(w->R2L_GetMem(Id(), 0)->GetSize(), 2 * 16384 * 4);
}

TEST_F(WaveTableTest, HarmonicLimitsShapeEachTable)
{
    const int n = 512;
    const FloatArray sine = Sine(n);
    CInst* w = Tables(sine, IntArray{0, 1, 3, -4, 9999}, false);
    const CMemBlock& block = *w->R2L_GetMem(Id(), 0);
    EXPECT_EQ(block.GetSize(), 5 * n * 4);
    ExpectTable(block, 0, n, FloatArray(n, 0.0f), 1e-6f);
    ExpectTable(block, 1, n, sine, 1e-6f);
    ExpectTable(block, 2, n, sine, 1e-6f);
    ExpectTable(block, 3, n, FloatArray(n, 0.0f), 1e-6f); // below 0 counts as 0
    ExpectTable(block, 4, n, sine, 1e-6f);                // above n / 2 as n / 2

    // A square wave limited to its fundamental is a sine of amplitude 4 / pi.
    const FloatArray square = Square(n, -1.0f, 1.0f);
    CInst* fundamental = Tables(square, IntArray{1}, false);
    const CMemBlock& one = *fundamental->R2L_GetMem(Id(), 0);
    double peak = 0, dot = 0, norm = 0, ref = 0;
    for (int k = 0; k < n; ++k) {
        const double v = one.GetFloats()[k];
        peak = std::max(peak, std::fabs(v));
        dot += v * sine[k];
        norm += v * v;
        ref += double(sine[k]) * sine[k];
    }
    EXPECT_NEAR(dot / std::sqrt(norm * ref), 1.0, 1e-4) << "a sine in phase with the square";
    EXPECT_NEAR(peak, 4 / std::numbers::pi, 0.01) << "the square's fundamental";

    // Keeping the mean of a 0/1 square with the list 0 gives its mean alone.
    CInst* mean = Tables(Square(n, 0.0f, 1.0f), IntArray{0}, true);
    ExpectTable(*mean->R2L_GetMem(Id(), 0), 0, n, FloatArray(n, 0.5f), 1e-6f);
}

TEST_F(WaveTableTest, WithoutAListTableKHoldsHarmonicsUpToK)
{
    const int n = 16;
    FloatArray wave(n);
    for (int k = 0; k < n; ++k)
        wave[k] = static_cast<float>(0.25 + std::sin(2 * std::numbers::pi * k / n)
                                     + 0.5 * std::cos(2 * std::numbers::pi * 3 * k / n));
    CInst* w = Tables(wave, std::nullopt, true);
    const CMemBlock& block = *w->R2L_GetMem(Id(), 0);
    ASSERT_EQ(block.GetSize(), n / 2 * n * 4);
    for (int table = 0; table < n / 2; ++table) {
        FloatArray expected(n);
        for (int k = 0; k < n; ++k)
            expected[k] = static_cast<float>(0.25 + (table >= 1 ? std::sin(2 * std::numbers::pi * k / n) : 0.0)
                                             + (table >= 3 ? 0.5 * std::cos(2 * std::numbers::pi * 3 * k / n) : 0.0));
        ExpectTable(block, table, n, expected, 1e-5f);
    }
}

// The longest cycle, 16,384 samples: harmonics 1, 3, 700 and the Nyquist
// bin 8192 (cos(pi k) = (-1)^k). Without a list the 8,192 tables are cut
// to the 4,096 that fit in 256 MiB; a list may jump up and come down.
TEST_F(WaveTableTest, TheLongestCycleKeepsTheHarmonicsUpToEachTablesLimit)
{
    const int n = 16384;
    const auto part = [n](int harmonic, int k) {
        const double x = 2 * std::numbers::pi * k / n;
        switch (harmonic) {
        case 1: return std::sin(x);
        case 3: return 0.5 * std::sin(3 * x);
        case 700: return 0.25 * std::cos(700 * x);
        default: return k % 2 == 0 ? 0.125 : -0.125;
        }
    };
    FloatArray wave(n);
    for (int k = 0; k < n; ++k)
        wave[k] = static_cast<float>(part(1, k) + part(3, k) + part(700, k) + part(8192, k));
    const auto expected = [&](int limit) {
        FloatArray values(n);
        for (int k = 0; k < n; ++k) {
            double sum = 0;
            for (int harmonic : {1, 3, 700, 8192})
                sum += harmonic <= limit ? part(harmonic, k) : 0.0;
            values[k] = static_cast<float>(sum);
        }
        return values;
    };
    const struct {
        std::optional<IntArray> list;
        std::vector<std::pair<int, int>> tables; // table, its limit
        int count;
    } cases[] = {
        {std::nullopt, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {699, 699}, {700, 700}, {4095, 4095}}, 4096},
        {IntArray{8192, 2, 701, 699, 3, 3, 0, 9000},
         {{0, 8192}, {1, 2}, {2, 701}, {3, 699}, {4, 3}, {5, 3}, {6, 0}, {7, 8192}},
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        CInst* w = Tables(wave, c.list, false);
        const CMemBlock& block = *w->R2L_GetMem(Id(), 0);
        ASSERT_EQ(block.GetSize(), c.count * n * 4);
        for (const auto& [table, limit] : c.tables)
            ExpectTable(block, table, n, expected(limit), 1e-5f);
    }
}

// The block handed out stays the same object when the sizes stay the same;
// a new size publishes the new block, fires, and only then lets the old go.
TEST_F(WaveTableTest, SameSizesReuseTheBlockAndANewBlockReplacesTheOldAfterFiring)
{
    CInst* w = Tables(Sine(64), IntArray{1}, false);
    CMemBlock* first = w->R2L_GetMem(Id(), 0);
    wave_->floats = Sine(64, 2);
    w->L2R_TriggerId(Id(), 3);
    ASSERT_EQ(w->R2L_GetMem(Id(), 0), first);
    ExpectTable(*first, 0, 64, FloatArray(64, 0.0f), 1e-6f); // the new contents: no fundamental

    struct CReferrer : IMemBlockReferrer {
        void OnMemBlockReleased(CMemBlock* block) override { released.push_back(block); }
        std::vector<CMemBlock*> released;
    } referrer;
    first->AddReferrer(&referrer);

    // Records what the block output hands out, and whether the old block is
    // still alive, when each output fires.
    struct CWatch : CSink {
        using CSink::CSink;
        void L2R_TriggerId(int id, short index) override
        {
            CSink::L2R_TriggerId(id, index);
            seen.push_back(table->R2L_GetMem(id, 0));
            oldAlive.push_back(referrer->released.empty());
        }
        CInst* table = nullptr;
        CReferrer* referrer = nullptr;
        std::vector<CMemBlock*> seen;
        std::vector<bool> oldAlive;
    };
    static const bool registered = [] {
        CPrimitiveSymbol& symbol = CreatePrimitiveSymbol(952);
        symbol.SetGeometry(-1.0f, 0.0f, 6.0f, 2.0f);
        symbol.AddInputPin(1, ctTemplate, "in");
        RegisterComponentCreator(952, CreateComponentOf<CWatch>);
        return true;
    }();
    (void)registered;
    auto* watch = Add<CWatch>(952);
    watch->GetInput(0)->SetType(ctTrigger);
    watch->table = w;
    watch->referrer = &referrer;
    Link(w, 1, watch, 0);
    watch->seen.clear();
    watch->oldAlive.clear();

    // A longer list: a new size, a new block.
    CSource* list = Source(ctIntArray);
    list->ints = IntArray{1, 2, 3};
    Link(list, 0, w, 2);
    w->L2R_TriggerId(Id(), 3);
    CMemBlock* second = w->R2L_GetMem(Id(), 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSize(), 3 * 64 * 4);
    ASSERT_EQ(watch->seen.size(), 1u);
    EXPECT_EQ(watch->seen[0], second) << "the done output fires with the new block in place";
    EXPECT_TRUE(watch->oldAlive[0]) << "and the old one still alive";
    EXPECT_EQ(referrer.released, (std::vector<CMemBlock*>{first}));

    // A block whose size only divides out to the same table length is not
    // reused: 5 tables of 512 (10,240 bytes) then 79 of 32 (10,112 bytes),
    // whose size would announce a table more than it holds.
    CInst* other = Tables(Sine(512), IntArray(5, 1), false);
    ASSERT_EQ(other->R2L_GetMem(Id(), 0)->GetSize(), 5 * 512 * 4);
    wave_->floats = Sine(32);
    list_->ints = IntArray(79, 1);
    other->L2R_TriggerId(Id(), 3);
    ASSERT_NE(other->R2L_GetMem(Id(), 0), nullptr);
    EXPECT_EQ(other->R2L_GetMem(Id(), 0)->GetSize(), 79 * 32 * 4);
}

} // namespace
