// Recording AVI files (read back with ffprobe), the codec texts, the camera
// through the capture seam with a fake source playing a generated clip and
// through the module reading a clip file (whole and cut in half), and a
// real camera where this machine has one.

#include "VisionFixture.h"
#include "components/vision/InstVideoSave.h"
#include "components/vision/InstWebCam.h"
#include "../../support/CommandOutput.h"
#include "../../support/ScopedXdgFolders.h"
#include "platform/DebugOutput.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace qmtest;

// A frame whose pixels tell its number and its left from its right.
cv::Mat ClipFrame(int number, cv::Size size = {320, 240})
{
    // Frame n has its green square at x = 10 + 8 * n, which tells the frames apart. The red bar on
    // the left edge shows whether a picture was mirrored.
    cv::Mat frame(size, CV_8UC3, cv::Scalar::all(20));
    cv::rectangle(frame, cv::Rect(10 + 8 * number, 40, 40, 40), cv::Scalar(30, 200, 90), cv::FILLED);
    cv::rectangle(frame, cv::Rect(0, 0, 10, size.height), cv::Scalar(0, 0, 255), cv::FILLED);
    return frame;
}

class VideoTest : public VisionFixture {
protected:
    // The opener is global and the tests' lambdas hold references to their local variables, so it
    // must not outlive the test. The real camera test also relies on no fake being left installed.
    ~VideoTest() override { SetVideoCaptureOpener(nullptr); }

    // Records count clip frames at path and answers the recording output
    // after the start.
    bool Record(const std::string& path, const std::string& codec, int rate, int count)
    {
        auto* save = Add(CInstVideoSave::kTypeId);
        CFrameSource* source = Frames(save, ClipFrame(0));
        Text(save, 1, path);
        Text(save, 2, codec);
        Number(save, 3, rate);
        // Input 4 starts the recording and already takes the current frame, so the loop below
        // begins at 1 and count frames are written in total.
        save->L2R_TriggerId(Id(), 4);
        // Read before the stop, after which the output is false whether or not the recording
        // worked.
        const bool recording = save->R2L_GetBoolean(Id(), 0);
        for (int i = 1; i < count; ++i) {
            *source->frame = FrameOf(ClipFrame(i));
            save->L2R_TriggerId(Id(), 0);
        }
        // Stopping ends the recording before a caller reads the file.
        save->L2R_TriggerId(Id(), 5);
        EXPECT_FALSE(save->R2L_GetBoolean(Id(), 0));
        return recording;
    }

    ScopedXdgFolders folders;
};

TEST_F(VideoTest, RecordsAnAviThatFfprobeReads)
{
    // The three defaults at once: a path without an extension gets ".avi", an empty codec text
    // becomes IYUV and a rate of 0 becomes 30.
    ASSERT_TRUE(Record(folders.Path("clip"), "", 0, 10));
    const std::string file = folders.Path("clip.avi");
    ASSERT_TRUE(std::filesystem::exists(file));
    // With -count_frames ffprobe decodes the stream and counts, so the number does not come from
    // the file's header.
    const std::string probe = CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                            "stream=width,height,r_frame_rate,nb_read_frames,codec_tag_string -of "
                                            "default=noprint_wrappers=1 "
                                            + file);
    EXPECT_NE(probe.find("width=320"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=240"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=30/1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=10"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_tag_string=IYUV"), std::string::npos) << probe;
}

TEST_F(VideoTest, OtherExtensionsRecordNothing)
{
    // The file column is the name to look for on disk. The extension is compared by case:
    // "clip.AVI" does not count as ".avi", and no "clip.AVI.avi" may appear either.
    const struct {
        const char* name;
        bool records;
        const char* file;
    } cases[] = {{"clip.mp4", false, "clip.mp4"}, {"clip.AVI", false, "clip.AVI.avi"}, {"clip.avi", true, "clip.avi"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Record(folders.Path(c.name), "MJPG", 12, 3), c.records);
        EXPECT_EQ(std::filesystem::exists(folders.Path(c.file)), c.records);
    }
    // Of the three cases only the last leaves a clip.avi, so this probe reads that recording.
    const std::string probe =
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream=codec_tag_string,"
                      "r_frame_rate -of default=noprint_wrappers=1 "
                      + folders.Path("clip.avi"));
    EXPECT_NE(probe.find("codec_tag_string=MJPG"), std::string::npos) << probe;
    EXPECT_NE(probe.find("r_frame_rate=12/1"), std::string::npos) << probe;
}

