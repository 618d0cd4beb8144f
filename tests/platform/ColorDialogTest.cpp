// The colour chooser on a real display: an X server of the test's own,
// the chooser as a window of that display, xdotool typing keys into it and
// clicking on it, and the picture ImageMagick's import takes of it showing
// the colour chosen so far in its swatch. The answer comes through the
// window layer's loop, which the test pumps.

#include "platform/ColorDialog.h"
#include "tests/support/DialogOnDisplay.h"

#include <optional>
#include <string>

namespace {

class ColorDialogOnDisplay : public DialogOnDisplay {
protected:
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
        // Shown before xdotool types, and drawn (the screen's pixels are
        // read): the paint that follows the mapping.
        ASSERT_TRUE(PumpUntilViewable(window));
        ASSERT_TRUE(PumpUntilShown(window));
    }
    void Keys(const std::string& keys) { DialogOnDisplay::Keys(qm::GetColorDialogWindow(), keys); }
    bool PumpUntilAnswered()
    {
        return PumpUntil([this] { return answer.has_value(); });
    }
    // The swatch's middle as the screen shows it; the swatch lies 212 to
    // 270 across and 10 to 70 down in the chooser.
    Gdiplus::ARGB SwatchOnScreen()
    {
        return ScreenPixel(POINT{origin.x + 241, origin.y + 40}, "color-dialog-screen.png");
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
