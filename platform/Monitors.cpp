/*
 * Answers which monitor a window is on and what that monitor's rectangles are, from a shared list
 * that SetMonitors replaces. Both queries work on a copy taken by CurrentMonitors, so the lock is
 * held only while copying. A handle is a list position plus one, not a pointer, so after a
 * replacement it stands for whatever monitor has that position.
 */
#include "platform/Monitors.h"

#include "platform/Window.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

namespace {

struct MonitorList {
    std::mutex mutex;
    std::vector<qm::MonitorArea> monitors;
};

MonitorList& Monitors()
{
    static MonitorList list;
    return list;
}

std::vector<qm::MonitorArea> CurrentMonitors()
{
    MonitorList& list = Monitors();
    {
        std::lock_guard lock(list.mutex);
        if (!list.monitors.empty())
            return list.monitors;
    }
    // The lock is released by now, so no window call runs under it.
    CRect desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    return {{desktop, desktop}};
}

HMONITOR HandleOf(std::size_t index)
{
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1));
}

// How far apart two rectangles are (0 when they touch or overlap), squared.
long long GapSquared(const RECT& a, const RECT& b)
{
    // The leading 0 covers ranges that overlap, and 0LL makes the subtraction 64 bits wide. A
    // window from 2000 to 2100 beside a monitor from 0 to 1920 gives 80.
    const long long dx = std::max<long long>({0, 0LL + b.left - a.right, 0LL + a.left - b.right});
    const long long dy = std::max<long long>({0, 0LL + b.top - a.bottom, 0LL + a.top - b.bottom});
    return dx * dx + dy * dy;
}

} // namespace

HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags)
{
    const std::vector<qm::MonitorArea> monitors = CurrentMonitors();
    CRect window;
    if (hWnd && IsWindow(hWnd) && GetWindowRect(hWnd, &window)) {
        long long largest = 0;
        // The list's size stands for no monitor found; on equal areas the earlier monitor wins.
        std::size_t best = monitors.size();
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            CRect common;
            if (common.IntersectRect(window, monitors[i].area)) {
                const long long area = static_cast<long long>(common.Width()) * common.Height();
                if (area > largest) {
                    largest = area;
                    best = i;
                }
            }
        }
        if (best < monitors.size())
            return HandleOf(best);
        if (flags == MONITOR_DEFAULTTONEAREST) {
            long long nearest = std::numeric_limits<long long>::max();
            for (std::size_t i = 0; i < monitors.size(); ++i) {
                if (const long long gap = GapSquared(window, monitors[i].area); gap < nearest) {
                    nearest = gap;
                    best = i;
                }
            }
            return HandleOf(best);
        }
    }
    // A null or dead window also ends here, so for it the nearest flag gives the primary monitor.
    return flags == MONITOR_DEFAULTTONULL ? nullptr : HandleOf(0);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    const std::vector<qm::MonitorArea> monitors = CurrentMonitors();
    const auto index = reinterpret_cast<std::uintptr_t>(monitor);
    // A handle kept from a longer, earlier list can fail here.
    if (!info || index == 0 || index > monitors.size())
        return FALSE;
    info->rcMonitor = monitors[index - 1].area;
    info->rcWork = monitors[index - 1].work;
    info->dwFlags = index == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

namespace qm {

void SetMonitors(std::vector<MonitorArea> monitors)
{
    MonitorList& list = Monitors();
    std::lock_guard lock(list.mutex);
    list.monitors = std::move(monitors);
}

} // namespace qm
