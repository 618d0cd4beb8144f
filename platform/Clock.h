#pragma once

// Millisecond clocks and the periodic timers that follow them. The window
// layer's loop and the engine's 10 ms timer read time only through IClock,
// so tests drive both with CManualClock and never sleep.

#include "platform/WinTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A running periodic timer. Destroying it stops the timer; the destructor
// returns only once a callback that is running has returned, so a callback
// never reaches an owner that is being freed.
class IPeriodicTimer {
public:
    virtual ~IPeriodicTimer() = default;
};

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary, fixed start; never goes back.
    virtual ULONGLONG NowMs() const = 0;
    // Calls callback every periodMs (at least 1) until the timer is destroyed.
    virtual std::unique_ptr<IPeriodicTimer> StartPeriodicTimer(UINT periodMs, std::function<void()> callback) = 0;
};

// The monotonic system clock. Each periodic timer is a thread that waits
// for absolute deadlines, so periods do not drift, and that destroying the
// timer wakes at once.
class CSystemClock final : public IClock {
public:
    ULONGLONG NowMs() const override;
    std::unique_ptr<IPeriodicTimer> StartPeriodicTimer(UINT periodMs, std::function<void()> callback) override;
};

// The process's system clock.
CSystemClock& GetSystemClock();

// A clock that moves only when told. Advance runs the periodic timers that
// fall due on the calling thread, in deadline order (equal deadlines in the
// order the timers were started), with the clock set to each deadline.
class CManualClock final : public IClock {
public:
    explicit CManualClock(ULONGLONG startMs = 0) : m_now(startMs) {}
    ~CManualClock() override;

    ULONGLONG NowMs() const override { return m_now.load(); }
    std::unique_ptr<IPeriodicTimer> StartPeriodicTimer(UINT periodMs, std::function<void()> callback) override;

    // Moves the clock forward by ms; one thread at a time advances a clock.
    void Advance(ULONGLONG ms);
    std::size_t PeriodicTimerCount() const;

private:
    struct Timer;
    class Handle;
    void Remove(const Timer* timer);

    std::atomic<ULONGLONG> m_now;
    mutable std::mutex m_mutex;                   // guards m_timers
    std::vector<std::shared_ptr<Timer>> m_timers; // in start order
};
