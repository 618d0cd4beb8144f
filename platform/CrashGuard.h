#pragma once

// A guard around calls of generated machine code: a processor exception
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE) raised while the calling thread is
// inside the guarded call abandons the call and returns to the caller,
// with the faulting instruction's address. The signal handlers are
// installed on the first guarded call and stay; a signal that arrives
// while no guarded call runs on that thread goes on to the handler that
// was installed before ours, so the host's own handling is untouched.
//
// After a caught fault the x87 stack is emptied and the x87 control word
// and MXCSR are put back as they were before the call.

#include "platform/WinTypes.h"

// Calls body(context). A caught fault leaves body's frames without
// unwinding them, so body must own nothing that needs a destructor (machine
// code and plain C functions are fine). Returns true when it returned normally, false when
// a processor exception was caught; faultAddress then holds the address of
// the faulting instruction.
bool CallWithCrashGuard(void (*body)(void*), void* context, DWORD& faultAddress);
