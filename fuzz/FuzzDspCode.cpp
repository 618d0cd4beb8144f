// A DSP code text (up to its first zero byte) as the code component
// translates it, run on the fuzzer's main thread: expressions and blocks
// nested beyond the translator's limits of 256 are refused with a message,
// never a deep recursion. A text that translates without error gives
// assembly that the run-time assembler takes, as written and with its
// registers reused as the component compiles it; one that it refuses
// aborts.

#include "asm/CAsmCompiler.h"
#include "dspcode/CDspTranslator.h"
#include "dspcode/DspRegisterReuse.h"
#include "fuzz/FuzzTargets.h"
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void FuzzDspCode(const std::uint8_t* data, std::size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    const CString text = CDspTranslator::Translate(CString(source.c_str()));
    const bool translated = CDspTranslator::GetErrorText().IsEmpty() && CDspTranslator::GetStopOffset() < 0;
    if (translated && CAsmCompiler::Compile(text, CAsmCode::kTargetX86)->IsCompileFailed()) {
        std::fprintf(stderr, "the assembler refuses the translation:\n%s\n", text.GetString());
        std::abort();
    }
    if (translated) {
        const CString compiled = ReuseHeldRegisters(text);
        if (CAsmCompiler::Compile(compiled, CAsmCode::kTargetX86)->IsCompileFailed()) {
            std::fprintf(stderr, "the assembler refuses the translation with registers reused:\n%s\n",
                         compiled.GetString());
            std::abort();
        }
    }
    // Errors are written to the debugger output; keep it from growing.
    qm::ClearDebugOutput();
}
