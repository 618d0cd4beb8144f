#pragma once

// Where the instruction encoder puts its bytes: the current stage buffer of
// a code object, or any other byte sink. Fields that are patched later
// (variable references, symbol fix-ups, label jumps) are emitted through
// their own calls, so that the sink records their positions.

#include <string_view>

#include "platform/WinTypes.h"

class IAsmEmitter {
public:
    virtual ~IAsmEmitter() = default;

    virtual void EmitByte(BYTE value) = 0;
    // Least significant byte first.
    virtual void EmitDword(DWORD value) = 0;
    virtual void EmitQword(DWORD low, DWORD high) = 0;

    // A 32-bit field that will hold the variable's data offset plus addend;
    // a name without a variable makes a new one.
    virtual void EmitVariableRef(std::string_view name, LONG addend) = 0;
    // A 32-bit or 64-bit field that will hold the symbol's address plus
    // addend.
    virtual void EmitSymbolRef32(std::string_view name, LONG addend) = 0;
    virtual void EmitSymbolRef64(std::string_view name, LONG addend) = 0;
    // The rel32 field of a jump or call to a label, patched once every
    // label of the text is known.
    virtual void EmitLabelRef(std::string_view label) = 0;

    // Element size of the named variable (4 or 8 bytes), 0 when there is no
    // variable of that name yet.
    virtual int GetVariableElementSize(std::string_view name) const = 0;
};
