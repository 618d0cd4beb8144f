/*
 * Assembles a text and writes either its stage bytes and variable declarations or the assembler's
 * messages to standard output, and maps the command line's target digit to the assembler's
 * constant.
 */
#include "tools/qmasm/CodeListing.h"

#include "asm/CAsmCompiler.h"
#include "platform/DebugOutput.h"
#include "tools/common/ToolCommandLine.h"

#include <cstdio>
#include <string>

int PrintAssembledCode(const CString& text, int target)
{
    // A failed compile prints everything in the debug output, so lines left there earlier would
    // show up as this text's errors.
    qm::ClearDebugOutput();
    std::unique_ptr<CAsmCode> code = CAsmCompiler::Compile(text, target);
    if (code->IsCompileFailed()) {
        for (const std::string& line : qm::GetDebugOutput())
            std::fputs(line.c_str(), stdout);
        return 1;
    }
    for (int n = 0; n < CAsmCode::kStageCount; ++n) {
        // A stage of size 0 still prints its label, as "stage2:" alone.
        std::printf("stage%d:", n);
        const BYTE* bytes = code->GetStageCode(n);
        for (DWORD i = 0; i < code->GetStageSize(n); ++i)
            std::printf(" %02x", bytes[i]);
        std::printf("\n");
    }
    for (int i = 0; i < code->GetVariableCount(); ++i) {
        // The text's lines end in CR LF; the tool's in LF.
        const std::string declaration = code->GetVariable(i)->GetDeclarationText().GetString();
        for (char c : declaration) {
            if (c != '\r')
                std::putchar(c);
        }
    }
    return 0;
}

int ParseAssemblyTarget(const std::string& value)
{
    // The whole string is compared, so "01" or an empty value throws too.
    if (value == "1")
        return CAsmCode::kTargetX86;
    if (value == "2")
        return CAsmCode::kTargetX64;
    throw CUsageError("--target takes 1 or 2, not \"" + value + "\"");
}
