#include "engine/WindowsTimer.h"

#include <algorithm>
#include <mutex>
#include <vector>

std::atomic<BYTE> WindowsTimersSuspended{0};

namespace {

// Every CWindowsTimer, in creation order. The mutex is taken before the
// message loop's and never held while a target is called.
struct TimerList {
    std::mutex mutex;
    std::vector<CWindowsTimer*> timers;
};

// Never freed: timers owned by static objects are destroyed at process exit
// in any order and still unlist themselves.
TimerList& Timers()
{
    static TimerList* list = new TimerList;
    return *list;
}

} // namespace

CWindowsTimer::CWindowsTimer(UINT elapse, IWindowsTimer* target) : m_target(target), m_timerId(0), m_elapse(elapse)
{
    TimerList& list = Timers();
    std::lock_guard lock(list.mutex);
    // Listed before the first tick can look for it.
    m_timerId = SetTimer(nullptr, 0, elapse, WindowsTimerProc);
    list.timers.push_back(this);
}

CWindowsTimer::~CWindowsTimer()
{
    TimerList& list = Timers();
    std::lock_guard lock(list.mutex);
    std::erase(list.timers, this);
    KillTimer(nullptr, m_timerId);
}

void WindowsTimerProc(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    if (WindowsTimersSuspended.load())
        return; // the timer keeps running
    IWindowsTimer* target = nullptr;
    {
        TimerList& list = Timers();
        std::lock_guard lock(list.mutex);
        auto it = std::find_if(list.timers.begin(), list.timers.end(),
                               [idEvent](const CWindowsTimer* t) { return t->m_timerId == idEvent; });
        if (it == list.timers.end()) {
            KillTimer(nullptr, idEvent);
            return;
        }
        target = (*it)->m_target;
    }
    // The target may delete its timer during the call; nothing here touches it afterwards.
    if (target)
        target->OnTimer();
}
