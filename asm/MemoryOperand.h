#pragma once

// The memory operand of one instruction statement, as the operand actions
// fill it, and its text form.

#include "platform/CString.h"
#include "platform/WinTypes.h"

struct AsmMemoryOperand {
    static constexpr BYTE kNoRegister = 255;

    CString variable; // empty: none
    BYTE base = kNoRegister;
    BYTE index = kNoRegister;
    char scale = '1'; // '1', '2', '4' or '8'
    LONG displacement = 0;
    CString symbol; // a constant symbol added to the address; empty: none

    void Reset() { *this = AsmMemoryOperand(); }
    void ResetKeepingVariable()
    {
        CString kept = variable;
        Reset();
        variable = kept;
    }
    bool HasAddressPart() const
    {
        return base != kNoRegister || index != kNoRegister || displacement != 0 || !symbol.IsEmpty();
    }
};

// The variable name, then, when there is an address part, "[" and the
// parts present joined by "+": base, index with "*scale" unless the scale
// is 1, the displacement ("byte" after it with a variable name), the
// symbol; then "]". For example "[ebp+4144]", "[esi*4]", "tmp[16byte]".
CString FormatMemoryOperand(const AsmMemoryOperand& operand);
