#pragma once

// CInstDrawRedraw: the base of the components that redraw the view chain
// they sit in when triggered. A request that arrives while input from
// outside is being delivered (MIDI, a host parameter, a controller value)
// is kept and carried out at the next 10 ms tick, so that a burst of such
// input gives at most one redraw per component per tick. Requests while
// the engine is busy changing are dropped. Input 0 and output 0 pass the
// view through; subclasses give their further inputs and the redraw.
//
// Threads: ticks on the GUI thread; requests there too, and on the host's
// threads while they deliver outside input (which raise the external-input
// flag), so the pending mark is atomic and a request near the flag's edge
// is either kept or drawn at once.

#include "engine/InstTickers.h"
#include "model/InstViewBase.h"

#include <atomic>

class CInstDrawRedraw : public CViewPassThrough<CInstTicker10> {
public:
    using CViewPassThrough<CInstTicker10>::CViewPassThrough;

    void OnTick() override;
    // Carries out the redraw; the base draws nothing.
    virtual void Redraw() {}

    bool IsRedrawPending() const { return m_redrawPending; }

protected:
    // Called by a subclass when its trigger asks for a redraw.
    void RequestRedraw();

private:
    std::atomic<bool> m_redrawPending{false};
};
