// The SVG component: the layout numbers of the fit, aspect and centring
// modes, bitmaps whose pixels show where the image landed (an image of
// 100 x 50 filled with red, so the red region is the image's place), the
// text kept in the schematic, and documents that must render nothing wrong.

#include "GuiFixture.h"

#include "../../support/ArchiveBytes.h"
#include "components/gui/InstSvg.h"
#include "platform/GdiplusImage.h"
#include "platform/SvgImage.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace qmtest {
namespace {

// Checks how a vector image is read, placed and drawn, first through the layout arithmetic alone
// and then through a live component. The component tests write a document to a temporary folder,
// wire a component to value feeds and probes, fire the load trigger, and then pull the bitmap from
// output 0. Loading and drawing are separate steps: the probes count what the load reported, while
// the pull shows whether a bitmap could be made. The helpers share the feed and probes of the
// component built last, so a test must fire the load before it builds another.
constexpr short kSvg = 1185;
// Alpha zero: the value of a pixel that the drawing never touched.
constexpr Gdiplus::ARGB kClear = 0x00000000;

const char* const kRedImage = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)"
                              R"(<rect x="0" y="0" width="100" height="50" fill="#FF0000"/></svg>)";

// A plain test without the fixture, so the arithmetic is checked even where librsvg is not
// installed.
TEST(SvgLayout, ModesGiveTheirScalesAndOffsets)
{
    // The image is 100 x 50 throughout. With 200 x 200 and fit/aspect, the width gives 200 / 100 =
    // 2, the height takes the same scale and becomes 100, and the 100 left over is halved into ty
    // = 50. When neither axis is fit, the scale stays 1 and both axes are centred: tx = (200 -
    // 100) / 2 = 50, ty = (200 - 50) / 2 = 75.
    const struct {
        float w, h;
        const char* horizontal;
        const char* vertical;
        float sx, sy, tx, ty;
    } cases[] = {
        {200, 200, "fit", "aspect", 2, 2, 0, 50},
        {200, 200, "aspect", "aspect", 1, 1, 50, 75},
        {200, 100, "aspect", "fit", 2, 2, 0, 0},
        {200, 200, "fit", "fit", 2, 4, 0, 0},
        {200, 200, "", "", 1, 1, 50, 75},
        {300, 200, "aspect", "", 1, 1, 100, 75}, // aspect beside a centred axis keeps scale 1
    };
    for (const auto& c : cases) {
        const CInstSvg::Layout l = CInstSvg::LayoutOf(c.w, c.h, 100, 50, c.horizontal, c.vertical);
        EXPECT_FLOAT_EQ(l.sx, c.sx) << c.horizontal << "/" << c.vertical;
        EXPECT_FLOAT_EQ(l.sy, c.sy) << c.horizontal << "/" << c.vertical;
        EXPECT_FLOAT_EQ(l.tx, c.tx) << c.horizontal << "/" << c.vertical;
        EXPECT_FLOAT_EQ(l.ty, c.ty) << c.horizontal << "/" << c.vertical;
    }
}

