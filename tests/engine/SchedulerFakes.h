#pragma once

// A fake engine, components and connectors for the scheduler tests. Every
// delivery is logged as "<name>@<samples rendered so far>".

#include "engine/SchedulerEngine.h"
#include "engine/TimedEventBase.h"
#include "engine/TimedEventScheduler.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct FakeEngine : ISchedulerEngine {
    float rate = 44100.0f;
    bool busy = false;
    int rendered = 0;
    std::vector<int> renderedAt;  // the output positions passed to RenderSamples
    int voicesAdvanced = 0;
    int flushes = 0;
    std::vector<std::string> log;

    float GetSampleRate() const override { return rate; }
    bool IsBusy() const override { return busy; }
    void RenderSamples(float**, int offset, int count, bool) override
    {
        for (int k = 0; k < count; ++k)
            renderedAt.push_back(offset + k);
        rendered += count;
    }
    void AdvanceVoices() override { ++voicesAdvanced; }
    void FlushViewUpdates() override { ++flushes; }
};

struct FakeComponent : ITimedEventTarget {
    FakeComponent(FakeEngine& e, std::string n, bool isRuby = false) : engine(e), name(std::move(n)), ruby(isRuby) {}

    FakeEngine& engine;
    std::string name;
    bool ruby;
    bool errorState = false;
    std::function<void(CTimedEventBase*)> onEvent;

    void T_Event(CTimedEventBase* event, short index) override
    {
        engine.log.push_back(name + (index ? "#" + std::to_string(index) : "") + "@" +
                             std::to_string(engine.rendered));
        if (onEvent)
            onEvent(event);
    }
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
    void SendTimedEvent(CTimedEventBase* event) override { receiver.T_Event(event, 5); }
};

class SchedulerTestBase {
protected:
    static constexpr double kDt = 1.0 / 44100.0;

    CTimedEventBase* At(ITimedEventTarget& target, double time, bool gui = false)
    {
        auto event = std::make_unique<CTimedEventBase>(&target, time);
        CTimedEventBase* raw = event.get();
        if (gui)
            scheduler.ScheduleOnGuiThread(std::move(event));
        else
            scheduler.Schedule(std::move(event));
        return raw;
    }
    void Block(int count = 64) { scheduler.RunVstBlock(nullptr, 0, count, true); }

    CManualClock clock{5000};
    FakeEngine engine;
    CTimedEventScheduler scheduler{engine, clock};
};
