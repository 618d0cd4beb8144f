// The colour chooser on a real display: an X server of the test's own,
// the chooser as a window of that display, xdotool typing keys into it and
// clicking on it, and the picture ImageMagick's import takes of it showing
// the colour chosen so far in its swatch. The answer comes through the
// window layer's loop, which the test pumps.

#include "platform/ColorDialog.h"
#include "platform/GdiplusImage.h"
#include "platform/MessageLoop.h"
#include "platform/NativeWindows.h"
#include "platform/Window.h"
#include "tests/support/ScopedXdgFolders.h"
#include "tests/support/TestXServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

// One display for the whole program: the window layer keeps its connection.
const TestXServer& Server()
{
    static const TestXServer server;
    return server;
}

class ColorDialogOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Server().Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        setenv("DISPLAY", Server().Display().c_str(), 1);
        if (!qm::OpenNativeWindows())
            GTEST_SKIP() << "the window layer has no display in this process";
    }
    void TearDown() override
    {
        qm::EndColorDialog();
        GetGuiLoop().Pump();
    }
    void Open(COLORREF initial)
    {
        ASSERT_TRUE(qm::ShowColorDialogAsync(
            initial, nullptr, [this](bool ok, COLORREF colour) { answer = std::make_pair(ok, colour); }));
        HWND window = qm::GetColorDialogWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->nativeId, 0u) << "the chooser has a window on the display";
        RECT r{};
        GetWindowRect(window, &r);
        origin = POINT{r.left, r.top};
        // Mapped and drawn before xdotool types.
        PumpFor(300);
    }
    void Xdotool(const std::string& arguments)
    {
        const std::string command = "DISPLAY=" + Server().Display() + " xdotool " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        PumpFor(200);
    }
    void Keys(const std::string& keys)
    {
        Xdotool("key --delay 30 --window " + std::to_string(qm::GetColorDialogWindow()->nativeId) + " " + keys);
    }
    // Runs the loop for a while, or until the answer came: a bound on the wait, not a measurement.
    void PumpFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
            GetGuiLoop().Pump();
    }
    bool PumpUntilAnswered()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answer && std::chrono::steady_clock::now() < end)
            GetGuiLoop().Pump();
        return answer.has_value();
    }
    // The swatch's middle as the screen shows it.
    Gdiplus::ARGB SwatchOnScreen()
    {
        ScopedXdgFolders folders;
        const std::string shot = folders.Path("screen.png");
        const std::string command = "DISPLAY=" + Server().Display() + " import -window root " + shot;
        EXPECT_EQ(std::system(command.c_str()), 0);
        const std::u16string wide(shot.begin(), shot.end());
        Gdiplus::Bitmap screen(reinterpret_cast<const WCHAR*>(wide.c_str()));
        Gdiplus::Color c;
        // The swatch lies 212 to 270 across and 10 to 70 down in the chooser.
        screen.GetPixel(origin.x + 241, origin.y + 40, &c);
        // Kept for a look when a check of it fails.
        std::error_code ignored;
        std::filesystem::copy_file(shot, std::string(QM_BINARY_DIR) + "/color-dialog-screen.png",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        return c.GetValue();
    }

    std::optional<std::pair<bool, COLORREF>> answer;
    POINT origin{};
};

TEST_F(ColorDialogOnDisplay, KeysChooseAColourThatTheSwatchShowsAndReturnAnswersIt)
{
    Open(RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(SwatchOnScreen(), 0xFF102030u);
    // Tab to red, End: 255; Tab to green, Page Up twice: 0x20 + 32; Tab to blue, Home: 0.
    Keys("Tab End Tab Prior Prior Tab Home");
    EXPECT_EQ(qm::GetColorDialogColor(), RGB(0xFF, 0x40, 0x00));
    EXPECT_EQ(SwatchOnScreen(), 0xFFFF4000u);
    EXPECT_FALSE(answer);
    Keys("Return");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_TRUE(answer->first);
    EXPECT_EQ(answer->second, RGB(0xFF, 0x40, 0x00));
    EXPECT_EQ(qm::GetColorDialogWindow(), nullptr);
}

TEST_F(ColorDialogOnDisplay, ThePointerPicksAPaletteColourAndEscapeCancels)
{
    Open(RGB(0, 0, 0));
    // The palette's second cell of its second row, hue 30 at full
    // saturation and value: 255, 128, 0. Cells are 24 x 20 from (10, 10).
    Xdotool("mousemove " + std::to_string(origin.x + 10 + 24 + 10) + " " + std::to_string(origin.y + 10 + 20 + 8)
            + " click 1");
    EXPECT_EQ(qm::GetColorDialogColor(), RGB(255, 128, 0));
    EXPECT_EQ(SwatchOnScreen(), 0xFFFF8000u);
    // Cancel answers the colour it started from.
    Keys("Escape");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_FALSE(answer->first);
    EXPECT_EQ(answer->second, RGB(0, 0, 0));

    // The OK button under the pointer.
    answer.reset();
    Open(RGB(1, 2, 3));
    Xdotool("mousemove " + std::to_string(origin.x + 150) + " " + std::to_string(origin.y + 214) + " click 1");
    ASSERT_TRUE(PumpUntilAnswered());
    EXPECT_TRUE(answer->first);
    EXPECT_EQ(answer->second, RGB(1, 2, 3));
}

} // namespace
