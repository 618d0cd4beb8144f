#pragma once

// CInstCustomTimer (type 327): fires its output every period between a start
// and a stop trigger. Inputs: 0 the period in ms, 1 start, 2 stop. A period
// below 1 leaves it armed without ticks until a period of 1 or more comes.
// Linking an input starts or stops nothing.

#include "components/data/timers/InstTimerComponent.h"

class CInstCustomTimer : public CInstTimerComponent {
public:
    using CInstTimerComponent::CInstTimerComponent;
    CString GetName() override { return "Custom Timer"; }
    CString GetDescription() override { return "A trigger every given number of milliseconds"; }
    bool IsInputActive(int) override { return false; }
    void L2R_TriggerId(int id, short index) override;

    bool IsRunning() const { return m_running; }

protected:
    void OnTick() override;

private:
    bool m_running = false;
};
