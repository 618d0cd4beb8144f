// The set of code objects attached to a sound process: membership as an
// ordered set keeps it, through growth and the moves that erasing makes.

#include "model/AttachedCodeSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace qmtest {
namespace {

// Addresses as code objects have them, 48 bytes apart; never dereferenced.
std::vector<CAsmCode*> Addresses(std::vector<char>& storage, int count)
{
    // The buffer is sized before any address is taken, because resizing could move it. The
    // addresses come out in ascending order, which lets a sorted result be compared with the list
    // directly.
    storage.assign(static_cast<std::size_t>(count) * 48, 0);
    std::vector<CAsmCode*> codes;
    for (int i = 0; i < count; ++i)
        codes.push_back(reinterpret_cast<CAsmCode*>(storage.data() + 48 * i));
    return codes;
}

std::vector<CAsmCode*> Members(const CAttachedCodeSet& set)
{
    std::vector<CAsmCode*> members;
    // The order of the visit is not relied on; sorting gives the order in which std::set iterates.
    set.ForEach([&](CAsmCode* code) { members.push_back(code); });
    std::sort(members.begin(), members.end());
    return members;
}

TEST(AttachedCodeSetTest, AgreesWithAnOrderedSetOverMixedInsertsAndErases)
{
    std::vector<char> storage;
    const std::vector<CAsmCode*> codes = Addresses(storage, 3000);
    CAttachedCodeSet set;
    std::set<CAsmCode*> expected;
    std::mt19937 random(46);
    for (int step = 0; step < 40000; ++step) {
        // Codes are drawn with repetition, so inserts of members and erases of absent codes occur
        // too, and the returned flags must agree with std::set for those as well.
        CAsmCode* code = codes[random() % codes.size()];
        // Inserts first, erases later, so the set both grows and empties.
        const bool insert = random() % 100 < (step < 20000 ? 70 : 30);
        if (insert) {
            ASSERT_EQ(set.Insert(code), expected.insert(code).second) << "step " << step;
        } else {
            ASSERT_EQ(set.Erase(code), expected.erase(code) == 1) << "step " << step;
        }
        ASSERT_EQ(set.Size(), expected.size());
        // Looking up all 3000 codes is costly, so it is done at only ten of the 40000 steps; the
        // size is compared at every step.
        if (step % 4000 == 0) {
            for (CAsmCode* any : codes)
                ASSERT_EQ(set.Contains(any), expected.count(any) == 1) << "step " << step;
        }
    }
    EXPECT_EQ(Members(set), std::vector<CAsmCode*>(expected.begin(), expected.end()));
}

TEST(AttachedCodeSetTest, TakeAllEmptiesTheSetAndNullIsNeverAMember)
{
    std::vector<char> storage;
    const std::vector<CAsmCode*> codes = Addresses(storage, 40);
    CAttachedCodeSet set;
    EXPECT_FALSE(set.Insert(nullptr));
    EXPECT_FALSE(set.Contains(nullptr));
    EXPECT_FALSE(set.Erase(codes[0])) << "nothing to erase in an empty set";
    for (CAsmCode* code : codes)
        EXPECT_TRUE(set.Insert(code));
    EXPECT_FALSE(set.Insert(codes[7])) << "each once";
    // Sorted before the comparison, since the order in which the members are handed over is not
    // part of the check.
    std::vector<CAsmCode*> taken = set.TakeAll();
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, codes);
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.Contains(codes[7]));
    EXPECT_TRUE(set.Insert(codes[7])) << "usable again";
    EXPECT_EQ(Members(set), std::vector<CAsmCode*>{codes[7]});
}

} // namespace
} // namespace qmtest
