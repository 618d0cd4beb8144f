#include "model/LinkList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace qmtest {
namespace {

CLink* Fake(int n)
{
    // Never dereferenced: the list only stores and compares the pointers.
    return reinterpret_cast<CLink*>(static_cast<std::uintptr_t>(0x1000 + 16 * n));
}

// The list against std::vector over a long run of mixed edits: appends,
// inserts and erases at the front, middle and end, pops, copies and
// assignments (the inline slot, its first growth and later growths, a
// list that shrinks back to one or none).
TEST(LinkListTest, EditsMatchAVector)
{
    std::mt19937 random(46);
    CLinkList list;
    std::vector<CLink*> expected;
    for (int step = 0; step < 4000; ++step) {
        const int what = static_cast<int>(random() % 10);
        // Short lists most of the time, so the inline slot is crossed often.
        const bool shrink = expected.size() > 6 && random() % 3 == 0;
        if ((what < 3 && !shrink) || expected.empty()) {
            list.push_back(Fake(step));
            expected.push_back(Fake(step));
        } else if (what < 5 && !shrink) {
            const std::size_t at = random() % (expected.size() + 1);
            EXPECT_EQ(*list.insert(list.begin() + at, Fake(step)), Fake(step));
            expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), Fake(step));
        } else if (what < 8) {
            const std::size_t at = random() % expected.size();
            const CLinkList::iterator next = list.erase(list.begin() + at);
            expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
            ASSERT_EQ(next - list.begin(), static_cast<std::ptrdiff_t>(at));
        } else if (what == 8) {
            list.pop_back();
            expected.pop_back();
        } else {
            const CLinkList copy(list);
            CLinkList assigned;
            assigned.push_back(Fake(-1));
            assigned.push_back(Fake(-2));
            assigned = copy;
            ASSERT_EQ(copy, expected);
            ASSERT_EQ(assigned, expected);
        }
        ASSERT_EQ(list, expected) << "step " << step;
        ASSERT_EQ(list.size(), expected.size());
        ASSERT_EQ(list.empty(), expected.empty());
        ASSERT_GE(list.capacity(), list.size());
        if (!expected.empty()) {
            ASSERT_EQ(list.front(), expected.front());
            ASSERT_EQ(list.back(), expected.back());
        }
    }
}

// The forms callers written for a vector use: conversion, comparison both
// ways, at() with its range check, and clear keeping the list usable.
TEST(LinkListTest, ReadsLikeAVector)
{
    CLinkList list;
    EXPECT_EQ(list, std::vector<CLink*>{});
    EXPECT_THROW(list.at(0), std::out_of_range);
    list.push_back(Fake(1));
    EXPECT_EQ(list.capacity(), 1u) << "one link needs no memory of its own";
    list.push_back(Fake(2));
    const std::vector<CLink*> converted = list;
    EXPECT_EQ(converted, (std::vector<CLink*>{Fake(1), Fake(2)}));
    EXPECT_TRUE((std::vector<CLink*>{Fake(1), Fake(2)}) == list);
    EXPECT_FALSE(list == (std::vector<CLink*>{Fake(2), Fake(1)}));
    EXPECT_FALSE(list == (std::vector<CLink*>{Fake(1)}));
    EXPECT_EQ(list.at(1), Fake(2));
    EXPECT_THROW(list.at(2), std::out_of_range);
    list.clear();
    EXPECT_TRUE(list.empty());
    list.insert(list.end(), Fake(3));
    EXPECT_EQ(list, std::vector<CLink*>{Fake(3)});
}

} // namespace
} // namespace qmtest
