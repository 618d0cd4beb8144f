// The schematic bitmap table with real images: the same file added twice is
// one entry, equal images are found by their pixels over white, saved
// records hold PNG files that pngcheck accepts and gdk-pixbuf decodes to the
// images' pixels, files are turned as their orientation tag says (tags
// written by exiftool), and an export's save holds only the images in use.

#include "model/RunMode.h"
#include "model/BitmapTable.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "platform/Utf16.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/ScopedXdgFolders.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

namespace fs = std::filesystem;

// Puts small images of known colours into a bitmap table, from files, from memory or from a saved
// record, and checks the entries, their indexes and the bytes the table saves. Most images come
// from Quadrants, whose four colours make any turn or mirroring visible. Saved records are split
// by Slots and loaded again by LoadTable, so that both the raw bytes and the round trip are
// checked. Some tests run pngcheck and exiftool as separate programs, so these must be installed.
// The fixture supplies the folder for the files.
constexpr ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return "cannot run " + command;
    char buffer[4096];
    size_t n;
    // Reads until the command closes its output, so a long report neither blocks the command nor
    // is cut short before pclose waits for it.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int rc = pclose(pipe);
    // This is the wait status from pclose rather than the plain exit code; 0 means that the
    // command ended normally with exit code 0.
    if (status)
        *status = rc;
    return output;
}

// A w x h image in four quadrants: red top left, green top right, blue
// bottom left, white bottom right.
std::unique_ptr<Bitmap> Quadrants(int w, int h)
{
    auto image = std::make_unique<Bitmap>(w, h, PixelFormat32bppARGB);
    // The halves use integer division, so an odd size gives the extra row or column to the bottom
    // or right: at height 7 the top has 3 rows and the bottom 4.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite));
    return image;
}

CLSID Encoder(const char* mime)
{
    UINT count = 0, size = 0;
    GetImageEncodersSize(&count, &size);
    std::vector<ImageCodecInfo> encoders(count);
    GetImageEncoders(count, size, encoders.data());
    for (const ImageCodecInfo& info : encoders)
        if (Utf16ToUtf8(info.MimeType) == mime)
            return info.Clsid;
    // ADD_FAILURE is used because the ASSERT macros need a function that returns void. The caller
    // goes on with a zeroed CLSID.
    ADD_FAILURE() << "no encoder for " << mime;
    return {};
}

void Write(Bitmap& image, const fs::path& path, const char* mime)
{
    const CLSID clsid = Encoder(mime);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(image.Save(Cp1252ToUtf16(path.string().c_str()).c_str(), &clsid), Ok) << path;
}

std::vector<BYTE> SaveTable(const CBitmapTable& table)
{
    return qmtest::SavedBytes([&](CArchive& ar) { table.Save(ar); });
}

void LoadTable(CBitmapTable& table, const std::vector<BYTE>& record)
{
    CMemFile file;
    file.Write(record.data(), static_cast<UINT>(record.size()));
    // Writing leaves the file position at the end, so without this the archive would find nothing
    // to read.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    table.Load(ar);
}

