#pragma once

// What the central tickers need of an engine: its view lock
// (CSynth::m_viewMutex), held while its tickers tick. CSynth implements it.

class ITickerEngine {
public:
    virtual void LockView() = 0;
    virtual void UnlockView() = 0;

protected:
    ~ITickerEngine() = default;
};
