// Assembling: a source of 10,000 lines of typical stream code, through the
// whole assembler (grammar, declarations, encoding, label patching), and
// the same instructions through GNU as as a whole process and through the
// APIs of the asmjit and Xbyak assemblers (no text to read there).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "asm/CAsmCompiler.h"

#if QM_HAVE_ASMJIT
#include <asmjit/x86.h>
#endif
#if QM_HAVE_XBYAK
#include <xbyak/xbyak.h>
#endif

namespace {

struct LinePair {
    const char* ours;
    const char* gnu; // the same instruction in GNU's Intel syntax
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

// The program: line(k) for the k-th entry of kLines, and every fifty lines
// label(i) binds a label that the next line, jump(i), jumps back to.
template <typename Line, typename Label, typename Jump>
void Program(Line line, Label label, Jump jump)
{
    for (int i = 0; i < kLineCount; ++i) {
        line(i % static_cast<int>(std::size(kLines)));
        if (i % 50 == 49) {
            label(i);
            jump(i);
            ++i;
        }
    }
}

std::string Source(bool gnu)
{
    std::string text = gnu ? ".intel_syntax noprefix\n" : "";
    Program([&](int k) { text += std::string(gnu ? kLines[k].gnu : kLines[k].ours) + "\n"; },
            [&](int i) { text += "l" + std::to_string(i) + ":\n"; },
            [&](int i) { text += "jnz l" + std::to_string(i) + (gnu ? "\n" : ";\n"); });
    return text;
}

void ReportRates(benchmark::State& state, size_t bytes)
{
    state.counters["lines/s"] = benchmark::Counter(kLineCount, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/s"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsIterationInvariantRate);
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
    ReportRates(state, bytes);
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

#if QM_HAVE_ASMJIT
// asmjit's assembler on the same instructions, one call per instruction;
// the jumps are forced to rel32 as ours are.
void BM_Asmjit10000Instructions(benchmark::State& state)
{
    using namespace asmjit::x86;
    size_t bytes = 0;
    for (auto _ : state) {
        asmjit::CodeHolder code;
        code.init(asmjit::Environment(asmjit::Arch::kX86));
        Assembler a(&code);
        asmjit::Label target;
        Program(
            [&](int k) {
                switch (k) {
                case 0: a.movaps(xmm0, ptr(ebp, 12608)); break;
                case 1: a.mulps(xmm0, xmm1); break;
                case 2: a.addps(xmm0, ptr(ebp, 12624)); break;
                case 3: a.cmpps(xmm2, xmm0, 1); break;
                case 4: a.andps(xmm0, xmm2); break;
                case 5: a.mov(eax, ptr(ebp, 4144)); break;
                case 6: a.add(eax, 16); break;
                case 7: a.shufps(xmm1, xmm1, 0x1B); break;
                case 8: a.cvttps2dq(xmm3, xmm0); break;
                case 9: a.movaps(ptr(ebp, 12640), xmm0); break;
                }
            },
            [&](int) {
                target = a.newLabel();
                a.bind(target);
            },
            [&](int) { a.long_().jnz(target); });
        bytes = code.codeSize();
        benchmark::DoNotOptimize(code.textSection()->data());
    }
    if (bytes == 0)
        state.SkipWithError("asmjit encoded nothing");
    ReportRates(state, bytes);
}
BENCHMARK(BM_Asmjit10000Instructions)->Unit(benchmark::kMillisecond);
#endif

#if QM_HAVE_XBYAK
// Xbyak's code generator on the same instructions, in a buffer it neither
// makes executable nor grows; the jumps are forced to rel32 as ours are.
struct XbyakProgram : Xbyak::CodeGenerator {
    XbyakProgram() : Xbyak::CodeGenerator(1 << 18, Xbyak::DontSetProtectRWE)
    {
        using namespace Xbyak::util;
        // A label that L() has set cannot be assigned again: a new one each
        // time.
        std::unique_ptr<Xbyak::Label> target;
        Program(
            [&](int k) {
                switch (k) {
                case 0: movaps(xmm0, ptr[ebp + 12608]); break;
                case 1: mulps(xmm0, xmm1); break;
                case 2: addps(xmm0, ptr[ebp + 12624]); break;
                case 3: cmpltps(xmm2, xmm0); break;
                case 4: andps(xmm0, xmm2); break;
                case 5: mov(eax, ptr[ebp + 4144]); break;
                case 6: add(eax, 16); break;
                case 7: shufps(xmm1, xmm1, 0x1B); break;
                case 8: cvttps2dq(xmm3, xmm0); break;
                case 9: movaps(ptr[ebp + 12640], xmm0); break;
                }
            },
            [&](int) {
                target = std::make_unique<Xbyak::Label>();
                L(*target);
            },
            [&](int) { jnz(*target, T_NEAR); });
        ready();
    }
};

void BM_Xbyak10000Instructions(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        XbyakProgram program;
        bytes = program.getSize();
        benchmark::DoNotOptimize(program.getCode());
    }
    ReportRates(state, bytes);
}
BENCHMARK(BM_Xbyak10000Instructions)->Unit(benchmark::kMillisecond);
#endif

} // namespace
