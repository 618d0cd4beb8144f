// The draw array: strokes drawn between draw triggers while the pen is down.

#include "../adaptive/AdaptiveFixture.h"
#include "components/data/collections/InstFloatArrayDraw.h"
#include "components/data/floats/FloatPulls.h"

#include <climits>

namespace {

using namespace qmtest;

class FloatArrayDrawTest : public AdaptiveFixture {
protected:
    FloatArrayDrawTest()
    {
        draw = Add(613);
        size = Input(ctInt, 0);
        index = Input(ctInt, 1);
        value = Input(ctFloat, 2);
        pen = Input(ctBoolean, 3);
        out = Sink(draw);
        size->i = 5;
        draw->L2R_TriggerId(Id(), 0);
        out->triggers.clear();
    }
    CSource* Input(int type, int input)
    {
        CSource* source = Source(type);
        Link(source, 0, draw, input);
        return source;
    }
    // One draw trigger at the pen's position; whether the array output fired.
    bool DrawAt(int at, float v, bool down = true)
    {
        index->i = at;
        value->f = v;
        pen->b = down;
        out->triggers.clear();
        draw->L2R_TriggerId(Id(), 4);
        return !out->triggers.empty();
    }
    FloatArray Array() { return *draw->R2L_GetFloatArray(Id(), 0); }

    CInst* draw = nullptr;
    CSource *size, *index, *value, *pen;
    CSink* out = nullptr;
};

TEST_F(FloatArrayDrawTest, StrokesWriteLinesUpToTheNewPoint)
{
    EXPECT_EQ(Array(), FloatArray(5, 0.0f));
    EXPECT_TRUE(DrawAt(1, 1));
    EXPECT_EQ(Array(), (FloatArray{0, 1, 0, 0, 0}));
    EXPECT_TRUE(DrawAt(3, 3));
    EXPECT_EQ(Array(), (FloatArray{0, 1, 2, 0, 0}));
    EXPECT_TRUE(DrawAt(0, 0));
    EXPECT_EQ(Array(), (FloatArray{0, 1, 2, 3, 0}));
    // A draw that changes nothing does not fire.
    EXPECT_FALSE(DrawAt(0, 0));
    // Lifting the pen ends the stroke and writes nothing.
    EXPECT_FALSE(DrawAt(4, 9, false));
    EXPECT_FALSE(DrawAt(4, 9, false));
    EXPECT_EQ(Array(), (FloatArray{0, 1, 2, 3, 0}));
    // A new stroke starts where the pen comes down; indexes are clamped.
    EXPECT_TRUE(DrawAt(40, 8));
    EXPECT_EQ(Array(), (FloatArray{0, 1, 2, 3, 8}));
    EXPECT_TRUE(DrawAt(-3, 0));
    EXPECT_EQ(Array(), (FloatArray{0, 2, 4, 6, 8}));
}

TEST_F(FloatArrayDrawTest, SizeAndArrayInputs)
{
    const struct {
        FloatArray given;
        FloatArray expected;
    } cases[] = {{{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5}}, {{1, 2}, {1, 2, 0, 0, 0}}};
    CSource* array = Input(ctFloatArray, 5);
    for (const auto& c : cases) {
        array->floats = c.given;
        out->triggers.clear();
        draw->L2R_TriggerId(Id(), 5);
        EXPECT_EQ(Array(), c.expected);
        EXPECT_TRUE(out->triggers.empty());
    }
    array->floats = FloatArray{};
    draw->L2R_TriggerId(Id(), 5);
    EXPECT_EQ(Array(), (FloatArray{1, 2, 0, 0, 0})) << "an empty array changes nothing";

    size->i = 2;
    draw->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(Array(), (FloatArray{1, 2}));
    draw->L2R_TriggerId(Id(), 0);
    size->i = -1;
    draw->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(Array().empty());
    EXPECT_EQ(out->triggers.size(), 2u) << "the same size fires nothing";

    // Saved as the count and the values; the stroke is not saved.
    size->i = 3;
    draw->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(*LoadInto(613, SaveDataOf(*draw), 130)->R2L_GetFloatArray(Id(), 0), FloatArray(3, 0.0f));
}

} // namespace

namespace {

// A size from a link beyond the longest computed array is cut to it.
TEST_F(FloatArrayDrawTest, AHugeSizeIsCutToTheLongestComputedArray)
{
    for (const int huge : {kMaxComputedArrayLength + 1, INT_MAX}) {
        size->i = huge;
        draw->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(Array().size(), static_cast<std::size_t>(kMaxComputedArrayLength)) << huge;
        size->i = 5;
        draw->L2R_TriggerId(Id(), 0);
    }
    EXPECT_TRUE(DrawAt(INT_MAX, 1));
    EXPECT_EQ(Array(), (FloatArray{0, 0, 0, 0, 1}));
}

} // namespace
