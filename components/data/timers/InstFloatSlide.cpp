/*
 * Moves a value towards a target by one step per timer tick, firing the output each time. Triggers
 * change the target, interval, step or current value, and StartIfNeeded starts the timer only when
 * there is a distance to cover and a way to cover it.
 */
#include "components/data/timers/InstFloatSlide.h"

#include "components/data/floats/FloatPulls.h"
#include "model/ComponentFactory.h"

#include <algorithm>
#include <cmath>

CInstFloatSlide::CInstFloatSlide(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstTimerComponent(typeId, engine, parent, x, y)
{
    QueueForInit();
}

int CInstFloatSlide::PullInterval(int id)
{
    // Negative intervals become 0, which StartIfNeeded takes as no timer.
    return std::max(PullInt(*this, 1, id), 0);
}

void CInstFloatSlide::Initialise()
{
    m_current = m_target = PullFloat(*this, 0, NewTriggerId());
    m_initialised = true;
    m_interval = PullInterval(NewTriggerId());
    m_step = PullFloat(*this, 2, NewTriggerId());
}

void CInstFloatSlide::StartIfNeeded()
{
    if (m_current != m_target && m_step != 0.0f && m_interval != 0 && !IsTimerRunning())
        StartTimer(static_cast<UINT>(m_interval));
}

void CInstFloatSlide::OnInputLinksChanged(short index)
{
    if (index >= 0 && index <= 2 && !HasLinks(*this, index))
        StopTimer();
}

float CInstFloatSlide::R2L_GetFloat(int, short)
{
    return m_current;
}

void CInstFloatSlide::L2R_TriggerId(int id, short index)
{
    switch (index) {
    case 0:
        // StartIfNeeded ignores a running timer, so stopping it makes a full interval pass before
        // the next step.
        StopTimer();
        m_target = PullFloat(*this, 0, id);
        // Before initialisation there is nothing to slide from, so the first value is taken at
        // once.
        if (!m_initialised) {
            m_current = m_target;
            m_initialised = true;
            AssignNewId(id);
            Fire(*this, 0, id);
            return;
        }
        StartIfNeeded();
        break;
    case 1:
        StopTimer();
        m_interval = PullInterval(id);
        StartIfNeeded();
        break;
    case 2:
        m_step = PullFloat(*this, 2, id);
        StartIfNeeded();
        break;
    // Fires nothing and starts no timer; a slide under way goes on from the new value.
    case 3: m_current = PullFloat(*this, 3, id); break;
    default: break;
    }
}

void CInstFloatSlide::OnTick()
{
    // The direction comes from the target, so the step's sign does not matter. From 9 to 10 with
    // step -3, d is 3, 12 is cut back to 10 and the timer stops.
    const float d = m_target < m_current ? -std::fabs(m_step) : std::fabs(m_step);
    m_current += d;
    if ((d > 0.0f && m_current >= m_target) || (d < 0.0f && m_current <= m_target))
        m_current = m_target;
    // Stopped before firing, so a slide restarted in response to the output is not cancelled.
    if (m_current == m_target || m_step == 0.0f)
        StopTimer();
    Fire(*this, 0, NewTriggerId());
}

REGISTER_COMPONENT_CLASS(CInstFloatSlide, CreateComponentOf<CInstFloatSlide>);
