// The editor's link handle: neutral answers for an empty handle, bend points
// added where the click is, moved within the schematic, removed and
// replaced, and the nearest point of a link for hover marks.

#include "ModelFixture.h"

#include "model/LinkPoints.h"
#include "model/LinkRef.h"
#include "platform/WindowInput.h"

#include <cmath>

namespace {

using namespace qmtest;

constexpr float kZoom = 8.0f;

class LinkRefTest : public ModelTest {
protected:
    LinkRefTest()
    {
        from = AddProbe(4, 4);
        to = AddProbe(40, 20);
        link = CLinkRef(Connect(from, 0, to, 0));
    }
    ~LinkRefTest() override { qm::NoteModifiers(false, false, false); }

    PointF Scaled(const PointF& p) const { return PointF(p.X * kZoom, p.Y * kZoom); }

    CProbe* from = nullptr;
    CProbe* to = nullptr;
    CLinkRef link;
};

TEST_F(LinkRefTest, AnEmptyHandleAnswersNeutralValues)
{
    const CLinkRef empty;
    EXPECT_TRUE(empty.GetSource().IsEmpty());
    EXPECT_EQ(empty.GetSourceType(), 0);
    EXPECT_EQ(empty.GetOutputPinNumber(), 0);
    EXPECT_EQ(empty.GetOutputOrder(), -1);
    EXPECT_EQ(empty.GetInputOrder(), -1);
    EXPECT_EQ(empty.GetColour(1.0f), 0x80000000u);
    EXPECT_FALSE(empty.IsStraight());
    EXPECT_FLOAT_EQ(empty.GetTension(), GetModelPreferences().linkCurvature);
    EXPECT_FALSE(empty.HasBendPoints());
    EXPECT_EQ(empty.AddBendPoint(PointF(10, 10), kZoom), -1);
    PointF pos;
    EXPECT_EQ(empty.HitTestBendPoint(PointF(0, 0), 100, kZoom, pos), -1);
    EXPECT_FALSE(empty.HitTest(PointF(0, 0), kZoom));
    PointF nearest(5, 5), normal;
    EXPECT_EQ(empty.FindNearestPoint(PointF(1, 1), kZoom, nearest, normal), 1.0e38f);
    EXPECT_EQ(nearest.X, 0);
    EXPECT_EQ(normal.Y, 1);
    EXPECT_TRUE(empty.GetViewRect(kZoom).IsEmptyArea());
}

TEST_F(LinkRefTest, AClickOnTheLinkAddsABendPointThere)
{
    const PointF a = link.GetSourcePos(), b = link.GetTargetPos();
    EXPECT_TRUE(link.GetSource() == CModuleRef(from));
    EXPECT_TRUE(link.GetTarget() == CModuleRef(to));
    const PointF middle = Scaled(PointF((a.X + b.X) / 2, (a.Y + b.Y) / 2));
    ASSERT_TRUE(link.HitTest(middle, kZoom));
    EXPECT_FALSE(link.HitTest(PointF(middle.X, middle.Y + 40), kZoom));
    EXPECT_EQ(link.AddBendPoint(middle, kZoom), 0);
    ASSERT_TRUE(link.HasBendPoints());
    ASSERT_EQ(link.GetBendPoints(kZoom).size(), 1u);
    EXPECT_EQ(link.GetBendPoints(1)[0].X, std::round((a.X + b.X) / 2));
    EXPECT_FALSE(link.IsStraight());
    // A second point on the segment after the first goes after it.
    const PointF late = Scaled(PointF((a.X + 3 * b.X) / 4, (a.Y + 3 * b.Y) / 4));
    EXPECT_EQ(link.AddBendPoint(late, kZoom), 1);
    EXPECT_EQ(link.GetBendPoints(kZoom).size(), 2u);
    link.RemoveBendPoint(1);
    link.RemoveBendPoint(0);
    EXPECT_FALSE(link.HasBendPoints()) << "the list goes with its last point";

    // With Shift and Ctrl held, a first bend point makes the link straight.
    qm::NoteModifiers(true, true, false);
    EXPECT_EQ(link.AddBendPoint(middle, kZoom), 0);
    EXPECT_TRUE(link.IsStraight());
    EXPECT_FLOAT_EQ(link.GetTension(), 0.0f);
}

TEST_F(LinkRefTest, BendPointsAreMovedWithinTheSchematicAndReplacedOrRemovedAsAList)
{
    link.SetBendPoints({PointF(10.6f * kZoom, 20.2f * kZoom), PointF(12 * kZoom, 20 * kZoom)}, kZoom);
    std::vector<PointF> grid;
    link.AppendBendPoints(grid);
    ASSERT_EQ(grid.size(), 2u);
    EXPECT_EQ(grid[0].X, 11);
    EXPECT_EQ(grid[0].Y, 20);
    const struct {
        PointF to;
        float x, y;
    } moves[] = {
        {{-5 * kZoom, 3 * kZoom}, 0, 3},
        {{40000 * kZoom, 3.4f * kZoom}, 32767, 3},
        {{7.5f * kZoom, 9 * kZoom}, 8, 9},
    };
    for (const auto& move : moves) {
        link.MoveBendPoint(0, move.to, kZoom);
        const std::vector<PointF> points = link.GetBendPoints(1);
        EXPECT_EQ(points[0].X, move.x);
        EXPECT_EQ(points[0].Y, move.y);
    }
    link.MoveBendPoint(5, PointF(0, 0), kZoom); // no such point: nothing
    link.OffsetBendPoints(2.9f, -1.9f);
    EXPECT_EQ(link.GetBendPoints(1)[0].X, 10);
    EXPECT_EQ(link.GetBendPoints(1)[0].Y, 8);

    // Two bend points within the radius: the first in order.
    link.SetBendPoints({PointF(80, 80), PointF(88, 80)}, kZoom); // grid (10, 10) and (11, 10)
    PointF pos;
    EXPECT_EQ(link.HitTestBendPoint(PointF(84, 80), 5, kZoom, pos), 0) << "both within 5";
    EXPECT_EQ(pos.X, 80);
    EXPECT_EQ(link.HitTestBendPoint(PointF(86, 80), 5, kZoom, pos), 1);
    EXPECT_EQ(pos.X, 88);
    EXPECT_EQ(link.HitTestBendPoint(PointF(93, 80), 5, kZoom, pos), -1) << "the square is half-open";
    EXPECT_EQ(link.HitTestBendPoint(PointF(83, 75), 5, kZoom, pos), 0) << "its top edge belongs to it";
    link.SetBendPoints({}, kZoom);
    EXPECT_FALSE(link.HasBendPoints());
}

TEST_F(LinkRefTest, TheNearestPointBesideTheLastSegmentLiesOnItWithItsNormal)
{
    // A straight link through two bend points whose last segment runs
    // 20 units level into the target.
    const PointF a = link.GetSourcePos(), b = link.GetTargetPos();
    link.SetBendPoints({Scaled(PointF(a.X, a.Y + 30)), Scaled(PointF(b.X - 20, b.Y))}, kZoom);
    if (!link.IsStraight())
        link.ToggleStraight();
    const PointF middle = Scaled(PointF(b.X - 10, b.Y));
    PointF nearest, normal;
    const float distance = link.FindNearestPoint(PointF(middle.X, middle.Y + 3), kZoom, nearest, normal);
    EXPECT_NEAR(distance, 3.0f, 1e-3f);
    EXPECT_NEAR(nearest.X, middle.X, 1e-3f);
    EXPECT_NEAR(nearest.Y, middle.Y, 1e-3f);
    EXPECT_NEAR(std::hypot(normal.X, normal.Y), 1.0f, 1e-5f);
    EXPECT_NEAR(normal.X, 0.0f, 1e-5f);
    // Beyond the target the end point is nearest.
    const float past = link.FindNearestPoint(Scaled(PointF(b.X + 5, b.Y)), kZoom, nearest, normal);
    EXPECT_NEAR(past, 5 * kZoom, 1e-2f);
    EXPECT_NEAR(nearest.X, b.X * kZoom, 1e-3f);

    // Without bend points the view rectangle spans the two ends.
    link.SetBendPoints({}, kZoom);
    const RectF rect = link.GetViewRect(kZoom);
    EXPECT_EQ(rect.X, std::min(a.X, b.X) * kZoom);
    EXPECT_EQ(rect.Width, std::fabs(b.X - a.X) * kZoom);
}

} // namespace