// Holds the temporary folder and the wiring around one component at a time.
class SvgTest : public GuiTest {
protected:
    SvgTest()
    {
        // The process id in the name keeps test processes that run side by side out of each
        // other's files.
        folder = std::filesystem::temp_directory_path() / ("qm-svg-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    ~SvgTest() override { std::filesystem::remove_all(folder); }

    void SetUp() override
    {
        // The folder already exists here, and the destructor still removes it after a skip.
        if (!CSvgImage::IsAvailable())
            GTEST_SKIP() << "librsvg is not installed";
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = (folder / name).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a component opens it. Writing the same name again replaces the content.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The component with its path and size inputs; unlinked sizes stay unlinked.
    CInst* Svg(const std::string& path, std::optional<float> w = {}, std::optional<float> h = {},
               const char* horizontal = "", const char* vertical = "")
    {
        // Inputs are 0 path, 1 width, 2 height, 3 horizontal mode, 4 vertical mode and 5 load.
        // Output 0 gives the bitmap, 1 fires after a load and 2 when the file is missing.
        CInst* svg = Add(kSvg);
        Feed(svg, 0, voString)->text = path.c_str();
        if (w)
            FeedFloat(svg, 1, *w);
        if (h)
            FeedFloat(svg, 2, *h);
        Feed(svg, 3, voString)->text = horizontal;
        Feed(svg, 4, voString)->text = vertical;
        // Overwritten by each call, as are the probes below, so Load() and the trigger counts
        // belong to the newest component.
        load = Feed(svg, 5, voTrigger);
        for (int o = 0; o < 3; ++o) {
            outs[o] = Probe();
            Link(svg, o, outs[o], 1);
        }
        return svg;
    }
    void Load() { load->GetOutput(voTrigger)->Trigger(synth.NewRunTimeId()); }
    Gdiplus::Bitmap* BitmapOf(CInst* svg) { return svg->R2L_GetBitmap(synth.NewRunTimeId(), 0); }

    std::filesystem::path folder;
    CValues* load = nullptr;
    CViewProbe* outs[3] = {};
};

// Pixels just inside and just outside the red region's edges.
TEST_F(SvgTest, TheImageLandsWhereTheLayoutPutsIt)
{
    const std::string path = Write("red.svg", kRedImage);
    const struct {
        const char* horizontal;
        const char* vertical;
        // For fit/aspect the rows 50 to 149 are red, so row 49 and row 150 must be clear. The last
        // case also shows that the mode words match whatever their letter case.
        int left, top, right, bottom; // the red region, right and bottom exclusive
    } cases[] = {
        {"fit", "aspect", 0, 50, 200, 150},
        {"aspect", "aspect", 50, 75, 150, 125},
        {"FIT", "Fit", 0, 0, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.horizontal) + "/" + c.vertical);
        NewPanel();
        CInst* svg = Svg(path, 200.0f, 200.0f, c.horizontal, c.vertical);
        Load();
        EXPECT_EQ(outs[1]->triggers, 1);
        Gdiplus::Bitmap* bitmap = BitmapOf(svg);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), 200u);
        EXPECT_EQ(bitmap->GetHeight(), 200u);
        const int midX = (c.left + c.right) / 2, midY = (c.top + c.bottom) / 2;
        EXPECT_EQ(Pixel(*bitmap, midX, c.top), kRed);
        EXPECT_EQ(Pixel(*bitmap, midX, c.bottom - 1), kRed);
        EXPECT_EQ(Pixel(*bitmap, c.left, midY), kRed);
        EXPECT_EQ(Pixel(*bitmap, c.right - 1, midY), kRed);
        // A region that touches the bitmap's edge has no neighbour pixel to read there, hence a
        // guard on each side.
        if (c.top > 0) {
            EXPECT_EQ(Pixel(*bitmap, midX, c.top - 1), kClear);
        }
        if (c.bottom < 200) {
            EXPECT_EQ(Pixel(*bitmap, midX, c.bottom), kClear);
        }
        if (c.left > 0) {
            EXPECT_EQ(Pixel(*bitmap, c.left - 1, midY), kClear);
        }
        if (c.right < 200) {
            EXPECT_EQ(Pixel(*bitmap, c.right, midY), kClear);
        }
    }
}

TEST_F(SvgTest, SizesComeFromTheInputsOrTheImage)
{
    const std::string path = Write("red.svg", kRedImage);
    // Unlinked sizes fall back to the image's own 100 x 50. Fractions round up, 10.2 to 11 and 0.5
    // to 1, and a negative size becomes 1.
    const struct {
        std::optional<float> w, h;
        UINT width, height;
    } cases[] = {{{}, {}, 100, 50}, {0.5f, 10.0f, 1, 10}, {10.2f, -3.0f, 11, 1}};
    for (const auto& c : cases) {
        NewPanel();
        CInst* svg = Svg(path, c.w, c.h);
        Load();
        Gdiplus::Bitmap* bitmap = BitmapOf(svg);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.height);
    }
}

