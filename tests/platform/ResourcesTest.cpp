/*
 * Checks resource lookup by numeric id and type name, first against a small local table and then
 * against the library's own table through the FindResource, LoadResource, LockResource and
 * SizeofResource chain. The local table pins down what counts as a match, and the library table
 * shows that a found handle leads back to the row's size and bytes. A failed lookup is followed
 * through the same chain to show that it stays null.
 */
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const unsigned char kModuleBytes[] = {1, 2, 3, 4};
const unsigned char kBitmapBytes[] = {'B', 'M'};

// Id 4000 stands in two rows, so neither id nor type alone picks a row. The row of size 0 must
// still be found.
const qm::EmbeddedResource kRows[] = {
    {4000, "MODULE", kModuleBytes, sizeof kModuleBytes},
    {4000, "BITMAP", kBitmapBytes, sizeof kBitmapBytes},
    {6017, "BITMAP", kBitmapBytes, 0},
};

TEST(Resources, FoundByIdAndType)
{
    // Expected values are row addresses, so a wrong row fails even with equal bytes. "module" and
    // "MOD" miss because case and full length count.
    const struct {
        int id;
        const char* type;
        const qm::EmbeddedResource* expected;
    } cases[] = {
        {4000, "MODULE", &kRows[0]}, {4000, "BITMAP", &kRows[1]}, {6017, "BITMAP", &kRows[2]},
        {6017, "MODULE", nullptr},   {4001, "MODULE", nullptr},   {4000, "module", nullptr},
        {4000, "MOD", nullptr},      {4000, nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::FindResourceIn(kRows, c.id, c.type), c.expected) << c.id << " " << (c.type ? c.type : "null");
}

TEST(Resources, TheLibraryTableFindsEveryRowItHolds)
{
    // The table ends with a row of null type, behind the counted rows.
    EXPECT_EQ(qm::kEmbeddedResources[qm::kEmbeddedResourceCount].type, nullptr);
    for (unsigned i = 0; i < qm::kEmbeddedResourceCount; ++i) {
        const qm::EmbeddedResource& row = qm::kEmbeddedResources[i];
        const HRSRC found = FindResource(nullptr, row.id, row.type);
        // Stops at a miss, because the memcmp below would then read through a null pointer.
        ASSERT_NE(found, nullptr) << row.type << "/" << row.id;
        EXPECT_EQ(SizeofResource(nullptr, found), row.size);
        EXPECT_EQ(std::memcmp(LockResource(LoadResource(nullptr, found)), row.data, row.size), 0);
    }
}

TEST(Resources, AMissingResourceGivesNullAllTheWay)
{
    const HRSRC missing = FindResource(nullptr, -1, "MODULE");
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(LoadResource(nullptr, missing), nullptr);
    EXPECT_EQ(LockResource(nullptr), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, missing), 0u);
}

} // namespace
