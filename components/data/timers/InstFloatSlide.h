#pragma once

// CInstFloatSlide (type 328): a float that moves towards its target by a
// fixed step on every tick of its interval, never past it. Inputs: 0 the
// target, 1 the interval in ms, 2 the step (its sign is ignored), 3 sets the
// current value. Output 0 the current value, fired on every step.

#include "components/data/timers/InstTimerComponent.h"

class CInstFloatSlide : public CInstTimerComponent {
public:
    CInstFloatSlide(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    CString GetName() override { return "Float Slide"; }
    CString GetDescription() override { return "A float stepping towards its target on a timer"; }
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

protected:
    void OnTick() override;

private:
    void StartIfNeeded();
    int PullInterval(int id);

    bool m_initialised = false;
    float m_current = 0.0f;
    float m_target = 0.0f;
    float m_step = 0.0f;
    int m_interval = 0; // ms
};
