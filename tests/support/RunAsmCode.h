#pragma once

// Runs the default per-sample buffer of a compiled code object once on a
// data block of its own: every variable gets a data offset from the
// component area on, in 16-byte steps, and its initial values, and the
// buffer is called with ecx = 0 and edx = the block. The code must begin
// by pointing ebp at the block ("push ebp; mov ebp, edx;") and end with a
// return.

#include <gtest/gtest.h>

#include "asm/AsmCode.h"
#include "platform/ExecutableMemory.h"
#include "sound/DataBlockLayout.h"
#include "sound/GeneratedCode.h"
#include "sound/SoundProcessData.h"

namespace qmtest {

// True when the code ran to its end.
inline bool RunCodeOnce(CAsmCode& code, CSoundProcessData& data)
{
    DWORD offset = DataBlock::ComponentData;
    for (int i = 0; i < code.GetVariableCount(); ++i) {
        CVar* variable = code.GetVariable(i);
        code.BindVariable(variable->GetName(), offset);
        offset += (variable->GetByteSize() + 15) / 16 * 16;
    }
    EXPECT_TRUE(data.Allocate(static_cast<int>(offset)));
    for (int i = 0; i < code.GetVariableCount(); ++i)
        code.GetVariable(i)->InitData(1, data);

    BYTE* routine = nullptr;
    DWORD capacity = 0;
    const DWORD size = code.GetStageSize(1);
    EXPECT_TRUE(AllocateExecutableBuffer(routine, capacity, size));
    code.CopyStageCode(routine, 1);
    const bool ran = RunGeneratedCodeGuarded(routine, size, 0, data.GetBuffer());
    FreeExecutableBuffer(routine, capacity);
    return ran;
}

} // namespace qmtest
