#pragma once

// The display's monitors: the screen rectangle of each and its work area
// (the rectangle without task bars), in screen pixels. The first monitor is
// the primary one. Without a list of its own the layer has one monitor as
// large as the desktop window, whose work area is all of it.

#include "platform/Geometry.h"
#include "platform/Handles.h"

#include <vector>

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

inline constexpr DWORD MONITOR_DEFAULTTONULL = 0x00000000;
inline constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 0x00000001;
inline constexpr DWORD MONITOR_DEFAULTTONEAREST = 0x00000002;
inline constexpr DWORD MONITORINFOF_PRIMARY = 0x00000001;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};

// The monitor that holds the largest part of the window; for a window on
// none of them (or no window), none, the primary or the nearest one as the
// flags say.
HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);

namespace qm {

struct MonitorArea {
    CRect area;
    CRect work;
};

// Replaces the monitors (the display back end, tests); an empty list puts
// back the single desktop-sized monitor.
void SetMonitors(std::vector<MonitorArea> monitors);

} // namespace qm
