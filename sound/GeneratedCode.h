#pragma once

// Calling generated routines. A routine is executable memory entered at
// its first byte with ecx = the sample index and edx = the data block; it
// keeps ebp, ebx, esi, edi and esp, may change eax, the flags and the XMM
// registers, leaves the x87 stack empty, takes no stack arguments and
// returns nothing (results stay in the data block). On i386 that is a
// fastcall function of two 32-bit arguments.

#include "asm/CrashRecord.h"
#include "platform/CrashGuard.h"
#include "platform/WinTypes.h"

#include <string>

class CInst;

using GeneratedRoutine = void(__attribute__((fastcall)) *)(int sampleIndex, BYTE* dataBlock);

// Calls a routine from C++ code that runs under the crash guard, with the
// stack as the guarded call leaves it for a routine (8 bytes short of the
// ABI's 16-byte boundary at the call), which the routines' own calls of
// C++ code expect. The call is made in place: the stack pointer is pushed
// on the realigned stack and popped back from there, since the routine
// keeps esp.
inline void CallRoutine(GeneratedRoutine routine, int sampleIndex, BYTE* dataBlock)
{
    asm volatile("movl %%esp, %%eax\n\t"
                 "andl $-16, %%esp\n\t"
                 "subl $4, %%esp\n\t"
                 "pushl %%eax\n\t"
                 "call *%[routine]\n\t"
                 "popl %%esp"
                 : "+c"(sampleIndex), "+d"(dataBlock)
                 : [routine] "r"(routine)
                 : "eax", "memory", "cc", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "st", "st(1)",
                   "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}

// The one rule for every call of a routine from the system's own code:
// while a crash of generated code is recorded, the call is skipped;
// otherwise the routine runs under the crash guard, and a processor
// exception inside it is recorded (start, size, faulting address), reported
// on the debug output, and the call returns as if the routine had.
// The rule holds in every run mode, so that crashed code in a plug-in
// falls silent instead of taking the host down.
// Returns true when the routine ran to its end.
bool RunGeneratedCodeGuarded(const BYTE* routine, DWORD routineSize, int sampleIndex, BYTE* dataBlock);

// The same rule for a run of calls on one thread, such as the samples of
// an audio block: the guard is set up once, and each call costs the check
// of the crash record and the guarded call. A runner belongs to the
// thread that makes it.
class CGeneratedCodeRunner {
public:
    CGeneratedCodeRunner(const BYTE* routine, DWORD routineSize)
        : m_routine(reinterpret_cast<GuardedFastcall>(const_cast<BYTE*>(routine))), m_routineSize(routineSize)
    {}

    // True when the routine ran to its end.
    bool Run(int sampleIndex, BYTE* dataBlock)
    {
        if (!m_routine || IsGeneratedCodeCrashRecorded())
            return false;
        DWORD faultAddress = 0;
        if (m_guard.Call(m_routine, sampleIndex, dataBlock, faultAddress)) [[likely]]
            return true;
        Report(faultAddress);
        return false;
    }

    // A block's calls under one guarded call: body(0, context) calls the
    // routine through GetRoutine() once per sample and does the work
    // between the calls. A fault leaves body's frame, so body owns nothing
    // that needs a destructor and keeps where it is in context with
    // volatile stores, for the caller to go on from there. body realigns
    // its stack (force_align_arg_pointer) and calls the routine through
    // CallRoutine. True when body
    // ran to its end; false when a crash was recorded before (body is not
    // run) or a fault was caught (and reported).
    bool RunBlock(GuardedFastcall body, void* context)
    {
        if (!m_routine || IsGeneratedCodeCrashRecorded())
            return false;
        DWORD faultAddress = 0;
        if (m_guard.Call(body, 0, context, faultAddress)) [[likely]]
            return true;
        Report(faultAddress);
        return false;
    }
    GeneratedRoutine GetRoutine() const { return reinterpret_cast<GeneratedRoutine>(m_routine); }

private:
    void Report(DWORD faultAddress) const;

    GuardedFastcall m_routine;
    DWORD m_routineSize;
    CCrashGuardScope m_guard;
};

// How reports of generated code name a component: its type's name, with
// its label in quotes when it has one ("DSP Code \"Gain\"").
std::string GetCodeOwnerName(CInst& component);
