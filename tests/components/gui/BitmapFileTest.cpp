// The bitmap file component: pictures loaded from files made by
// ImageMagick, pasted from the clipboard and cleared, shared through the
// schematic's bitmap table, saved by table index or, while references are
// off, as PNG bytes that another schematic loads.

#include "ValueTestHelpers.h"

#include "components/gui/InstBitmapFile.h"
#include "model/BitmapTable.h"
#include "platform/ClipboardImage.h"
#include "platform/DebugOutput.h"
#include "tests/support/ScopedXdgFolders.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qmtest {
namespace {

constexpr const char* kConvert = "/usr/bin/convert";

class BitmapFileTest : public ValueTest {
protected:
    void SetUp() override
    {
        if (std::system((std::string(kConvert) + " -version > /dev/null 2>&1").c_str()) != 0)
            GTEST_SKIP() << "ImageMagick is not installed";
    }
    // A w x h picture: red on its left half, blue on its right.
    std::string Picture(const std::string& name, int w, int h)
    {
        const std::string path = folders.Path(name);
        const std::string command = std::string(kConvert) + " -size " + std::to_string(w / 2) + "x" + std::to_string(h)
                                    + " xc:'#FF0000' -size " + std::to_string(w - w / 2) + "x" + std::to_string(h)
                                    + " xc:'#0000FF' +append " + path;
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }
    CInstBitmapFile* NewFile(const std::string& path)
    {
        auto* c = static_cast<CInstBitmapFile*>(Add(CInstBitmapFile::kTypeId));
        Text(c, 0, path);
        return c;
    }
    CBitmapTable& Table() { return *synth.GetBitmapTable(); }
    static Gdiplus::ARGB At(Gdiplus::Bitmap* b, int x, int y)
    {
        Gdiplus::Color c;
        b->GetPixel(x, y, &c);
        return c.GetValue();
    }

