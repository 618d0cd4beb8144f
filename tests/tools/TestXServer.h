#pragma once

// What the tool tests that need a display share: an X server of the test's
// own, the qmhost edit command line under it, the pixel comparison of a
// screenshot with its reference, a screenshot kept when a test failed, the
// RMS level (by sox) of the render a session wrote, and the panel examples
// exported for a session.

#include "tests/support/TestXServer.h"
#include "tests/tools/ToolTestFiles.h"

#include <gtest/gtest.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>

// Editors that draw with OpenGL get Mesa's rasteriser without a code
// generator: llvmpipe's generated code crashes under qemu user emulation,
// where make.sh runs 32-bit programs on kernels that refuse them.
inline std::string Qmhost(const TestXServer& x, const std::string& arguments)
{
    return "DISPLAY=" + x.Display() + " GALLIUM_DRIVER=softpipe " + QMHOST + " edit " + arguments;
}

// Every pixel of the image against the reference; the actual image stays
// in the output folder on failure.
inline ::testing::AssertionResult SamePixels(const std::string& actualPath, const std::string& referencePath)
{
    cairo_surface_t* actual = cairo_image_surface_create_from_png(actualPath.c_str());
    cairo_surface_t* reference = cairo_image_surface_create_from_png(referencePath.c_str());
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (cairo_surface_status(actual) || cairo_surface_status(reference)) {
        result = ::testing::AssertionFailure() << "cannot read " << actualPath << " or " << referencePath;
    } else if (cairo_image_surface_get_width(actual) != cairo_image_surface_get_width(reference)
               || cairo_image_surface_get_height(actual) != cairo_image_surface_get_height(reference)) {
        result = ::testing::AssertionFailure() << "the sizes differ";
    } else {
        const int width = cairo_image_surface_get_width(actual), height = cairo_image_surface_get_height(actual);
        int differing = 0;
        for (int y = 0; y < height; ++y) {
            const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(actual)
                                                                   + y * cairo_image_surface_get_stride(actual));
            const auto* r = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(reference)
                                                                   + y * cairo_image_surface_get_stride(reference));
            for (int x = 0; x < width; ++x)
                differing += (a[x] & 0xFFFFFF) != (r[x] & 0xFFFFFF);
        }
        if (differing)
            result = ::testing::AssertionFailure() << differing << " pixels differ";
    }
    cairo_surface_destroy(actual);
    cairo_surface_destroy(reference);
    if (!result) {
        const std::string kept = std::string(QM_BINARY_DIR) + "/tests/output/tools";
        std::filesystem::create_directories(kept);
        std::filesystem::copy_file(actualPath, kept + "/" + std::filesystem::path(referencePath).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return result;
}

// The RMS amplitude that sox reports for the file (on stderr); -1 without one.
inline double SoxRms(const std::string& wav, const TempFolder& folder)
{
    const ShellResult r = RunShell("sox " + wav + " -n stat", folder);
    std::smatch m;
    const std::regex line(R"(RMS\s+amplitude:\s+([0-9.eE+-]+))");
    if (!std::regex_search(r.err, m, line))
        return -1;
    return std::stod(m[1]);
}

// Copies the picture into the output folder under the name when the test
// has failed so far.
inline void KeepPictureOnFailure(const std::string& path, const std::string& name)
{
    if (!::testing::Test::HasFailure() || !std::filesystem::exists(path))
        return;
    const std::string kept = std::string(QM_BINARY_DIR) + "/tests/output/tools";
    std::filesystem::create_directories(kept);
    std::filesystem::copy_file(path, kept + "/" + name, std::filesystem::copy_options::overwrite_existing);
}

// The panel examples' set-up: qmexample's example of the kind exported as
// the plug-in at the zoom, and half a second of a 440 Hz sine of amplitude
// 0.5 as the input to render.
inline void ExportPanelExample(const std::string& kind, int zoom, const TempFolder& folder, const std::string& plugin,
                               const std::string& input)
{
    const std::string schematic = folder / (kind + ".qms");
    ASSERT_EQ(RunShell(std::string(QMEXAMPLE) + " --kind " + kind + " " + schematic, folder).status, 0);
    const ShellResult exported =
        RunShell(std::string(QMEXPORT) + " --zoom " + std::to_string(zoom) + " " + schematic + " " + plugin, folder);
    ASSERT_EQ(exported.status, 0) << exported.err;
    ASSERT_EQ(RunShell("sox -n -r 44100 -c 1 -b 32 -e floating-point " + input + " synth 0.5 sine 440 vol 0.5", folder)
                  .status,
              0);
}
