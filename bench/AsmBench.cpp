// Assembling: a source of 10,000 lines of typical stream code, through the
// whole assembler (grammar, declarations, encoding, label patching), and
// the same instructions through GNU as as a whole process.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "asm/CAsmCompiler.h"

namespace {

struct LinePair {
    const char* ours;
    const char* gnu;  // the same instruction in GNU's Intel syntax
};

// Register operands and [base+displacement] addresses, which both spell
// alike; a jump back to a label every few lines.
const LinePair kLines[] = {
    {"movaps xmm0, [ebp+12608];", "movaps xmm0, [ebp+12608]"},
    {"mulps xmm0, xmm1;", "mulps xmm0, xmm1"},
    {"addps xmm0, [ebp+12624];", "addps xmm0, [ebp+12624]"},
    {"cmpltps xmm2, xmm0;", "cmpltps xmm2, xmm0"},
    {"andps xmm0, xmm2;", "andps xmm0, xmm2"},
    {"mov eax, [ebp+4144];", "mov eax, [ebp+4144]"},
    {"add eax, 16;", "add eax, 16"},
    {"shufps xmm1, xmm1, 0x1B;", "shufps xmm1, xmm1, 0x1B"},
    {"cvttps2dq xmm3, xmm0;", "cvttps2dq xmm3, xmm0"},
    {"movaps [ebp+12640], xmm0;", "movaps [ebp+12640], xmm0"},
};

constexpr int kLineCount = 10000;

std::string Source(bool gnu)
{
    std::string text = gnu ? ".intel_syntax noprefix\n" : "";
    for (int i = 0; i < kLineCount; ++i) {
        const LinePair& line = kLines[i % std::size(kLines)];
        text += gnu ? line.gnu : line.ours;
        text += "\n";
        if (i % 50 == 49) {
            std::string label = "l" + std::to_string(i);
            text += label + ":\n" + (gnu ? "jnz " + label + "\n" : "jnz " + label + ";\n");
            ++i;
        }
    }
    return text;
}

void BM_AsmCompile10000Lines(benchmark::State& state)
{
    const CString source(Source(false));
    size_t bytes = 0;
    for (auto _ : state) {
        std::unique_ptr<CAsmCode> code = CAsmCompiler::Compile(source, CAsmCode::kTargetX86);
        if (code->IsCompileFailed())
            state.SkipWithError("the source does not assemble");
        bytes = code->GetStageSize(1);
        benchmark::DoNotOptimize(code.get());
    }
    state.counters["lines/s"] = benchmark::Counter(kLineCount, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/s"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AsmCompile10000Lines)->Unit(benchmark::kMillisecond);

// GNU as on the same instructions, as a whole process (start-up included).
void BM_GnuAs10000Lines(benchmark::State& state)
{
    char folder[] = "/tmp/qm_asm_bench_XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string input = std::string(folder) + "/in.s";
    if (FILE* file = std::fopen(input.c_str(), "wb")) {
        const std::string text = Source(true);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    const std::string command = "as --32 -o " + std::string(folder) + "/out.o " + input + " 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("GNU as is not available");
            break;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(kLineCount, benchmark::Counter::kIsIterationInvariantRate);
    std::system(("rm -rf " + std::string(folder)).c_str());
}
BENCHMARK(BM_GnuAs10000Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
