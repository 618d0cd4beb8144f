// Assembling a 10,000-line source: the grammar and the encoder together,
// against GNU as on the same instructions (a whole process per run).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/asm/AsmGrammarTestActions.h"

namespace {

// Typical stream code, in our language and in GNU's Intel syntax.
const std::pair<const char*, const char*> kLines[] = {
    {"movaps xmm0, in0;", "movaps xmm0, [ebp+0x3140]"},
    {"addps xmm0, [ebx+ecx*4+16];", "addps xmm0, [ebx+ecx*4+16]"},
    {"mulps xmm1, xmm0;", "mulps xmm1, xmm0"},
    {"movaps out0, xmm1;", "movaps [ebp+0x3150], xmm1"},
    {"fld x[2];", "fld DWORD PTR [ebp+0x3168]"},
    {"fmul st(0), st(1);", "fmul st, st(1)"},
    {"fstp x[3];", "fstp DWORD PTR [ebp+0x316c]"},
    {"mov eax, [ebp+4144];", "mov eax, [ebp+4144]"},
    {"add eax, 0x12345678;", "add eax, 0x12345678"},
    {"cmpps xmm2, xmm3, 5;", "cmpps xmm2, xmm3, 5"},
    {"andps xmm2, x;", "andps xmm2, [ebp+0x3160]"},
    {"shufps xmm0, xmm0, 0;", "shufps xmm0, xmm0, 0"},
    {"cvtps2dq xmm4, xmm0;", "cvtps2dq xmm4, xmm0"},
    {"push ebp;", "push ebp"},
    {"pop ebp;", "pop ebp"},
    {"jz next;", "jz next"},
};

constexpr int kLineCount = 10000;

std::string Source(bool gnu)
{
    std::string text = gnu ? ".intel_syntax noprefix\n" : "streamin in0; streamout out0; float x;\n";
    for (int i = 0; i < kLineCount; ++i) {
        const auto& [ours, theirs] = kLines[i % std::size(kLines)];
        text += gnu ? theirs : ours;
        text += "\n";
    }
    text += gnu ? "next:\n" : "next:\n";
    return text;
}

void BM_AssembleSource(benchmark::State& state)
{
    const std::string source = Source(false);
    size_t bytes = 0;
    for (auto _ : state) {
        if (!AsmGrammarTestActions::Parse(source)) {
            state.SkipWithError("the source does not parse");
            return;
        }
        bytes = AsmGrammarTestActions::sink.bytes.size();
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLineCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/s"] = benchmark::Counter(double(bytes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AssembleSource)->Unit(benchmark::kMillisecond);

void BM_GnuAs(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path s = fs::temp_directory_path() / "qm_bench_as.s", o = fs::temp_directory_path() / "qm_bench_as.o";
    std::ofstream(s) << Source(true);
    const std::string command = "as --32 -msyntax=intel -mnaked-reg -o " + o.string() + " " + s.string();
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("GNU as is not available");
            break;
        }
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLineCount), benchmark::Counter::kIsIterationInvariantRate);
    std::error_code ignored;
    fs::remove(s, ignored);
    fs::remove(o, ignored);
}
BENCHMARK(BM_GnuAs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
