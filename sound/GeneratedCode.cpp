#include "sound/GeneratedCode.h"

#include "asm/CrashRecord.h"
#include "platform/CrashGuard.h"

namespace {

struct RoutineCall {
    GeneratedRoutine routine;
    int sampleIndex;
    BYTE* dataBlock;
};

void CallRoutine(void* context)
{
    const RoutineCall& call = *static_cast<const RoutineCall*>(context);
    call.routine(call.sampleIndex, call.dataBlock);
}

} // namespace

bool RunGeneratedCodeGuarded(const BYTE* routine, DWORD routineSize, int sampleIndex, BYTE* dataBlock)
{
    if (!routine || IsGeneratedCodeCrashRecorded())
        return false;
    RoutineCall call{reinterpret_cast<GeneratedRoutine>(const_cast<BYTE*>(routine)), sampleIndex, dataBlock};
    DWORD faultAddress = 0;
    if (CallWithCrashGuard(CallRoutine, &call, faultAddress))
        return true;
    ReportGeneratedCodeCrash(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(routine)), routineSize, faultAddress);
    return false;
}