// The slots of a record, parsed by hand: count, then length and bytes.
std::vector<std::vector<BYTE>> Slots(const std::vector<BYTE>& record)
{
    // Puts together four bytes, lowest first, independently of the archive code under test.
    const auto int32 = [&](std::size_t at) {
        return static_cast<int>(record[at] | record[at + 1] << 8 | record[at + 2] << 16 | record[at + 3] << 24);
    };
    std::vector<std::vector<BYTE>> slots;
    // Starts behind the four-byte count. With a first slot of 4 bytes, its length is at 4, its
    // bytes run from 8 to 11 and the next length is at 12. A length of 0 gives an empty slot.
    std::size_t at = 4;
    for (int i = 0, count = int32(0); i < count; ++i) {
        const int length = int32(at);
        at += 4;
        slots.emplace_back(record.begin() + static_cast<std::ptrdiff_t>(at),
                           record.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += static_cast<std::size_t>(length);
    }
    // The slots must use up the record exactly; bytes left over at the end count as a failure.
    EXPECT_EQ(at, record.size());
    return slots;
}

// The pixel's colour, read with gdk-pixbuf itself, as 0xRRGGBB.
DWORD PixbufPixel(GdkPixbuf* pixbuf, int x, int y)
{
    // Rows may be padded and pixels may have three or four channels, so both steps are asked from
    // the pixbuf.
    const guchar* p =
        gdk_pixbuf_read_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * gdk_pixbuf_get_n_channels(pixbuf);
    return static_cast<DWORD>(p[0]) << 16 | p[1] << 8 | p[2];
}

// The colour at (x, y) of a bitmap, within tolerance of one of the four.
ARGB Nearest(Bitmap& image, int x, int y)
{
    Color c;
    image.GetPixel(x, y, &c);
    const ARGB colours[] = {kRed, kGreen, kBlue, kWhite};
    // JPEG changes colours slightly, hence the tolerance of 60 per channel. The four colours
    // differ by 255 in at least one channel, so no more than one can match. Without a match the
    // raw colour is returned and appears in the failure message.
    for (ARGB colour : colours) {
        const Color k(colour);
        if (std::abs(c.GetR() - k.GetR()) < 60 && std::abs(c.GetG() - k.GetG()) < 60
            && std::abs(c.GetB() - k.GetB()) < 60)
            return colour;
    }
    return c.GetValue();
}

class BitmapTableImageTest : public ::testing::Test {
protected:
    BitmapTableImageTest() : folder(std::getenv("HOME")) { fs::create_directories(folder); }
    // Sets the run mode to 0 after each test, so that no other mode is carried into the next one.
    ~BitmapTableImageTest() override { SetRunMode(0); }
    CString Path(const char* name) const { return (folder / name).string().c_str(); }

    // Members are built in the order of declaration, so xdg must stay ahead of folder: it has to
    // be in place when HOME is read.
    ScopedXdgFolders xdg;
    fs::path folder;
};

TEST_F(BitmapTableImageTest, TheSameFileAddedTwiceIsOneEntryWithTwoReferences)
{
    auto image = Quadrants(8, 6);
    // BMP and PNG both keep the pixels exactly, which is what lets the second file be recognised
    // as the first image.
    Write(*image, folder / "a.bmp", "image/bmp");
    Write(*image, folder / "same.png", "image/png");
    CBitmapTable table;
    CBitmapEntry* first = table.AddFile(Path("a.bmp"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPath(), Path("a.bmp"));
    EXPECT_EQ(first->GetWidth(), 8);
    EXPECT_EQ(first->GetHeight(), 6);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    ASSERT_NE(first->GetDrawingBitmap(), nullptr);
    EXPECT_EQ(first->GetDrawingBitmap()->GetPixelFormat(), PixelFormat32bppPARGB);

    EXPECT_EQ(table.AddFile(Path("a.bmp")), first);
    EXPECT_EQ(table.AddFile(Path("same.png")), first) << "another file of the same pixels";
    EXPECT_EQ(table.GetCount(), 1);
    // One reference from the first AddFile, one from the repeat and one from the PNG file.
    EXPECT_EQ(first->GetReferenceCount(), 3);
    // A file that does not exist adds no entry, unlike one that exists but cannot be decoded,
    // which does get one.
    EXPECT_EQ(table.AddFile(Path("missing.png")), nullptr);
    EXPECT_EQ(table.GetCount(), 1);

    // Equal by pixels: Find and AddImage, which leaves an equal image with
    // the caller and takes a new one.
    std::unique_ptr<Bitmap> copy = Quadrants(8, 6);
    // Find only looks up the index: the count goes from 3 to 4 through the AddImage that follows.
    EXPECT_EQ(table.Find(copy.get()), 0);
    EXPECT_EQ(table.AddImage(copy), first);
    EXPECT_NE(copy, nullptr);
    EXPECT_EQ(first->GetReferenceCount(), 4);
    std::unique_ptr<Bitmap> other = Quadrants(8, 7);
    // Kept because AddImage empties the pointer when it takes the image. The comparisons below
    // show that the table holds this very object and not a copy.
    Bitmap* taken = other.get();
    EXPECT_EQ(table.Find(other.get()), -1);
    CBitmapEntry* second = table.AddImage(other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(second->GetDrawingBitmap(), taken);
    EXPECT_EQ(table.GetBitmap(1), taken);
    EXPECT_EQ(table.GetBitmap(2), nullptr);
    EXPECT_EQ(table.IndexOf(second), 1);
}

TEST_F(BitmapTableImageTest, ImagesAreEqualByTheirPixelsOverWhite)
{
    // The clear image is never painted, so it stays fully transparent and counts as white.
    Bitmap clear(2, 2, PixelFormat32bppARGB), white(2, 2, PixelFormat32bppRGB), grey(2, 2, PixelFormat32bppARGB),
        wide(3, 2, PixelFormat32bppARGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            white.SetPixel(x, y, kWhite);
            grey.SetPixel(x, y, 0xFF7F7F7F);
        }
    // Alpha 0x80 is 128, so white shows through with 255 - 128 = 127, which is 0x7F in each
    // channel, the same as the grey image.
    Bitmap halfBlack(2, 2, PixelFormat32bppARGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            halfBlack.SetPixel(x, y, 0x80000000); // over white: 0x7F7F7F
    EXPECT_TRUE(ImagesEqual(&clear, &white));
    EXPECT_TRUE(ImagesEqual(&halfBlack, &grey));
    EXPECT_FALSE(ImagesEqual(&white, &grey));
    EXPECT_FALSE(ImagesEqual(&clear, &wide));
    EXPECT_FALSE(ImagesEqual(&clear, nullptr));
}

TEST_F(BitmapTableImageTest, ASavedRecordHoldsPngFilesOfTheImages)
{
    auto quadrants = Quadrants(10, 4);
    Write(*quadrants, folder / "q.jpg", "image/jpeg");
    Write(*quadrants, folder / "q.bmp", "image/bmp");
    CBitmapTable table;
    table.AddFile(Path("q.bmp"));
    std::unique_ptr<Bitmap> translucent = std::make_unique<Bitmap>(3, 3, PixelFormat32bppARGB);
    // One half-transparent pixel in the middle of a transparent image shows whether alpha survives
    // the saving.
    translucent->SetPixel(1, 1, 0x80FF0000);
    table.AddImage(translucent);

    const std::vector<std::vector<BYTE>> slots = Slots(SaveTable(table));
    ASSERT_EQ(slots.size(), 2u);
    // Every PNG file begins with these eight bytes; the first image came from a BMP file, so its
    // slot must have been encoded anew.
    const BYTE signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        ASSERT_GE(slots[i].size(), sizeof signature);
        EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), slots[i].begin())) << i;
        const fs::path png = folder / ("slot" + std::to_string(i) + ".png");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before pngcheck opens it.
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(slots[i].data()), static_cast<std::streamsize>(slots[i].size()));
        int status = 0;
        const std::string report = RunCommand("pngcheck " + png.string(), &status);
        EXPECT_EQ(status, 0) << report;
    }

    // Decoded by gdk-pixbuf, the slots give the images' pixels.
    GError* error = nullptr;
    GdkPixbuf* first = gdk_pixbuf_new_from_file((folder / "slot0.png").c_str(), &error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(first), 10);
    EXPECT_EQ(gdk_pixbuf_get_height(first), 4);
    // The corners of the 10 x 4 image fall in the four quadrants, so an image saved mirrored or
    // upside down would fail here.
    EXPECT_EQ(PixbufPixel(first, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixbufPixel(first, 9, 0), 0x00FF00u);
    EXPECT_EQ(PixbufPixel(first, 0, 3), 0x0000FFu);
    EXPECT_EQ(PixbufPixel(first, 9, 3), 0xFFFFFFu);
    g_object_unref(first);
    GdkPixbuf* second = gdk_pixbuf_new_from_file((folder / "slot1.png").c_str(), &error);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(second));
    // One row down and four bytes along is pixel (1, 1), given the four channels that the alpha
    // check above ensures. Red must be the full 0xFF: colour still multiplied by alpha would be
    // about 0x80. The alpha may be off by 1 through rounding.
    const guchar* centre = gdk_pixbuf_read_pixels(second) + gdk_pixbuf_get_rowstride(second) + 4;
    EXPECT_EQ(centre[0], 0xFF);
    EXPECT_NEAR(centre[3], 0x80, 1);
    EXPECT_EQ(gdk_pixbuf_read_pixels(second)[3], 0) << "the corners stay transparent";
    g_object_unref(second);

    // The record reads back as the same images, in the same slots.
    CBitmapTable loaded;
    LoadTable(loaded, SaveTable(table));
    ASSERT_EQ(loaded.GetCount(), 2);
    auto expected = Quadrants(10, 4);
    EXPECT_TRUE(ImagesEqual(loaded.GetBitmap(0), expected.get()));
    EXPECT_EQ(loaded.GetAt(0)->GetSourceBitmap()->GetWidth(), 10u);
}

