#pragma once

// The process-wide sync-event queue: first in, first out, drained every
// 10 ms by a thread timer on the GUI loop. The queue's mutex is a leaf lock:
// it is held for one append or for taking a batch out, never while a
// handler runs, so handlers may post and posting threads may hold locks of
// their own.

#include "engine/SyncEvent.h"
#include "platform/MessageLoop.h"

#include <deque>
#include <memory>
#include <mutex>

class CSyncEventQueue {
public:
    CSyncEventQueue();  // starts the 10 ms timer
    ~CSyncEventQueue(); // kills it
    CSyncEventQueue(const CSyncEventQueue&) = delete;
    CSyncEventQueue& operator=(const CSyncEventQueue&) = delete;

    // A null event is a stop mark: it ends the drain that reaches it.
    void Post(std::unique_ptr<SyncEvent> event);
    // Handles the queued events up to the first stop mark; an event whose
    // component is gone is deleted unhandled. What is posted meanwhile
    // waits for the next drain.
    void Drain();
    std::size_t Size() const;
    UINT_PTR GetTimerId() const { return m_timerId; }

private:
    mutable std::mutex m_mutex; // guards m_events
    std::deque<std::unique_ptr<SyncEvent>> m_events;
    UINT_PTR m_timerId;
};

CSyncEventQueue& GetSyncEventQueue();
void DrainSyncEvents();
// The queue timer's procedure; its ticks are dropped while
// WindowsTimersSuspended is set, and the events wait.
void SyncQueueTimerProc(HWND hWnd, UINT message, UINT_PTR idEvent, DWORD time);
