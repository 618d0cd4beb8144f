#pragma once

// The window layer's event loop: window timers, thread timers (timers
// without a window), posted messages and posted calls. The loop reads time
// from an IClock, so tests pump it with a manual clock and no display.
//
// One loop serves the whole process (GetGuiLoop); the library's GUI thread
// pumps it. SetTimer, KillTimer and the posts may be called from any
// thread; messages, timers and calls are dispatched on the thread that
// pumps, never inside the calls that queue them. While one thread is inside
// Run, pumping on any other thread throws std::logic_error.

#include "platform/Clock.h"
#include "platform/Handles.h"
#include "platform/WinTypes.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using WPARAM = UINT_PTR;
using LPARAM = INT_PTR;
using LRESULT = INT_PTR;
using TIMERPROC = void (*)(HWND hWnd, UINT message, UINT_PTR idEvent, DWORD time);

constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
// Shorter timer periods are raised to this.
constexpr UINT USER_TIMER_MINIMUM = 10;

// A source of events outside the loop (the display's connection): the loop
// dispatches what it has at the start of every pump and wakes when its file
// descriptor becomes readable.
class IEventSource {
public:
    virtual int GetFileDescriptor() = 0;
    // Events already read from the descriptor and waiting.
    virtual bool HasQueuedEvents() = 0;
    virtual void DispatchEvents() = 0;

protected:
    ~IEventSource() = default;
};

// The procedure of a window that takes part in the loop.
class IWindowProc {
public:
    virtual LRESULT WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IWindowProc() = default;
};

class CMessageLoop {
public:
    explicit CMessageLoop(IClock& clock);
    ~CMessageLoop();
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    IClock& GetClock() const;
    // Switches clocks; running timers start a fresh period on the new clock.
    void SetClock(IClock& clock);

    // Windows attach and detach on the pumping thread. Detaching kills the
    // window's timers and drops the messages posted to it.
    void AttachWindow(HWND hWnd, IWindowProc* proc);
    void DetachWindow(HWND hWnd);

    // With a window: creates or restarts that window's timer idEvent and
    // returns idEvent (0 for a window that is not attached). Without one:
    // restarts the thread timer idEvent when it exists, else creates a
    // thread timer with a new id; returns the id. Each due timer calls proc,
    // or without proc sends WM_TIMER (wParam = id) to its window.
    UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc);
    BOOL KillTimer(HWND hWnd, UINT_PTR idEvent);
    // Queues a message for an attached window; FALSE for any other handle.
    BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Calls an attached window's procedure at once, on the calling thread
    // (the pumping thread); 0 for any other handle.
    LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void PostCall(std::function<void()> call);
    // On the pumping thread; the source is borrowed until removed.
    void AddEventSource(IEventSource* source);
    void RemoveEventSource(IEventSource* source);
    void PostQuitMessage();

    // Dispatches the event sources' events, then what was posted before the
    // call (messages and calls in posting order), then every timer due now, each once, in order of due
    // time (equal times in creation order). A timer that fell behind by
    // several periods ticks once. Returns the number of dispatches.
    int Pump();
    // Whether a posted message or a due timer (WM_TIMER) with an id of at
    // most maxMessage waits; nothing is removed.
    bool HasPending(UINT maxMessage) const;
    // Whether a message of exactly that number waits.
    bool HasPendingMessage(UINT message) const;
    // True on the thread inside Run, and on any thread while none runs the
    // loop (tests pump it by hand).
    bool IsPumpingThread() const;
    // The thread that stands for the GUI thread: the one inside Run, else
    // the one that pumped last; every thread while the loop was never pumped.
    // Modal windows pump the loop on it and make other threads wait.
    bool IsHomeThread() const;
    // Dispatches the first of those: posted messages first, then the timer
    // due earliest. False when none waits.
    bool PumpOne(UINT maxMessage);
    // Pumps and waits for work until PostQuitMessage; the quit is consumed,
    // and calls posted before it still run.
    void Run();
    // Waits until something was posted, a timer may be due, an event source
    // has events or Wake is called.
    void WaitForWork();
    void Wake();

    std::size_t TimerCount() const;

private:
    struct Timer {
        HWND window;
        UINT_PTR id;
        UINT elapse;
        TIMERPROC proc;
        ULONGLONG due;
    };
    struct Posted {
        HWND window; // null for a call
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::function<void()> call;
    };
    using TimerMap = std::map<ULONGLONG, Timer>; // by creation serial

    TimerMap::iterator FindTimer(HWND hWnd, UINT_PTR idEvent);
    UINT_PTR NewThreadTimerId();
    void Dispatch(Posted& posted);
    bool FireTimer(ULONGLONG serial, ULONGLONG now);
    // Under m_mutex: the serial of the timer due earliest, 0 for none.
    ULONGLONG EarliestDueTimer(ULONGLONG now) const;
    // Under m_mutex: throws when another thread is inside Run.
    void CheckPumpingThread() const;
    // Makes a waiting WaitForWork return; under m_mutex or not.
    void Signal();

    mutable std::mutex m_mutex;             // guards everything below; a leaf lock
    int m_wakeFd;                           // an eventfd that WaitForWork polls; written by Signal
    IClock* m_clock;                        // borrowed
    std::map<HWND, IWindowProc*> m_windows; // procs borrowed
    TimerMap m_timers;
    ULONGLONG m_nextSerial = 1;
    UINT_PTR m_nextThreadTimerId = 1;
    std::deque<Posted> m_posted;
    bool m_quit = false;
    bool m_woken = false;
    std::thread::id m_runner;             // the thread inside Run; none when no thread runs the loop
    std::thread::id m_lastPumper;         // the thread that pumped last; none before the first pump
    std::vector<IEventSource*> m_sources; // borrowed; used on the pumping thread only
};

// The process's loop, on the system clock until a test sets another.
CMessageLoop& GetGuiLoop();

// A static that owns windows of the loop (an open menu, dialog or box),
// made on first use after the loop: statics go in the reverse order of
// their making, so at exit it is destroyed, with the windows of one still
// open, before the loop and the window layer's records are, not after.
// T is a type of the caller's own (each T has one).
template <class T>
T& MadeAfterGuiLoop()
{
    static T value = (static_cast<void>(GetGuiLoop()), T());
    return value;
}

// The Windows-shaped calls, all on GetGuiLoop().
UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hWnd, UINT_PTR idEvent);
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
