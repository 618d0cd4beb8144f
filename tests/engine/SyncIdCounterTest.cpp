/*
 * Runs the id counter through its whole range and past the wrap, with a caller's predicate
 * deciding which ids are taken.
 */
#include "engine/SyncIdCounter.h"

#include <gtest/gtest.h>

#include <set>

TEST(SyncIdCounter, IdsRunFromOneAndAfterTheWrapSkipTakenOnes)
{
    CSyncIdCounter ids;
    std::set<WORD> taken;
    auto isTaken = [&](WORD id) { return taken.count(id) != 0; };
    for (unsigned expected = 1; expected <= CSyncIdCounter::kLastId; ++expected)
        ASSERT_EQ(ids.Next(isTaken), expected);
    // Giving out the last id is not yet a wrap; the next request is.
    EXPECT_FALSE(ids.HasWrapped());

    taken = {1, 2, 4};
    EXPECT_EQ(ids.Next(isTaken), 3);
    EXPECT_TRUE(ids.HasWrapped());
    EXPECT_EQ(ids.Next(isTaken), 5);
    // From the counter up to the last id first, then from 1.
    taken.clear();
    for (WORD id = 6; id <= CSyncIdCounter::kLastId; ++id)
        taken.insert(id);
    // The search starts at 6, finds nothing free up to the last id and restarts at 1.
    EXPECT_EQ(ids.Next(isTaken), 1);
}

TEST(SyncIdCounter, EveryIdTakenGivesZero)
{
    CSyncIdCounter ids;
    auto none = [](WORD) { return false; };
    for (unsigned i = 1; i <= CSyncIdCounter::kLastId; ++i)
        ids.Next(none);
    auto all = [](WORD) { return true; };
    // Zero can mean failure because ids start at 1.
    EXPECT_EQ(ids.Next(all), 0);
    EXPECT_EQ(ids.Next(all), 0);
    EXPECT_EQ(ids.Next(none), 1);
}
