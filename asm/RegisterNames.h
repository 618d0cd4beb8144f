#pragma once

// Register names by number and numbers by name, as the assembler spells
// them.

#include "platform/CString.h"

enum RegisterKind {
    RegisterKind8 = 0,
    RegisterKind32 = 1,
    RegisterKind64 = 2,
    RegisterKindSse = 3,
    RegisterKindX87 = 4,
};

// The name of register 0..7 of the kind; the empty name for anything else.
CString GetRegisterName(int number, int kind);

// The number of a register name: the 32-bit and 64-bit names of one
// register give the same number; "xmm0".."xmm7" give 0..7.
int GetRegisterNumber(const char* name);
