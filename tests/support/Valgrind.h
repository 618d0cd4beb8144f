#pragma once

// For tests that fault on purpose (a crash guard catching a fault, generated
// code that crashes, a mutex released by a thread that does not hold it):
// under valgrind those would be reported as errors of the program, so the
// test turns reporting off around them, on the thread that faults. Outside
// valgrind both do nothing.

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define QM_VALGRIND_CLIENT_REQUESTS 1
#endif

inline bool RunningOnValgrind()
{
#ifdef QM_VALGRIND_CLIENT_REQUESTS
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

class ScopedDeliberateFaults {
public:
    ScopedDeliberateFaults()
    {
#ifdef QM_VALGRIND_CLIENT_REQUESTS
        VALGRIND_DISABLE_ERROR_REPORTING;
#endif
    }
    ~ScopedDeliberateFaults()
    {
#ifdef QM_VALGRIND_CLIENT_REQUESTS
        VALGRIND_ENABLE_ERROR_REPORTING;
#endif
    }
    ScopedDeliberateFaults(const ScopedDeliberateFaults&) = delete;
    ScopedDeliberateFaults& operator=(const ScopedDeliberateFaults&) = delete;
};
