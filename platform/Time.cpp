/*
 * Takes both the clocks and the waits from CLOCK_MONOTONIC. GetTickCount and
 * QueryPerformanceCounter scale one nanosecond reading, so their values share a starting point.
 */
#include "platform/Time.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace {

LONGLONG MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<LONGLONG>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

timespec qm::MonotonicDeadline(DWORD ms)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // One carry is enough, as both parts are below a second: 5.6 s plus 1700 ms gives 6 s and
    // 1300000000 ns, which becomes 7.3 s.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

void Sleep(DWORD ms)
{
    if (ms == 0) {
        sched_yield();
        return;
    }
    // An absolute deadline, so that signals that interrupt the sleep do not
    // stretch it when it is resumed.
    const timespec deadline = qm::MonotonicDeadline(ms);
    // The error is the return value, not errno; the same deadline is simply waited for again.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(MonotonicNanoseconds() / 1000000);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    count->QuadPart = MonotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}
