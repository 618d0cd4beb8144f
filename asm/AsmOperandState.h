#pragma once

// The operands of one instruction statement, as the operand actions fill
// them while the grammar reads the operands, and the readers of the number
// texts those actions receive.

#include <string>
#include <string_view>

#include "asm/AsmRegisters.h"
#include "platform/WinTypes.h"

struct AsmMemoryOperand {
    std::string variable; // empty: an address expression only
    BYTE base = kNoRegister;
    BYTE index = kNoRegister;
    char scale = '1'; // '1', '2', '4' or '8'
    LONG displacement = 0;
    std::string symbol; // constant symbol added to the address

    // The state at "[": everything but the variable name is cleared.
    void BeginAddress();
};

struct AsmOperandState {
    AsmMemoryOperand memory;
    BYTE register1 = kNoRegister; // 255: the first operand is memory or absent
    BYTE register2 = kNoRegister;
    BYTE stIndex = kNoRegister; // i of st(i)
    LONGLONG immediate = 0;
    std::string immediateSymbol; // set: the immediate is a symbol fix-up
    std::string jumpLabel;

    void Reset() { *this = AsmOperandState(); }
};

// "0x..." (the text is longer than two characters and its second one is
// "x") as an unsigned 64-bit hexadecimal number, otherwise a signed decimal
// number; "true" is -1 and "false" 0, as in declarations.
LONGLONG ReadImmediate(std::string_view text);

// "0x" and up to eight hexadecimal digits as the 32-bit pattern they spell,
// otherwise a signed decimal number; reading stops at the first character
// that is not a digit, so a following "byte" does not disturb it.
LONG ReadDisplacement(std::string_view text);
