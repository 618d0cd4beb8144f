#pragma once

// The engine's timed-event scheduler. Events on EngineEventHeap fire on the
// thread that produces audio, at the sample inside the block where they
// fall; events on GuiEventHeap fire on the GUI thread. The engine clock
// advances with the audio rendered; when no audio has driven it for 1,000 ms
// a 10 ms timer advances it instead, so events keep flowing while the host
// is stopped.

#include "engine/SchedulerEngine.h"
#include "engine/TimedEventHeap.h"
#include "model/TimedEventPool.h"
#include "platform/Clock.h"
#include "sound/devices/DriverBlockOutput.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CTimedEventScheduler {
public:
    static constexpr int kEventsPerPassLimit = 10000;
    static constexpr DWORD kAudioTimeoutMs = 1000;
    static constexpr UINT kTimerPeriodMs = 10;

    // Starts the 10 ms engine timer on clock at once.
    explicit CTimedEventScheduler(ISchedulerEngine& engine, IClock& clock = GetSystemClock());
    ~CTimedEventScheduler(); // shuts down when Shutdown was not called
    CTimedEventScheduler(const CTimedEventScheduler&) = delete;
    CTimedEventScheduler& operator=(const CTimedEventScheduler&) = delete;

    // Any thread. The caller stamps the event, usually GetEngineTime() plus a delay.
    void Schedule(std::unique_ptr<CTimedEventBase> event);
    void ScheduleOnGuiThread(std::unique_ptr<CTimedEventBase> event);

    // A host block, under EngineMutex: samples interleaved with due events.
    void RunVstBlock(float** outputs, int offset, int count, bool replacing);
    // Driver blocks, under EngineMutex. Silent while the engine is busy or
    // the output is not compiled; the events fire all the same.
    void RunAsioBlock(IDriverBlockOutput& output, int count);
    void RunDirectSoundBlock(IDriverBlockOutput& output, int count);
    // The 10 ms engine timer; takes EngineMutex while it fires, which keeps
    // it apart from the block runs.
    void Tick();
    // The window's render timer, on the GUI thread.
    void RunGuiEvents();
    // Removes the events for component or aimed at its connectors from
    // both heaps; the others keep their order.
    void CancelEventsOf(const ITimedEventTarget* component, bool discard);

    void SetStopping();
    // Stops and joins the engine timer, then drains both heaps. Never call
    // it holding EngineMutex: a running tick may be waiting for it.
    void Shutdown();
    // Hands every queued event to ReleaseTimedEvent without firing it.
    void DrainAll();

    double GetClock() const { return m_clock.load(); }
    // The offset in the host's buffers of the sample before which the event
    // now firing in a host block lies; -1 while no host block fires one. The
    // audio thread's, read while it fires (what the event sends lies there,
    // whatever the clock was moved to between the block's pieces).
    int GetFiringSample() const { return m_firingSample; }
    // The milliseconds of the scheduler's time source (tick-count form).
    DWORD NowMs() const { return Now(); }
    void SetAudioDrivesClock(bool drives) { m_audioDrivesClock = drives; }
    bool AudioDrivesClock() const { return m_audioDrivesClock.load(); }
    std::size_t EngineEventCount() const;
    std::size_t GuiEventCount() const;

    // Where the audio thread makes its events (new (pool) CTimedEventX):
    // grown by the engine timer and the GUI run, never by the audio thread.
    CTimedEventPool& EventPool() const { return *m_pool; }
    // Off the audio thread: grows the event pool and the engine heap's room
    // ahead of need, so that scheduling on the audio thread allocates
    // nothing. The engine timer and the GUI run call it.
    void MakeRoom();

private:
    struct Pass;
    // MakeRoom's part for the events: the pool and the engine heap.
    void MakeEventRoom();
    DWORD Now() const { return static_cast<DWORD>(m_timeSource.NowMs()); }
    // firstSample: the offset of the pass's first sample in the host's
    // buffers, or -1 where no host block is rendered (driver blocks).
    template <class Render>
    void RunBlockEvents(int count, Render render, int firstSample = -1);
    void RunDriverBlock(IDriverBlockOutput& output, int count, bool blockNotices);
    template <class Due>
    std::unique_ptr<CTimedEventBase> PopDue(CTimedEventHeap& heap, const Pass& pass, Due isDue);
    void FireOne(std::unique_ptr<CTimedEventBase> event, Pass& pass);
    static std::vector<std::unique_ptr<CTimedEventBase>> TakeAll(CTimedEventHeap& heap);

    struct PoolRelease {
        void operator()(CTimedEventPool* pool) const { pool->Release(); }
    };

    ISchedulerEngine& m_engine; // the owner
    IClock& m_timeSource;       // borrowed; outlives the scheduler

    std::atomic<DWORD> m_lastAudioTime;
    DWORD m_lastTickTime = 0; // the timer thread's own, under EngineMutex
    std::atomic<bool> m_audioDrivesClock{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<double> m_clock{0.0};
    int m_firingSample = -1; // audio thread, under EngineMutex: GetFiringSample

    // Guards both heaps; held for one push or pop, or for one pass over a
    // whole heap; never while an event fires or is released. A leaf lock.
    mutable std::mutex m_queueMutex;
    CTimedEventHeap m_engineEvents; // EngineEventHeap
    CTimedEventHeap m_guiEvents;    // GuiEventHeap
    // Lives on while any event taken from it does.
    std::unique_ptr<CTimedEventPool, PoolRelease> m_pool{CTimedEventPool::Create()};

    std::unique_ptr<IPeriodicTimer> m_timer; // last member: started after the rest exists
};