    ScopedXdgFolders folders;
};

TEST_F(BitmapFileTest, FilesLoadIntoSharedEntriesAndMissingFilesFireNothingButSayWhy)
{
    // Each of its own width: pictures of equal pixels would share one entry.
    const struct {
        const char* name;
        int width;
    } files[] = {{"a.png", 10}, {"a.bmp", 12}, {"a.gif", 14}, {"a.jpg", 16}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = Picture(f.name, f.width, 4);
        CInstBitmapFile* first = NewFile(path);
        CInstBitmapFile* second = NewFile(path);
        CViewProbe* fired = Watch(first, 0);
        first->L2R_TriggerId(Id(), 1);
        second->L2R_TriggerId(Id(), 1);
        EXPECT_EQ(fired->triggers, 1);
        ASSERT_NE(first->R2L_GetBitmap(Id(), 0), nullptr);
        EXPECT_EQ(first->R2L_GetInt(Id(), 1), f.width);
        EXPECT_EQ(first->R2L_GetInt(Id(), 2), 4);
        EXPECT_EQ(first->R2L_GetBitmap(Id(), 1), nullptr);
        // One entry for both, with two references.
        EXPECT_EQ(first->GetEntry(), second->GetEntry());
        EXPECT_EQ(first->GetEntry()->GetReferenceCount(), 2);
        Gdiplus::Bitmap* b = first->R2L_GetBitmap(Id(), 0);
        const Gdiplus::Color left(At(b, 1, 1)), right(At(b, f.width - 2, 2));
        EXPECT_GE(left.GetR(), 240); // JPEG within its loss
        EXPECT_LE(left.GetB(), 15);
        EXPECT_GE(right.GetB(), 240);
        EXPECT_LE(right.GetR(), 15);
        // Clearing fires the outputs and lets go of the reference.
        first->L2R_TriggerId(Id(), 3);
        EXPECT_EQ(fired->triggers, 2);
        EXPECT_EQ(first->R2L_GetBitmap(Id(), 0), nullptr);
        EXPECT_EQ(first->R2L_GetInt(Id(), 1), 0);
        EXPECT_EQ(second->GetEntry()->GetReferenceCount(), 1);
    }
    qm::ClearDebugOutput();
    CInstBitmapFile* missing = NewFile(folders.Path("none.png"));
    CViewProbe* silent = Watch(missing, 0);
    missing->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(silent->triggers, 0);
    EXPECT_EQ(missing->GetEntry(), nullptr);
    const std::string cannotOpen = "Bitmap File: \"" + folders.Path("none.png") + "\" cannot be opened";
    EXPECT_EQ(std::string(missing->GetErrorText().GetString()), cannotOpen);
    // A file that is no image: an entry without a picture, and the reason.
    std::ofstream(folders.Path("junk.png")) << "not a picture";
    auto* junk = static_cast<CInstBitmapFile*>(Add(CInstBitmapFile::kTypeId));
    CValues* junkPath = Text(junk, 0, folders.Path("junk.png"));
    junk->L2R_TriggerId(Id(), 1);
    EXPECT_EQ(junk->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(junk->R2L_GetInt(Id(), 1), 0);
    const std::string undecodable =
        "Bitmap File: \"" + folders.Path("junk.png") + "\" is no picture that can be decoded";
    EXPECT_EQ(std::string(junk->GetErrorText().GetString()), undecodable);
    EXPECT_EQ(qm::GetDebugOutput(), (std::vector<std::string>{cannotOpen + "\n", undecodable + "\n"}));
    // A picture that loads clears the reason.
    junkPath->text = Picture("b.png", 6, 2).c_str();
    junk->L2R_TriggerId(Id(), 1);
    EXPECT_NE(junk->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_TRUE(junk->GetErrorText().IsEmpty());
    // Linking never loads.
    EXPECT_FALSE(junk->IsInputActive(1));
}

TEST_F(BitmapFileTest, ItSavesItsTableIndexOrInlinePngBytesThatAnotherSchematicLoads)
{
    CInstBitmapFile* other = NewFile(Picture("b.png", 6, 2));
    other->L2R_TriggerId(Id(), 1);
    CInstBitmapFile* c = NewFile(Picture("c.png", 8, 3));
    c->L2R_TriggerId(Id(), 1);
    ASSERT_EQ(Table().IndexOf(c->GetEntry()), 1);
    // The property header, then a flag 1 and the index.
    EXPECT_EQ(Record(c), (std::vector<BYTE>{0, 0, 1, 1, 0, 0, 0}));

    synth.SetBitmapTableRefsEnabled(false);
    const std::vector<BYTE> inline_ = Record(c);
    synth.SetBitmapTableRefsEnabled(true);
    ASSERT_GT(inline_.size(), 7u + 8u);
    EXPECT_EQ(inline_[2], 0);
    const int length = inline_[3] | inline_[4] << 8 | inline_[5] << 16 | inline_[6] << 24;
    EXPECT_EQ(length, static_cast<int>(inline_.size()) - 7);
    EXPECT_EQ(std::vector<BYTE>(inline_.begin() + 7, inline_.begin() + 11), (std::vector<BYTE>{0x89, 'P', 'N', 'G'}));

    // Another schematic takes the picture from the bytes, twice into one entry.
    CSynth elsewhere;
    CInstCustom* target = elsewhere.GetRootModule();
    for (int copies = 0; copies < 2; ++copies) {
        CInst* copy =
            target->GetContents().AddComponent(target->CreateComponent(CInstBitmapFile::kTypeId, &elsewhere, 1, 1));
        LoadRecord(copy, inline_);
        auto* loaded = static_cast<CInstBitmapFile*>(copy);
        ASSERT_NE(loaded->R2L_GetBitmap(Id(), 0), nullptr);
        EXPECT_EQ(loaded->R2L_GetInt(Id(), 1), 8);
        EXPECT_EQ(At(loaded->R2L_GetBitmap(Id(), 0), 7, 2), 0xFF0000FFu);
    }
    EXPECT_EQ(elsewhere.GetBitmapTable()->GetCount(), 1);

    // An index record takes the entry at that index; a negative one or one
    // beyond the table gives no bitmap.
    const struct {
        std::vector<BYTE> record;
        bool bitmap;
    } indexes[] = {
        {{0, 0, 1, 0, 0, 0, 0}, true}, {{0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, false}, {{0, 0, 1, 9, 0, 0, 0}, false}};
    for (const auto& r : indexes) {
        auto* byIndex = static_cast<CInstBitmapFile*>(Add(CInstBitmapFile::kTypeId));
        LoadRecord(byIndex, r.record);
        EXPECT_EQ(byIndex->R2L_GetBitmap(Id(), 0) != nullptr, r.bitmap);
    }
    EXPECT_EQ(other->GetEntry()->GetReferenceCount(), 2);
    // Files older than version 79 hold the bytes without a flag, and older
    // than 160 no property header.
    std::vector<BYTE> old(inline_.begin() + 3, inline_.end());
    auto* older = static_cast<CInstBitmapFile*>(Add(CInstBitmapFile::kTypeId));
    LoadRecord(older, old, 78);
    ASSERT_NE(older->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(older->GetEntry(), c->GetEntry());
    // Bytes that are no image leave it without a bitmap.
    auto* broken = static_cast<CInstBitmapFile*>(Add(CInstBitmapFile::kTypeId));
    LoadRecord(broken, {0, 4, 0, 0, 0, 'j', 'u', 'n', 'k'}, 100);
    EXPECT_EQ(broken->R2L_GetBitmap(Id(), 0), nullptr);
}

TEST_F(BitmapFileTest, PastingTakesTheClipboardsImageAndRemovalLetsGoUntilItComesBack)
{
    auto* c = static_cast<CInstBitmapFile*>(Add(CInstBitmapFile::kTypeId));
    CViewProbe* fired = Watch(c, 1);
    qm::SetClipboardImage(nullptr);
    c->L2R_TriggerId(Id(), 2);
    EXPECT_EQ(fired->triggers, 0); // an empty clipboard changes nothing
    Gdiplus::Bitmap image(3, 2, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics(&image).Clear(Gdiplus::Color(0xFF00FF00));
    qm::SetClipboardImage(&image);
    c->L2R_TriggerId(Id(), 2);
    qm::SetClipboardImage(nullptr);
    EXPECT_EQ(fired->triggers, 1);
    ASSERT_NE(c->R2L_GetBitmap(Id(), 0), nullptr);
    EXPECT_EQ(At(c->R2L_GetBitmap(Id(), 0), 2, 1), 0xFF00FF00u);
    CBitmapEntry* entry = c->GetEntry();
    EXPECT_EQ(entry->GetReferenceCount(), 1);

    // Out of its module it holds no reference; back in, the same entry.
    c->DetachLinks();
    EXPECT_EQ(c->GetEntry(), nullptr);
    EXPECT_EQ(entry->GetReferenceCount(), 0);
    c->AttachLinks();
    EXPECT_EQ(c->GetEntry(), entry);
    EXPECT_EQ(entry->GetReferenceCount(), 1);
}

} // namespace
} // namespace qmtest
