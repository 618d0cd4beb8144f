/*
 * Replaces the engine, event targets, connectors and driver output around the scheduler, so tests
 * can check the order and sample position of deliveries. A test queues events with At, runs Block
 * and compares the engine's log. The fakes share one FakeEngine by reference: rendering raises its
 * sample count, and each delivery writes that count into the log.
 */
#pragma once

// A fake engine, components and connectors for the scheduler tests. Every
// delivery is logged as "<name>@<samples rendered so far>".

#include "engine/SchedulerEngine.h"
#include "engine/TimedEventScheduler.h"
#include "model/TimedEventBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FakeEngine : ISchedulerEngine {
    float rate = 44100.0f;
    bool busy = false;
    int rendered = 0;
    std::vector<int> renderedAt; // the output positions passed to RenderSamples
    int voicesAdvanced = 0;
    int flushes = 0;
    std::vector<std::string> log;

    float GetSampleRate() const override { return rate; }
    bool IsBusy() const override { return busy; }
    void RenderSamples(float**, int offset, int count, bool) override
    {
        // Offset 8 with count 3 adds 8, 9 and 10. These positions are relative to the output
        // buffer, while rendered keeps growing from block to block.
        for (int k = 0; k < count; ++k)
            renderedAt.push_back(offset + k);
        rendered += count;
    }
    void AdvanceVoices() override { ++voicesAdvanced; }
    void BroadcastBlockStart(int count) override { log.push_back("start:" + std::to_string(count)); }
    void BroadcastBlockEnd(int count) override { log.push_back("end:" + std::to_string(count)); }
    void FlushViewUpdates() override { ++flushes; }
};

struct FakeComponent : ITimedEventTarget {
    FakeComponent(FakeEngine& e, std::string n, bool isRuby = false) : engine(e), name(std::move(n)), ruby(isRuby) {}

    FakeEngine& engine;
    std::string name;
    bool ruby;
    bool errorState = false;
    // Optional hook that lets a test act from inside a delivery, for example by scheduling another
    // event.
    std::function<void(CTimedEventBase*)> onEvent;

    void T_Event(CTimedEventBase* event, short index) override
    {
        // Logged before the hook runs, so deliveries caused by the hook come later in the log.
        // Component "b" reached with index 5 after 12 samples gives "b#5@12"; index 0 leaves out
        // the "#" part.
        engine.log.push_back(name + (index ? "#" + std::to_string(index) : "") + "@" + std::to_string(engine.rendered));
        if (onEvent)
            onEvent(event);
    }
    // Only a component made with isRuby accepts the flood report by returning true, and it then
    // marks itself as failed.
    bool OnEventFlood() override
    {
        if (ruby)
            errorState = true;
        return ruby;
    }
};

// An output connector with one link to a receiving component.
struct FakeOutput : ITimedEventOutput {
    FakeOutput(ITimedEventTarget& o, ITimedEventTarget& r) : owner(o), receiver(r) {}
    ITimedEventTarget& owner;
    ITimedEventTarget& receiver;
    ITimedEventTarget* GetEventOwner() const override { return &owner; }
    // The fixed index 5 makes a delivery through the connector show up as "#5" in the log.
    void SendTimedEvent(CTimedEventBase* event) override { receiver.T_Event(event, 5); }
};

// A driver's output component and buffers; renders count into the engine
// so that deliveries show the sample they fire before.
struct FakeDriverOutput : IDriverBlockOutput {
    explicit FakeDriverOutput(FakeEngine& e) : engine(e) {}
    FakeEngine& engine;
    bool compiled = true;
    bool IsCompiled() const override { return compiled; }
    void WriteSilence(int count) override { engine.log.push_back("silence:" + std::to_string(count)); }
    void RenderSamples(int first, int count) override
    {
        engine.log.push_back("render:" + std::to_string(first) + "+" + std::to_string(count));
        // Raised by the whole count, so after "render:0+16" on a fresh engine the next delivery is
        // logged with "@16".
        engine.rendered += count;
    }
    void CopyToDriver(int count) override { engine.log.push_back("copy:" + std::to_string(count)); }
};

class SchedulerTestBase {
protected:
    // One sample at the default rate of FakeEngine; the two must change together.
    static constexpr double kDt = 1.0 / 44100.0;

    CTimedEventBase* At(ITimedEventTarget& target, double time, bool gui = false)
    {
        auto event = std::make_unique<CTimedEventBase>(&target, time);
        // Taken before the move empties event. The pointer does not own the event and is valid
        // only while the event exists.
        CTimedEventBase* raw = event.get();
        if (gui)
            scheduler.ScheduleOnGuiThread(std::move(event));
        else
            scheduler.Schedule(std::move(event));
        return raw;
    }
    // The null buffers are fine because FakeEngine never touches the output it is given.
    void Block(int count = 64) { scheduler.RunVstBlock(nullptr, 0, count, true); }

    // The scheduler is built from clock and engine, so both stand before it and are destroyed
    // after it.
    CManualClock clock{5000};
    FakeEngine engine;
    CTimedEventScheduler scheduler{engine, clock};
};
