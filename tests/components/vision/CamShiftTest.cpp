// Tracking a saturated blue square across a generated clip, starting,
// stopping and restarting, and a frame of another size that fails a step
// without losing the box.

#include "VisionFixture.h"
#include "components/vision/InstCamShift.h"

#include <opencv2/imgproc.hpp>

namespace {

using namespace qmtest;

// Side of the drawn square in pixels; a square drawn at x has its centre near x + 10.
constexpr int kSide = 20;

// Background grey 128 has no saturation, so the square is the one coloured thing in the picture.
// Colours are in BGR order, which makes the default {255, 0, 0} blue.
cv::Mat SquareAt(int x, int y, cv::Size size = {160, 120}, cv::Scalar colour = {255, 0, 0})
{
    cv::Mat frame(size, CV_8UC3, cv::Scalar::all(128));
    cv::rectangle(frame, cv::Rect(x, y, kSide, kSide), colour, cv::FILLED);
    return frame;
}

class CamShiftTest : public VisionFixture {
protected:
    // Wires a frame source, a region source on input 1 and sinks on outputs 0 to 2. The region
    // gets no area here: a test that wants tracking to start must set it before its first Track().
    CamShiftTest()
    {
        tracker = Add(CInstCamShift::kTypeId);
        source = Frames(tracker, SquareAt(20, 50));
        region = Source(ctArea);
        Link(region, 0, tracker, 1);
        box = Sink(tracker, 0);
        angle = Sink(tracker, 1);
        tracking = Sink(tracker, 2);
    }
    // Overwrites the linked source's frame in place; the tracker sees it at the next Track().
    void Show(const cv::Mat& frame) { *source->frame = FrameOf(frame); }
    // The same trigger starts tracking and advances it: the first one learns from the region,
    // later ones follow.
    void Track() { tracker->L2R_TriggerId(Id(), 2); }
    bool Tracking() { return tracker->R2L_GetBoolean(Id(), 2); }
    // The box's centre, or (-1, -1) without a box.
    cv::Point2f Centre()
    {
        // A null area means there is no box, so it is checked before its fields are read.
        const RectF* area = tracker->R2L_GetArea(Id(), 0);
        return area ? cv::Point2f(area->X + area->Width / 2, area->Y + area->Height / 2) : cv::Point2f(-1, -1);
    }

    CInst* tracker = nullptr;
    CFrameSource* source = nullptr;
    CSource* region = nullptr;
    CSink *box = nullptr, *angle = nullptr, *tracking = nullptr;
};

TEST_F(CamShiftTest, FollowsAMovingBlueSquare)
{
    region->area = RectF(20, 50, kSide, kSide);
    Track();
    EXPECT_TRUE(Tracking());
    EXPECT_EQ(tracker->R2L_GetFloat(Id(), 1), 0.0f);
    for (int step = 1; step <= 5; ++step) {
        Show(SquareAt(20 + 4 * step, 50));
        Track();
        const cv::Point2f centre = Centre();
        SCOPED_TRACE(step);
        // At step 5 the square starts at x = 40, so the centre is expected at 50, give or take 3.
        // Moving 4 pixels a step keeps it overlapping the previous box.
        EXPECT_NEAR(centre.x, 20 + 4 * step + kSide / 2.0, 3.0);
        EXPECT_NEAR(centre.y, 50 + kSide / 2.0, 3.0);
    }
    // One trigger from the start plus five from the steps.
    EXPECT_EQ(box->triggers.size(), 6u);
    EXPECT_EQ(angle->triggers.size(), 6u);
    EXPECT_EQ(tracking->triggers.size(), 6u);
}

TEST_F(CamShiftTest, WithoutARegionNothingStartsButTheOutputsFire)
{
    Track();
    EXPECT_FALSE(Tracking());
    EXPECT_EQ(tracker->R2L_GetArea(Id(), 0), nullptr);
    EXPECT_EQ(box->triggers.size(), 1u);
    EXPECT_EQ(tracking->triggers.size(), 1u);
}

TEST_F(CamShiftTest, StopThenStartTracksTheNewObject)
{
    region->area = RectF(20, 50, kSide, kSide);
    Track();
    tracker->L2R_TriggerId(Id(), 3);
    EXPECT_FALSE(Tracking());
    EXPECT_EQ(tracker->R2L_GetArea(Id(), 0), nullptr);
    // One trigger came from Track(), the second from the stop on input 3.
    EXPECT_EQ(tracking->triggers.size(), 2u);
    // A green square elsewhere: the histogram is learnt anew from it.
    Show(SquareAt(100, 20, {160, 120}, {0, 255, 0}));
    region->area = RectF(100, 20, kSide, kSide);
    Track();
    Show(SquareAt(104, 22, {160, 120}, {0, 255, 0}));
    Track();
    // The last square starts at (104, 22), so its centre is (114, 32).
    EXPECT_NEAR(Centre().x, 114, 3.0);
    EXPECT_NEAR(Centre().y, 32, 3.0);
}

TEST_F(CamShiftTest, FrameOfAnotherSizeKeepsTheBoxAndAngle)
{
    region->area = RectF(20, 50, kSide, kSide);
    Track();
    Show(SquareAt(24, 50));
    Track();
    const cv::Point2f before = Centre();
    const float angleBefore = tracker->R2L_GetFloat(Id(), 1);
    // This square's centre would be near (70, 70), far from the old one near (34, 60), so a box
    // that wrongly moved would show.
    Show(SquareAt(60, 60, {320, 240}));
    Track();
    EXPECT_TRUE(Tracking());
    EXPECT_EQ(Centre(), before);
    EXPECT_EQ(tracker->R2L_GetFloat(Id(), 1), angleBefore);
    // The start, the good step and the failed step fire once each.
    EXPECT_EQ(box->triggers.size(), 3u);
}

} // namespace
