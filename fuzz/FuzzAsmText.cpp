// Assembly text for both targets. The text ends at its first zero byte, as
// a text handed to the assembler does.

#include "asm/CAsmCompiler.h"
#include "fuzz/FuzzTargets.h"
#include "platform/DebugOutput.h"

#include <string>

void FuzzAsmText(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int target : {CAsmCode::kTargetX86, CAsmCode::kTargetX64}) {
        std::unique_ptr<CAsmCode> code = CAsmCompiler::Compile(CString(text.c_str()), target);
        code->GetDumpText();
    }
    // Syntax errors are written to the debugger output; keep it from growing.
    qm::ClearDebugOutput();
}