TEST(VideoCodec, FourCharacterCodes)
{
    // The first character goes into the lowest byte: "MJPG" is 4D, 4A, 50, 47 and so 0x47504A4D.
    // Longer texts are cut after four characters ("XVID2" gives XVID); shorter ones fall back to
    // IYUV, 0x56555949.
    const struct {
        const char* text;
        int code;
    } cases[] = {{"", 0x56555949}, {"MJPG", 0x47504A4D}, {"XVID2", 0x44495658}, {"ab", 0x56555949}, {"-1", 0x56555949}};
    for (const auto& c : cases)
        EXPECT_EQ(CInstVideoSave::FourCcOf(c.text), c.code) << c.text;
}

// Plays frames made on demand; counts opens and properties.
class CFakeCapture : public IVideoCaptureSource {
public:
    explicit CFakeCapture(int frames) : m_frames(frames) {}
    CVideoFrame Grab() override
    {
        // An empty frame stands for the end of the clip. A source made with 0 frames gives it at
        // the first grab.
        if (m_next >= m_frames)
            return CVideoFrame();
        m_buffer = FrameOf(ClipFrame(m_next++));
        return m_buffer;
    }
    // Kept in call order, so a test checks the order of the settings as well as their values.
    void SetProperty(int property, double value) override { properties.emplace_back(property, value); }
    std::vector<std::pair<int, double>> properties;

private:
    int m_frames;
    int m_next = 0;
    CVideoFrame m_buffer;
};

TEST_F(VideoTest, CameraThroughTheSeamPlaysAClipMirroredOnRequest)
{
    std::vector<int> opened;
    CFakeCapture* last = nullptr;
    // Camera 2 has a clip of three frames; any other index opens but gives no frame. The opener
    // hands the capture over to its caller, so last is a bare pointer that is good only while the
    // capture it names lives; a reopen points it at the new one.
    SetVideoCaptureOpener([&](int index) {
        opened.push_back(index);
        auto capture = std::make_unique<CFakeCapture>(index == 2 ? 3 : 0);
        last = capture.get();
        return capture;
    });
    auto* camera = Add<CInstWebCam>(CInstWebCam::kTypeId);
    Number(camera, 0, 2);
    CSource* mirror = Flag(camera, 4, false);
    CSink* frames = Sink(camera, 0);
    camera->L2R_TriggerId(Id(), 3); // grab before open: nothing
    EXPECT_TRUE(frames->triggers.empty());
    camera->L2R_TriggerId(Id(), 1);
    camera->L2R_TriggerId(Id(), 1); // open twice: one camera
    EXPECT_EQ(opened, (std::vector<int>{2}));
    // In OpenCV's numbering 16 is CAP_PROP_CONVERT_RGB, and 3 and 4 further down are the frame
    // width and height.
    EXPECT_EQ(last->properties, (std::vector<std::pair<int, double>>{{16, 1.0}}));
    camera->L2R_TriggerId(Id(), 3);
    ASSERT_EQ(frames->triggers.size(), 1u);
    EXPECT_EQ(DifferingPixels(MatOf(*FrameOn(camera)), ClipFrame(0)), 0);
    mirror->b = true;
    camera->L2R_TriggerId(Id(), 3);
    cv::Mat flipped;
    // Flip code 1 swaps left and right, which moves the red bar to the right edge.
    cv::flip(ClipFrame(1), flipped, 1);
    EXPECT_EQ(DifferingPixels(MatOf(*FrameOn(camera)), flipped), 0);
    EXPECT_NE(camera->R2L_GetBitmap(Id(), 0), nullptr);
    // Takes the third and last frame of the clip.
    camera->L2R_TriggerId(Id(), 3);
    // The clip has ended: reopened as any camera at 640 x 480, which (here)
    // gives nothing, so no output and no trigger.
    camera->L2R_TriggerId(Id(), 3);
    // The reopen asks for index -1, not for camera 2 again.
    EXPECT_EQ(opened, (std::vector<int>{2, -1}));
    EXPECT_EQ(last->properties, (std::vector<std::pair<int, double>>{{16, 1.0}, {3, 640.0}, {4, 480.0}}));
    EXPECT_EQ(FrameOn(camera), nullptr);
    // Three frames gave three triggers; the grab that found nothing added none.
    EXPECT_EQ(frames->triggers.size(), 3u);
    // Close: no output, grabs do nothing.
    camera->L2R_TriggerId(Id(), 2);
    EXPECT_FALSE(camera->IsOpen());
    camera->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(frames->triggers.size(), 3u);
}

