// Section, shift, extremes, normalisation, decibels, resampling and the
// copy into a memory block.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/floatarrays/InstFloatArrayOperations.h"
#include "components/data/floats/FloatPulls.h"

#include <climits>
#include <cmath>

namespace {

using namespace qmtest;

// Adds the wiring that these tests repeat: a source holding a value is linked to an input of the
// component under test. The source is returned so that a test can change its value later; the
// component notices that only when it pulls again.
class FloatArrayTest : public AdaptiveFixture {
protected:
    // An empty optional makes a source without an array, which is a different case from an array
    // of length zero. The extremes test uses both.
    CSource* ArrayInto(CInst* c, std::optional<FloatArray> values, int input = 0)
    {
        CSource* source = Source(ctFloatArray);
        source->floats = std::move(values);
        Link(source, 0, c, input);
        return source;
    }
    CSource* IntInto(CInst* c, int input, int value)
    {
        CSource* source = Source(ctInt);
        source->i = value;
        Link(source, 0, c, input);
        return source;
    }
    // Pulls with a new id and hands out the component's own array, not a copy, so a reference kept
    // across a later trigger may show the new contents. The component has to answer with an array,
    // since the pointer is dereferenced directly.
    const FloatArray& Result(CInst* c) { return *c->R2L_GetFloatArray(Id(), 0); }
};

TEST_F(FloatArrayTest, SectionTakesFromTheStartForTheLength)
{
    // Input 1 takes the length and input 2 the start. A length that runs past the end is cut, so
    // start 3 with length 10 gives {4, 5}. Lengths of 0 and below count as 1: start 2 with length
    // -4 gives {3}. A start at the end of the array leaves an empty result, and then no trigger is
    // passed on.
    const struct {
        int start, length;
        FloatArray expected;
        bool fires;
    } cases[] = {
        {1, 3, {2, 3, 4}, true}, {3, 10, {4, 5}, true}, {5, 2, {}, false}, {0, 0, {1}, true}, {2, -4, {3}, true},
    };
    for (const auto& c : cases) {
        CInst* section = Add(168);
        ArrayInto(section, FloatArray{1, 2, 3, 4, 5});
        IntInto(section, 1, c.length);
        IntInto(section, 2, c.start);
        CSink* sink = Sink(section);
        section->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(Result(section), c.expected) << c.start << " " << c.length;
        EXPECT_EQ(sink->triggers.size(), c.fires ? 1u : 0u) << c.start;
    }

    // A negative start is ignored; initialisation computes from the inputs.
    CInst* section = Add(168);
    // The length input stays unlinked here, and the section is then one element long: start 2
    // gives {3}.
    CSource* start = IntInto(section, 2, 2);
    ArrayInto(section, FloatArray{1, 2, 3, 4, 5});
    section->Initialise();
    EXPECT_EQ(Result(section), (FloatArray{3}));
    start->i = -1;
    // The source already holds -1 when this trigger arrives at the start input, so the check shows
    // that the former result survives a refused start.
    section->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(Result(section), (FloatArray{3}));
}

TEST_F(FloatArrayTest, ShiftRotatesRightByAnyAmount)
{
    // The shift is reduced by the length of 5 before it is used: 7 acts as 2, and -1 as 4. INT_MIN
    // leaves a remainder of -3, which is a shift to the right by 2, and INT_MAX leaves 2 as well.
    // INT_MIN also guards against code that negates the shift, because its positive counterpart
    // doesn't fit an int.
    const struct {
        int shift;
        FloatArray expected;
    } cases[] = {
        {2, {4, 5, 1, 2, 3}}, {-1, {2, 3, 4, 5, 1}},      {7, {4, 5, 1, 2, 3}},       {5, {1, 2, 3, 4, 5}},
        {0, {1, 2, 3, 4, 5}}, {INT_MIN, {4, 5, 1, 2, 3}}, {INT_MAX, {4, 5, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        CInst* shift = Add(454);
        ArrayInto(shift, FloatArray{1, 2, 3, 4, 5});
        IntInto(shift, 1, c.shift);
        CSink* sink = Sink(shift);
        // The array and the shift are linked to inputs 0 and 1, and the trigger that makes the
        // component compute goes to input 2.
        shift->L2R_TriggerId(Id(), 2);
        EXPECT_EQ(Result(shift), c.expected) << c.shift;
        EXPECT_EQ(sink->triggers.size(), 1u);
    }

    // A huge negative shift of a one-element array returns at once.
    CInst* one = Add(454);
    ArrayInto(one, FloatArray{9});
    // Going round one element at a time would take two billion passes. Reduced by a length of 1,
    // the shift is 0.
    IntInto(one, 1, -2000000000);
    one->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(Result(one), (FloatArray{9}));

    // The first pull computes; later pulls answer the result.
    CInst* lazy = Add(454);
    CSource* source = ArrayInto(lazy, FloatArray{1, 2});
    IntInto(lazy, 1, 1);
    EXPECT_EQ(Result(lazy), (FloatArray{2, 1}));
    // No trigger follows this change, so the pull must still answer the rotation of {1, 2}.
    source->floats = FloatArray{5, 6, 7};
    EXPECT_EQ(Result(lazy), (FloatArray{2, 1}));
}

TEST_F(FloatArrayTest, ExtremesGiveTheFirstPositionAndTheValue)
{
    // Type 232 looks for the largest element and 550 for the smallest; output 0 gives the position
    // and output 1 the value. Of equal elements the first wins, so {3, 7, 7, 1} answers position
    // 1. A leading NaN stays the extreme because comparisons with it are false. Read as an
    // integer, -2.7 is cut to -2, while NaN and 1e20, which no int can hold, give INT_MIN. An
    // empty array and no array both give zeros.
    const struct {
        short type;
        std::optional<FloatArray> array;
        int index;
        float value;
        int truncated;
    } cases[] = {
        {232, FloatArray{3, 7, 7, 1}, 1, 7, 7},
        {550, FloatArray{3, 1, 7, 1}, 1, 1, 1},
        {550, FloatArray{}, 0, 0, 0},
        {232, std::nullopt, 0, 0, 0},
        {232, FloatArray{-5, -2.7f}, 1, -2.7f, -2},
        {550, FloatArray{NAN, 4}, 0, NAN, INT_MIN},
        {232, FloatArray{1e20f}, 0, 1e20f, INT_MIN},
    };
    for (const auto& c : cases) {
        CInst* extreme = Add(c.type);
        ArrayInto(extreme, c.array);
        CSink* first = Sink(extreme, 0);
        CSink* second = Sink(extreme, 1);
        extreme->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(extreme->R2L_GetInt(Id(), 0), c.index) << c.type;
        EXPECT_EQ(extreme->R2L_GetFloat(Id(), 0), static_cast<float>(c.index));
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(extreme->R2L_GetFloat(Id(), 1)));
        else
            EXPECT_EQ(extreme->R2L_GetFloat(Id(), 1), c.value);
        EXPECT_EQ(extreme->R2L_GetInt(Id(), 1), c.truncated);
        // Index 2 lies beyond the two outputs read above and answers 0.
        EXPECT_EQ(extreme->R2L_GetInt(Id(), 2), 0);
        ASSERT_EQ(first->triggers.size(), 1u);
        ASSERT_EQ(second->triggers.size(), 1u);
        // Both outputs must fire with the same id, so that a receiver linked to both can see that
        // the triggers belong to one wave.
        EXPECT_EQ(first->triggers[0].first, second->triggers[0].first);
    }
}

TEST_F(FloatArrayTest, NormScalesToAPeakOfOneAndIsSaved)
{
    CInst* norm = Add(195);
    CSource* source = ArrayInto(norm, FloatArray{1, -4, 2});
    // The elements are divided by the largest magnitude, here 4, which comes from the negative
    // element. Signs are kept: 1/4, -4/4 and 2/4.
    EXPECT_EQ(Result(norm), (FloatArray{0.25f, -1, 0.5f}));
    source->floats = FloatArray{0, 0};
    // The peak is 0 now. The elements must stay 0 and not become the NaN that 0/0 would give.
    norm->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(Result(norm), (FloatArray{0, 0}));
    source->floats = FloatArray{2, 8};
    norm->L2R_TriggerId(Id(), 0);
    const std::vector<BYTE> bytes = SaveDataOf(*norm);
    EXPECT_EQ(bytes, (std::vector<BYTE>{2, 0, 0, 0, 0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3F}));
    // No source is linked to the loaded component, so the array it answers can come only from the
    // saved bytes. Initialise must therefore keep a restored result and not compute over it.
    CInst* loaded = LoadInto(195, bytes, 102);
    loaded->Initialise();
    EXPECT_EQ(Result(loaded), (FloatArray{0.25f, 1}));

    // Older files hold nothing: the result is computed at initialisation.
    CInst* old = LoadInto(195, {}, 101);
    ArrayInto(old, FloatArray{-2, 1});
    // The array has to be linked before this call, because with no saved data the result is
    // computed here: {-2, 1} divided by 2.
    old->Initialise();
    EXPECT_EQ(Result(old), (FloatArray{-1, 0.5f}));
}

TEST_F(FloatArrayTest, DecibelsOfPowersOfTen)
{
    CInst* db = Add(229);
    ArrayInto(db, FloatArray{1, 10, 100, 0, -1});
    // The values are 20 times the decimal logarithm, so 10 gives 20 and 100 gives 40. Zero and
    // negative elements aren't clamped: they give minus infinity and NaN, and whatever reads the
    // array must cope with both.
    const FloatArray& result = Result(db);
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0], 0.0f);
    EXPECT_NEAR(result[1], 20.0f, 2e-5f);
    EXPECT_NEAR(result[2], 40.0f, 4e-5f);
    EXPECT_TRUE(std::isinf(result[3]) && result[3] < 0);
    EXPECT_TRUE(std::isnan(result[4]));
}

