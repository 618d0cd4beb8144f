#include "asm/BuiltinSnippets.h"
#include "asm/CAsmCompiler.h"
#include "asm/Disassembler.h"
#include "asm/TemplateCache.h"

#include <benchmark/benchmark.h>

namespace {

// A class template of typical size: a one-pole filter over four lanes.
const char* const kTemplate =
    "streamin in;streamin f;streamout out;float state;"
    "movaps xmm0,in;subps xmm0,state;mulps xmm0,f;addps xmm0,state;movaps state,xmm0;movaps out,xmm0;";

// What a component pays without the cache: assembling its class's text.
void BM_CompileTemplateText(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CAsmCompiler::Compile(kTemplate, CAsmCode::kTargetX86));
}

// What every instance pays with it: a lookup and a clone.
void BM_CloneCachedTemplate(benchmark::State& state)
{
    if (!FindCodeTemplate("CBenchFilter"))
        CompileCodeTemplate("CBenchFilter", kTemplate);
    for (auto _ : state)
        benchmark::DoNotOptimize(CloneCodeTemplate("CBenchFilter"));
}

// A link between two kinds, as every combined input asks for it.
void BM_LinkLoadCode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GetLinkLoadCode(StreamValueDouble, StreamValueFloat, 12608, 12672));
}

// The listing of the probe routine, as the crash report builds it.
void BM_ListingOfTheProbe(benchmark::State& state)
{
    const CAsmCode* probe = GetBuiltinSnippet(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatMachineCodeListing(probe->GetStageCode(1), probe->GetStageSize(1), 0, 1000));
}

} // namespace

BENCHMARK(BM_CompileTemplateText);
BENCHMARK(BM_CloneCachedTemplate);
BENCHMARK(BM_LinkLoadCode);
BENCHMARK(BM_ListingOfTheProbe);
