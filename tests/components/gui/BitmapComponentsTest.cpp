// The bitmap and bitmap-array components: bitmaps drawn by views, resized,
// written to files in the format a keyword names, kept in the schematic
// as stored image records, and collected in arrays. Files come from and
// are read back by ImageMagick; expected sizes and colours are worked out
// by hand.

#include "ValueTestHelpers.h"

#include "components/gui/InstBitmapArrays.h"
#include "platform/Utf16.h"
#include "tests/support/ScopedXdgFolders.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qmtest {
namespace {

constexpr short kBitmapSH = 281, kBitmapCreate = 282, kDrawToBitmap = 278, kBitmapResize = 275;
constexpr short kBitmapSave = 274, kBitmapSize = 226, kBitmapArray = 269, kBitmapArray2 = 280, kGetAt = 270;
constexpr short kFillRect = 218;

constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kIdentify = "/usr/bin/identify";

bool HaveImageMagick()
{
    return std::system((std::string(kConvert) + " -version > /dev/null 2>&1").c_str()) == 0;
}

std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(file), {});
}

// What identify says of a file: "FORMAT WIDTHxHEIGHT".
std::string Identify(const std::string& path)
{
    const std::string command = std::string(kIdentify) + " -format '%m %wx%h' '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    char line[256] = {};
    const std::size_t n = fread(line, 1, sizeof line - 1, pipe);
    pclose(pipe);
    return std::string(line, n);
}

class BitmapComponentsTest : public ValueTest {
protected:
    // A bitmap source whose bitmap is w x h of one colour.
    CValues* BitmapSource(int w, int h, Gdiplus::ARGB colour)
    {
        CValues* v = Values();
        v->bitmap = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(v->bitmap.get());
        g.Clear(Gdiplus::Color(colour));
        return v;
    }
    static Gdiplus::ARGB At(const Gdiplus::Bitmap& b, int x, int y)
    {
        Gdiplus::Color c;
        b.GetPixel(x, y, &c);
        return c.GetValue();
    }

    ScopedXdgFolders folders;
    const std::string root = folders.Root();
};

const std::vector<BYTE> kPngMagic = {0x89, 'P', 'N', 'G'};
const std::vector<BYTE> kJpegMagic = {0xFF, 0xD8, 0xFF};
const std::vector<BYTE> kBmpMagic = {'B', 'M'};
const std::vector<BYTE> kGifMagic = {'G', 'I', 'F', '8', '9', 'a'};

bool StartsWith(const std::vector<BYTE>& bytes, const std::vector<BYTE>& magic)
{
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

TEST_F(BitmapComponentsTest, SavedFilesTakeTheFormatTheirKeywordNames)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const struct {
        const char* keyword;
        const std::vector<BYTE>* magic;
        const char* identified;
    } cases[] = {
        {"jpg", &kPngMagic, "PNG 7x5"}, {"jpeg", &kJpegMagic, "JPEG 7x5"}, {"", &kPngMagic, "PNG 7x5"},
        {"BMP", &kPngMagic, "PNG 7x5"}, {"bmp", &kBmpMagic, "BMP3 7x5"},   {"png", &kPngMagic, "PNG 7x5"},
        {"gif", &kGifMagic, "GIF 7x5"},
    };
    CValues* source = BitmapSource(7, 5, 0xFF336699);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        CInst* save = Add(kBitmapSave);
        Link(source, voBitmap, save, 0);
        // Into folders that do not exist yet.
        const std::string path = root + "/made/" + std::to_string(n++) + "/picture.img";
        Text(save, 1, path);
        Text(save, 3, c.keyword);
        CViewProbe* done = Watch(save, 0);
        save->L2R_TriggerId(Id(), 2);
        EXPECT_EQ(done->triggers, 1);
        const std::vector<BYTE> bytes = ReadFile(path);
        EXPECT_TRUE(StartsWith(bytes, *c.magic)) << bytes.size() << " bytes";
        EXPECT_EQ(Identify(path), c.identified);
    }
}

