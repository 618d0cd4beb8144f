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

    cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const std::uint32_t arc = 0xFFC800, body = 0x3C3C3C;
    // 135 to 270 degrees were covered before the drag, 270 to 337.5 since.
    EXPECT_EQ(OnTheArc(image, 180), arc);
    EXPECT_EQ(OnTheArc(image, 300), arc);
    EXPECT_EQ(OnTheArc(image, 325), arc);
    EXPECT_EQ(OnTheArc(image, 352), body);
    EXPECT_EQ(OnTheArc(image, 90), body);
    cairo_surface_destroy(image);
    KeepPictureOnFailure(shot, "knob-after-drag.png");

    ExpectGainRaisedBy(1.5);
}

} // namespace
