// The knob example under a real X pointer: qmexample writes it, qmexport
// makes the plug-in, qmhost edit opens its panel under an X server of the
// test's own while xdotool presses on the knob's centre, drags 50 pixels
// up and lets go. At zoom 8 the drag is 6.25 grid units, so the value goes
// from 0.5 to 0.5 + 6.25 / 25 = 0.75: the arc then sweeps 202.5 degrees
// from 135, and the render after the drag is 1.5 times as loud as one of
// the untouched plug-in (RMS by sox).

#include "tests/tools/PanelDriver.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace {

constexpr int kZoom = 8;
constexpr double kCentreX = 20 * kZoom, kCentreY = 15 * kZoom; // the panel's centre
constexpr double kArcRadius = 4 * kZoom;

// The colour of the screenshot's pixel at an angle (degrees, clockwise
// from the positive x axis) on the arc's circle.
std::uint32_t OnTheArc(cairo_surface_t* image, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    const int x = static_cast<int>(std::lround(kCentreX + kArcRadius * std::cos(a)));
    const int y = static_cast<int>(std::lround(kCentreY + kArcRadius * std::sin(a)));
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image)
                                                             + y * cairo_image_surface_get_stride(image));
    return row[x] & 0xFFFFFF;
}

class KnobPanel : public ExportedPanelTest {
protected:
    KnobPanel() : ExportedPanelTest("knob", kZoom) {}

    // The arc of the value 0.75: 135 to 270 degrees were covered before
    // the drag, 270 to 337.5 since.
    static void ExpectTurnedArc(const std::string& path, const char* keptAs)
    {
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        const std::uint32_t arc = 0xFFC800, body = 0x3C3C3C;
        EXPECT_EQ(OnTheArc(image, 180), arc);
        EXPECT_EQ(OnTheArc(image, 300), arc);
        EXPECT_EQ(OnTheArc(image, 325), arc);
        EXPECT_EQ(OnTheArc(image, 352), body);
        EXPECT_EQ(OnTheArc(image, 90), body);
        cairo_surface_destroy(image);
        KeepPictureOnFailure(path, keptAs);
    }
};

TEST_F(KnobPanel, DraggingTheKnobUpTurnsItsArcAndRaisesTheGain)
{
    // The drag in steps of 10 pixels, as a hand moves, over once the arc
    // reaches 325 degrees on the screen.
    const double end = 325 * std::numbers::pi / 180;
    const SDrawnPixel arcEnd{static_cast<int>(std::lround(kCentreX + kArcRadius * std::cos(end))),
                             static_cast<int>(std::lround(kCentreY + kArcRadius * std::sin(end))), "FFC800"};
    ASSERT_NO_FATAL_FAILURE(RenderBeforeAndAfterDrag(
        PointerDrag(static_cast<int>(kCentreX), static_cast<int>(kCentreY), 0, -10, 5), {arcEnd}));

    ExpectTurnedArc(shot, "knob-after-drag.png");
    ExpectGainRaisedBy(1.5);

    // The host keeps the turned knob in the plug-in's chunk: a host of its
    // own given the chunk shows the knob turned and plays at its gain.
    ASSERT_NO_FATAL_FAILURE(ReopenFromChunk({arcEnd}));
    ExpectTurnedArc(restoredShot, "knob-from-chunk.png");
    ExpectGainRaisedBy(1.5, restored);
}

// Without a panel: the host sets the parameter, saves the chunk, and a
// fresh host given the chunk plays at the value set, 1.5 times the gain of
// the untouched plug-in.
TEST(PanelExampleChunks, AParameterTheHostSetComesBackFromTheChunk)
{
    for (const char* kind : {"knob", "rubyslider"}) {
        SCOPED_TRACE(kind);
        TempFolder folder;
        const std::string plugin = folder / (std::string(kind) + ".so"), input = folder / "in.wav";
        const std::string chunk = folder / "set.chunk";
        ASSERT_NO_FATAL_FAILURE(ExportPanelExample(kind, kZoom, folder, plugin, input));
        const auto render = [&](const std::string& presets, const std::string& out) {
            const ShellResult r = RunShell(
                std::string(QMHOST) + " render " + plugin + " --in " + input + " --out " + out + presets, folder);
            EXPECT_EQ(r.status, 0) << r.err;
            return SoxRms(out, folder);
        };
        const double untouched = render("", folder / "untouched.wav");
        ASSERT_GT(untouched, 0.0);
        EXPECT_NEAR(render(" --set 0=0.75 --save " + chunk, folder / "set.wav") / untouched, 1.5, 0.03);
        EXPECT_NEAR(render(" --load " + chunk, folder / "loaded.wav") / untouched, 1.5, 0.03);
    }
}

} // namespace
