#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <time.h>
#include <utility>

namespace {

ULONGLONG MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000u + static_cast<ULONGLONG>(ts.tv_nsec / 1000000);
}

// The thread and the handle share this, so a thread that outlives its handle
// (a callback that destroyed its own timer) touches no freed memory.
struct ThreadTimerState {
    std::mutex mutex;
    std::condition_variable wake; // stopping wakes the thread at once
    bool stop = false;            // under mutex
    std::chrono::milliseconds period{1};
    std::function<void()> callback;
};

class ThreadTimer;

// The timers whose threads run. A host may unload the library without
// closing its instances, whose timers then never end: the library's static
// destructors, which the unload runs before it unmaps the code, stop and
// join every thread still running here. The mutex needs no destructor, so
// a timer that ends after the statics still finds it; the set is made by
// the first timer and freed at the unload, as each load has its own.
std::mutex liveTimersMutex;
std::set<ThreadTimer*>* liveTimers = nullptr; // under liveTimersMutex

// Made as the library loads, so destroyed as it unloads (or at exit).
struct StopTimersAtUnload {
    ~StopTimersAtUnload();
} stopTimersAtUnload;

class ThreadTimer final : public IPeriodicTimer {
public:
    ThreadTimer(UINT periodMs, std::function<void()> callback) : m_state(std::make_shared<ThreadTimerState>())
    {
        m_state->period = std::chrono::milliseconds(std::max(periodMs, 1u));
        m_state->callback = std::move(callback);
        std::lock_guard lock(liveTimersMutex);
        if (!liveTimers)
            liveTimers = new std::set<ThreadTimer*>;
        m_thread = std::thread([state = m_state] { Run(*state); });
        liveTimers->insert(this);
    }

    ~ThreadTimer() override
    {
        {
            std::lock_guard lock(liveTimersMutex);
            if (liveTimers)
                liveTimers->erase(this);
        }
        Stop();
    }

    // Ends the thread: at once, or after the callback that runs.
    void Stop()
    {
        {
            // Notified under the lock, as the other hand-overs are, so that
            // a thread checker sees the stop reach the timer's thread.
            std::lock_guard lock(m_state->mutex);
            m_state->stop = true;
            m_state->wake.notify_all();
        }
        if (!m_thread.joinable())
            return;
        // A callback that ends its own timer cannot wait for itself.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }

private:
    // Waits to absolute deadlines on the monotonic clock, so periods do not
    // drift; the callback runs without the lock.
    static void Run(ThreadTimerState& state)
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point next = Clock::now();
        std::unique_lock lock(state.mutex);
        while (!state.stop) {
            next += state.period;
            if (state.wake.wait_until(lock, next, [&state] { return state.stop; }))
                break;
            lock.unlock();
            state.callback();
            lock.lock();
            // After a stall longer than a period, start afresh rather than
            // running the missed periods back to back.
            const Clock::time_point now = Clock::now();
            if (next < now)
                next = now;
        }
    }

    std::shared_ptr<ThreadTimerState> m_state;
    std::thread m_thread;
};

StopTimersAtUnload::~StopTimersAtUnload()
{
    // The timers themselves stay, as their owners may still end them.
    std::unique_ptr<std::set<ThreadTimer*>> running;
    {
        std::lock_guard lock(liveTimersMutex);
        running.reset(std::exchange(liveTimers, nullptr));
    }
    if (running)
        for (ThreadTimer* timer : *running)
            timer->Stop();
}

} // namespace

ULONGLONG CSystemClock::NowMs() const
{
    return MonotonicMs();
}

std::unique_ptr<IPeriodicTimer> CSystemClock::StartPeriodicTimer(UINT periodMs, std::function<void()> callback)
{
    return std::make_unique<ThreadTimer>(periodMs, std::move(callback));
}

CSystemClock& GetSystemClock()
{
    // Never destroyed, and in no heap block: loops and timers that are torn
    // down at exit or unload may still read it, in any order.
    union Storage {
        Storage() : clock() {}
        ~Storage() {}
        CSystemClock clock;
    };
    static Storage storage;
    return storage.clock;
}

struct CManualClock::Timer {
    UINT periodMs;
    ULONGLONG due;
    std::function<void()> callback;
};

class CManualClock::Handle final : public IPeriodicTimer {
public:
    Handle(CManualClock& clock, const Timer* timer) : m_clock(clock), m_timer(timer) {}
    ~Handle() override { m_clock.Remove(m_timer); }

private:
    CManualClock& m_clock; // borrowed: a clock outlives its timers
    const Timer* m_timer;
};

CManualClock::~CManualClock() = default;

std::unique_ptr<IPeriodicTimer> CManualClock::StartPeriodicTimer(UINT periodMs, std::function<void()> callback)
{
    auto timer = std::make_shared<Timer>();
    timer->periodMs = std::max(periodMs, 1u);
    timer->due = m_now.load() + timer->periodMs;
    timer->callback = std::move(callback);
    std::lock_guard lock(m_mutex);
    m_timers.push_back(timer);
    return std::make_unique<Handle>(*this, timer.get());
}

void CManualClock::Remove(const Timer* timer)
{
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [timer](const auto& t) { return t.get() == timer; });
    if (it != m_timers.end())
        m_timers.erase(it);
}

void CManualClock::Advance(ULONGLONG ms)
{
    const ULONGLONG target = m_now.load() + ms;
    for (;;) {
        std::shared_ptr<Timer> next;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& t : m_timers)
                if (t->due <= target && (!next || t->due < next->due))
                    next = t;
            if (!next)
                break;
            m_now = next->due;
            next->due += next->periodMs;
        }
        next->callback();
    }
    m_now = target;
}

std::size_t CManualClock::PeriodicTimerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_timers.size();
}
