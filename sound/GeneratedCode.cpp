#include "sound/GeneratedCode.h"

#include <cstdint>

// QmCallRoutine(routine, first, second), entered 16-byte aligned as the ABI
// has it (esp = 12 mod 16): 4 bytes more put the call where the guarded
// call makes it, so the routine starts at esp = 4 mod 16.
asm(R"(
    .text
    .p2align 4
    .globl QmCallRoutine
    .hidden QmCallRoutine
    .type QmCallRoutine, @function
QmCallRoutine:
    subl $4, %esp
    movl 12(%esp), %ecx
    movl 16(%esp), %edx
    call *8(%esp)
    addl $4, %esp
    ret
    .size QmCallRoutine, .-QmCallRoutine
)");

bool RunGeneratedCodeGuarded(const BYTE* routine, DWORD routineSize, int sampleIndex, BYTE* dataBlock)
{
    CGeneratedCodeRunner runner(routine, routineSize);
    return runner.Run(sampleIndex, dataBlock);
}

void CGeneratedCodeRunner::Report(DWORD faultAddress) const
{
    ReportGeneratedCodeCrash(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_routine)), m_routineSize,
                             faultAddress);
}
