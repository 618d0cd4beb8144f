#pragma once

// A binary heap of timed events (children of k at 2k + 1 and 2k + 2) whose
// top is the earliest: smaller time first, equal times in construction
// order. Not synchronised: the owner guards it.

#include "model/TimedEventBase.h"

#include <memory>
#include <vector>

class CTimedEventHeap {
public:
    void Push(std::unique_ptr<CTimedEventBase> event);
    // Removes and returns the earliest event; null when empty.
    std::unique_ptr<CTimedEventBase> PopEarliest();
    const CTimedEventBase* Top() const { return m_events.empty() ? nullptr : m_events.front().get(); }
    bool IsEmpty() const { return m_events.empty(); }
    std::size_t Size() const { return m_events.size(); }
    std::size_t Capacity() const { return m_events.capacity(); }
    // Moves the events into room, which holds at least as many places:
    // the heap then grows without an allocation until it is full again.
    // room gets the old storage, for its owner to free.
    void Adopt(std::vector<std::unique_ptr<CTimedEventBase>>& room);

    static bool Earlier(const CTimedEventBase& a, const CTimedEventBase& b)
    {
        if (a.m_time != b.m_time)
            return a.m_time < b.m_time;
        return SequenceBefore(a.GetSequence(), b.GetSequence());
    }

private:
    void SiftUp(std::size_t hole, std::unique_ptr<CTimedEventBase> event);

    std::vector<std::unique_ptr<CTimedEventBase>> m_events;
};
