#pragma once

// Helpers for tests that assemble texts with CAsmCompiler.

#include <cstdio>
#include <memory>
#include <string>

#include "asm/AsmCode.h"
#include "asm/CAsmCompiler.h"

inline std::unique_ptr<CAsmCode> Assemble(const char* text, int target = CAsmCode::kTargetX86)
{
    return CAsmCompiler::Compile(CString(text), target);
}

// Gives every variable data offset 0, so that each reference field holds
// its addend.
inline void BindVariablesToZero(CAsmCode& code)
{
    for (int i = 0; i < code.GetVariableCount(); ++i)
        code.BindVariable(code.GetVariable(i)->GetName(), 0);
}

// Buffer n of the code as "03 C3".
inline std::string StageHex(const CAsmCode& code, int n = 1)
{
    std::string text;
    const BYTE* bytes = code.GetStageCode(n);
    for (DWORD i = 0; i < code.GetStageSize(n); ++i) {
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%s%02X", text.empty() ? "" : " ", bytes[i]);
        text += buffer;
    }
    return text;
}
