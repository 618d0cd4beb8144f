// The frame filters against OpenCV's own results on the same pixels: blur
// with its kernel sizes made odd and its sigmas floored at 0, edges with the
// aperture choices, grey input taken as it is, and the delay line's order.

#include "VisionFixture.h"
#include "components/vision/InstImageFilters.h"
#include "platform/GdiplusScanBitmap.h"

#include <opencv2/imgproc.hpp>

namespace {

using namespace qmtest;

class ImageFiltersTest : public VisionFixture {};

struct BlurCase {
    int width, height;
    float sigmaX, sigmaY;
    cv::Size kernel; // what OpenCV is called with
    double expectedSigmaX, expectedSigmaY;
};

TEST_F(ImageFiltersTest, BlurEqualsOpenCvWithOddKernelsAndFlooredSigmas)
{
    const cv::Mat frame = Noise(24, 37, CV_8UC3);
    const BlurCase cases[] = {
        {0, 0, 0.0f, 0.0f, {1, 1}, 0, 0},    {2, 5, 0.0f, 0.0f, {3, 5}, 0, 0},     {-4, 7, 1.5f, 0.0f, {1, 7}, 1.5, 0},
        {6, 6, -2.0f, 2.5f, {7, 7}, 0, 2.5}, {9, 3, 0.8f, 3.0f, {9, 3}, 0.8, 3.0},
    };
    for (const BlurCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.sigmaX << ", " << c.sigmaY);
        CInst* blur = Add(CInstGaussianBlur::kTypeId);
        Frames(blur, frame);
        Number(blur, 1, c.width);
        Number(blur, 2, c.height);
        Real(blur, 3, c.sigmaX);
        Real(blur, 4, c.sigmaY);
        cv::Mat expected;
        cv::GaussianBlur(frame, expected, c.kernel, c.expectedSigmaX, c.expectedSigmaY, cv::BORDER_DEFAULT);
        EXPECT_EQ(DifferingPixels(Run(blur), expected), 0);
    }
    // A 1 x 1 kernel leaves the frame as it is.
    CInst* still = Add(CInstGaussianBlur::kTypeId);
    Frames(still, frame);
    EXPECT_EQ(DifferingPixels(Run(still), frame), 0);
}

TEST_F(ImageFiltersTest, EdgesEqualOpenCvForEachApertureChoice)
{
    const cv::Mat frame = Noise(30, 41, CV_8UC3, 3);
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    const struct {
        int choice;
        int aperture;
    } cases[] = {{-5, 3}, {0, 3}, {1, 5}, {2, 7}, {9, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        CInst* canny = Add(CInstCannyEdge::kTypeId);
        Frames(canny, frame);
        Real(canny, 1, 40.0f);
        Real(canny, 2, 120.0f);
        Number(canny, 3, c.choice);
        cv::Mat expected;
        cv::Canny(grey, expected, 40.0, 120.0, c.aperture, false);
        const cv::Mat edges = Run(canny);
        EXPECT_EQ(DifferingPixels(edges, expected), 0);
        // One-channel output: the bitmap is 8-bit indexed, grey as the edges.
        auto* bitmap = canny->R2L_GetBitmap(Id(), 0);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetPixelFormat(), Gdiplus::PixelFormat8bppIndexed);
        cv::Point edge;
        cv::minMaxLoc(expected, nullptr, nullptr, nullptr, &edge);
        Gdiplus::Color colour;
        ASSERT_EQ(bitmap->GetPixel(edge.x, edge.y, &colour), Gdiplus::Ok);
        EXPECT_EQ(colour.GetValue() & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST_F(ImageFiltersTest, EdgesOfAGreyFrameSkipTheConversion)
{
    const cv::Mat grey = Noise(20, 20, CV_8UC1, 11);
    CInst* canny = Add(CInstCannyEdge::kTypeId);
    Frames(canny, grey);
    Real(canny, 1, 30.0f);
    Real(canny, 2, 90.0f);
    cv::Mat expected;
    cv::Canny(grey, expected, 30.0, 90.0, 3, false);
    EXPECT_EQ(DifferingPixels(Run(canny), expected), 0);
}

TEST_F(ImageFiltersTest, DelayOfThreeGivesAAAB)
{
    auto* delay = Add<CInstVideoDelay>(CInstVideoDelay::kTypeId);
    CFrameSource* source = Frames(delay, cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(0)));
    CSource* length = Number(delay, 1, 3);
    std::vector<int> outputs;
    for (int value : {'A', 'B', 'C', 'D'}) {
        *source->frame = FrameOf(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(value)));
        outputs.push_back(Run(delay).at<cv::Vec3b>(0, 0)[0]);
    }
    EXPECT_EQ(outputs, (std::vector<int>{'A', 'A', 'A', 'B'}));
    // Pulls never advance the line.
    EXPECT_EQ(MatOf(*FrameOn(delay)).at<cv::Vec3b>(0, 0)[0], 'B');
    // n = 0: the input at once, the three queued frames kept.
    length->i = 0;
    *source->frame = FrameOf(cv::Mat(4, 4, CV_8UC3, cv::Scalar::all('E')));
    EXPECT_EQ(Run(delay).at<cv::Vec3b>(0, 0)[0], 'E');
    EXPECT_EQ(delay->GetQueuedCount(), 3u);
    EXPECT_TRUE(FrameOn(delay)->SharesPixelsWith(*source->frame));
    // n = 1 again drops the oldest and passes the current frame.
    length->i = 1;
    EXPECT_EQ(Run(delay).at<cv::Vec3b>(0, 0)[0], 'E');
    EXPECT_EQ(delay->GetQueuedCount(), 1u);
}

} // namespace
