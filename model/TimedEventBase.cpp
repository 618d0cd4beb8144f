/*
 * Allocates, numbers, delivers and ends timed events. A header precedes each event's memory, so
 * one delete serves heap and pool blocks alike. Delivery prefers the connector over the target,
 * and release goes through the releaser installed at that moment, if there is one.
 */
#include "model/TimedEventBase.h"

#include "model/TimedEventPool.h"

#include <atomic>
#include <new>

namespace {

// Shared by every thread that constructs events.
std::atomic<DWORD> g_nextSequence{0};
std::atomic<TimedEventReleaser> g_releaser{nullptr};

} // namespace

void* CTimedEventBase::operator new(std::size_t size)
{
    using Header = CTimedEventPool::Header;
    void* raw = ::operator new(sizeof(Header) + size, std::align_val_t{alignof(Header)});
    // The event starts right after the header, so delete steps one Header back to find it; a null
    // pool marks heap memory.
    return new (raw) Header{nullptr, 0, 0} + 1;
}

void* CTimedEventBase::operator new(std::size_t size, CTimedEventPool& pool)
{
    if (void* block = pool.Take(size))
        return block;
    return operator new(size);
}

void CTimedEventBase::operator delete(void* p)
{
    if (p == nullptr)
        return;
    auto* header = static_cast<CTimedEventPool::Header*>(p) - 1;
    if (header->pool)
        CTimedEventPool::Give(p);
    else
        ::operator delete(header, std::align_val_t{alignof(CTimedEventPool::Header)});
}

// Called by the language only when a constructor throws after the pool form of new.
void CTimedEventBase::operator delete(void* p, CTimedEventPool&)
{
    operator delete(p);
}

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
    // Only a snapshot: another thread that constructs an event meanwhile takes this number.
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
