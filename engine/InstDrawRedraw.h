#pragma once

// CInstDrawRedraw: the base of the components that redraw the view chain
// they sit in when triggered. A request that arrives while input from
// outside is being delivered (MIDI, a host parameter, a controller value)
// is kept and carried out at the next 10 ms tick, so that a burst of such
// input gives at most one redraw per component per tick. Requests while
// the engine is busy changing are dropped. Input 0 and output 0 pass the
// view through; subclasses give their further inputs and the redraw.
//
// Threads: requests and ticks on the GUI thread; the external-input flag
// is raised by the host's threads, so a request near its edge is either
// kept or drawn at once.

#include "engine/InstTickers.h"
#include "model/InstViewBase.h"

class CInstDrawRedraw : public CViewPassThrough<CInstTicker10> {
public:
    using CViewPassThrough<CInstTicker10>::CViewPassThrough;

    void OnTick() override;
    // Carries out the redraw; the base draws nothing.
    virtual void Redraw() {}

    bool IsRedrawPending() const { return m_redrawPending != 0; }

protected:
    // Called by a subclass when its trigger asks for a redraw.
    void RequestRedraw();

private:
    BYTE m_redrawPending = 0;
};
