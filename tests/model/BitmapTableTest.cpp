// The schematic bitmap table, on the record: read slot by slot (empty
// slots take no index), damaged records refused, references and the
// plug-in's dropping of untaken images, and the record written back. The
// slots here hold bytes that are no image, which the table keeps as they
// are; BitmapTableImageTest.cpp has real images.

#include "model/BitmapTable.h"
#include "model/RunMode.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "tests/support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<BYTE> Image(std::size_t size, BYTE first)
{
    std::vector<BYTE> image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<BYTE>(first + i);
    return image;
}

// A table record: the count, then each slot's length and bytes.
std::vector<BYTE> Record(int count, const std::vector<std::vector<BYTE>>& slots)
{
    return qmtest::SavedBytes([&](CArchive& ar) {
        ar << count;
        for (const auto& slot : slots) {
            ar << static_cast<int>(slot.size());
            if (!slot.empty())
                ar.Write(slot.data(), static_cast<UINT>(slot.size()));
        }
    });
}

// Loads record into table; returns the int that follows it.
int LoadFrom(CBitmapTable& table, std::vector<BYTE> record, bool trailer = true)
{
    if (trailer)
        for (BYTE b : {0x78, 0x56, 0x34, 0x12})
            record.push_back(b);
    CMemFile file;
    file.Write(record.data(), static_cast<UINT>(record.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    table.Load(ar);
    int next = 0;
    if (trailer)
        ar >> next;
    return next;
}

class BitmapTableTest : public ::testing::Test {
protected:
    ~BitmapTableTest() override { SetRunMode(0); }
};

TEST_F(BitmapTableTest, EmptySlotsTakeNoIndexAndTheFieldAfterTheRecordReadsRight)
{
    // The large image spans several read pieces.
    const std::vector<BYTE> small = Image(5, 1), large = Image(200000, 7);
    CBitmapTable table;
    EXPECT_EQ(LoadFrom(table, Record(3, {{}, small, large})), 0x12345678);
    ASSERT_EQ(table.GetCount(), 2);
    CBitmapEntry* first = table.GetAt(0);
    CBitmapEntry* second = table.GetAt(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetImageBytes(), small);
    EXPECT_EQ(second->GetImageBytes(), large);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(table.GetAt(2), nullptr);
    EXPECT_EQ(table.GetAt(-1), nullptr);

    // A second record appends.
    LoadFrom(table, Record(1, {small}));
    EXPECT_EQ(table.GetCount(), 3);
}

TEST_F(BitmapTableTest, ANonPositiveCountReadsNothingAndDamagedSlotsThrow)
{
    for (int count : {0, -4}) {
        CBitmapTable table;
        EXPECT_EQ(LoadFrom(table, Record(count, {})), 0x12345678) << count;
        EXPECT_EQ(table.GetCount(), 0) << count;
    }
    // A record of one slot whose length field is followed by tail.
    const auto slot = [](std::vector<BYTE> tail) {
        std::vector<BYTE> record = Record(1, {});
        record.insert(record.end(), tail.begin(), tail.end());
        return record;
    };
    const std::vector<BYTE> damaged[] = {
        slot({0xFF, 0xFF, 0xFF, 0xFF}),          // length -1
        slot({0x00, 0x00, 0x00, 0x40, 1, 2, 3}), // 1 GiB claimed, 3 bytes there
        Record(2, {Image(3, 0)}),                // fewer slots than counted
    };
    for (const auto& record : damaged) {
        CBitmapTable table;
        EXPECT_THROW(LoadFrom(table, record, false), CArchiveException);
    }
}

TEST_F(BitmapTableTest, APluginDeletesAnImageAtItsLastReleaseTheEditorKeepsItListed)
{
    for (int mode : {2, 0}) {
        SetRunMode(mode);
        CBitmapTable table;
        LoadFrom(table, Record(2, {Image(4, 1), Image(4, 9)}));
        CBitmapEntry* entry = table.GetAt(0);
        table.GetAt(0);
        EXPECT_FALSE(table.Release(entry)) << mode; // still one user
        EXPECT_TRUE(table.Release(entry)) << mode;
        EXPECT_EQ(table.GetCount(), mode == 2 ? 1 : 2) << mode;
        CBitmapEntry stranger(CString("no such file"));
        EXPECT_FALSE(table.Release(&stranger));
        EXPECT_EQ(table.IndexOf(&stranger), 0);
    }
}

TEST_F(BitmapTableTest, CollectingDropsUntakenImagesAndSavingWritesUnusedOnesEmpty)
{
    const std::vector<BYTE> a = Image(6, 1), b = Image(3, 50), c = Image(2, 90);
    CBitmapTable table;
    LoadFrom(table, Record(3, {a, b, c}));
    CBitmapEntry* taken = table.GetAt(2);
    table.GetAt(1);
    EXPECT_EQ(table.IndexOf(taken), 2);

    // Unused entries are still counted, as empty slots.
    EXPECT_EQ(qmtest::SavedBytes([&](CArchive& ar) { table.Save(ar); }), Record(3, {{}, b, c}));

    table.CollectUnused();
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.IndexOf(taken), 1);
}

} // namespace
