// The drop list and the edit box of the controls example under a real X
// pointer and keyboard: qmexample writes it, qmexport makes the plug-in,
// qmhost edit opens its panel under an X server of the test's own while
// xdotool presses on the drop list's box, picks the menu's second item
// ("bb") and types "xyz" into the edit box. The menu shows as an
// override-redirect window at the drop list's corner (xwininfo), drawn on
// the screen (import); afterwards the gain is len("bb") + len("xyz") = 5,
// so the render after the session is 5 times as loud as one of the
// untouched plug-in, whose gain is len("a") = 1 (RMS by sox). The chunk
// the host saved at the session's end gives a fresh host the same gain and
// the edit box with the typed text.

#include "tests/tools/PanelDriver.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int kZoom = 8;
// The menu opens at grid (2, 5): pixel (16, 40); rows of 20 pixels below
// a 2-pixel frame.
constexpr int kMenuX = 2 * kZoom, kMenuY = 5 * kZoom, kMenuRow = 20, kMenuFrame = 2;

std::uint32_t PixelAt(cairo_surface_t* image, int x, int y)
{
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image)
                                                             + y * cairo_image_surface_get_stride(image));
    return row[x] & 0xFFFFFF;
}

class ControlsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --kind controls " + (folder / "controls.qms"), folder).status, 0);
        const ShellResult exported = RunShell(std::string(QMEXPORT) + " --zoom " + std::to_string(kZoom) + " "
                                                  + (folder / "controls.qms") + " " + plugin,
                                              folder);
        ASSERT_EQ(exported.status, 0) << exported.err;
        ASSERT_EQ(
            RunShell("sox -n -r 44100 -c 1 -b 32 -e floating-point " + input + " synth 0.5 sine 440 vol 0.1", folder)
                .status,
            0);
    }

    TestXServer x;
    TempFolder folder;
    const std::string plugin = folder / "controls.so", input = folder / "in.wav";
};

TEST_F(ControlsPanel, TheDropListsMenuAndTheEditBoxTakeRealPointerAndKeys)
{
    const std::string before = folder / "before.wav", after = folder / "after.wav";
    const std::string shot = folder / "panel.png", screen = folder / "menu.png", popups = folder / "popups.txt";
    ASSERT_EQ(
        RunShell(std::string(QMHOST) + " render " + plugin + " --in " + input + " --out " + before, folder).status, 0);

    // The menu item "bb" is the second row; the edit box lies at grid (2, 10).
    const int itemX = kMenuX + 30, itemY = kMenuY + kMenuFrame + kMenuRow + kMenuRow / 2;
    const std::string menu = std::to_string(kMenuX) + " " + std::to_string(kMenuY);
    CPanelDriver drive(x, folder);
    drive << "wait_until panel_shown\n"
          << "xdotool mousemove 80 28 click 1\n"
          << "wait_until popup_at " + menu + "\n"
          // The menu drawn: its frame's grey at the corner on the screen.
          << "wait_until pixel_is " + std::to_string(kMenuX) + " " + std::to_string(kMenuY + 10) + " 646464\n"
          << "import -window root " + screen + "\n"
          << "popups > " + popups + "\n"
          << "xdotool mousemove " + std::to_string(itemX) + " " + std::to_string(itemY) + " click 1\n"
          << "wait_until popups_are 0\n"
          << "before=$(focus_id)\n"
          << "xdotool mousemove 80 92 click 1\n"
          << "wait_until focus_moved_into_panel \"$before\"\n"
          << "xdotool type xyz\n"
          << "xdotool key Return\n";
    const std::string chunk = folder / "controls.chunk";
    const ShellResult run = drive.Run(Qmhost(x, plugin + " --seconds 300 --screenshot " + shot + " --in " + input
                                                    + " --out " + after + " --save " + chunk + drive.Until()));
    ASSERT_EQ(run.status, 0) << run.err;

    // One viewable override-redirect window at the drop list's corner.
    std::ifstream listed(popups);
    std::string viewable, more;
    std::getline(listed, viewable);
    EXPECT_FALSE(std::getline(listed, more)) << "a second menu: " << more;
    std::istringstream corner(viewable);
    int left = -1, top = -1, width = 0, height = 0;
    corner >> left >> top >> width >> height;
    EXPECT_EQ(left, kMenuX) << viewable;
    EXPECT_EQ(top, kMenuY) << viewable;
    EXPECT_EQ(height, 3 * kMenuRow + 2 * kMenuFrame) << viewable;

    // The menu is on the screen: its frame at the corner, its background
    // inside the first row's check-mark margin.
    cairo_surface_t* image = cairo_image_surface_create_from_png(screen.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(PixelAt(image, kMenuX, kMenuY + 10), 0x646464u);
    EXPECT_EQ(PixelAt(image, kMenuX + 8, kMenuY + kMenuFrame + 3), 0xF2F2F2u);
    cairo_surface_destroy(image);
    KeepPictureOnFailure(screen, "controls-menu.png");
    KeepPictureOnFailure(shot, "controls-panel.png");

    const double quiet = SoxRms(before, folder), loud = SoxRms(after, folder);
    ASSERT_GT(quiet, 0.0);
    EXPECT_NEAR(quiet, 0.1 / std::sqrt(2.0), 0.002);
    EXPECT_NEAR(loud / quiet, 5.0, 0.05) << run.err;

    // The chunk the host saved keeps what the panel held: a host of its own
    // given it plays at the gain of "bb" and "xyz" and draws the edit box as
    // the session left it, the typed text in it.
    const std::string restoredShot = folder / "restored.png", restored = folder / "restored.wav";
    CPanelDriver reopen(x, folder);
    reopen << "wait_until panel_shown\n";
    const ShellResult again =
        reopen.Run(Qmhost(x, plugin + " --load " + chunk + " --seconds 300 --screenshot " + restoredShot + " --in "
                                 + input + " --out " + restored + reopen.Until()));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NEAR(SoxRms(restored, folder) / quiet, 5.0, 0.05) << again.err;
    cairo_surface_t* typed = cairo_image_surface_create_from_png(shot.c_str());
    cairo_surface_t* kept = cairo_image_surface_create_from_png(restoredShot.c_str());
    ASSERT_EQ(cairo_surface_status(typed), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_surface_status(kept), CAIRO_STATUS_SUCCESS);
    // The edit box's field, grid (2, 10) to (18, 13): the same pixels, and
    // some of them the text's (neither the field's colour nor the panel's).
    int differing = 0, inked = 0;
    for (int row = 10 * kZoom; row < 13 * kZoom; ++row)
        for (int column = 2 * kZoom; column < 18 * kZoom; ++column) {
            const std::uint32_t pixel = PixelAt(kept, column, row);
            differing += pixel != PixelAt(typed, column, row);
            inked += pixel != 0xE6E6FFu && pixel != PixelAt(kept, 1, 1);
        }
    cairo_surface_destroy(typed);
    cairo_surface_destroy(kept);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 0) << "no text in the edit box";
    KeepPictureOnFailure(restoredShot, "controls-from-chunk.png");
}

} // namespace
