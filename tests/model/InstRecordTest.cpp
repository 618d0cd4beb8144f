/*
 * Fixes the byte layout of a saved component and how it is read back: type id, x, y, label, then
 * the component's own data, low byte first. Save writes the type id but Load expects it to be
 * consumed already, so the records fed to Load start at the position. The file version given to
 * Load decides how wide a position is, and Duplicate has to carry the same content into another
 * module.
 */
#include "ModelFixture.h"

namespace qmtest {
namespace {

using Bytes = std::vector<BYTE>;

// 950 = 0x03B6; the probe's own data is one 32-bit int.
TEST_F(ModelTest, ComponentRecordBytes)
{
    CProbe* probe = AddProbe(5, 7);
    probe->SetLabel("ab");
    probe->data = 0x01020304;
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { probe->Save(ar); }),
              (Bytes{0xB6, 0x03, 0x05, 0x00, 0x07, 0x00, 0x02, 'a', 'b', 0x04, 0x03, 0x02, 0x01}));

    // Lasts to the end of the test. Only x and y shrink to one byte each, so the record drops from
    // 13 bytes to 11.
    ScopedModelPreferences bytePositions({.savePositionsAsBytes = true});
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { probe->Save(ar); }),
              (Bytes{0xB6, 0x03, 0x05, 0x07, 0x02, 'a', 'b', 0x04, 0x03, 0x02, 0x01}));
}

TEST_F(ModelTest, ComponentRecordWithoutSymbolKeepsItsTypeId)
{
    // Type 777 has no symbol; its record still leads with its type id.
    CProbe unknown(777, nullptr, nullptr, 1, 2);
    // 777 is 0x0309; the byte after the position is the length of the empty label.
    EXPECT_EQ(SavedBytes([&](CArchive& ar) { unknown.Save(ar); }),
              (Bytes{0x09, 0x03, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})); // the probe's data last
}

TEST_F(ModelTest, ComponentRecordPositionsByVersion)
{
    struct LoadCase {
        WORD version;
        Bytes record; // behind the type id
        WORD x, y;
    };
    // Up to version 120 a position is one byte, from 121 a WORD. Values above 1020 wrap instead of
    // being clamped: 1020 is taken off until at most 1020 is left, so 2040 gives 1020, 2041 gives
    // 1 and 65535 - 64 * 1020 = 255.
    const LoadCase cases[] = {
        {120, {5, 7, 0, 0, 0, 0, 0}, 5, 7},
        {120, {255, 254, 0, 0, 0, 0, 0}, 255, 254},
        {121, {5, 0, 7, 0, 0, 0, 0, 0, 0}, 5, 7},
        {160, {0xFD, 0x03, 0xFC, 0x03, 0, 0, 0, 0, 0}, 1, 1020}, // 1021 and 1020
        {160, {0xF8, 0x07, 0xF9, 0x07, 0, 0, 0, 0, 0}, 1020, 1}, // 2040 and 2041
        {160, {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0, 0}, 255, 0},  // 65535
    };
    for (const LoadCase& c : cases) {
        CProbe* probe = AddProbe();
        LoadingArchive ar(c.record);
        probe->Load(*ar, c.version);
        EXPECT_EQ(probe->GetX(), c.x) << "version " << c.version;
        EXPECT_EQ(probe->GetY(), c.y) << "version " << c.version;
    }
}

TEST_F(ModelTest, ComponentRecordReadsLabelAndData)
{
    CProbe* probe = AddProbe();
    LoadingArchive ar(Bytes{1, 0, 2, 0, 3, 'x', 'y', 'z', 0x2A, 0, 0, 0});
    probe->Load(*ar, 160);
    EXPECT_EQ(probe->GetLabel(), "xyz");
    EXPECT_EQ(probe->data, 42);
}

TEST_F(ModelTest, TruncatedComponentRecordEndsWithTheArchiveException)
{
    const Bytes full{1, 0, 2, 0, 3, 'x', 'y', 'z', 0x2A, 0, 0, 0};
    // Tries each cut from 0 to 11 of the 12 bytes, so the record ends inside every field in turn.
    for (std::size_t length = 0; length < full.size(); ++length) {
        CProbe* probe = AddProbe();
        LoadingArchive ar(Bytes(full.begin(), full.begin() + static_cast<long>(length)));
        EXPECT_THROW(probe->Load(*ar, 160), CArchiveException) << length << " bytes";
    }
    // A label length beyond the data is refused before anything is allocated.
    CProbe* probe = AddProbe();
    // In the MFC string format FF FE FF announces wide characters and FF with the word 0x7FFF a
    // length of 32767, yet one byte follows.
    LoadingArchive ar(Bytes{1, 0, 2, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x7F, 'x'});
    EXPECT_THROW(probe->Load(*ar, 160), CArchiveException);
}

TEST_F(ModelTest, DuplicateCopiesTypePositionLabelAndData)
{
    // Both coordinates exceed 255, so a copy made with byte positions would not keep them.
    CProbe* original = AddProbe(300, 400);
    original->SetLabel("knob");
    original->data = 99;

    auto* target = static_cast<CInstCustom*>(root->GetContents().AddComponent(
        std::make_unique<CInstCustom>(CInstCustom::kTypeId, &engine, root.get(), 0, 0)));
    // Byte positions are a conversion setting of files; copies keep full positions.
    ScopedModelPreferences bytePositions({.savePositionsAsBytes = true});
    auto* copy = static_cast<CProbe*>(original->Duplicate(target));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTypeId(), kProbeType);
    EXPECT_EQ(copy->GetParent(), target);
    EXPECT_EQ(copy->GetIndex(), 0);
    EXPECT_EQ(target->GetContents().GetComponent(0), copy);
    EXPECT_EQ(copy->GetX(), 300);
    EXPECT_EQ(copy->GetY(), 400);
    EXPECT_EQ(copy->GetLabel(), "knob");
    EXPECT_EQ(copy->data, 99);

    // A null target or a source without a symbol gives null.
    EXPECT_EQ(original->Duplicate(nullptr), nullptr);
    CProbe noSymbol(777, nullptr, nullptr, 0, 0);
    EXPECT_EQ(noSymbol.Duplicate(target), nullptr);
    // Still one: the refused copies left nothing behind in the target.
    EXPECT_EQ(target->GetContents().GetComponentCount(), 1);
}

} // namespace
} // namespace qmtest
