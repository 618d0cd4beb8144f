#pragma once

// Windows thread timers of the program's own objects. Every CWindowsTimer
// runs through WindowsTimerProc, which drops all ticks while
// WindowsTimersSuspended is set (a schematic is being read or exported).

#include "platform/MessageLoop.h"
#include "platform/WinTypes.h"

#include <atomic>

class IWindowsTimer {
public:
    virtual ~IWindowsTimer() = default;
    virtual void OnTimer() = 0;
};

// Set to 1 while ticks are to be dropped; the setter restores the old value.
extern std::atomic<BYTE> WindowsTimersSuspended;

// Sets WindowsTimersSuspended for one scope and puts the old value back.
class CTimersSuspendedScope {
public:
    CTimersSuspendedScope() : m_saved(WindowsTimersSuspended.exchange(1)) {}
    ~CTimersSuspendedScope() { WindowsTimersSuspended = m_saved; }
    CTimersSuspendedScope(const CTimersSuspendedScope&) = delete;
    CTimersSuspendedScope& operator=(const CTimersSuspendedScope&) = delete;

private:
    BYTE m_saved;
};

class CWindowsTimer {
public:
    // Starts a thread timer with the given period on the GUI loop.
    CWindowsTimer(UINT elapse, IWindowsTimer* target);
    ~CWindowsTimer();
    CWindowsTimer(const CWindowsTimer&) = delete;
    CWindowsTimer& operator=(const CWindowsTimer&) = delete;

    UINT_PTR GetTimerId() const { return m_timerId; }
    UINT GetElapse() const { return m_elapse; }

private:
    friend void WindowsTimerProc(HWND, UINT, UINT_PTR, DWORD);

    IWindowsTimer* m_target; // borrowed; told on every tick
    UINT_PTR m_timerId;
    UINT m_elapse;
};

// The timer procedure of every CWindowsTimer.
void WindowsTimerProc(HWND hWnd, UINT message, UINT_PTR idEvent, DWORD time);
