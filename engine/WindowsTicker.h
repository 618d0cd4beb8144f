#pragma once

// Central tickers: one process-wide ticker per period N (10, 25, 40 ms) with
// one Windows thread timer, which exists exactly while tickers are
// registered. Registered objects are called in registration order on every
// tick, on the GUI thread; an object registered twice is called twice.
// Registration is done on the GUI thread too.

#include "engine/TickerEngine.h"
#include "engine/WindowsTimer.h"

#include <memory>
#include <vector>

template <int N>
class IWindowsTicker {
public:
    class CentralTicker;

    virtual ~IWindowsTicker() = default;
    virtual void OnTick() = 0;

    // The central ticker of period N.
    static CentralTicker& Central();

    ITickerEngine* m_engine = nullptr; // borrowed: the engine of the object that ticks, or null
};

template <int N>
class IWindowsTicker<N>::CentralTicker final : public IWindowsTimer {
public:
    CentralTicker();
    ~CentralTicker() override;

    void Register(IWindowsTicker* ticker);
    // Removes every registration of ticker.
    void Unregister(IWindowsTicker* ticker);
    void OnTimer() override;

    std::size_t TickerCount() const { return m_tickers.size(); }
    const CWindowsTimer* GetTimer() const { return m_timer.get(); }

private:
    std::vector<IWindowsTicker*> m_tickers; // borrowed, registration order
    std::unique_ptr<CWindowsTimer> m_timer;
};

extern template class IWindowsTicker<10>;
extern template class IWindowsTicker<25>;
extern template class IWindowsTicker<40>;