TEST_F(BitmapTableImageTest, AFileIsTurnedAsItsOrientationTagSays)
{
    // A 40 x 20 image tagged by exiftool with each orientation: the entry's
    // size and the colour of each corner as the tag's turn and mirror give
    // them (1 none, 2 mirrored, 3 half a turn, 4 upside down, 5 transposed,
    // 6 a quarter turn clockwise, 7 transversed, 8 a quarter turn back).
    const struct {
        // The corners are those seen after turning. For tag 6, a quarter turn clockwise brings the
        // blue bottom left to the top left and the red top left to the top right, and 40 x 20
        // becomes 20 x 40.
        int orientation;
        int width, height;
        ARGB topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {1, 40, 20, kRed, kGreen, kBlue, kWhite}, {2, 40, 20, kGreen, kRed, kWhite, kBlue},
        {3, 40, 20, kWhite, kBlue, kGreen, kRed}, {4, 40, 20, kBlue, kWhite, kRed, kGreen},
        {5, 20, 40, kRed, kBlue, kGreen, kWhite}, {6, 20, 40, kBlue, kRed, kWhite, kGreen},
        {7, 20, 40, kWhite, kGreen, kBlue, kRed}, {8, 20, 40, kGreen, kWhite, kRed, kBlue},
    };
    auto image = Quadrants(40, 20);
    for (const auto& c : cases) {
        const std::string name = "turned" + std::to_string(c.orientation) + ".jpg";
        Write(*image, folder / name, "image/jpeg");
        int status = 0;
        // The tag is added after the image is written, as each case writes a new file. With -n
        // exiftool takes the orientation as a number.
        const std::string report = RunCommand("exiftool -q -overwrite_original -n -Orientation="
                                                  + std::to_string(c.orientation) + " " + (folder / name).string(),
                                              &status);
        ASSERT_EQ(status, 0) << report;
        CBitmapTable table;
        CBitmapEntry* entry = table.AddFile(Path(name.c_str()));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetWidth(), c.width) << c.orientation;
        EXPECT_EQ(entry->GetHeight(), c.height) << c.orientation;
        Bitmap* drawn = entry->GetDrawingBitmap();
        ASSERT_NE(drawn, nullptr);
        const int w = c.width, h = c.height;
        // Samples the middle of each quadrant, such as (10, 5) and (30, 15) at 40 x 20, away from
        // the edges where JPEG mixes neighbouring colours.
        EXPECT_EQ(Nearest(*drawn, w / 4, h / 4), c.topLeft) << c.orientation;
        EXPECT_EQ(Nearest(*drawn, 3 * w / 4, h / 4), c.topRight) << c.orientation;
        EXPECT_EQ(Nearest(*drawn, w / 4, 3 * h / 4), c.bottomLeft) << c.orientation;
        EXPECT_EQ(Nearest(*drawn, 3 * w / 4, 3 * h / 4), c.bottomRight) << c.orientation;
        // The stored image is the turned one.
        const std::vector<std::vector<BYTE>> slots = Slots(SaveTable(table));
        ASSERT_EQ(slots.size(), 1u);
        CBitmapTable loaded;
        LoadTable(loaded, SaveTable(table));
        ASSERT_EQ(loaded.GetCount(), 1);
        // An exact comparison works because PNG is lossless. It also shows that loading does not
        // turn the image a second time.
        EXPECT_TRUE(ImagesEqual(loaded.GetBitmap(0), drawn)) << c.orientation;
    }
}