TEST_F(VideoTest, ClipFileReadThroughTheModuleAndCutInHalf)
{
    ASSERT_TRUE(Record(folders.Path("clip"), "MJPG", 10, 8));
    const std::string whole = folders.Path("clip.avi"), cut = folders.Path("cut.avi");
    // The cut is made in a copy, so the whole recording stays intact for the first pass.
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
    for (const std::string& file : {whole, cut}) {
        SCOPED_TRACE(file);
        // Index 0 is what the camera asks for with no number linked. Other indexes get null, so
        // the reopen at index -1 after the end fails; answering it too would play the clip again
        // and spoil the count.
        SetVideoCaptureOpener([&](int index) { return index == 0 ? OpenVideoFileCapture(file.c_str()) : nullptr; });
        qm::ClearDebugOutput();
        auto* camera = Add<CInstWebCam>(CInstWebCam::kTypeId);
        CSink* frames = Sink(camera, 0);
        camera->L2R_TriggerId(Id(), 1);
        ASSERT_TRUE(camera->IsOpen());
        int grabbed = 0;
        // Twelve grabs for eight frames, so that both files run past their end.
        for (int i = 0; i < 12; ++i) {
            camera->L2R_TriggerId(Id(), 3);
            if (CVideoFrame* frame = FrameOn(camera)) {
                EXPECT_EQ(frame->Cols(), 320);
                EXPECT_EQ(frame->Rows(), 240);
                ++grabbed;
            }
        }
        // A grab that gives a frame fires once, and one that fails does not fire.
        EXPECT_EQ(grabbed, static_cast<int>(frames->triggers.size()));
        if (file == whole) {
            EXPECT_EQ(grabbed, 8);
        } else {
            // Half the file holds fewer frames, but how many is left open; the point is that a
            // damaged clip opens, ends and reports like a whole one.
            EXPECT_LT(grabbed, 8);
        }
        // Past the end: an error, no output.
        EXPECT_EQ(FrameOn(camera), nullptr);
        bool reported = false;
        for (const std::string& line : qm::GetDebugOutput())
            reported = reported || line.find("Video capture: no frame") == 0;
        EXPECT_TRUE(reported);
    }
}

TEST_F(VideoTest, RealCameraWhereThereIsOne)
{
    // Skipped rather than failed, as most build machines have no camera.
    if (!std::filesystem::exists("/dev/video0"))
        GTEST_SKIP() << "no /dev/video0 on this machine: the real camera is not tried";
    auto* camera = Add<CInstWebCam>(CInstWebCam::kTypeId);
    CSink* frames = Sink(camera, 0);
    camera->L2R_TriggerId(Id(), 1);
    ASSERT_TRUE(camera->IsOpen());
    camera->L2R_TriggerId(Id(), 3);
    ASSERT_EQ(frames->triggers.size(), 1u);
    CVideoFrame* frame = FrameOn(camera);
    ASSERT_NE(frame, nullptr);
    // Only a non-empty picture is required, since the size depends on the camera.
    EXPECT_GT(frame->Cols(), 0);
}

} // namespace
