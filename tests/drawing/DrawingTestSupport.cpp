/*
 * Gives the drawing tests a canvas to draw on and a tolerant comparison with reference PNGs, under
 * a font setup private to the process. Static initialisation writes a fontconfig file and points
 * the process environment at it, and a static object deletes that folder again at normal exit. A
 * test draws through a canvas's graphics, then reads single pixels or hands the bitmap to the
 * comparison. The comparison loads the reference, checks sizes, then judges each pixel by its
 * neighbourhood; any failure saves the actual image in the output folder.
 */
#include "DrawingTestSupport.h"

#include "drawing/DrawImages.h"
#include "platform/Utf16.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace Gdiplus;

namespace {

// Before anything asks fontconfig: a configuration with the Liberation
// fonts only and a cache folder of this process.
const bool kFontsPinned = [] {
    // The process id in the name keeps test processes running side by side from sharing a
    // configuration or cache.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qm-fonts-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path config = folder / "fonts.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the environment variable names it.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                          << "  <dir>/usr/share/fonts/truetype/liberation2</dir>\n"
                          << "  <cachedir>" << (folder / "cache").string() << "</cachedir>\n"
                          << "</fontconfig>\n";
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    return true;
}();

// Rebuilds the folder's path from the process id, which must match the one used at creation. The
// error_code overload reports a failed removal without throwing, as an exception leaving a
// destructor would end the process.
struct FolderRemover {
    ~FolderRemover()
    {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("qm-fonts-" + std::to_string(getpid())),
                                    ignored);
    }
} kRemoveFontFolder;

// Turns each byte into one UTF-16 unit without decoding, so the text must be ASCII.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

TestCanvas::TestCanvas(int width, int height, Color background)
    : bitmap(width, height, PixelFormat32bppPARGB), graphics(&bitmap)
{
    (void)kFontsPinned;
    graphics.Clear(background);
}

ARGB TestCanvas::Pixel(int x, int y) const
{
    Color c;
    bitmap.GetPixel(x, y, &c);
    return c.GetValue();
}

std::string TestOutputFolder()
{
    // The environment variable, when set, wins over the folder compiled in.
    const char* binary = std::getenv("QM_BINARY_DIR");
    const std::filesystem::path folder =
        std::filesystem::path(binary ? binary : QM_BINARY_DIR) / "tests" / "output" / "drawing";
    std::filesystem::create_directories(folder);
    return folder.string();
}

::testing::AssertionResult MatchesReference(Bitmap& actual, const std::string& referenceName, int tolerance,
                                            int outliers)
{
    const std::string path = std::string(QM_SOURCE_DIR) + "/tests/drawing/reference/" + referenceName;
    Bitmap reference(Wide(path).c_str());
    std::ostringstream problem;
    if (reference.GetLastStatus() != Ok || !reference.Surface()) {
        problem << "cannot read " << path;
    } else if (reference.GetWidth() != actual.GetWidth() || reference.GetHeight() != actual.GetHeight()) {
        // Sizes must agree before any pixel is read, because both images are then indexed with the
        // actual bitmap's width and height.
        problem << "size " << actual.GetWidth() << "x" << actual.GetHeight() << ", reference " << reference.GetWidth()
                << "x" << reference.GetHeight();
    } else {
        // A pixel matches when each channel lies within the tolerance of the
        // range the reference spans in the pixel's 3 x 3 neighbourhood (an
        // edge that two renderers place a fraction of a pixel apart), or when
        // the 3 x 3 means of both images agree within it (a one-pixel stroke
        // whose ink two renderers share out differently between two
        // columns). A shape moved by a pixel or more, a wrong colour or a
        // missing piece fails both.
        const int w = static_cast<int>(actual.GetWidth()), h = static_cast<int>(actual.GetHeight());
        // Flattens a bitmap row by row into four ints per pixel, lowest byte first: 0xFF102030
        // becomes 0x30, 0x20, 0x10, 0xFF (blue, green, red, alpha).
        const auto channels = [w, h](Bitmap& bitmap) {
            std::vector<int> values(static_cast<std::size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    Color c;
                    bitmap.GetPixel(x, y, &c);
                    for (int k = 0; k < 4; ++k)
                        values[(static_cast<std::size_t>(y) * w + x) * 4 + k] = (c.GetValue() >> (8 * k)) & 0xFF;
                }
            return values;
        };
        const std::vector<int> act = channels(actual), ref = channels(reference);
        const auto at = [w](const std::vector<int>& v, int x, int y, int k) {
            return v[(static_cast<std::size_t>(y) * w + x) * 4 + k];
        };
        int failed = 0, worst = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int miss = 0;
                for (int k = 0; k < 4; ++k) {
                    int low = 255, high = 0, sumA = 0, sumR = 0, n = 0;
                    // The window is cut at the borders: 4 pixels in a corner, 6 along an edge, 9
                    // inside for images at least 2 pixels each way. It includes the pixel itself,
                    // so n is never zero.
                    for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                        for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) {
                            low = std::min(low, at(ref, nx, ny, k));
                            high = std::max(high, at(ref, nx, ny, k));
                            sumA += at(act, nx, ny, k);
                            sumR += at(ref, nx, ny, k);
                            ++n;
                        }
                    const int v = at(act, x, y, k);
                    // Distance outside the reference's span, zero within it: for a span of 100 to
                    // 140, a value of 150 gives 10 and 120 gives 0.
                    const int range = std::max({0, low - v, v - high});
                    // Integer division drops the fraction: sums 107 apart over 9 pixels give 11.
                    const int mean = std::abs(sumA - sumR) / n;
                    // The smaller distance counts, so passing either test is enough for a channel;
                    // the worst channel then decides the pixel. With range 50 and mean 11, the
                    // miss is 11, which a tolerance of 12 accepts.
                    miss = std::max(miss, std::min(range, mean));
                }
                worst = std::max(worst, miss);
                if (miss > tolerance) {
                    if (firstX < 0) {
                        firstX = x;
                        firstY = y;
                    }
                    ++failed;
                }
            }
        }
        if (failed <= outliers)
            return ::testing::AssertionSuccess();
        problem << failed << " pixel(s) beyond " << tolerance << " of the reference's neighbourhood (" << outliers
                << " allowed); worst " << worst << ", first at " << firstX << "," << firstY;
    }
    // An unreadable reference, a size mismatch and too many outliers all end up here.
    const std::string kept = TestOutputFolder() + "/" + referenceName;
    CLSID png;
    GetEncoderClsid("image/png", png);
    actual.Save(Wide(kept).c_str(), &png);
    return ::testing::AssertionFailure() << referenceName << ": " << problem.str() << "; actual image kept as " << kept;
}
