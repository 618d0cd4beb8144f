// The feedback guards of a link. Each call through the link raises a
// nesting depth; at the limit L the link marks itself (and its module) and
// at L + X it answers the neutral value or drops the trigger without asking
// further, so a feedback loop ends at a known depth.

#include "model/ConnectorIn.h"
#include "model/ConnectorOut.h"
#include "model/FeedbackLimits.h"
#include "model/Link.h"

template <class T, class Pull>
T CLink::GuardValue(Pull pull)
{
    if (!m_source)
        return T{};
    const FeedbackLimits limits = GetFeedbackLimits();
    ++m_valueDepth;
    const bool reached = m_valueDepth >= limits.limit;
    SetLimitFlag(lfValueLimit, reached);
    T answer = reached && m_valueDepth >= limits.limit + limits.extra ? T{} : pull();
    --m_valueDepth;
    return answer;
}

// Lists: below the limit each level puts the depth back; from the limit on
// the depth stays raised, so that the outermost pull through this link sees
// that the limit was reached, sets the flag and resets the depth.
template <class T, class Pull>
T* CLink::GuardList(Pull pull)
{
    if (!m_source)
        return nullptr;
    const FeedbackLimits limits = GetFeedbackLimits();
    const short d = m_valueDepth;
    m_valueDepth = static_cast<short>(d + 1);
    T* answer = nullptr;
    if (d < limits.limit + limits.extra) {
        answer = pull();
        // A deeper level that reached the limit left the depth raised.
        if (d < limits.limit && m_valueDepth == d + 1)
            m_valueDepth = d;
    }
    if (d != 0)
        return answer;
    SetLimitFlag(lfValueLimit, m_valueDepth > 0);
    m_valueDepth = 0;
    return answer;
}

bool CLink::GetBoolean(int id)
{
    return GuardValue<bool>([&] { return m_source->GetBoolean(id); });
}

int CLink::GetInt(int id)
{
    return GuardValue<int>([&] { return m_source->GetInt(id); });
}

float CLink::GetFloat(int id)
{
    return GuardValue<float>([&] { return m_source->GetFloat(id); });
}

CString CLink::GetString(int id)
{
    return GuardValue<CString>([&] { return m_source->GetString(id); });
}

IntArray* CLink::GetIntArray(int id)
{
    return GuardList<IntArray>([&] { return m_source->GetIntArray(id); });
}

FloatArray* CLink::GetFloatArray(int id)
{
    return GuardList<FloatArray>([&] { return m_source->GetFloatArray(id); });
}

StringArray* CLink::GetStringArray(int id)
{
    return GuardList<StringArray>([&] { return m_source->GetStringArray(id); });
}

void CLink::Trigger(int id)
{
    if (!m_target)
        return;
    const FeedbackLimits limits = GetFeedbackLimits();
    ++m_triggerDepth;
    const bool reached = m_triggerDepth >= limits.limit;
    SetLimitFlag(lfTriggerLimit, reached);
    if (!(reached && m_triggerDepth >= limits.limit + limits.extra))
        m_target->Trigger(id);
    --m_triggerDepth;
}
