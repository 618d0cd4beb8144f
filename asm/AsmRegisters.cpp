/*
 * Keeps one constant table of register names, handed out as a view for building grammar rules and
 * searched in sequence for the number of a name.
 */
#include "asm/AsmRegisters.h"

#include <array>

namespace {

using enum AsmRegisterKind;

constexpr std::array kRegisterNames = std::to_array<AsmRegisterName>({
    {"eax", 0, Gp32}, {"ebx", 3, Gp32}, {"ecx", 1, Gp32}, {"edx", 2, Gp32}, {"ebp", 5, Gp32},
    {"edi", 7, Gp32}, {"esi", 6, Gp32}, {"esp", 4, Gp32}, {"rax", 0, Gp64}, {"rbx", 3, Gp64},
    {"rcx", 1, Gp64}, {"rdx", 2, Gp64}, {"rbp", 5, Gp64}, {"rdi", 7, Gp64}, {"rsi", 6, Gp64},
    {"rsp", 4, Gp64}, {"xmm0", 0, Xmm}, {"xmm1", 1, Xmm}, {"xmm2", 2, Xmm}, {"xmm3", 3, Xmm},
    {"xmm4", 4, Xmm}, {"xmm5", 5, Xmm}, {"xmm6", 6, Xmm}, {"xmm7", 7, Xmm}, {"cl", 1, Cl},
});

} // namespace

std::span<const AsmRegisterName> AsmRegisterNames()
{
    return kRegisterNames;
}

// The number does not tell the kind: "ecx", "rcx", "xmm1" and "cl" all give 1.
std::optional<BYTE> FindRegisterNumber(std::string_view name)
{
    for (const AsmRegisterName& reg : kRegisterNames) {
        if (reg.name == name)
            return reg.number;
    }
    return std::nullopt;
}
