/*
 * Checks the order in which the event heap gives up its events: earliest time first, and for equal
 * times the event constructed first, whatever order they were pushed in. The second test covers
 * the sequence comparison that settles such ties.
 */
#include "engine/TimedEventHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

TEST(TimedEventHeapTest, PopsByTimeThenConstructionOrder)
{
    // Times from a small set, so many ties; pushed in shuffled order.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<CTimedEventBase>> events;
    std::vector<std::pair<double, LONG>> expected;
    for (int k = 0; k < 300; ++k) {
        events.push_back(std::make_unique<CTimedEventBase>(nullptr, static_cast<double>(random() % 6)));
        // Noted before the shuffle, while the events are still in construction order and owned
        // here; pushing moves them into the heap.
        expected.emplace_back(events.back()->m_time, events.back()->GetSequence());
    }
    std::shuffle(events.begin(), events.end(), random);
    CTimedEventHeap heap;
    for (auto& e : events)
        heap.Push(std::move(e));
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : SequenceBefore(a.second, b.second);
    });

    std::vector<std::pair<double, LONG>> popped;
    while (auto e = heap.PopEarliest())
        popped.emplace_back(e->m_time, e->GetSequence());
    EXPECT_EQ(popped, expected);
    EXPECT_TRUE(heap.IsEmpty());
    EXPECT_EQ(heap.PopEarliest(), nullptr);
}

TEST(TimedEventHeapTest, SequenceOrderSurvivesTheCounterWrapping)
{
    // One past the largest LONG is the most negative one, so a plain less-than would put the newer
    // event first.
    EXPECT_TRUE(SequenceBefore(0x7FFFFFFF, static_cast<LONG>(0x80000000u)));
    EXPECT_TRUE(SequenceBefore(-1, 0));
    EXPECT_FALSE(SequenceBefore(5, 5));
    EXPECT_FALSE(SequenceBefore(6, 5));
}

} // namespace
