#pragma once

// Calling generated routines. A routine is executable memory entered at
// its first byte with ecx = the sample index and edx = the data block; it
// keeps ebp, ebx, esi, edi and esp, may change eax, the flags and the XMM
// registers, leaves the x87 stack empty, takes no stack arguments and
// returns nothing (results stay in the data block). On i386 that is a
// fastcall function of two 32-bit arguments.

#include "platform/WinTypes.h"

using GeneratedRoutine = void(__attribute__((fastcall)) *)(int sampleIndex, BYTE* dataBlock);

// The one rule for every call of a routine from the system's own code:
// while a crash of generated code is recorded, the call is skipped;
// otherwise the routine runs under the crash guard, and a processor
// exception inside it is recorded (start, size, faulting address), reported
// on the debug output, and the call returns as if the routine had.
// The rule holds in every run mode, so that crashed code in a plug-in
// falls silent instead of taking the host down.
// Returns true when the routine ran to its end.
bool RunGeneratedCodeGuarded(const BYTE* routine, DWORD routineSize, int sampleIndex, BYTE* dataBlock);
