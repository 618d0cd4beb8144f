#pragma once

// Register names of the assembly language and their x86 register numbers.

#include <optional>
#include <span>
#include <string_view>

#include "platform/WinTypes.h"

// Register operand, base or index that is absent.
inline constexpr BYTE kNoRegister = 255;

enum class AsmRegisterKind : BYTE {
    Gp32, // "eax" ... "esp"
    Gp64, // "rax" ... "rsp": same numbers; REX.W only where the form asks
    Xmm,  // "xmm0" ... "xmm7"
    Cl,   // "cl", used by the shift forms and the 8-bit moves
};

struct AsmRegisterName {
    std::string_view name;
    BYTE number;
    AsmRegisterKind kind;
};

// Every register name, each kind in the order in which the grammar tries it.
std::span<const AsmRegisterName> AsmRegisterNames();

// The number of a register name (exact, lower case), or none.
std::optional<BYTE> FindRegisterNumber(std::string_view name);
