#pragma once

// Waiting and clocks. All clocks here are monotonic: they never jump when
// the wall-clock time is set.

#include "platform/WinTypes.h"

#include <ctime>

struct LARGE_INTEGER {
    LONGLONG QuadPart;
};

// Suspends the calling thread for at least ms milliseconds; 0 gives the rest
// of the time slice to other threads.
void Sleep(DWORD ms);

// Milliseconds since an arbitrary start, wrapping around after 2^32 ms
// (about 49.7 days): compare tick counts by unsigned difference only.
DWORD GetTickCount();

// A high-resolution counter and its ticks per second (nanoseconds here).
// Both always succeed.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

namespace qm {

// The CLOCK_MONOTONIC time ms milliseconds from now, for the absolute
// deadlines of timed waits.
timespec MonotonicDeadline(DWORD ms);

} // namespace qm
