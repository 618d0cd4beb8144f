#pragma once

// Runs the default per-sample buffer of a compiled code object on a data
// block of its own: every variable gets a data offset from the component
// area on, in 16-byte steps, and its initial values, and the buffer is
// called with ecx = the sample counter and edx = the block. The code must
// begin by pointing ebp at the block ("push ebp; mov ebp, edx;") and end
// with a return.

#include <gtest/gtest.h>

#include "asm/AsmCode.h"
#include "asm/DataBlockLayout.h"
#include "asm/SoundProcessData.h"
#include "platform/ExecutableMemory.h"
#include "sound/GeneratedCode.h"

namespace qmtest {

class CodeRunner {
public:
    CodeRunner(CAsmCode& code, CSoundProcessData& data) : m_data(data)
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
        m_size = code.GetStageSize(1);
        EXPECT_TRUE(AllocateExecutableBuffer(m_routine, m_capacity, m_size));
        if (m_routine)
            code.CopyStageCode(m_routine, 1);
    }
    ~CodeRunner()
    {
        if (m_routine)
            FreeExecutableBuffer(m_routine, m_capacity);
    }
    CodeRunner(const CodeRunner&) = delete;
    CodeRunner& operator=(const CodeRunner&) = delete;

    // True when the code ran to its end.
    bool Run(int sampleCounter)
    {
        return m_routine && RunGeneratedCodeGuarded(m_routine, m_size, sampleCounter, m_data.GetBuffer());
    }

private:
    CSoundProcessData& m_data;
    BYTE* m_routine = nullptr;
    DWORD m_capacity = 0;
    DWORD m_size = 0;
};

// True when the code ran to its end, once with the sample counter 0.
inline bool RunCodeOnce(CAsmCode& code, CSoundProcessData& data)
{
    CodeRunner runner(code, data);
    return runner.Run(0);
}

} // namespace qmtest
