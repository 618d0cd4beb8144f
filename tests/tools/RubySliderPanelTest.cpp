// A front panel drawn entirely by Ruby, under a real X pointer: qmexample
// writes the Ruby slider example, qmexport makes the plug-in, qmhost edit
// opens its panel under an X server of the test's own while xdotool presses
// on the slider's knob (grid x 20, pixel 160 at zoom 8), drags 72 pixels to
// the right and lets go. The slider's value goes from 0.5 to
// (29 - 2) / 36 = 0.75, so the render after the drag is 1.5 times as loud as
// one of the untouched plug-in (RMS by sox), and the screenshot matches the
// reference that tests/tools/reference/make_ruby_slider_reference.py draws
// with numpy (the gradient within 2 in each channel).

#include "tests/tools/PanelDriver.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int kZoom = 8;
constexpr int kKnobX = 20 * kZoom, kKnobY = 6 * kZoom, kDrag = 72;

// The largest difference of a colour channel between the two images, or -1
// when they cannot be read or differ in size.
int LargestDifference(const std::string& actualPath, const std::string& referencePath, int& differing)
{
    cairo_surface_t* actual = cairo_image_surface_create_from_png(actualPath.c_str());
    cairo_surface_t* reference = cairo_image_surface_create_from_png(referencePath.c_str());
    int largest = -1;
    differing = 0;
    if (!cairo_surface_status(actual) && !cairo_surface_status(reference)
        && cairo_image_surface_get_width(actual) == cairo_image_surface_get_width(reference)
        && cairo_image_surface_get_height(actual) == cairo_image_surface_get_height(reference)) {
        largest = 0;
        for (int y = 0; y < cairo_image_surface_get_height(actual); ++y) {
            const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(actual)
                                                                   + y * cairo_image_surface_get_stride(actual));
            const auto* r = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(reference)
                                                                   + y * cairo_image_surface_get_stride(reference));
            for (int x = 0; x < cairo_image_surface_get_width(actual); ++x) {
                int pixel = 0;
                for (int shift = 0; shift < 24; shift += 8)
                    pixel = std::max(pixel, std::abs(static_cast<int>(a[x] >> shift & 0xFF)
                                                     - static_cast<int>(r[x] >> shift & 0xFF)));
                largest = std::max(largest, pixel);
                differing += pixel > 2;
            }
        }
    }
    cairo_surface_destroy(actual);
    cairo_surface_destroy(reference);
    return largest;
}

class RubySliderPanel : public ExportedPanelTest {
protected:
    RubySliderPanel() : ExportedPanelTest("rubyslider", kZoom) {}

    static void ExpectSliderAfterDrag(const std::string& path, const char* keptAs)
    {
        int differing = 0;
        const int largest = LargestDifference(
            path, std::string(QM_SOURCE_DIR) + "/tests/tools/reference/ruby-slider-after-drag.png", differing);
        EXPECT_GE(largest, 0) << "the screenshot is missing or not the panel's size";
        EXPECT_LE(largest, 2) << differing << " pixels differ by more than 2";
        KeepPictureOnFailure(path, keptAs);
    }
};

TEST_F(RubySliderPanel, DraggingTheKnobMovesTheGradientAndRaisesTheGain)
{
    // The drag in steps of 8 pixels, as a hand moves, over once the screen
    // shows the white knob above the track at its new place and the
    // background at its old one.
    ASSERT_NO_FATAL_FAILURE(RenderBeforeAndAfterDrag(PointerDrag(kKnobX, kKnobY, 8, 0, kDrag / 8),
                                                     {{kKnobX + kDrag, 30, "FFFFFF"}, {kKnobX, 30, "282830"}}));

    ExpectSliderAfterDrag(shot, "ruby-slider-after-drag.png");
    ExpectGainRaisedBy(1.5);

    // The slider's place is kept in the plug-in's chunk: a host of its own
    // given the chunk draws the slider there and plays at its gain.
    ASSERT_NO_FATAL_FAILURE(ReopenFromChunk({{kKnobX + kDrag, 30, "FFFFFF"}, {kKnobX, 30, "282830"}}));
    ExpectSliderAfterDrag(restoredShot, "ruby-slider-from-chunk.png");
    ExpectGainRaisedBy(1.5, restored);
}

} // namespace
