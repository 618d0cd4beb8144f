/*
 * Checks the arithmetic of the integer rectangle CRect and the floating-point RectF against worked
 * numbers. A CRect is built from four edges, or from a point and a size, while a RectF holds a
 * position and a size, so the same four numbers mean different areas in the two halves. Pairs of
 * rectangles and points run through tables of cases. The tests of moves instead carry one
 * rectangle through successive calls, so their statements depend on the order they stand in.
 */
#include "platform/Geometry.h"

#include <gtest/gtest.h>

namespace {

// Shared by the intersection and union tables: answer is the return value wanted, expected what
// the call must leave in its target.
struct RectPairCase {
    CRect a;
    CRect b;
    CRect expected;
    bool answer;
};

TEST(CRect, IntersectRect)
{
    const RectPairCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, true},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
        // Touching edges share no pixel: right and bottom are exclusive.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, false},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, false},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that a call returning false still overwrites its target with
        // zeros.
        CRect r(-1, -1, -1, -1);
        EXPECT_EQ(r.IntersectRect(c.a, c.b), c.answer);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(CRect, UnionRectIgnoresEmptyRectangles)
{
    // An empty operand must not stretch the result: {100, 100, 100, 200} has no width, so the
    // union stays {2, 2, 8, 8}. In the last case both are empty, the second because its right edge
    // 4 lies left of 5.
    const RectPairCase cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 20}, {0, 0, 15, 20}, true},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 30, 30}, true},
        {{0, 0, 0, 0}, {5, 5, 15, 20}, {5, 5, 15, 20}, true},
        {{2, 2, 8, 8}, {100, 100, 100, 200}, {2, 2, 8, 8}, true},
        {{1, 1, 1, 1}, {5, 5, 4, 9}, {0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        CRect r(-1, -1, -1, -1);
        EXPECT_EQ(r.UnionRect(c.a, c.b), c.answer);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(CRect, PointsOnTheRightAndBottomEdgeAreOutside)
{
    const CRect r(10, 20, 30, 40);
    const struct {
        CPoint p;
        bool inside;
    } cases[] = {
        {{10, 20}, true}, {{29, 39}, true}, {{30, 20}, false}, {{10, 40}, false}, {{9, 25}, false}, {{15, 19}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.PtInRect(c.p), c.inside) << c.p.x << "," << c.p.y;
}

// Null means all four edges are zero; empty needs only a width or height of zero or less.
TEST(CRect, EmptyAndNull)
{
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_TRUE(CRect().IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 5, 10).IsRectEmpty());
    EXPECT_TRUE(CRect(5, 5, 2, 10).IsRectEmpty());
    EXPECT_FALSE(CRect(5, 5, 5, 10).IsRectNull());
    EXPECT_FALSE(CRect(5, 5, 6, 6).IsRectEmpty());
}

TEST(CRect, SizesPointsAndMoves)
{
    CRect r(CPoint(10, 20), CSize(30, 40));
    EXPECT_EQ(r, CRect(10, 20, 40, 60));
    EXPECT_EQ(r.Width(), 30);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(30, 40));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(40, 60));
    EXPECT_EQ(r.CenterPoint(), CPoint(25, 40));

    r.OffsetRect(-10, 5);
    EXPECT_EQ(r, CRect(0, 25, 30, 65));
    // Each edge moves outwards, so the width grows by twice the amount: 30 + 2 * 2 = 34.
    r.InflateRect(2, 3);
    EXPECT_EQ(r, CRect(-2, 22, 32, 68));
    r.DeflateRect(2, 3);
    EXPECT_EQ(r, CRect(0, 25, 30, 65));
    // Four amounts go to left, top, right and bottom in turn: 0 - 1, 25 - 2, 30 + 3, 65 + 4.
    r.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(-1, 23, 33, 69));
    EXPECT_NE(r, CRect(0, 25, 30, 65));

    CRect turned(30, 40, 10, 20);
    turned.NormalizeRect();
    EXPECT_EQ(turned, CRect(10, 20, 30, 40));
    turned.SetRectEmpty();
    EXPECT_TRUE(turned.IsRectNull());
}