TEST_F(BitmapTableImageTest, AnExportSavesOnlyTheImagesInUseAndTheListComesBackWhole)
{
    CBitmapTable table;
    std::vector<CBitmapEntry*> entries;
    for (int i = 0; i < 3; ++i) {
        // The widths 4, 5 and 6 keep the images different; equal ones would share a single entry.
        std::unique_ptr<Bitmap> image = Quadrants(4 + i, 4);
        entries.push_back(table.AddImage(image));
    }
    table.Release(entries[1]); // the editor keeps it listed, unused
    ASSERT_EQ(table.GetCount(), 3);

    // The unused entry leaves the list until RestoreStash, so the third image moves from index 2
    // to 1. Indexes written during the export must therefore be asked for between these two calls.
    table.StashForSave();
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.IndexOf(entries[2]), 1) << "the index a component writes during the export";
    const std::vector<std::vector<BYTE>> slots = Slots(SaveTable(table));
    EXPECT_EQ(slots.size(), 2u);
    // The released entry returns to its old place in the middle, so indexes held from before the
    // export are valid again.
    table.RestoreStash();
    ASSERT_EQ(table.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(table.IndexOf(entries[static_cast<std::size_t>(i)]), i);

    // Without a stash the unused entry is an empty slot; collecting drops it.
    EXPECT_TRUE(Slots(SaveTable(table))[1].empty());
    // Unlike the stash, this lasts: the third image now stays at index 1.
    table.CollectUnused();
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.IndexOf(entries[2]), 1);
}

