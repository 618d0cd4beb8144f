#include "engine/WindowsTicker.h"

#include <algorithm>

namespace {

// Holds one engine's view lock at a time; released on every way out.
class ViewLockHolder {
public:
    ~ViewLockHolder() { Switch(nullptr); }
    void Switch(ITickerEngine* engine)
    {
        if (engine == m_engine)
            return;
        if (m_engine)
            m_engine->UnlockView();
        m_engine = engine;
        if (m_engine)
            m_engine->LockView();
    }

private:
    ITickerEngine* m_engine = nullptr;
};

} // namespace

template <int N>
typename IWindowsTicker<N>::CentralTicker& IWindowsTicker<N>::Central()
{
    static CentralTicker ticker;
    return ticker;
}

template <int N>
IWindowsTicker<N>::CentralTicker::CentralTicker() = default;

template <int N>
IWindowsTicker<N>::CentralTicker::~CentralTicker() = default;

template <int N>
void IWindowsTicker<N>::CentralTicker::Register(IWindowsTicker* ticker)
{
    if (!m_timer)
        m_timer = std::make_unique<CWindowsTimer>(N, this);
    m_tickers.push_back(ticker);
}

template <int N>
void IWindowsTicker<N>::CentralTicker::Unregister(IWindowsTicker* ticker)
{
    std::erase(m_tickers, ticker);
    if (m_tickers.empty())
        m_timer.reset();
}

template <int N>
void IWindowsTicker<N>::CentralTicker::OnTimer()
{
    // A tick may register or unregister tickers: walk a copy and skip those
    // that left meanwhile.
    const std::vector<IWindowsTicker*> tickers = m_tickers;
    ViewLockHolder viewLock;
    for (IWindowsTicker* ticker : tickers) {
        if (std::find(m_tickers.begin(), m_tickers.end(), ticker) == m_tickers.end())
            continue;
        // Each ticker ticks under its own engine's view lock; consecutive
        // tickers of one engine share one locking.
        viewLock.Switch(ticker->m_engine);
        ticker->OnTick();
    }
}

template class IWindowsTicker<10>;
template class IWindowsTicker<25>;
template class IWindowsTicker<40>;
