// Colour, object and motion detection on generated frames and on a picture
// that Debian's OpenCV documentation ships; expected boxes and centres come
// from the squares the frames are drawn with.

#include "VisionFixture.h"
#include "components/vision/InstColorDetect.h"
#include "components/vision/InstHaarFace.h"
#include "components/vision/InstMotionDetect.h"
#include "platform/DebugOutput.h"
#include "platform/Utf16.h"

#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>

namespace {

using namespace qmtest;

// Both files come from Debian packages, not from this source tree; the face test asserts that they
// exist before it uses them.
constexpr const char* kFaceCascade = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
constexpr const char* kFacePicture = "/usr/share/doc/opencv-doc/examples/data/messi5.jpg";

class DetectionTest : public VisionFixture {
protected:
    // Returns the source so that a test can change the bounds between two runs without linking
    // again.
    CSource* Floats(CInst* c, int input, FloatArray values)
    {
        CSource* source = Source(ctFloatArray);
        source->floats = std::move(values);
        Link(source, 0, c, input);
        return source;
    }
};

// A 30 x 30 pure red square at (20, 10) on dark grey.
cv::Mat RedSquareFrame()
{
    // cv::Mat takes rows before columns, so this frame is 96 wide and 64 high.
    cv::Mat frame(64, 96, CV_8UC3, cv::Scalar(40, 40, 40));
    cv::rectangle(frame, cv::Rect(20, 10, 30, 30), cv::Scalar(0, 0, 255), cv::FILLED);
    return frame;
}

// The pixels the 13 x 13 median takes from each corner of the square: a
// pixel dx, dy in from the corner stays when at least 85 of the 169 window
// pixels are inside the square, (7 + dx) * (7 + dy) >= 85 (the closing
// leaves a square as it is). Along the edges 7 * 13 = 91 stay.
int MedianCornerCut()
{
    // For dx = 0 the pixels dy = 0 to 5 go, as 7 * 12 = 84 is just too few, and dy = 6 stays with
    // 91. Over dx = 0 to 6 the cuts are 6, 4, 3, 2, 1, 1 and 0, so 17 pixels go from each corner.
    int cut = 0;
    for (int dx = 0; dx < 7; ++dx)
        for (int dy = 0; dy < 7; ++dy)
            cut += (7 + dx) * (7 + dy) < 85;
    return cut;
}

TEST_F(DetectionTest, ColourFindsTheRedSquaresBoxAndCentre)
{
    auto* detect = Add(CInstColorDetect::kTypeId);
    Frames(detect, RedSquareFrame());
    // Pure red has hue 0 and full saturation, which lies inside these bounds; the dark grey has
    // saturation 0 and drops out.
    Floats(detect, 1, {0, 100, 100});
    Floats(detect, 2, {10, 255, 255});
    CSource* area = Number(detect, 3, 1);
    CSink* count = Sink(detect, 2);
    const cv::Mat shown = Run(detect);
    EXPECT_EQ(detect->R2L_GetInt(Id(), 2), 1);
    const RectF* box = detect->R2L_GetArea(Id(), 1);
    ASSERT_NE(box, nullptr);
    // The box keeps the full 30 x 30 although the median rounds the corners, because the middle of
    // each edge survives: 30 - 2 * 6 = 18 pixels of it.
    EXPECT_TRUE(box->Equals(RectF(20, 10, 30, 30)))
        << box->X << ", " << box->Y << ", " << box->Width << ", " << box->Height;
    // The region is symmetric about (34.5, 24.5), and so is its contour.
    EXPECT_EQ(detect->R2L_GetInt(Id(), 3), 34);
    // The centre is cut to a whole number: (10 + 39) / 2 = 24.5 gives 24, and likewise 34.5 gives
    // 34 for x.
    EXPECT_EQ(detect->R2L_GetInt(Id(), 4), 24);
    EXPECT_EQ(count->triggers.size(), 1u);
    ASSERT_EQ(shown.type(), CV_8UC4);
    // A selected pixel is white with its fourth channel at 0, which the count below depends on.
    EXPECT_EQ(shown.at<cv::Vec4b>(25, 35), cv::Vec4b(255, 255, 255, 0));
    // reshape(1) turns the four channels into single values, so each kept pixel counts three
    // times, its fourth value being 0: (900 - 4 * 17) * 3 = 2496.
    EXPECT_EQ(cv::countNonZero(shown.reshape(1)), (30 * 30 - 4 * MedianCornerCut()) * 3);

    // An area larger than every region: nothing, on black.
    area->i = 10000;
    // The whole frame has only 96 * 64 = 6144 pixels, so no region can reach 10000.
    const cv::Mat none = Run(detect);
    EXPECT_EQ(detect->R2L_GetInt(Id(), 2), 0);
    EXPECT_EQ(detect->R2L_GetArea(Id(), 1), nullptr);
    EXPECT_EQ(detect->R2L_GetInt(Id(), 3), 0);
    EXPECT_EQ(cv::countNonZero(none.reshape(1)), 0);
}

TEST_F(DetectionTest, ColourRangesThatSelectAllOrHaveTooFewBounds)
{
    auto* detect = Add(CInstColorDetect::kTypeId);
    Frames(detect, RedSquareFrame());
    CSource* low = Floats(detect, 1, {0, 0, 0});
    // These bounds take in the grey background as well as the square, so the single region found
    // is the whole frame.
    Floats(detect, 2, {360, 255, 255});
    CSink* box = Sink(detect, 1);
    Run(detect);
    EXPECT_EQ(detect->R2L_GetInt(Id(), 2), 1);
    ASSERT_NE(detect->R2L_GetArea(Id(), 1), nullptr);
    EXPECT_TRUE(detect->R2L_GetArea(Id(), 1)->Equals(RectF(0, 0, 96, 64)));
    // The exact middle is (47.5, 31.5), so a tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(detect->R2L_GetInt(Id(), 3), 48, 1);
    EXPECT_NEAR(detect->R2L_GetInt(Id(), 4), 32, 1);
    EXPECT_EQ(box->triggers.size(), 1u);
    // Two bounds only: nothing found, outputs 1 to 4 not fired, black output.
    low->floats = FloatArray{0, 0};
    const cv::Mat shown = Run(detect);
    EXPECT_EQ(detect->R2L_GetInt(Id(), 2), 0);
    EXPECT_EQ(detect->R2L_GetArea(Id(), 1), nullptr);
    // Still the one trigger of the first run: the run with too few bounds added none.
    EXPECT_EQ(box->triggers.size(), 1u);
    EXPECT_EQ(cv::countNonZero(shown.reshape(1)), 0);
}

TEST_F(DetectionTest, MotionListsAreEmptyOnStillFramesAndNotOnAMovingSquare)
{
    auto* motion = Add(CInstMotionDetect::kTypeId);
    CFrameSource* source = Frames(motion, cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(0)));
    CSink* found = Sink(motion, 1);
    // Identical black frames give the detector a still history before anything moves.
    for (int i = 0; i < 5; ++i) {
        const cv::Mat shown = Run(motion);
        EXPECT_EQ(cv::countNonZero(shown.reshape(1)), 0);
    }
    EXPECT_FALSE(motion->R2L_GetBoolean(Id(), 1));
    // Outputs 2 to 6 are parallel lists with one entry per region found, so they must be empty
    // together.
    for (int list = 2; list <= 6; ++list)
        EXPECT_TRUE(motion->R2L_GetFloatArray(Id(), list)->empty()) << list;
    // Output 1 fires on every frame, also when its value is false.
    EXPECT_EQ(found->triggers.size(), 5u);