TEST_F(SvgTest, AMissingFileFiresItsOutputAndABrokenOneNothing)
{
    CInst* missing = Svg((folder / "none.svg").string());
    Load();
    EXPECT_EQ(outs[2]->triggers, 1);
    EXPECT_EQ(outs[1]->triggers, 0);
    EXPECT_EQ(BitmapOf(missing), nullptr);
    // An empty file, text that is not XML, and a well-formed document with zero width.
    for (const char* text :
         {"", "not svg at all", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"5\"/>"}) {
        NewPanel();
        CInst* broken = Svg(Write("broken.svg", text));
        Load();
        // The sum is zero only if none of the three outputs fired, so a broken file is not
        // reported as missing either.
        EXPECT_EQ(outs[0]->triggers + outs[1]->triggers + outs[2]->triggers, 0) << text;
        EXPECT_EQ(BitmapOf(broken), nullptr) << text;
    }
}

TEST_F(SvgTest, TheSavedTextRendersTheSameBitmapWithoutTheFile)
{
    const std::string path = Write("red.svg", kRedImage);
    CInst* svg = Svg(path, 40.0f, 40.0f, "fit", "aspect");
    Load();
    const std::vector<BYTE> saved = SavedBytes([&](CArchive& ar) { svg->SaveData(ar); });
    // The saved text includes its terminating zero, after a 32-bit size.
    const std::size_t length = std::strlen(kRedImage) + 1;
    ASSERT_EQ(saved.size(), 4 + length);
    // The two low bytes are enough, as the text is far shorter than 65536 bytes.
    EXPECT_EQ(saved[0] | saved[1] << 8, static_cast<int>(length));
    EXPECT_EQ(saved.back(), 0);
    // With the file gone and no Load() on the copy, its picture can come only from the saved text.
    std::filesystem::remove(path);
    CInst* copy = Svg(path, 40.0f, 40.0f, "fit", "aspect");
    CMemFile file(const_cast<BYTE*>(saved.data()), static_cast<UINT>(saved.size()));
    CArchive ar(&file, CArchive::load);
    copy->LoadData(ar, 160);
    Gdiplus::Bitmap* before = BitmapOf(svg);
    Gdiplus::Bitmap* after = BitmapOf(copy);
    ASSERT_NE(after, nullptr);
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_EQ(Pixel(*after, x, y), Pixel(*before, x, y)) << x << ", " << y;
    // Rules out two equally blank bitmaps. The scale is 40 / 100 = 0.4, so the image is 20 high
    // and fills rows 10 to 29: row 20 is red and row 5 clear.
    EXPECT_EQ(Pixel(*after, 20, 20), kRed);
    EXPECT_EQ(Pixel(*after, 20, 5), kClear);
}

// A change of size drops the bitmap; the next pull renders it again.
TEST_F(SvgTest, ASizeChangeRendersAgain)
{
    // Wired by hand because the test needs to keep the width feed, which Svg() does not return.
    CInst* svg = Add(kSvg);
    Feed(svg, 0, voString)->text = Write("red.svg", kRedImage).c_str();
    CValues* width = FeedFloat(svg, 1, 20.0f);
    load = Feed(svg, 5, voTrigger);
    Load();
    ASSERT_NE(BitmapOf(svg), nullptr);
    EXPECT_EQ(BitmapOf(svg)->GetWidth(), 20u);
    width->number = 30.0f;
    // Only the width's trigger fires, not the load, so the new bitmap comes from the document
    // already read. The earlier bitmap pointer must not be used after this.
    width->GetOutput(voFloat)->Trigger(synth.NewRunTimeId());
    ASSERT_NE(BitmapOf(svg), nullptr);
    EXPECT_EQ(BitmapOf(svg)->GetWidth(), 30u);
}

