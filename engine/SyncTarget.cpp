/*
 * Gives each event a counted link to its component, so events can outlive it and be dropped.
 */
#include "engine/SyncTarget.h"

#include "engine/SyncEventQueue.h"

CSyncTarget::~CSyncTarget()
{
    m_handle->ClearOwner();
    m_handle->Release();
}

void CSyncTarget::PostSyncEvent(std::unique_ptr<SyncEvent> event)
{
    if (event)
        event->SetHandle(m_handle->AddRef());
    GetSyncEventQueue().Post(std::move(event));
}