TEST_F(BitmapComponentsTest, AKeptCopyIsStoredByItsFormatOrNotAtAll)
{
    CValues* source = BitmapSource(3, 2, 0x80FF0000);
    CInst* keep = Add(kBitmapSH);
    Link(source, voBitmap, keep, 0);
    CValues* format = Text(keep, 2, "none");
    CViewProbe* out = Watch(keep, 0);
    keep->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(out->triggers, 1);
    ASSERT_NE(keep->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(keep->R2L_GetBitmap(Id(), 0)->GetPixelFormat(), Gdiplus::PixelFormat32bppPARGB);
    EXPECT_EQ(Record(keep), std::vector<BYTE>{0});

    CInst* reloaded = Add(kBitmapSH);
    LoadRecord(reloaded, {0});
    EXPECT_EQ(reloaded->R2L_GetBitmap(Id(), 0), nullptr);

    format->text = "png";
    const std::vector<BYTE> png = Record(keep);
    ASSERT_GT(png.size(), 5u + kPngMagic.size());
    EXPECT_EQ(png[0], 1);
    const std::size_t count = png[1] | png[2] << 8 | png[3] << 16 | static_cast<std::size_t>(png[4]) << 24;
    EXPECT_EQ(count, png.size() - 5);
    EXPECT_TRUE(StartsWith(std::vector<BYTE>(png.begin() + 5, png.end()), kPngMagic));
    LoadRecord(reloaded, png);
    const Gdiplus::Bitmap* back = reloaded->R2L_GetBitmap(Id(), 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetWidth(), 3u);
    EXPECT_EQ(At(*back, 2, 1), 0x80FF0000u);

    format->text = "jpeg";
    const std::vector<BYTE> jpeg = Record(keep);
    EXPECT_TRUE(StartsWith(std::vector<BYTE>(jpeg.begin() + 5, jpeg.end()), kJpegMagic));

    // No bitmap: an absent record. A record with a count of 0: no bitmap.
    EXPECT_EQ(Record(Add(kBitmapSH)), std::vector<BYTE>{0});
    LoadRecord(reloaded, {1, 0, 0, 0, 0});
    EXPECT_EQ(reloaded->R2L_GetBitmap(Id(), 0), nullptr);
}

// Bitmaps 200 x 100 pixels at 8 pixels per grid unit: the views below lay
// out in 25 x 12.5 grid units and draw at zoom 8. A half-transparent red
// square over grid (1, 1, 2, 2) covers pixels 8 to 23; drawn again it
// covers itself: alpha 128 + 128 x (1 - 128 / 255) = 192 (rounded).
TEST_F(BitmapComponentsTest, CreatedBitmapsHoldWhatTheViewsDraw)
{
    CInst* create = Add(kBitmapCreate);
    Int(create, 0, 200);
    Int(create, 1, 100);
    FeedFloat(create, 2, 8.0f);
    CInst* fill = Add(kFillRect);
    Link(create, 1, fill, 0);
    Feed(fill, 1, voArea)->area = RectF(1, 1, 2, 2);
    Feed(fill, 2, voColour)->colour = Gdiplus::Color(0x80FF0000);
    CViewProbe* out = Watch(create, 0);

    ASSERT_NE(create->R2L_GetViewArea(Id(), 1), nullptr);
    EXPECT_EQ(*create->R2L_GetViewArea(Id(), 1), RectF(0, 0, 25, 12.5f));
    EXPECT_EQ(create->R2L_GetViewArea(Id(), 0), nullptr);
    create->L2R_TriggerId(Id(), 4); // nothing to draw on yet
    EXPECT_EQ(out->triggers, 0);

    create->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(out->triggers, 1);
    const Gdiplus::Bitmap* made = create->R2L_GetBitmap(Id(), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetWidth(), 200u);
    EXPECT_EQ(made->GetHeight(), 100u);
    EXPECT_EQ(Gdiplus::Color(At(*made, 8, 8)).GetA(), 128);
    EXPECT_EQ(Gdiplus::Color(At(*made, 23, 23)).GetR(), 255);
    EXPECT_EQ(At(*made, 24, 8), 0x00000000u);
    EXPECT_EQ(At(*made, 7, 8), 0x00000000u);

    create->L2R_TriggerId(Id(), 4);
    EXPECT_EQ(out->triggers, 2);
    EXPECT_NEAR(Gdiplus::Color(At(*create->R2L_GetBitmap(Id(), 0), 8, 8)).GetA(), 192, 1);

    // A size of 0 or less: no view area, a bitmap without pixels, the
    // triggers still fire.
    CInst* empty = Add(kBitmapCreate);
    Int(empty, 0, 0);
    Int(empty, 1, 10);
    FeedFloat(empty, 2, 8.0f);
    CViewProbe* emptyOut = Watch(empty, 0);
    EXPECT_EQ(empty->R2L_GetViewArea(Id(), 1), nullptr);
    empty->L2R_TriggerId(Id(), 3);
    EXPECT_EQ(emptyOut->triggers, 1);
    EXPECT_EQ(empty->R2L_GetBitmap(Id(), 0)->GetWidth(), 0u);
}

TEST_F(BitmapComponentsTest, DrawingToACopyUsesZoomEightWithoutAScale)
{
    CValues* source = BitmapSource(16, 16, 0xFF0000FF);
    CInst* draw = Add(kDrawToBitmap);
    Link(source, voBitmap, draw, 0);
    CViewProbe* views = Probe();
    Link(draw, 1, views, 0);
    draw->L2R_TriggerId(Id(), 2);
    ASSERT_EQ(views->zooms.size(), 1u);
    EXPECT_EQ(views->zooms[0], 8.0f);
    const Gdiplus::Bitmap* copy = draw->R2L_GetBitmap(Id(), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPixelFormat(), Gdiplus::PixelFormat32bppPARGB);
    EXPECT_EQ(At(*copy, 5, 5), 0xFF0000FFu);
    FeedFloat(draw, 1, 3.0f);
    draw->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(views->zooms.back(), 3.0f);
}

// 101 x 51 by 0.5 is trunc(50.5) x trunc(25.5) = 50 x 25. A bitmap red on
// its left half and blue on its right, halved, matches ImageMagick's
// halving away from the seam within 3 per channel.
TEST_F(BitmapComponentsTest, AResizedBitmapMatchesImageMagicksResize)
{
    CValues* source = BitmapSource(101, 51, 0xFF00FF00);
    CInst* resize = Add(kBitmapResize);
    Link(source, voBitmap, resize, 0);
    CValues* factor = FeedFloat(resize, 1, 0.5f);
    CViewProbe* out = Watch(resize, 0);
    resize->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(out->triggers, 1);
    ASSERT_NE(resize->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(resize->R2L_GetBitmap(Id(), 0)->GetWidth(), 50u);
    EXPECT_EQ(resize->R2L_GetBitmap(Id(), 0)->GetHeight(), 25u);
    factor->number = -1.0f; // no size: a bitmap without pixels
    resize->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(resize->R2L_GetBitmap(Id(), 0)->GetWidth(), 0u);

    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string original = root + "/halves.png", reference = root + "/halved.png";
    ASSERT_EQ(
        std::system((std::string(kConvert) + " -size 40x20 xc:red -size 40x20 xc:blue +append " + original).c_str()),
        0);
    ASSERT_EQ(std::system((std::string(kConvert) + " " + original + " -resize 40x10! " + reference).c_str()), 0);
    CValues* file = Values();
    file->bitmap = std::make_unique<Gdiplus::Bitmap>(Cp1252ToUtf16(original.c_str()).c_str());
    ASSERT_EQ(file->bitmap->GetWidth(), 80u);
    CInst* halve = Add(kBitmapResize);
    Link(file, voBitmap, halve, 0);
    FeedFloat(halve, 1, 0.5f);
    halve->L2R_TriggerId(Id(), 2);
    const Gdiplus::Bitmap* ours = halve->R2L_GetBitmap(Id(), 0);
    const Gdiplus::Bitmap theirs(Cp1252ToUtf16(reference.c_str()).c_str());
    ASSERT_EQ(ours->GetWidth(), theirs.GetWidth());
    ASSERT_EQ(ours->GetHeight(), theirs.GetHeight());
    for (int y = 1; y < 9; ++y)
        for (int x : {1, 5, 10, 15, 24, 30, 38}) {
            const Gdiplus::Color a(At(*ours, x, y)), b(At(theirs, x, y));
            EXPECT_NEAR(a.GetR(), b.GetR(), 3) << x << ", " << y;
            EXPECT_NEAR(a.GetB(), b.GetB(), 3) << x << ", " << y;
            EXPECT_NEAR(a.GetA(), b.GetA(), 3) << x << ", " << y;
        }
}

TEST_F(BitmapComponentsTest, ABitmapsSizeIsItsPixels)
{
    CValues* source = BitmapSource(7, 5, 0xFF000000);
    CInst* size = Add(kBitmapSize);
    Link(source, voBitmap, size, 0);
    EXPECT_EQ(size->R2L_GetInt(Id(), 0), 7);
    EXPECT_EQ(size->R2L_GetInt(Id(), 1), 5);
    EXPECT_EQ(size->R2L_GetInt(Id(), 2), 0);
    EXPECT_EQ(Add(kBitmapSize)->R2L_GetInt(Id(), 0), 0);
}

TEST_F(BitmapComponentsTest, ArraysGrowBySlotAndStoreOnlyTheirImages)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    const std::string picture = root + "/slot.png";
    ASSERT_EQ(std::system((std::string(kConvert) + " -size 6x4 xc:'#204060' " + picture).c_str()), 0);
    CInst* array = Add(kBitmapArray);
    CValues* path = Text(array, 0, picture);
    CValues* slot = Int(array, 1, 3);
    CValues* format = Text(array, 3, "png");
    CViewProbe* out = Watch(array, 0);
    array->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(out->triggers, 1);
    BitmapArray* slots = array->R2L_GetBitmapArray(Id(), 0);
    ASSERT_EQ(slots->size(), 4u);
    EXPECT_EQ((*slots)[0], nullptr);
    EXPECT_EQ((*slots)[2], nullptr);
    ASSERT_NE((*slots)[3], nullptr);
    EXPECT_EQ(At(*(*slots)[3], 5, 3), 0xFF204060u);

    // A missing file changes nothing but fires; a negative slot addresses nothing.
    path->text = (root + "/none.png").c_str();
    array->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(out->triggers, 2);
    path->text = picture.c_str();
    slot->integer = -1;
    array->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(slots->size(), 4u);

    // Saved: four records, three of them absent; loaded: one image in slot 0.
    const std::vector<BYTE> saved = Record(array);
    EXPECT_EQ(std::vector<BYTE>(saved.begin(), saved.begin() + 7), (std::vector<BYTE>{4, 0, 0, 0, 0, 0, 0}));
    CInst* loaded = Add(kBitmapArray);
    LoadRecord(loaded, saved);
    BitmapArray* back = loaded->R2L_GetBitmapArray(Id(), 0);
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(At(*(*back)[0], 0, 0), 0xFF204060u);

    format->text = "jpeg";
    const std::vector<BYTE> jpeg = Record(array);
    EXPECT_TRUE(StartsWith(std::vector<BYTE>(jpeg.begin() + 12, jpeg.end()), kJpegMagic));
    format->text = "none";
    EXPECT_EQ(Record(array), (std::vector<BYTE>{4, 0, 0, 0, 0, 0, 0, 0}));
    LoadRecord(loaded, Record(array));
    EXPECT_TRUE(loaded->R2L_GetBitmapArray(Id(), 0)->empty());

    // Clearing fires nothing; the consumer sees the empty array.
    array->L2R_TriggerId(Id(), 4);
    EXPECT_EQ(out->triggers, 3);
    EXPECT_TRUE(array->R2L_GetBitmapArray(Id(), 0)->empty());
}

TEST_F(BitmapComponentsTest, OneSlotIsPickedOutAsACopy)
{
    CValues* source = BitmapSource(5, 5, 0xFF00FF00);
    CInst* array = Add(kBitmapArray2);
    Link(source, voBitmap, array, 0);
    CValues* slot = Int(array, 1, 1);
    array->L2R_TriggerId(Id(), 2);
    source->bitmap = std::make_unique<Gdiplus::Bitmap>(9, 2, Gdiplus::PixelFormat32bppARGB);
    slot->integer = 2;
    array->L2R_TriggerId(Id(), 2);
    ASSERT_EQ(array->R2L_GetBitmapArray(Id(), 0)->size(), 3u);

    CInst* pick = Add(kGetAt);
    Link(array, 0, pick, 0);
    CValues* index = Int(pick, 1, 1);
    CViewProbe* out = Watch(pick, 0);
    pick->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(out->triggers, 1);
    EXPECT_EQ(pick->R2L_GetInt(Id(), 1), 5);
    for (const int outside : {3, -1, 0}) { // past the end, negative, an empty slot
        index->integer = outside;
        pick->L2R_TriggerId(Id(), 2);
        EXPECT_EQ(out->triggers, 1) << outside;
        EXPECT_EQ(pick->R2L_GetInt(Id(), 1), 5) << outside; // the earlier copy stays
    }
    // The copy outlives the array's clearing.
    array->L2R_TriggerId(Id(), 4);
    ASSERT_NE(pick->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(At(*pick->R2L_GetBitmap(Id(), 0), 4, 4), 0xFF00FF00u);
}

// Counts far beyond the record: the archive's end stops them, and the
// component stays usable.
TEST_F(BitmapComponentsTest, RecordsWithHugeCountsAreRefused)
{
    const std::vector<std::vector<BYTE>> records = {
        {0xFF, 0xFF, 0xFF, 0x7F},                // 2^31 - 1 slots, no records
        {2, 0, 0, 0, 1, 0xF0, 0xFF, 0xFF, 0x7F}, // a record claiming 2 GB
        {1, 0, 0, 0, 1, 10, 0, 0, 0, 1, 2},      // ten bytes claimed, two there
    };
    for (const auto& record : records) {
        CInst* array = Add(kBitmapArray2);
        EXPECT_ANY_THROW(LoadRecord(array, record));
        CInst* keep = Add(kBitmapSH);
        EXPECT_ANY_THROW(LoadRecord(keep, std::vector<BYTE>(record.begin() + 4, record.end())));
    }
    // Bytes that are no image: a bitmap without pixels.
    CInst* keep = Add(kBitmapSH);
    LoadRecord(keep, {1, 3, 0, 0, 0, 'a', 'b', 'c'});
    ASSERT_NE(keep->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(keep->R2L_GetBitmap(Id(), 0)->GetWidth(), 0u);
    // A negative count loads nothing.
    CInst* array = Add(kBitmapArray);
    LoadRecord(array, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(array->R2L_GetBitmapArray(Id(), 0)->empty());
}

} // namespace
} // namespace qmtest
