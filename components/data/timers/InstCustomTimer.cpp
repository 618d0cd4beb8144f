/*
 * Turns triggers into starting, re-timing and stopping a periodic timer, whose ticks fire output 0
 * with a new id each.
 */
#include "components/data/timers/InstCustomTimer.h"

#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

void CInstCustomTimer::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 0:
    case 1: {
        // Stopped first, so a new period replaces the old one; a period of 0 leaves m_running set
        // but no timer.
        StopTimer();
        const int period = PullInt(*this, 0, id);
        if (index == 1)
            m_running = true;
        if (m_running && period >= 1)
            StartTimer(static_cast<UINT>(period));
        break;
    }
    case 2:
        m_running = false;
        StopTimer();
        break;
    default: break;
    }
}

void CInstCustomTimer::OnTick()
{
    Fire(*this, 0, NewTriggerId());
}

REGISTER_COMPONENT_CLASS(CInstCustomTimer, CreateComponentOf<CInstCustomTimer>);
