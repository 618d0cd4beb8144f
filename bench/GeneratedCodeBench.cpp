#include "asm/DataBlockLayout.h"
#include "asm/SoundProcessData.h"
#include "platform/ExecutableMemory.h"
#include "sound/GeneratedCode.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// push ebp; mov ebp,edx; mov [ebp+12608],ecx; pop ebp; ret
const BYTE kStoreIndex[] = {0x55, 0x8B, 0xEA, 0x89, 0x8D, 0x40, 0x31, 0x00, 0x00, 0x5D, 0xC3};

struct Fixture {
    Fixture()
    {
        AllocateExecutableBuffer(code, capacity, sizeof kStoreIndex);
        std::memcpy(code, kStoreIndex, sizeof kStoreIndex);
        data.Allocate(DataBlock::ComponentData + 16);
    }
    ~Fixture() { FreeExecutableBuffer(code, capacity); }
    BYTE* code = nullptr;
    DWORD capacity = 0;
    CSoundProcessData data;
};

// The per-sample cost of the calling convention alone.
void BM_DirectRoutineCall(benchmark::State& state)
{
    Fixture f;
    const auto routine = reinterpret_cast<GeneratedRoutine>(f.code);
    int index = 0;
    for (auto _ : state)
        routine(index++, f.data.GetBuffer());
}

// The same call through the crash guard, as every sample is rendered.
void BM_GuardedRoutineCall(benchmark::State& state)
{
    Fixture f;
    int index = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(RunGeneratedCodeGuarded(f.code, f.capacity, index++, f.data.GetBuffer()));
}

BENCHMARK(BM_DirectRoutineCall);
BENCHMARK(BM_GuardedRoutineCall);

} // namespace
