// The synth example's front panel under a real X pointer, in qmhost edit
// and in the validator host's own X11 window (hosts/ValidatorHost.cpp):
// qmexample writes the synth, qmexport --synth makes the plug-in at zoom
// 8, and once the panel shows, xdotool presses on the Cutoff knob's centre
// (grid 10, 14: pixel 80, 112), drags 50 pixels up and lets go. The drag is
// 6.25 grid units, a quarter of the knob's travel, so the cutoff goes from
// program Warm's 0.55 to 0.8: its arc then sweeps 216 degrees from 135 and
// its readout says 20 Hz x 1000^0.8 = 5024 Hz. Both hosts' pictures of the
// panel match the reference that
// tests/tools/reference/make_synth_panel_reference.py draws with
// rsvg-convert (every pixel off the text, and where each text's ink lies),
// and the validator host was told of the edit as a host records
// automation: its start, the values, its end, and nothing when the
// program was loaded.

#include "tests/tools/PanelDriver.h"
#include "tests/tools/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kZoom = 8;
constexpr int kKnobX = 10 * kZoom, kKnobY = 14 * kZoom;
constexpr int kPanelWidth = 84 * kZoom, kPanelHeight = 27 * kZoom;
const std::string kReference = std::string(QM_SOURCE_DIR) + "/tests/tools/reference/synth-panel-after-drag.png";

// The text bands of the panel in pixels: the names' and the readouts',
// each 14 grid units wide around its knob.
constexpr int kLabelTop = 3 * kZoom, kReadoutTop = 41 * kZoom / 2, kTextHeight = 3 * kZoom, kTextWidth = 14 * kZoom;
constexpr std::uint32_t kGround = 0x282830;

int Difference(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8)
        largest =
            std::max(largest, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    return largest;
}

// Where a text band's ink lies, and how many pixels it has.
struct SInk {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1, count = 0;
};

// A PNG file's pixels (0xRRGGBB); 0 x 0 when it cannot be read.
struct CPicture {
    explicit CPicture(const std::string& path)
    {
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            width = cairo_image_surface_get_width(image);
            height = cairo_image_surface_get_height(image);
            for (int y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image)
                                                                         + y * cairo_image_surface_get_stride(image));
                for (int x = 0; x < width; ++x)
                    pixels.push_back(row[x] & 0xFFFFFF);
            }
        }
        cairo_surface_destroy(image);
    }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    SInk Ink(int left, int top) const
    {
        SInk ink;
        for (int y = top; y < top + kTextHeight; ++y)
            for (int x = left; x < left + kTextWidth; ++x) {
                if (Difference(At(x, y), kGround) <= 40)
                    continue;
                ink = {std::min(ink.left, x), std::max(ink.right, x), std::min(ink.top, y), std::max(ink.bottom, y),
                       ink.count + 1};
            }
        return ink;
    }

    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

class SynthPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (x.Display().empty())
            GTEST_SKIP() << "Xvfb did not start";
        const std::string schematic = folder / "synth.qms";
        ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --kind synth " + schematic, folder).status, 0);
        const ShellResult exported = RunShell(std::string(QMEXPORT) + " --synth --zoom " + std::to_string(kZoom) + " "
                                                  + schematic + " " + plugin,
                                              folder);
        ASSERT_EQ(exported.status, 0) << exported.err;
    }

    // The script's lines that drag the Cutoff knob up by hand and wait until
    // the screen shows its arc past 345 degrees (before the drag it ended
    // at 283.5).
    static std::string DragCutoff()
    {
        const double a = 345 * std::numbers::pi / 180;
        return PointerDrag(kKnobX, kKnobY, 0, -10, 5) + "wait_until pixel_is "
               + std::to_string(std::lround(kKnobX + 4 * kZoom * std::cos(a))) + " "
               + std::to_string(std::lround(kKnobY + 4 * kZoom * std::sin(a))) + " FFC800\n";
    }

    // Off the text the picture is the reference's to within 2 in each
    // channel. The two renderers place glyphs alike but shade their edges
    // apart, so each name and readout is compared by its ink (the pixels
    // more than 40 off the ground in a channel): its box to within a pixel
    // on each side, its amount to within 15%.
    // On failure the picture is kept under the name.
    void ExpectLikeTheReference(const std::string& picture, const std::string& kept)
    {
        CompareWithTheReference(picture);
        KeepPictureOnFailure(picture, kept);
    }
    void CompareWithTheReference(const std::string& picture)
    {
        const CPicture actual(picture), reference(kReference);
        ASSERT_TRUE(actual.width == kPanelWidth && actual.height == kPanelHeight)
            << "the picture is missing or not the panel's size";
        ASSERT_EQ(reference.width, kPanelWidth);
        const auto inText = [](int y) {
            return (y >= kLabelTop && y < kLabelTop + kTextHeight)
                   || (y >= kReadoutTop && y < kReadoutTop + kTextHeight);
        };
        int differing = 0;
        for (int y = 0; y < kPanelHeight; ++y)
            for (int x = 0; !inText(y) && x < kPanelWidth; ++x)
                differing += Difference(actual.At(x, y), reference.At(x, y)) > 2;
        EXPECT_EQ(differing, 0) << "pixels off the text differ by more than 2";
        for (int top : {kLabelTop, kReadoutTop}) {
            for (int knob = 0; knob < 5; ++knob) {
                SCOPED_TRACE("the text at y " + std::to_string(top) + " of knob " + std::to_string(knob));
                const int left = (10 + 16 * knob - 7) * kZoom;
                const SInk a = actual.Ink(left, top), r = reference.Ink(left, top);
                ASSERT_GT(r.count, 0);
                EXPECT_NEAR(a.left, r.left, 1);
                EXPECT_NEAR(a.right, r.right, 1);
                EXPECT_NEAR(a.top, r.top, 1);
                EXPECT_NEAR(a.bottom, r.bottom, 1);
                EXPECT_NEAR(a.count, r.count, 0.15 * r.count);
            }
        }
    }

    TestXServer x;
    TempFolder folder;
    const std::string plugin = folder / "synth.so", shot = folder / "synth.png";
};

TEST_F(SynthPanel, DraggingTheCutoffKnobInQmhostTurnsItsArcAndReadout)
{
    CPanelDriver drive(x, folder);
    drive << "wait_until panel_shown\n" << DragCutoff();
    const ShellResult run = drive.Run(Qmhost(x, plugin + " --seconds 300 --screenshot " + shot + drive.Until()));
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectLikeTheReference(shot, "synth-panel-in-qmhost.png");
}

TEST_F(SynthPanel, InAnIndependentHostTheKnobSetsItsParameterAndTellsTheHostOfTheEdit)
{
    CPanelDriver drive(x, folder);
    // The validator host's window at the screen's corner shows the plug-in's.
    drive << "host_shown() {\n"
             "  host=$(xdotool search --onlyvisible --name 'validator host' 2>/dev/null | head -n 1)\n"
             "  [ -n \"$host\" ] || return 1\n"
             "  for c in $(xwininfo -id \"$host\" -children | awk '$1 ~ /^0x/ {print $1}'); do\n"
             "    xwininfo -id \"$c\" | grep -q 'Map State: IsViewable' && return 0\n"
             "  done\n"
             "  return 1\n"
             "}\n"
             "wait_until host_shown\n"
          << DragCutoff()
          << "import -window root -crop " + std::to_string(kPanelWidth) + "x" + std::to_string(kPanelHeight)
                 + "+0+0 +repage png:" + shot + " || fail screenshot\n";
    const ShellResult run = drive.Run("DISPLAY=" + x.Display() + " " + QM_VALIDATOR_HOST + " " + plugin + " 300 --edit "
                                      + folder / "driven");
    ASSERT_EQ(run.status, 0) << run.err;

    std::istringstream lines(run.out);
    std::vector<std::string> calls;
    float cutoff = -1, last = -1;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string what;
        int index = -1;
        float value = 0;
        fields >> what >> index >> value;
        if (what == "parameter" && index == 0)
            cutoff = value;
        if (what == "automate" && index == 0)
            last = value;
        if (what == "begin" || what == "end" || what == "automate")
            calls.push_back(what + " " + std::to_string(index));
    }
    EXPECT_NEAR(cutoff, 0.8f, 1e-6) << run.out;
    EXPECT_NEAR(last, 0.8f, 1e-6) << run.out;
    // Only the cutoff changed, inside one begin and end.
    ASSERT_GE(calls.size(), 3u) << run.out;
    EXPECT_EQ(calls.front(), "begin 0") << run.out;
    EXPECT_EQ(calls.back(), "end 0") << run.out;
    for (std::size_t i = 1; i + 1 < calls.size(); ++i)
        EXPECT_EQ(calls[i], "automate 0") << run.out;
    ExpectLikeTheReference(shot, "synth-panel-in-validator-host.png");
}

} // namespace