// Deep nesting is refused; an external entity and a missing image are not
// read; a width of a billion pixels makes no bitmap. None of them fails.
TEST_F(SvgTest, HostileDocumentsRenderNothingWrong)
{
    // If this fragment were pulled in through the entity, it would paint the whole image red,
    // including the pixel checked at 50, 25.
    const std::string secret = Write("secret.xml", R"(<rect width="100" height="50" fill="#FF0000"/>)");
    std::string deep = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)";
    for (int i = 0; i < 100000; ++i)
        deep += "<g>";
    for (int i = 0; i < 100000; ++i)
        deep += "</g>";
    deep += "</svg>";
    const std::string entity = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY r SYSTEM \"file://" + secret
                               + "\">]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">&r;</svg>";
    const std::string image = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                              R"(width="100" height="50"><image xlink:href="missing.png" width="100" height="50"/>)"
                              R"(<rect width="10" height="10" fill="#FF0000"/></svg>)";
    const std::string huge = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000000000" height="10">)"
                             R"(<rect width="10" height="10" fill="#FF0000"/></svg>)";

    CInst* deepSvg = Svg(Write("deep.svg", deep));
    Load();
    EXPECT_EQ(BitmapOf(deepSvg), nullptr);
    // Refused at the load itself, so not even the loaded output fires.
    EXPECT_EQ(outs[1]->triggers, 0);

    NewPanel();
    CInst* entitySvg = Svg(Write("entity.svg", entity));
    Load();
    // Both outcomes are accepted: no bitmap, or one without the fragment.
    if (Gdiplus::Bitmap* bitmap = BitmapOf(entitySvg)) {
        EXPECT_EQ(Pixel(*bitmap, 50, 25), kClear) << "the entity's file was read";
    }

    NewPanel();
    CInst* imageSvg = Svg(Write("image.svg", image));
    Load();
    Gdiplus::Bitmap* imageBitmap = BitmapOf(imageSvg);
    ASSERT_NE(imageBitmap, nullptr);
    // The small rectangle after the missing image still draws, so one unresolved reference does
    // not stop the rest.
    EXPECT_EQ(Pixel(*imageBitmap, 5, 5), kRed);
    EXPECT_EQ(Pixel(*imageBitmap, 50, 25), kClear);

    NewPanel();
    CInst* hugeSvg = Svg(Write("huge.svg", huge));
    Load();
    EXPECT_EQ(BitmapOf(hugeSvg), nullptr);
    // Given a size of its own it draws.
    NewPanel();
    // Both axes are centred at scale 1, which shifts the drawing about 500 million pixels to the
    // left. The test therefore asks only that a bitmap exists, not what it shows.
    CInst* sized = Svg(Write("huge.svg", huge), 20.0f, 10.0f, "", "");
    Load();
    EXPECT_NE(BitmapOf(sized), nullptr);
}

// A document of 4096 x 4096 pixels with twenty blurs over all of it once
// took librsvg more than a minute and half a gigabyte: at its own size it
// makes no bitmap, nor in a 256 x 256 bitmap unscaled (the blurs would run
// over all of it all the same), but fitted into one it draws. Inside a
// blurred rectangle, far from its edges, the last one's fill shows.
TEST_F(SvgTest, FiltersAreBoundedByThePixelsTheyCover)
{
    std::string blurs = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="4096"><defs>)"
                        R"(<filter id="b"><feGaussianBlur stdDeviation="30"/></filter></defs>)";
    // The last rectangle is bright red and the nineteen below it dark, so the final pixel check
    // tells whether the drawing ran to its end.
    for (int k = 0; k < 20; ++k)
        blurs += "<rect width=\"4096\" height=\"4096\" fill=\"#" + std::string(k == 19 ? "FF" : "40")
                 + "0000\" style=\"filter: url(#b)\"/>";
    blurs += "</svg>";
    const std::string path = Write("blurs.svg", blurs);

    CInst* own = Svg(path);
    Load();
    EXPECT_EQ(BitmapOf(own), nullptr);
    // The limit applies when the bitmap is pulled, not when the document is loaded.
    EXPECT_EQ(outs[1]->triggers, 1) << "the document itself loaded";

    NewPanel();
    CInst* cut = Svg(path, 256.0f, 256.0f, "", "");
    Load();
    EXPECT_EQ(BitmapOf(cut), nullptr);

    NewPanel();
    // The scale is 256 / 4096 = 1/16, which shrinks the blur's deviation of 30 to under 2 pixels.
    // The centre lies 128 pixels from the edges, so it keeps the full colour.
    CInst* small = Svg(path, 256.0f, 256.0f, "fit", "fit");
    Load();
    Gdiplus::Bitmap* bitmap = BitmapOf(small);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Pixel(*bitmap, 128, 128), kRed);
}

} // namespace
} // namespace qmtest
