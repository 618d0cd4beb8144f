// qmdraw as a user runs it: the example schematic drawn at two zooms and
// margins (the image spans the components, their connector icons and
// labels: from the In port's icon at x 0 to the Out port's tag at 48 grid
// units, from the labels at 8.5 to the icons of the multiplier's lower
// input at 15), a module inside a schematic found by its label, and the
// reports of bad calls. Images are checked with pngcheck and read with
// gdk-pixbuf.

#include "ToolTestFiles.h"

#include "engine/PluginHeader.h"
#include "model/ComponentFactory.h"
#include "model/InstCustom.h"
#include "platform/File.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned> pixels; // 0xRRGGBB

    unsigned At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    int Count(unsigned rgb) const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), rgb)); }
};

Image Read(const std::string& path)
{
    Image image;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (!pixbuf)
        return image;
    image.width = gdk_pixbuf_get_width(pixbuf);
    image.height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const guchar* p = data + y * stride + x * channels;
            image.pixels.push_back(static_cast<unsigned>(p[0]) << 16 | p[1] << 8 | p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

class Qmdraw : public ::testing::Test {
protected:
    // With folders of the test's own for the preferences and caches the
    // editor's engine reads and writes.
    ShellResult Shell(const std::string& arguments)
    {
        const std::string env = "env HOME=" + folder / "home" + " XDG_CONFIG_HOME=" + folder / "config"
                                + " XDG_CACHE_HOME=" + folder / "cache" + " XDG_DATA_HOME=" + folder / "data" + " ";
        return RunShell(env + QMDRAW + " " + arguments, folder);
    }
    std::string Example(const char* kind)
    {
        const std::string path = folder / (std::string(kind) + ".qms");
        EXPECT_EQ(RunShell(std::string(QMEXAMPLE) + " --kind " + kind + " " + path, folder).status, 0);
        return path;
    }
    TempFolder folder;
};

} // namespace

TEST_F(Qmdraw, DrawsTheExampleSchematicAtItsZoomWithItsMargin)
{
    const std::string schematic = Example("square");
    const struct {
        const char* options;
        int width, height;
    } cases[] = {
        {"", 416, 84},                      // zoom 8, margin 2: 52 x 10.5 grid units
        {"--zoom 16", 832, 168},            //
        {"--zoom 8 --margin 0.5", 392, 60}, // 49 x 7.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string png = folder / "out.png";
        const ShellResult r = Shell(schematic + " " + png + " " + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(RunShell("pngcheck -q " + png, folder).status, 0);
        const Image image = Read(png);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
    }
    // At zoom 8 and margin 2 the multiplier's white circle (grid 21 to 23
    // across, 11 to 13 down) sits at pixels 184 to 200 and 36 to 52, its
    // blue cross through the middle; the port tags are dark grey.
    ASSERT_EQ(Shell(schematic + " " + folder / "out.png").status, 0);
    const Image image = Read(folder / "out.png");
    ASSERT_EQ(image.width, 416);
    EXPECT_EQ(image.At(187, 44), 0xFFFFFFu);
    const unsigned middle = image.At(192, 44);
    EXPECT_GT(middle & 0xFF, 0xC0u) << std::hex << middle;
    EXPECT_LT(middle >> 16, 0x60u) << std::hex << middle;
    EXPECT_GT(image.Count(0x404040), 100);
    EXPECT_EQ(image.At(0, 0), 0xD8D8D8u);
}

TEST_F(Qmdraw, DrawsAModuleInsideTheSchematicByItsLabel)
{
    // The schematic module holds one module, labelled "Inner", with a port
    // pair inside it and nothing else.
    CInstCustom schematic(0, nullptr, nullptr, 0, 0);
    auto* inner = static_cast<CInstCustom*>(
        schematic.GetContents().AddComponent(std::make_unique<CInstCustom>(1, nullptr, &schematic, 10, 10)));
    inner->SetLabel("Inner");
    inner->GetContents().AddComponent(CreateComponentById(138, nullptr, inner, 4, 4));
    inner->GetContents().AddComponent(CreateComponentById(139, nullptr, inner, 20, 4));
    CFile file(CString((folder / "nested.qms").c_str()), CFile::modeCreate | CFile::modeWrite);
    WritePluginStream(file, CPluginHeader(), schematic);
    file.Close();

    ASSERT_EQ(Shell(folder / "nested.qms " + folder / "outer.png").status, 0);
    const ShellResult r = Shell(folder / "nested.qms " + folder / "inner.png --module Inner");
    ASSERT_EQ(r.status, 0) << r.err;
    const Image outer = Read(folder / "outer.png"), drawnInner = Read(folder / "inner.png");
    // Inside: the two port tags, 7 x 2 grid units of dark grey each less
    // their titles; outside: the module's box, whose dark grey is only that
    // of its two connector icons.
    EXPECT_GT(drawnInner.Count(0x404040), 1000);
    EXPECT_LT(outer.Count(0x404040), 2 * 4 * 64);
    EXPECT_GT(outer.Count(0xABABAB) + outer.Count(0xACACAC), 6 * 64);
    EXPECT_GT(outer.width, 0);
    EXPECT_NE(outer.width, drawnInner.width);

    const ShellResult missing = Shell(folder / "nested.qms " + folder / "x.png --module Outer");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no module labelled Outer"), std::string::npos) << missing.err;
}

TEST_F(Qmdraw, ReportsFilesItCannotDrawAndBadCalls)
{
    std::ofstream(folder / "text.qms") << "no schematic here";
    // A module file of version 500: the length 2 of the type id that follows
    // the version, the version, the type id.
    std::ofstream(folder / "future.qms", std::ios::binary).write("\x02\x00\x00\x00\xf4\x01\x01\x00", 8);
    const struct {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {folder / "absent.qms " + folder / "x.png", 1, "cannot read"},
        {folder / "text.qms " + folder / "x.png", 1, "not a module file or schematic stream"},
        {folder / "future.qms " + folder / "x.png", 1, "file version 500 is not read"},
        {folder / "text.qms", 2, "usage: qmdraw"},
        {folder / "text.qms " + folder / "x.png --zoom 0", 2, "usage: qmdraw"},
        {folder / "text.qms " + folder / "x.png --zoom", 2, "usage: qmdraw"},
        {Example("through") + " " + folder / "missing-folder/x.png", 1, "cannot write"},
        {Example("through") + " " + folder / "x.png --zoom 10000", 1, "take a smaller zoom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ShellResult r = Shell(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
