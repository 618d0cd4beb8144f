/*
 * Measures the timed event heap alone, then the scheduler running whole host blocks on top of a
 * stub engine and a stub event target. The stubs do next to no work, so the block figure is mainly
 * the scheduler's own cost.
 */
#include "engine/TimedEventHeap.h"
#include "engine/TimedEventScheduler.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Events with a spread of times and many ties, pushed and popped again.
void BM_TimedEventHeapPushPop(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CTimedEventHeap heap;
        // Times for k = 0, 1, 2 are 0, 62 and 27. Only 97 values exist, so 4096 events put about
        // 42 on each, while 64 events all differ.
        for (int k = 0; k < n; ++k)
            heap.Push(std::make_unique<CTimedEventBase>(nullptr, static_cast<double>((k * 7919) % 97)));
        // Ends when the emptied heap returns null; each event is freed before the next pop.
        while (auto event = heap.PopEarliest())
            benchmark::DoNotOptimize(event.get());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TimedEventHeapPushPop)->Arg(64)->Arg(4096);

struct SilentEngine : ISchedulerEngine {
    float GetSampleRate() const override { return 44100.0f; }
    bool IsBusy() const override { return false; }
    void RenderSamples(float**, int, int count, bool) override { benchmark::DoNotOptimize(count); }
    void AdvanceVoices() override {}
    void BroadcastBlockStart(int) override {}
    void BroadcastBlockEnd(int) override {}
    void FlushViewUpdates() override {}
};

struct Sink : ITimedEventTarget {
    int received = 0;
    void T_Event(CTimedEventBase*, short) override { ++received; }
};

// One host block of 64 samples with the given number of events inside it.
void BM_VstBlockWithEvents(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    CManualClock clock;
    SilentEngine engine;
    Sink sink;
    CTimedEventScheduler scheduler(engine, clock);
    for (auto _ : state) {
        const double start = scheduler.GetClock();
        // Offsets are whole samples: 8 events fall on 0, 8, 16 up to 56. The divisor must match
        // SilentEngine's sample rate.
        for (int k = 0; k < events; ++k)
            scheduler.Schedule(std::make_unique<CTimedEventBase>(&sink, start + (k * 64 / events) / 44100.0));
        scheduler.RunVstBlock(nullptr, 0, 64, true);
    }
    // Items are samples, not events, so the rates of the three arguments compare directly.
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_VstBlockWithEvents)->Arg(0)->Arg(1)->Arg(8);

} // namespace