TEST(CRect, CenterPointOfNegativeCoordinatesTruncatesTowardsZero)
{
    // The middle is -3 / 2 = -1.5, which gives -1; rounding down, as an arithmetic shift does,
    // would give -2.
    EXPECT_EQ(CRect(-3, -3, 0, 0).CenterPoint(), CPoint(-1, -1));
}

TEST(RectF, EdgesAndContains)
{
    const RectF r(1.5f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(r.GetLeft(), 1.5f);
    EXPECT_EQ(r.GetTop(), 2.0f);
    EXPECT_EQ(r.GetRight(), 4.5f);
    EXPECT_EQ(r.GetBottom(), 6.0f);
    const struct {
        PointF p;
        bool inside;
    } cases[] = {
        {{1.5f, 2.0f}, true},  {{4.49f, 5.99f}, true}, {{4.5f, 3.0f}, false},
        {{2.0f, 6.0f}, false}, {{1.49f, 3.0f}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.Contains(c.p), c.inside) << c.p.X << "," << c.p.Y;
    EXPECT_TRUE(r.Contains(RectF(1.5f, 2.0f, 3.0f, 4.0f)));
    EXPECT_TRUE(r.Contains(RectF(2.0f, 3.0f, 1.0f, 1.0f)));
    // The inner right edge is 2 + 3 = 5, past the outer 4.5.
    EXPECT_FALSE(r.Contains(RectF(2.0f, 3.0f, 3.0f, 1.0f)));
}

TEST(RectF, IntersectAndUnion)
{
    // Without overlap the intersection is not zeroed, unlike CRect's. In the last case the left
    // edge is max(0, -4) = 0 and the right min(2, -3) = -3, so the width is -3; only the return
    // value tells that nothing is shared.
    const struct {
        RectF a;
        RectF b;
        RectF intersection;
        bool overlap;
        RectF unionRect;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true, {0, 0, 15, 15}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false, {0, 0, 15, 10}},
        {{0, 0, 2, 2}, {-4, 1, 1, 8}, {0, 1, -3, 1}, false, {-4, 0, 6, 9}},
    };
    for (const auto& c : cases) {
        RectF r;
        EXPECT_EQ(RectF::Intersect(r, c.a, c.b), c.overlap);
        EXPECT_TRUE(r.Equals(c.intersection));
        EXPECT_EQ(c.a.IntersectsWith(c.b), c.overlap);
        // The member form overwrites its own rectangle, hence the copy.
        RectF in = c.a;
        EXPECT_EQ(in.Intersect(c.b), c.overlap);
        EXPECT_TRUE(in.Equals(c.intersection));
        EXPECT_TRUE(RectF::Union(r, c.a, c.b));
        EXPECT_TRUE(r.Equals(c.unionRect));
    }
}

TEST(RectF, MovesAndEmptiness)
{
    RectF r(PointF(1, 2), SizeF(3, 4));
    r.Offset(1, -2);
    EXPECT_TRUE(r.Equals(RectF(2, 0, 3, 4)));
    r.Offset(PointF(-2, 0));
    // The position is back at (0, 0) here, so inflating gives (-1, -0.5) and a size of 3 + 2 * 1
    // by 4 + 2 * 0.5.
    r.Inflate(1, 0.5f);
    EXPECT_TRUE(r.Equals(RectF(-1, -0.5f, 5, 5)));
    EXPECT_FALSE(r.IsEmptyArea());
    EXPECT_TRUE(RectF(0, 0, 0, 5).IsEmptyArea());
    EXPECT_TRUE(RectF(0, 0, 5, -1).IsEmptyArea());
    PointF location;
    SizeF size;
    r.GetLocation(&location);
    r.GetSize(&size);
    EXPECT_TRUE(location.Equals(PointF(-1, -0.5f)));
    EXPECT_TRUE(size.Equals(SizeF(5, 5)));
    EXPECT_TRUE((location + PointF(1, 1)).Equals(PointF(0, 0.5f)));
}

} // namespace