    // A 60 x 60 white square moving 5 pixels a frame.
    bool moved = false;
    // At the last step the square spans x = 55 to 114, so it never leaves the 160 pixel wide
    // frame.
    for (int step = 0; step < 8; ++step) {
        cv::Mat frame(120, 160, CV_8UC3, cv::Scalar::all(0));
        cv::rectangle(frame, cv::Rect(20 + 5 * step, 30, 60, 60), cv::Scalar::all(255), cv::FILLED);
        *source->frame = FrameOf(frame);
        Run(motion);
        // Gathered over the steps, because a report is not required on every single frame.
        moved = moved || motion->R2L_GetBoolean(Id(), 1);
        const FloatArray& widths = *motion->R2L_GetFloatArray(Id(), 4);
        const FloatArray& heights = *motion->R2L_GetFloatArray(Id(), 5);
        // An assertion that stops the test, since the loop below indexes heights by the size of
        // widths.
        ASSERT_EQ(widths.size(), heights.size());
        // Width and height of a reported region must add up to at least 100. The square alone has
        // 60 + 60 = 120 and passes; the small one in the next test does not.
        for (std::size_t i = 0; i < widths.size(); ++i)
            EXPECT_GE(widths[i] + heights[i], 100.0f);
        for (int list = 2; list <= 6; ++list)
            EXPECT_EQ(motion->R2L_GetFloatArray(Id(), list)->size(), widths.size());
    }
    EXPECT_TRUE(moved);
}

