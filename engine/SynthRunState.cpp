/*
 * Passes the host's playing state on to registered components and polls timer items until they are
 * done. A change of playing state reaches each component that has an engine as an event queued
 * there, not as a direct call. Both lists hold bare pointers, so an object must be removed before
 * it is destroyed. The component list is guarded by the engine lock, the timer items by a mutex of
 * their own.
 */
#include "engine/SynthRunState.h"

#include "engine/Synth.h"
#include "model/FeedbackLimits.h"
#include "model/TimedEventBase.h"
#include "sound/EngineMutex.h"

#include <algorithm>
#include <ctime>

CSynthRunState::CSynthRunState(int triggerLimitMode)
    : m_triggerLimitMode(triggerLimitMode), m_startTime(static_cast<LONGLONG>(std::time(nullptr)))
{
    SetFeedbackLimits(FeedbackLimitsForMode(TriggerLimitModeForSetting(triggerLimitMode)));
}

void CSynthRunState::SetTriggerLimitMode(int mode)
{
    m_triggerLimitMode = mode;
    SetFeedbackLimits(FeedbackLimitsForMode(TriggerLimitModeForSetting(mode)));
}

void CSynthRunState::SetPlaying(bool playing)
{
    CEngineLock lock;
    // A repeated state stops here, so it neither clears the latch nor queues a second event.
    if (playing == m_hostPlaying)
        return;
    m_hostPlaying = playing;
    m_allSoundOffLatch = false;
    for (IHostPlayingComponent* component : m_playingComponents) {
        // Raised even for a component without an engine, which then gets no event.
        component->RaisePlayingPending();
        if (CSynth* synth = component->GetPlayingSynth())
            synth->ScheduleEvent(component->MakePlayingEvent(playing, synth->GetEngineTime()));
    }
}

void CSynthRunState::ResetPlayingComponents()
{
    CEngineLock lock;
    for (IHostPlayingComponent* component : m_playingComponents)
        component->ResetAfterStop();
}

void CSynthRunState::AddPlayingComponent(IHostPlayingComponent* component)
{
    CEngineLock lock;
    // Null and duplicates are dropped, so a component gets one event per change.
    if (component
        && std::find(m_playingComponents.begin(), m_playingComponents.end(), component) == m_playingComponents.end())
        m_playingComponents.push_back(component);
}

void CSynthRunState::RemovePlayingComponent(IHostPlayingComponent* component)
{
    CEngineLock lock;
    std::erase(m_playingComponents, component);
}

bool CSynthRunState::AddDeferredItem(ITimerCallback* item)
{
    if (!item)
        return false;
    CSingleLock lock(&m_deferredMutex, TRUE);
    m_deferredItems.push_back(item);
    return true;
}

// True means only that the item was not null, not that it was listed. The call waits while another
// thread is polling.
bool CSynthRunState::RemoveDeferredItem(ITimerCallback* item)
{
    if (!item)
        return false;
    CSingleLock lock(&m_deferredMutex, TRUE);
    std::erase(m_deferredItems, item);
    return true;
}

void CSynthRunState::PollDeferredItems()
{
    CSingleLock lock(&m_deferredMutex, TRUE);
    // A poll may add or remove items: walk the list as it was and skip
    // those that left meanwhile.
    const std::vector<ITimerCallback*> items = m_deferredItems;
    // Items added during this round are first polled in the next one.
    for (ITimerCallback* item : items) {
        const auto listed = std::find(m_deferredItems.begin(), m_deferredItems.end(), item);
        if (listed == m_deferredItems.end())
            continue;
        if (item->OnTimer()) {
            // Searched again because OnTimer may have changed the list and invalidated the earlier
            // iterator. One occurrence goes per finished poll: an item listed twice that answers
            // true twice is erased in two steps.
            const auto done = std::find(m_deferredItems.begin(), m_deferredItems.end(), item);
            if (done != m_deferredItems.end())
                m_deferredItems.erase(done);
        }
    }
}

std::size_t CSynthRunState::DeferredItemCount() const
{
    CSingleLock lock(&m_deferredMutex, TRUE);
    return m_deferredItems.size();
}
