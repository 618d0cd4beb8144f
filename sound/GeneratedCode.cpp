/*
 * Makes guarded one-off calls of generated routines, passes caught faults on to the crash report,
 * and builds the component names that such reports show.
 */
#include "sound/GeneratedCode.h"

#include "model/Inst.h"
#include "model/symbols/PrimitiveSymbol.h"

#include <cstdint>

bool RunGeneratedCodeGuarded(const BYTE* routine, DWORD routineSize, int sampleIndex, BYTE* dataBlock)
{
    // The guard is set up for this one call; a loop is cheaper with one runner kept across its
    // calls.
    CGeneratedCodeRunner runner(routine, routineSize);
    return runner.Run(sampleIndex, dataBlock);
}

void CGeneratedCodeRunner::Report(DWORD faultAddress) const
{
    ReportGeneratedCodeCrash(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(m_routine)), m_routineSize,
                             faultAddress);
}

std::string GetCodeOwnerName(CInst& component)
{
    std::string name = component.GetName().GetString();
    // An unnamed component takes its symbol's title, or failing that its type number, as in
    // component 145.
    if (name.empty())
        if (const CPrimitiveSymbol* symbol = GetPrimitiveSymbol(static_cast<unsigned>(component.GetTypeId())))
            name = symbol->GetTitle().GetString();
    if (name.empty())
        name = "component " + std::to_string(component.GetTypeId());
    if (!component.GetLabel().IsEmpty())
        name += std::string(" \"") + component.GetLabel().GetString() + "\"";
    return name;
}
