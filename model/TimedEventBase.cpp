#include "model/TimedEventBase.h"

#include <atomic>

namespace {

// Shared by every thread that constructs events.
std::atomic<DWORD> g_nextSequence{0};
std::atomic<TimedEventReleaser> g_releaser{nullptr};

} // namespace

CTimedEventBase::CTimedEventBase(ITimedEventTarget* target, double time)
    : m_target(target), m_time(time), m_sequence(static_cast<LONG>(g_nextSequence.fetch_add(1)))
{}

void CTimedEventBase::Fire()
{
    if (m_connector)
        m_connector->SendTimedEvent(this);
    else if (m_target)
        m_target->T_Event(this, m_index);
}

ITimedEventTarget* CTimedEventBase::GetComponent() const
{
    return m_connector ? m_connector->GetEventOwner() : m_target;
}

LONG PeekNextTimedEventSequence()
{
    return static_cast<LONG>(g_nextSequence.load());
}

void SetTimedEventReleaser(TimedEventReleaser releaser)
{
    g_releaser = releaser;
}

void ReleaseTimedEvent(std::unique_ptr<CTimedEventBase> event, bool discard)
{
    if (TimedEventReleaser releaser = g_releaser.load())
        releaser(std::move(event), discard);
    // Without a Ruby host no event carries Ruby work: the unique_ptr deletes it.
}
