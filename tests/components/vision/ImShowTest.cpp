// The display component passes shown frames on to frame consumers only,
// shows nothing for a plain bitmap, and without a display to show on it
// reports it and still passes the frame on.

#include "VisionFixture.h"
#include "components/vision/InstImShow.h"
#include "platform/DebugOutput.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace qmtest;

// No display for the scope of a test, whatever the machine has.
class ScopedNoDisplay {
public:
    ScopedNoDisplay()
    {
        if (const char* display = std::getenv("DISPLAY"))
            m_display = display;
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    ~ScopedNoDisplay()
    {
        if (m_display)
            setenv("DISPLAY", m_display->c_str(), 1);
    }

private:
    std::optional<std::string> m_display;
};

class ImShowTest : public VisionFixture {};

TEST_F(ImShowTest, PlainBitmapShowsNothing)
{
    auto* show = Add(CInstImShow::kTypeId);
    auto* source = Add<CFrameSource>(kFrameSourceType);
    source->bitmap = std::make_unique<Gdiplus::Bitmap>(4, 4, Gdiplus::PixelFormat24bppRGB);
    Link(source, 0, show, 0);
    CSink* out = Sink(show, 0);
    show->L2R_TriggerId(Id(), 0);
    EXPECT_TRUE(out->triggers.empty());
    EXPECT_EQ(FrameOn(show), nullptr);
    EXPECT_EQ(show->R2L_GetBitmap(Id(), 0), nullptr);
}

TEST_F(ImShowTest, WithoutADisplayTheErrorIsReportedAndTheFramePassesOn)
{
    ScopedNoDisplay noDisplay;
    qm::ClearDebugOutput();
    auto* show = Add(CInstImShow::kTypeId);
    CFrameSource* source = Frames(show, Noise(12, 16, CV_8UC3));
    Text(show, 1, "frames");
    CSink* out = Sink(show, 0);
    show->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(out->triggers.size(), 1u);
    ASSERT_NE(FrameOn(show), nullptr);
    EXPECT_TRUE(FrameOn(show)->SharesPixelsWith(*source->frame));
    bool reported = false;
    for (const std::string& line : qm::GetDebugOutput())
        reported = reported || line.find("Im Show: no display") == 0;
    EXPECT_TRUE(reported);
}

} // namespace
