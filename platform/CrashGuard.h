#pragma once

// A guard around calls of generated machine code: a processor exception
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE) raised while the calling thread is
// inside the guarded call abandons the call and returns to the caller,
// with the faulting instruction's address. The signal handlers are
// installed by a guarded call that finds them missing and stay while the
// code that makes guarded calls is about (a CCrashGuardUse, such as each
// engine, holds them); when the last use goes with no guarded call open, or
// the library unloads, the ones installed before come back. A signal that
// arrives while no guarded call runs on that thread goes on to the handler
// that was installed before ours, so the host's own handling is untouched
// in between. Each copy of the library in a process keeps handlers of its
// own.
//
// The handlers are not installed and removed around each run of guarded
// calls: a disposition belongs to the whole process, so a thread that puts
// the previous handler back as its run ends would take the guard from
// another thread's run, and the audio thread would make two system calls
// per signal and block.
//
// A thread is prepared once, on its first guarded call (the handlers, a
// signal stack of its own). A CCrashGuardScope sets up a run of guarded
// calls on one thread, such as one audio block: each call then costs a
// few instructions beyond the call itself, which mark where a fault
// resumes. Guarded calls nest.
//
// After a caught fault the x87 stack is emptied and the x87 control word
// and MXCSR are put back as they were when the scope was made.

#include "platform/WinTypes.h"

// A routine of the generated-code convention: ecx and edx carry the two
// arguments, nothing is passed on the stack.
using GuardedFastcall = void(__attribute__((fastcall)) *)(int first, void* second);

// The guarded call itself (CrashGuard.cpp): calls routine(first, second)
// with *resume armed; 1 when the routine returned, 0 after a caught fault.
extern "C" int QmGuardedCall(GuardedFastcall routine, int first, void* second, DWORD* resume);

class CCrashGuardScope {
public:
    // Prepares the thread on its first use and takes the floating-point controls.
    CCrashGuardScope();
    ~CCrashGuardScope();
    CCrashGuardScope(const CCrashGuardScope&) = delete;
    CCrashGuardScope& operator=(const CCrashGuardScope&) = delete;

    // Calls routine(first, second). A caught fault leaves routine's frames
    // without unwinding them, so routine must own nothing that needs a
    // destructor (machine code and plain C functions are fine). True when
    // it returned normally; false when a processor exception was caught,
    // with the address of the faulting instruction in faultAddress.
    bool Call(GuardedFastcall routine, int first, void* second, DWORD& faultAddress)
    {
        if (QmGuardedCall(routine, first, second, m_resume)) [[likely]]
            return true;
        faultAddress = Recover();
        return false;
    }

private:
    // Puts the floating-point state back; the address of the fault.
    DWORD Recover();

    DWORD* m_resume; // this thread's resume point
    WORD m_x87Control;
    DWORD m_mxcsr;
};

// Keeps the handlers in place while it lives (see above); made and
// destroyed on any thread.
class CCrashGuardUse {
public:
    CCrashGuardUse();
    ~CCrashGuardUse();
    CCrashGuardUse(const CCrashGuardUse&) = delete;
    CCrashGuardUse& operator=(const CCrashGuardUse&) = delete;
};

// One guarded call in a scope of its own.
bool CallWithCrashGuard(GuardedFastcall routine, int first, void* second, DWORD& faultAddress);
// The same for body(context), under the same rule.
bool CallWithCrashGuard(void (*body)(void*), void* context, DWORD& faultAddress);
