/*
 * Keeps the earliest event at index 0 by moving a hole through the array rather than swapping
 * pairs. Push opens the hole at the end, PopEarliest at the top, sinking it to a leaf. Both finish
 * in SiftUp, which lifts the hole to where the event belongs.
 */
#include "engine/TimedEventHeap.h"

void CTimedEventHeap::SiftUp(std::size_t hole, std::unique_ptr<CTimedEventBase> event)
{
    while (hole > 0) {
        // A hole at 4 looks at parent 1, then at 0.
        const std::size_t parent = (hole - 1) / 2;
        if (!Earlier(*event, *m_events[parent]))
            break;
        m_events[hole] = std::move(m_events[parent]);
        hole = parent;
    }
    m_events[hole] = std::move(event);
}

void CTimedEventHeap::Push(std::unique_ptr<CTimedEventBase> event)
{
    m_events.emplace_back();
    SiftUp(m_events.size() - 1, std::move(event));
}

std::unique_ptr<CTimedEventBase> CTimedEventHeap::PopEarliest()
{
    if (m_events.empty())
        return nullptr;
    std::unique_ptr<CTimedEventBase> top = std::move(m_events.front());
    std::unique_ptr<CTimedEventBase> last = std::move(m_events.back());
    m_events.pop_back();
    // With a single event, front and back were the same slot: top holds it and last is null.
    if (m_events.empty())
        return top;
    // Walk the hole at the top down to a leaf along the earlier children,
    // then let the former last element rise from there.
    std::size_t hole = 0;
    for (;;) {
        const std::size_t left = 2 * hole + 1;
        if (left >= m_events.size())
            break;
        const std::size_t right = left + 1;
        const std::size_t child =
            (right < m_events.size() && Earlier(*m_events[right], *m_events[left])) ? right : left;
        m_events[hole] = std::move(m_events[child]);
        hole = child;
    }
    SiftUp(hole, std::move(last));
    return top;
}

void CTimedEventHeap::Adopt(std::vector<std::unique_ptr<CTimedEventBase>>& room)
{
    room.clear();
    // Array order is kept, so the result is a valid heap without comparing anything.
    for (auto& event : m_events)
        room.push_back(std::move(event));
    m_events.swap(room);
    room.clear();
}