TEST_F(BitmapTableImageTest, AUsedImageThatCannotBeDecodedKeepsItsSlotSoLaterImagesKeepTheirIndexes)
{
    // An undecodable slot read from a file, and a file that is no image.
    std::ofstream(folder / "text.png") << "not an image";
    auto valid = Quadrants(6, 6);
    Write(*valid, folder / "valid.png", "image/png");
    std::ifstream validFile(folder / "valid.png", std::ios::binary);
    const std::vector<BYTE> validBytes((std::istreambuf_iterator<char>(validFile)), {});

    // Builds a record in the layout that Slots reads: a count of 2, then each slot's length and
    // bytes. The first slot has only the first four bytes of a PNG signature, so nothing can be
    // decoded from it.
    const std::vector<BYTE> record = qmtest::SavedBytes([&](CArchive& ar) {
        ar << 2 << 4;
        ar.Write("\x89PNG", 4);
        ar << static_cast<int>(validBytes.size());
        ar.Write(validBytes.data(), static_cast<UINT>(validBytes.size()));
    });

    CBitmapTable table;
    LoadTable(table, record);
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetBitmap(0), nullptr);
    // Both entries have to be in use for the save below to write their bytes, since an unused
    // entry is saved as an empty slot.
    table.GetAt(0);
    table.GetAt(1);
    // The file exists but holds no image, so the entry is made without a bitmap and still takes
    // index 2.
    CBitmapEntry* noImage = table.AddFile(Path("text.png"));
    ASSERT_NE(noImage, nullptr);
    EXPECT_EQ(noImage->GetDrawingBitmap(), nullptr);
    EXPECT_EQ(table.GetCount(), 3) << "never the same image as another entry";
    std::unique_ptr<Bitmap> last = Quadrants(5, 5);
    CBitmapEntry* lastEntry = table.AddImage(last);
    EXPECT_EQ(table.IndexOf(lastEntry), 3);

    const std::vector<std::vector<BYTE>> slots = Slots(SaveTable(table));
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[0], std::vector<BYTE>({0x89, 'P', 'N', 'G'})) << "written back as read";
    // If this slot were left out, the last image would move from index 3 to 2 on loading, and an
    // index stored elsewhere would point at the wrong image.
    EXPECT_FALSE(slots[2].empty()) << "an empty picture holds the slot";
    CBitmapTable reloaded;
    LoadTable(reloaded, SaveTable(table));
    ASSERT_EQ(reloaded.GetCount(), 4);
    auto expected = Quadrants(5, 5);
    EXPECT_TRUE(ImagesEqual(reloaded.GetBitmap(3), expected.get()));
    EXPECT_TRUE(ImagesEqual(reloaded.GetBitmap(1), valid.get()));
}

} // namespace
