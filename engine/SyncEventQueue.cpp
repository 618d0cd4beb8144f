/*
 * Carries events from posting threads to the thread that runs the timer. Post appends under the
 * mutex; a timer tick takes a batch out under it and then runs the handlers unlocked, in order.
 * One static queue serves the whole process and is made when the library loads.
 */
#include "engine/SyncEventQueue.h"

#include "engine/SyncTarget.h"
#include "engine/WindowsTimer.h"

namespace {

constexpr UINT kDrainPeriodMs = 10;

// Created when the library is loaded, so the timer runs from then on.
[[maybe_unused]] CSyncEventQueue& g_queueAtLoad = GetSyncEventQueue();

} // namespace

// With no window given, SetTimer chooses the id itself, so the returned one is kept for KillTimer.
CSyncEventQueue::CSyncEventQueue() : m_timerId(SetTimer(nullptr, 0, kDrainPeriodMs, SyncQueueTimerProc)) {}

CSyncEventQueue::~CSyncEventQueue()
{
    KillTimer(nullptr, m_timerId);
}

void CSyncEventQueue::Post(std::unique_ptr<SyncEvent> event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
}

void CSyncEventQueue::Drain()
{
    std::deque<std::unique_ptr<SyncEvent>> batch;
    {
        std::lock_guard lock(m_mutex);
        while (!m_events.empty()) {
            std::unique_ptr<SyncEvent> event = std::move(m_events.front());
            m_events.pop_front();
            // The stop mark is already popped here: of A, null, B this drain handles A and the
            // next one B.
            if (!event)
                break;
            batch.push_back(std::move(event));
        }
    }
    while (!batch.empty()) {
        std::unique_ptr<SyncEvent> event = std::move(batch.front());
        batch.pop_front();
        CSyncTarget* owner = event->GetHandle() ? event->GetHandle()->GetOwner() : nullptr;
        if (!owner)
            continue;
        // If the handler throws, the event in hand is deleted and not tried again.
        try {
            owner->HandleSyncEvent(event.get());
        } catch (...) {
            // The rest stays queued, ahead of what was posted meanwhile.
            std::lock_guard lock(m_mutex);
            m_events.insert(m_events.begin(), std::make_move_iterator(batch.begin()),
                            std::make_move_iterator(batch.end()));
            throw;
        }
    }
}

std::size_t CSyncEventQueue::Size() const
{
    std::lock_guard lock(m_mutex);
    return m_events.size();
}

CSyncEventQueue& GetSyncEventQueue()
{
    static CSyncEventQueue queue;
    return queue;
}

void DrainSyncEvents()
{
    GetSyncEventQueue().Drain();
}

void SyncQueueTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    if (WindowsTimersSuspended.load())
        return;
    DrainSyncEvents();
}