TEST_F(FloatArrayTest, ResampleInterpolatesNearestLinearAndCubic)
{
    // Mode 0 takes the nearest element, 1 is linear and 2 cubic. Without wrapping, the last output
    // falls on the last element: {0, 10} at size 3 is read at positions 0, 1/2 and 1. With
    // wrapping, the step is 2/3, so the positions are 0, 2/3 and 4/3, and the last one lies a
    // third of the way from 10 back to 0, at 20/3. Size 1 gives the first element, and an empty
    // array gives zeros.
    const struct {
        FloatArray array;
        int size, mode;
        bool wrap;
        FloatArray expected;
    } cases[] = {
        {{0, 10}, 3, 1, false, {0, 5, 10}},
        {{0, 10}, 3, 1, true, {0, 20.0f / 3, 20.0f / 3}},
        {{1, 2, 3, 4}, 2, 0, false, {1, 4}},
        {{1, 2, 3, 4}, 1, 1, false, {1}},
        {{}, 4, 1, false, {0, 0, 0, 0}},
        // Catmull-Rom through a line: the line inside, and at the ends (which
        // repeat the edge elements) y0 + t (y1 - ym) / 2 + t^2 (ym - 5 y0 / 2 +
        // 2 y1 - y2 / 2) + t^3 (3 (y0 - y1) / 2 + (y2 - ym) / 2) at t = 1/2.
        {{0, 1, 2, 3}, 7, 2, false, {0, 0.4375f, 1, 1.5f, 2, 2.5625f, 3}},
        {{0, 10}, 3, 9, false, {0, 5, 10}}, // modes above 2 are cubic
        {{5, 5, 5}, 5, 2, true, {5, 5, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        CInst* resample = Add(529);
        ArrayInto(resample, c.array);
        IntInto(resample, 1, c.size);
        IntInto(resample, 2, c.mode);
        CSource* wrap = Source(ctBoolean);
        wrap->b = c.wrap;
        Link(wrap, 0, resample, 3);
        const FloatArray& result = Result(resample);
        ASSERT_EQ(result.size(), c.expected.size()) << c.size << " " << c.mode;
        for (std::size_t i = 0; i < result.size(); ++i)
            EXPECT_NEAR(result[i], c.expected[i], 1e-5f) << i << " of mode " << c.mode;
    }

    // No array or size 0: empty and silent; huge sizes are cut.
    CInst* resample = Add(529);
    CSink* sink = Sink(resample);
    // The array input stays unlinked and the size is 0, unlike the linked empty array in the
    // table, which at size 4 gives four zeros.
    IntInto(resample, 1, 0);
    resample->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(Result(resample).empty());
    EXPECT_TRUE(sink->triggers.empty());

    // A size from an input of 2^31 - 1 allocates no 8 GB.
    CInst* huge = Add(529);
    ArrayInto(huge, FloatArray{1, 2});
    IntInto(huge, 1, INT_MAX);
    EXPECT_EQ(Result(huge).size(), static_cast<std::size_t>(kMaxComputedArrayLength));
}

// Linear resampling without wrapping never blends the end towards the
// first element, even when the single-precision step sum passes the end.
TEST_F(FloatArrayTest, ResampleWithoutWrapClampsAtTheEnd)
{
    // Each element equals its own index, so an output value can be read as the position it was
    // taken from. A blend with element 0 at the end would show as a drop, which the rising check
    // below catches.
    FloatArray ramp(1000);
    for (int i = 0; i < 1000; ++i)
        ramp[i] = static_cast<float>(i);
    // The sizes cover strong shrinking, steps just above and just below 1, and enlarging. With
    // 4097 outputs the rounding errors of the step have the longest way to add up.
    for (int size : {3, 7, 999, 1001, 4097}) {
        CInst* resample = Add(529);
        ArrayInto(resample, ramp);
        IntInto(resample, 1, size);
        IntInto(resample, 2, 1);
        const FloatArray& result = Result(resample);
        ASSERT_EQ(result.size(), static_cast<std::size_t>(size));
        for (int i = 1; i < size; ++i)
            ASSERT_GE(result[i], result[i - 1]) << size << " at " << i;
        EXPECT_NEAR(result.back(), 999.0f, 0.05f) << size;
    }
}

TEST_F(FloatArrayTest, MemoryCopyMakesAPaddedMonoBlockAndReplacesTheOldOneAfterFiring)
{
    CInst* copy = Add(457);
    CSource* source = ArrayInto(copy, FloatArray{1, 2, 3, 4, 5});
    CMemBlock* block = copy->R2L_GetMem(Id(), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetSize(), 20);
    EXPECT_EQ(block->GetChannels(), 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->GetData()) % 16, 0u);
    // The loop reads eight floats although the size is 20 bytes, or five floats. The memory must
    // therefore reach to 32 bytes, the next multiple of 16, with zeros after the data, while
    // GetSize still reports the unpadded length.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(block->GetFloats()[k], k < 5 ? static_cast<float>(k + 1) : 0.0f) << k;

    // The old block is still alive while the output fires.
    struct CBlockSink : IMemBlockReferrer {
        void OnMemBlockReleased(CMemBlock*) override { ++released; }
        int released = 0;
    } referrer;
    // The referrer is registered on the old block before the source is emptied, so its counter
    // shows when that block goes. An empty array makes no new block: the pull then answers null,
    // and the release must be reported exactly once.
    block->AddReferrer(&referrer);
    source->floats = FloatArray{};
    copy->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(copy->R2L_GetMem(Id(), 0), nullptr);
    EXPECT_EQ(referrer.released, 1);
}

} // namespace
