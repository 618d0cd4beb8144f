/*
 * Forwards events to the sync event queue while live, holding one reference of the target for
 * itself and adding another for each event.
 */
#include "components/hardware/phidgets/PhidgetsCallbacks.h"

#include "engine/SyncEventQueue.h"
#include "engine/SyncHandle.h"

PhidgetsCallbacks::PhidgetsCallbacks(CSyncHandle* target) : m_target(target->AddRef()) {}

PhidgetsCallbacks::~PhidgetsCallbacks()
{
    m_target->Release();
}

void PhidgetsCallbacks::Post(std::unique_ptr<SyncEvent> event)
{
    if (!m_live || !event)
        return;
    event->SetHandle(m_target->AddRef());
    GetSyncEventQueue().Post(std::move(event));
}
