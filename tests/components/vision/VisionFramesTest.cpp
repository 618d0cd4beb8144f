// Frames on Bitmap connectors: a plain bitmap copied into a 3-channel frame
// in blue, green, red order, frames of other components used in place, the
// processor's lazy first output and its clearing, the output bitmap over
// the frame's pixels, and bad frames that give an error and no output.

#include "VisionFixture.h"
#include "components/vision/InstColorDetect.h"
#include "components/vision/InstImageFilters.h"
#include "model/InstAllOut.h"
#include "platform/DebugOutput.h"

#include "platform/GdiplusScanBitmap.h"

#include <cairo.h>
#include <opencv2/imgproc.hpp>

namespace {

using namespace qmtest;

class VisionFramesTest : public VisionFixture {
protected:
    bool DebugOutputHas(const std::string& text)
    {
        for (const std::string& line : qm::GetDebugOutput())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(VisionFramesTest, PlainBitmapOfOddWidthBecomesABgrFrame)
{
    CInst* blur = Add(CInstGaussianBlur::kTypeId); // unlinked sizes: a 1 x 1 kernel, the frame as it is
    auto* source = Add<CFrameSource>(kFrameSourceType);
    source->bitmap = std::make_unique<Gdiplus::Bitmap>(5, 3, Gdiplus::PixelFormat24bppRGB);
    const struct {
        int x, y;
        BYTE r, g, b;
    } pixels[] = {{0, 0, 255, 0, 0}, {4, 0, 0, 255, 0}, {2, 1, 0, 0, 255}, {4, 2, 10, 20, 30}};
    for (const auto& p : pixels)
        source->bitmap->SetPixel(p.x, p.y, Gdiplus::Color(255, p.r, p.g, p.b));
    Link(source, 0, blur, 0);
    const cv::Mat frame = Run(blur);
    ASSERT_EQ(frame.type(), CV_8UC3);
    EXPECT_EQ(frame.rows, 3);
    EXPECT_EQ(frame.cols, 5);
    for (const auto& p : pixels)
        EXPECT_EQ(frame.at<cv::Vec3b>(p.y, p.x), cv::Vec3b(p.b, p.g, p.r)) << p.x << ", " << p.y;
    EXPECT_EQ(frame.at<cv::Vec3b>(1, 1), cv::Vec3b(0, 0, 0));
    EXPECT_GE(source->framePulls, 1); // the frame is asked for before the bitmap
}

TEST_F(VisionFramesTest, FrameOfAnotherComponentIsUsedInPlace)
{
    auto* first = Add<CInstVideoDelay>(CInstVideoDelay::kTypeId);
    auto* second = Add<CInstVideoDelay>(CInstVideoDelay::kTypeId);
    CFrameSource* source = Frames(first, Noise(6, 9, CV_8UC3));
    Link(first, 0, second, 0);
    first->L2R_TriggerId(Id(), 0); // fires output 0, which the second one takes
    CVideoFrame* out = FrameOn(second);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->SharesPixelsWith(*source->frame));
}

TEST_F(VisionFramesTest, AFrameStopsAtAModulePortWhereTheBitmapPasses)
{
    // A source of both kinds inside a module, a blur outside it on the
    // module's output: the frame pull stops at the port, the bitmap pull
    // crosses it, so the blur works on a converted copy.
    auto* module = static_cast<CInstCustom*>(
        root->GetContents().AddComponent(root->CreateComponent(CInstCustom::kTypeId, &engine, 20, 20)));
    CInst* port = module->GetContents().AddComponent(module->CreateComponent(CInstAllOut::kTypeId, &engine, 40, 10));
    ASSERT_NE(port, nullptr);
    port->SetInputType(0, ctBitmap);
    auto* source = static_cast<CFrameSource*>(
        module->GetContents().AddComponent(module->CreateComponent(kFrameSourceType, &engine, 10, 10)));
    source->frame = std::make_unique<CVideoFrame>(FrameOf(Noise(4, 6, CV_8UC4)));
    source->bitmap = std::make_unique<Gdiplus::Bitmap>(6, 4, Gdiplus::PixelFormat24bppRGB);
    ASSERT_NE(module->CreateLink(source, port, 0, 0), nullptr);
    CInst* blur = Add(CInstGaussianBlur::kTypeId);
    Link(module, 0, blur, 0);

    const cv::Mat frame = Run(blur);
    EXPECT_EQ(source->framePulls, 0);
    EXPECT_GE(source->bitmapPulls, 1);
    EXPECT_EQ(frame.type(), CV_8UC3) << "the bitmap's copy, not the 4-channel frame";
    EXPECT_EQ(frame.cols, 6);
    EXPECT_FALSE(FrameOn(blur)->SharesPixelsWith(*source->frame));
}

TEST_F(VisionFramesTest, UnlinkedInputGivesNoOutputAndALostFrameClearsIt)
{
    CInst* blur = Add(CInstGaussianBlur::kTypeId);
    EXPECT_EQ(FrameOn(blur), nullptr);
    EXPECT_EQ(blur->R2L_GetBitmap(Id(), 0), nullptr);
    CFrameSource* source = Frames(blur, Noise(8, 8, CV_8UC3));
    // The first pull processes once.
    ASSERT_NE(FrameOn(blur), nullptr);
    EXPECT_NE(blur->R2L_GetBitmap(Id(), 0), nullptr);
    source->frame.reset();
    Run(blur);
    EXPECT_EQ(FrameOn(blur), nullptr);
    EXPECT_EQ(blur->R2L_GetBitmap(Id(), 0), nullptr);
}

TEST_F(VisionFramesTest, FourChannelOutputBitmapSharesTheFramesPixels)
{
    CInst* detect = Add(CInstColorDetect::kTypeId);
    Frames(detect, Noise(10, 13, CV_8UC3));
    Run(detect);
    CVideoFrame* out = FrameOn(detect);
    Gdiplus::Bitmap* bitmap = detect->R2L_GetBitmap(Id(), 0);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(out->Type(), CVideoFrame::kType8UC4);
    EXPECT_EQ(bitmap->GetPixelFormat(), Gdiplus::PixelFormat32bppRGB);
    EXPECT_EQ(cairo_image_surface_get_data(bitmap->Surface()), out->Data());
}

TEST_F(VisionFramesTest, BadFramesGiveAnErrorAndNoOutput)
{
    struct BadCase {
        const char* name;
        CVideoFrame frame;
        bool output;         // a well-formed frame that must still work
        const char* message; // in the debugger output; null: none expected
    };
    static std::vector<std::uint8_t> padded(7 * (5 * 3 + 5), 9);
    std::vector<BadCase> cases;
    cases.push_back({"0 x 0", CVideoFrame(), false, nullptr});
    cases.push_back({"2 channels", CVideoFrame(4, 4, CVideoFrame::TypeOf(2)), false, "a 2-channel frame has no grey"});
    cases.push_back({"1 x 100000", FrameOf(Noise(100000, 1, CV_8UC3)), true, nullptr});
    cases.push_back(
        {"padded rows", CVideoFrame::Wrap(7, 5, CVideoFrame::kType8UC3, padded.data(), 5 * 3 + 5), true, nullptr});
    for (BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        qm::ClearDebugOutput();
        CInst* canny = Add(CInstCannyEdge::kTypeId);
        auto* source = Add<CFrameSource>(kFrameSourceType);
        source->frame = std::make_unique<CVideoFrame>(c.frame);
        Link(source, 0, canny, 0);
        Real(canny, 1, 10.0f);
        Real(canny, 2, 30.0f);
        const cv::Mat edges = Run(canny);
        EXPECT_EQ(!edges.empty(), c.output);
        if (c.output) {
            cv::Mat grey, expected;
            cv::cvtColor(MatOf(c.frame), grey, cv::COLOR_BGR2GRAY);
            cv::Canny(grey, expected, 10.0, 30.0, 3, false);
            EXPECT_EQ(DifferingPixels(edges, expected), 0);
        }
        if (c.message) {
            EXPECT_TRUE(DebugOutputHas(std::string("Canny Edge: ") + c.message));
        }
    }
}

} // namespace
