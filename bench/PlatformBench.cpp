#include "platform/Sync.h"
#include "platform/Time.h"

#include <benchmark/benchmark.h>

// The audio path takes the engine's recursive mutex around every host block,
// usually without contention and sometimes nested.
static void BM_RecursiveMutexLockUnlock(benchmark::State& state)
{
    qm::RecursiveMutex mutex;
    for (auto _ : state) {
        mutex.Lock();
        mutex.Unlock();
    }
}
BENCHMARK(BM_RecursiveMutexLockUnlock);

static void BM_RecursiveMutexNested(benchmark::State& state)
{
    qm::RecursiveMutex mutex;
    mutex.Lock();
    for (auto _ : state) {
        mutex.Lock();
        mutex.Unlock();
    }
    mutex.Unlock();
}
BENCHMARK(BM_RecursiveMutexNested);

static void BM_SingleLockOverCMutex(benchmark::State& state)
{
    CMutex mutex;
    for (auto _ : state) {
        CSingleLock lock(&mutex, TRUE);
        benchmark::DoNotOptimize(lock.IsLocked());
    }
}
BENCHMARK(BM_SingleLockOverCMutex);

// The CPU meter reads the performance counter twice per block.
static void BM_QueryPerformanceCounter(benchmark::State& state)
{
    LARGE_INTEGER counter;
    for (auto _ : state) {
        QueryPerformanceCounter(&counter);
        benchmark::DoNotOptimize(counter.QuadPart);
    }
}
BENCHMARK(BM_QueryPerformanceCounter);
