#include "sound/GeneratedCode.h"

#include <cstdint>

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