TEST_F(DetectionTest, MotionOfASmallRegionIsSkipped)
{
    auto* motion = Add(CInstMotionDetect::kTypeId);
    CFrameSource* source = Frames(motion, cv::Mat(120, 160, CV_8UC3, cv::Scalar::all(0)));
    // The sum stays at 40 + 50 = 90, under the 100 that a region needs, so the output must be
    // false after every frame and not just at the end.
    for (int step = 0; step < 8; ++step) {
        cv::Mat frame(120, 160, CV_8UC3, cv::Scalar::all(0));
        // 40 x 50 with its motion: never 100 wide and high together.
        cv::rectangle(frame, cv::Rect(20 + step, 30, 30, 40), cv::Scalar::all(255), cv::FILLED);
        *source->frame = FrameOf(frame);
        Run(motion);
        EXPECT_FALSE(motion->R2L_GetBoolean(Id(), 1)) << step;
    }
}

TEST_F(DetectionTest, HaarCascadeFindsTheFaceInThePictureAndNoneInNoise)
{
    ASSERT_TRUE(std::filesystem::exists(kFaceCascade)) << "opencv-data is not installed";
    ASSERT_TRUE(std::filesystem::exists(kFacePicture)) << "opencv-doc is not installed";
    auto* face = Add(CInstHaarFace::kTypeId);
    auto* source = Add<CFrameSource>(kFrameSourceType);
    // Only the bitmap is set, so the source answers frame pulls with null and the component has to
    // take the picture through its bitmap pull.
    source->bitmap.reset(Gdiplus::Bitmap::FromFile(Cp1252ToUtf16(kFacePicture).c_str()));
    ASSERT_EQ(source->bitmap->GetLastStatus(), Gdiplus::Ok);
    Link(source, 0, face, 0);
    Text(face, 1, kFaceCascade);
    Number(face, 2, 30);
    CSink* area = Sink(face, 0);
    CSink* count = Sink(face, 1);
    face->L2R_TriggerId(Id(), 0);
    // At least one, as the cascade may also report other places in the picture; the position
    // checks below apply to the first area only.
    EXPECT_GE(face->R2L_GetInt(Id(), 1), 1);
    const RectF* first = face->R2L_GetArea(Id(), 0);
    ASSERT_NE(first, nullptr);
    // The face stands in the picture's upper middle (342 x 548 pixels).
    EXPECT_GT(first->X, 150);
    EXPECT_LT(first->X + first->Width, 450);
    EXPECT_LT(first->Y, 300);
    EXPECT_EQ(area->triggers.size(), 1u);
    EXPECT_EQ(count->triggers.size(), 1u);

    // The bitmap is dropped before the noise frame is set, so the second detection cannot fall
    // back on the picture with the face.
    source->bitmap.reset();
    source->frame = std::make_unique<CVideoFrame>(FrameOf(Noise(240, 320, CV_8UC3)));
    face->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(face->R2L_GetInt(Id(), 1), 0);
    EXPECT_EQ(face->R2L_GetArea(Id(), 0), nullptr);
    // The count fires even when it is 0.
    EXPECT_EQ(count->triggers.size(), 2u);
}

TEST_F(DetectionTest, CascadeFileThatIsNotXmlGivesAnErrorAndNoDetection)
{
    const std::string path = (std::filesystem::temp_directory_path() / "qm-vision-not-a-cascade.xml").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the component opens the file.
    std::ofstream(path) << "this is no cascade\n";
    // Reports left by earlier tests would otherwise be counted below.
    qm::ClearDebugOutput();
    auto* face = Add(CInstHaarFace::kTypeId);
    Frames(face, Noise(60, 80, CV_8UC3));
    Text(face, 1, path);
    CSink* count = Sink(face, 1);
    face->L2R_TriggerId(Id(), 0);
    // A second frame with the same path, to show that the failure is not reported again.
    face->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(face->R2L_GetInt(Id(), 1), 0);
    EXPECT_EQ(face->R2L_GetArea(Id(), 0), nullptr);
    EXPECT_EQ(count->triggers.size(), 2u);
    int reports = 0;
    // Comparing find() with 0 counts only lines that begin with this text.
    for (const std::string& line : qm::GetDebugOutput())
        reports += line.find("Haar Face: no cascade in \"" + path + "\"") == 0;
    EXPECT_EQ(reports, 1); // once per path, not once per frame
    std::filesystem::remove(path);
}

TEST(HaarFlags, PruningAndBiggestObject)
{
    // The result is a sum of OpenCV's cascade flags: the first argument adds 1 (Canny pruning) and
    // 8 (rough search), the second adds 4 (biggest object), so both give 13.
    EXPECT_EQ(CInstHaarFace::FlagsOf(true, true), 13);
    EXPECT_EQ(CInstHaarFace::FlagsOf(false, true), 4);
    EXPECT_EQ(CInstHaarFace::FlagsOf(true, false), 9);
    EXPECT_EQ(CInstHaarFace::FlagsOf(false, false), 0);
}

} // namespace
